/*
 * Shows a dialog that lists components which failed to load and lets the user pass the list on to
 * support. SetupUi builds the widgets and fills the form's pointers, which the constructor then
 * wires to the slots and to a two-column item model. SetComponents fills that model, and both
 * report buttons read it back through ReportLines, so the table and the report share one source.
 * Copying takes the whole report with the log; mailing drops the log, and if need be some rows,
 * when the link passes the limit.
 */
#include "KTSystemDiagnosticDlg.h"

#include "KTShellDialogs_p.h"
#include "KTSystemDiagnosticDlgForm.h"
#include "VLLogFile.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>

namespace {

// Lookup key for the translate calls in this file; with a changed value existing translations no
// longer match, and Qt returns the source text.
const char kDiagnosticContext[] = "SystemDiagnostic";
const char kSubject[] = "Velmora diagnostics report";
const QString kMailBreak = QStringLiteral("\r\n");

// Two breaks leave an empty line between the sentence and the first component.
QString ReportHead(const QString& lineBreak)
{
    return QCoreApplication::translate(kDiagnosticContext, "Some components have not been loaded.") + lineBreak + lineBreak;
}

} // namespace

void KTSystemDiagnosticDlgForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("SystemDiagnostic"));
    form->resize(505, 403);
    auto* grid = new QGridLayout(form);

    grid->addLayout(KTShellDialogs::NoticeRow(form, QStringLiteral("theme:danger.png"), &m_pPicture, &m_pHeader,
                                              &m_pMessage),
                    0, 0, 1, 4);

    auto* line = new QFrame(form);
    line->setObjectName(QStringLiteral("line"));
    line->setFixedHeight(12);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 4);

    m_pTable = new QTableView(form);
    m_pTable->setObjectName(QStringLiteral("m_pTable"));
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setAlternatingRowColors(false);
    m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setShowGrid(false);
    m_pTable->setSortingEnabled(true);
    m_pTable->horizontalHeader()->setVisible(false);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    // Rows are components, not numbered records.
    m_pTable->verticalHeader()->setVisible(false);
    grid->addWidget(m_pTable, 2, 0, 1, 4);

    KTShellDialogs::ReportButtons(form, grid, 3, &m_pSend, &m_pCopy, &m_pClose);

    // Runs last because it sets texts through the pointers filled above.
    RetranslateUi(form);
}

void KTSystemDiagnosticDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kDiagnosticContext, "System diagnostic"));
    m_pHeader->setText(QCoreApplication::translate(kDiagnosticContext, "Attention! Some components have not been loaded."));
    m_pMessage->setText(QCoreApplication::translate(
        kDiagnosticContext, "The system can misfunction. We recommend to reinstall Velmora and if the problem still occurs, "
                  "send this information to support."));
    m_pSend->setText(QCoreApplication::translate(kDiagnosticContext, "Send to support"));
    m_pCopy->setText(QCoreApplication::translate(kDiagnosticContext, "Copy to clipboard"));
    m_pClose->setText(QCoreApplication::translate(kDiagnosticContext, "Close"));
}

KTSystemDiagnosticDlg::KTSystemDiagnosticDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_pForm(new KTSystemDiagnosticDlgForm()), m_pModel(new QStandardItemModel(0, 2, this))
{
    m_pForm->SetupUi(Content());
    // RetranslateUi titled the content widget, so the title is copied to the dialog; a later
    // RetranslateUi call alone does not repeat this copy.
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pClose, &QPushButton::clicked, this, &KTDialog::Reject);
    connect(m_pForm->m_pSend, &QPushButton::clicked, this, &KTSystemDiagnosticDlg::OnSendToSupport);
    connect(m_pForm->m_pCopy, &QPushButton::clicked, this, &KTSystemDiagnosticDlg::OnCopyToClipboard);

    m_pModel->setHorizontalHeaderLabels(
        {QCoreApplication::translate(kDiagnosticContext, "Error"), QCoreApplication::translate(kDiagnosticContext, "Description")});
    m_pForm->m_pTable->setModel(m_pModel);
    m_pForm->m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pForm->m_pTable->horizontalHeader()->setStretchLastSection(true);

    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The model needs no delete here, being a child of the dialog.
