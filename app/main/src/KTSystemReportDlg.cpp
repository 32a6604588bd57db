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

const char kContext[] = "SystemReport";
const QString kMailBreak = QStringLiteral("\r\n");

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

    RetranslateUi(form);
}

void KTSystemReportDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kContext, "System report"));
    m_pHeader->setText(QCoreApplication::translate(kContext, "Send system report to support."));
    m_pMessage->setText(QCoreApplication::translate(
        kContext, "Use \"Send to support\" button to open a new email with the information or use \"Copy to "
                  "Clipboard\" button to copy the information and further paste it to the email. "));
    m_pSend->setText(QCoreApplication::translate(kContext, "Send to support"));
    m_pCopy->setText(QCoreApplication::translate(kContext, "Copy to clipboard"));
    m_pClose->setText(QCoreApplication::translate(kContext, "Close"));
}

KTSystemReportDlg::KTSystemReportDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_pForm(new KTSystemReportDlgForm), m_subject(QStringLiteral("Velmora system report"))
{
    m_pForm->SetupUi(Content());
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
    KTShellDialogs::CopyToClipboard(GetLogReport(kMailBreak));
}

void KTSystemReportDlg::OnSendToSupport()
{
    const QString address = KTShellDialogs::SupportAddress();
    QByteArray link = KTShellDialogs::MailLink(address, m_subject, kMailBreak + GetLogReport(kMailBreak));
    if (link.size() > KTShellDialogs::MailLinkLimit) {
        // Too long for a mail program: the user pastes the report instead.
        link = KTShellDialogs::MailLink(
            address, m_subject,
            kMailBreak
                + QCoreApplication::translate(kContext, "The full report is too long to be mailed: please paste it "
                                                        "here from the \"Copy to clipboard\" button.")
                + kMailBreak);
    }
    KTShellDialogs::SendMail(this, link, QCoreApplication::translate(kContext, "Velmora"),
                             QCoreApplication::translate(
                                 kContext, "No mail client configured. Use \"Copy to clipboard\" button."));
}
