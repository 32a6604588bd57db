/*
 * Shows a dialog from which the user mails the log report to support or copies it to the
 * clipboard. SetupUi creates the widgets and fills the form's pointers, so it has to run before
 * the constructor connects the buttons. Both handlers ask GetLogReport for the text when clicked,
 * and the dialog keeps no copy of it. The mail handler falls back to a short note when the link
 * would be too long, leaving the clipboard to carry the full text.
 */
#include "KTSystemReportDlg.h"

#include "KTShellDialogs_p.h"
#include "KTSystemReportDlgForm.h"
#include "VLLogFile.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

const char kReportContext[] = "SystemReport";
const QString kReportMailBreak = QStringLiteral("\r\n");

} // namespace

void KTSystemReportDlgForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("SystemReport"));
    form->resize(522, 123);
    auto* grid = new QGridLayout(form);
    grid->setVerticalSpacing(15);

    grid->addLayout(KTShellDialogs::NoticeRow(form, QStringLiteral("theme:warningicon.png"), &m_pPicture,
                                              &m_pHeader, &m_pMessage),
                    0, 0, 1, 4);

    KTShellDialogs::ReportButtons(form, grid, 1, &m_pSend, &m_pCopy, &m_pClose);

    // The labels and buttons must exist by now, as their texts are set through the form's
    // pointers.
    RetranslateUi(form);
}

void KTSystemReportDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kReportContext, "System report"));
    m_pHeader->setText(QCoreApplication::translate(kReportContext, "Send system report to support."));
    m_pMessage->setText(QCoreApplication::translate(
        kReportContext, "Use \"Send to support\" button to open a new email with the information or use \"Copy to "
                  "Clipboard\" button to copy the information and further paste it to the email. "));
    m_pSend->setText(QCoreApplication::translate(kReportContext, "Send to support"));
    m_pCopy->setText(QCoreApplication::translate(kReportContext, "Copy to clipboard"));
    m_pClose->setText(QCoreApplication::translate(kReportContext, "Close"));
}

KTSystemReportDlg::KTSystemReportDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_pForm(new KTSystemReportDlgForm()), m_subject(QStringLiteral("Velmora system report"))
{
    m_pForm->SetupUi(Content());
    // Takes over the title that SetupUi gave the content widget through RetranslateUi.
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pCopy, &QPushButton::clicked, this, &KTSystemReportDlg::OnCopyToClipboard);
    connect(m_pForm->m_pSend, &QPushButton::clicked, this, &KTSystemReportDlg::OnSendToSupport);
    connect(m_pForm->m_pClose, &QPushButton::clicked, this, &KTDialog::Reject);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTSystemReportDlg::~KTSystemReportDlg()
{
    delete m_pForm;
}

void KTSystemReportDlg::OnCopyToClipboard()
{
    // Unlike the mail body, the copied text gets no extra line break in front.
    KTShellDialogs::CopyToClipboard(GetLogReport(kReportMailBreak));
}

void KTSystemReportDlg::OnSendToSupport()
{
    const QString address = KTShellDialogs::SupportAddress();
    // The leading break puts an empty line above the report in the mail.
    QByteArray link = KTShellDialogs::MailLink(address, m_subject, kReportMailBreak + GetLogReport(kReportMailBreak));
    // The log is left out whole rather than cut, so the mail then holds only the note between two
    // breaks. A link exactly at the limit still carries the report.
    if (link.size() > KTShellDialogs::MailLinkLimit) {
        // Too long for a mail program: the user pastes the report instead.
        link = KTShellDialogs::MailLink(
            address, m_subject,
            kReportMailBreak
                + QCoreApplication::translate(kReportContext, "The full report is too long to be mailed: please paste it "
                                                        "here from the \"Copy to clipboard\" button.")
                + kReportMailBreak);
    }
    KTShellDialogs::SendMail(this, link, QCoreApplication::translate(kReportContext, "Velmora"),
                             QCoreApplication::translate(
                                 kReportContext, "No mail client configured. Use \"Copy to clipboard\" button."));
}