KTSystemDiagnosticDlg::~KTSystemDiagnosticDlg()
{
    delete m_pForm;
}

void KTSystemDiagnosticDlg::SetComponents(const ComponentErrors& components)
{
    // Removes rows only: clear() would also drop the header labels set in the constructor.
    m_pModel->removeRows(0, m_pModel->rowCount());
    for (auto it = components.cbegin(); it != components.cend(); ++it) {
        auto* name = new QStandardItem(it.key());
        // The pair's second value is not shown in the table; stored on the name item, it stays
        // with its row, and ReportLines reads it back as the third field.
        name->setData(it.value().second, Qt::UserRole);
        m_pModel->appendRow({name, new QStandardItem(it.value().first)});
    }
    m_pForm->m_pTable->clearSelection();
}

QStringList KTSystemDiagnosticDlg::ReportLines(const QString& lineBreak) const
{
    QStringList lines;
    // The model's current order: a sort the user chose applies.
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        const QStandardItem* name = m_pModel->item(row, 0);
        const QStandardItem* problem = m_pModel->item(row, 1);
        // One arg call fills all four places, so a "%1" inside a component's text is not taken for
        // a placeholder.
        lines << QStringLiteral("%1, %2, %3%4")
                     .arg(name->text(), problem ? problem->text() : QString(),
                          name->data(Qt::UserRole).toString(), lineBreak);
    }
    return lines;
}

QString KTSystemDiagnosticDlg::BuildReport(const QString& lineBreak) const
{
    // Each line already ends in its break, so join puts nothing between them.
    return ReportHead(lineBreak) + ReportLines(lineBreak).join(QString()) + GetLogReport(lineBreak);
}

void KTSystemDiagnosticDlg::OnCopyToClipboard()
{
    KTShellDialogs::CopyToClipboard(BuildReport(kMailBreak));
}

void KTSystemDiagnosticDlg::OnSendToSupport()
{
    const QString address = KTShellDialogs::SupportAddress();
    const QString subject = QString::fromLatin1(kSubject);
    QByteArray link = KTShellDialogs::MailLink(address, subject, BuildReport(kMailBreak));
    if (link.size() > KTShellDialogs::MailLinkLimit) {
        // Too long for a mail program: the component list as far as it fits,
        // and a last line that sends the user to the clipboard.
        const QString head = ReportHead(kMailBreak);
        const QString tail = kMailBreak
                             + QCoreApplication::translate(kDiagnosticContext, "The full report is too long to be mailed: "
                                                                     "please paste it here from the \"Copy to "
                                                                     "clipboard\" button.")
                             + kMailBreak;
        // Building the link without rows measures what is sent in any case: address, subject, head
        // and tail. Each row then adds its encoded length, not its text length: "a, b, c" with CR
        // LF is 9 characters but 21 encoded, since comma, space, CR and LF take three each.
        int size = KTShellDialogs::MailLink(address, subject, head + tail).size();
        QString rows;
        for (const QString& line : ReportLines(kMailBreak)) {
            const int lineSize = QUrl::toPercentEncoding(line).size();
            // Stops at the first row that does not fit, even if a later one would, so the mail
            // holds an unbroken run from the top. With a limit of 2000 and a base of 600, rows of
            // 700, 600 and 200 would give 1300, 1900 and 2100: two are sent.
            if (size + lineSize > KTShellDialogs::MailLinkLimit)
                break;
            size += lineSize;
            rows += line;
        }
        link = KTShellDialogs::MailLink(address, subject, head + rows + tail);
    }
    KTShellDialogs::SendMail(this, link, QCoreApplication::translate(kDiagnosticContext, "Velmora"),
                             QCoreApplication::translate(
                                 kDiagnosticContext, "No mail client configured. Use \"Copy to clipboard\" button."));
}
