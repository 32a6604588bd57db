#include "KTLegalNoticesDlg.h"

#include "KTLegalNoticesDlgForm.h"
#include "KTResource.h"
#include "KTShellDialogs_p.h"
#include "VLApplication.h"
#include "VLUrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>

namespace {
const char kNoticesContext[] = "LegalNotices";
} // namespace

void KTLegalNoticesDlgForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("LegalNotices"));
    form->setFixedSize(600, 300);
    auto* grid = new QGridLayout(form);

    m_pTextBrowser = new QTextBrowser(form);
    m_pTextBrowser->setObjectName(QStringLiteral("m_pTextBrowser"));
    m_pTextBrowser->setOpenLinks(false);
    grid->addWidget(m_pTextBrowser, 0, 0, 2, 1);

    m_pClose = new QPushButton(form);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFixedWidth(75);
    grid->addWidget(m_pClose, 0, 1);
    grid->addItem(new QSpacerItem(72, 268, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);

    RetranslateUi(form);
}

void KTLegalNoticesDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kNoticesContext, "Legal Notices"));
    m_pClose->setText(QCoreApplication::translate(kNoticesContext, "Close"));
}

KTLegalNoticesDlg::KTLegalNoticesDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_pForm(new KTLegalNoticesDlgForm())
{
    m_pForm->SetupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pClose, &QPushButton::clicked, this, &KTDialog::Reject);
    connect(m_pForm->m_pTextBrowser, &QTextBrowser::anchorClicked, this, &KTLegalNoticesDlg::OnLink);

    const QString page = KTResource::GetData(KTResource::LegalNoticesDialogPage).toString();
    m_pForm->m_pTextBrowser->setHtml(KTShellDialogs::FillPage(
        page, {KTShellDialogs::LinkColour(), QCoreApplication::translate(
                                                           kNoticesContext, "This SOFTWARE contains as integral part "
                                                                     "components as follows: ")}));

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTLegalNoticesDlg::~KTLegalNoticesDlg()
{
    delete m_pForm;
}

void KTLegalNoticesDlg::OnLink(QUrl url)
{
    if (url.isEmpty())
        return;
    if (!url.isRelative()) {
        VLUrlOpener::Open(url);
        return;
    }
    // A relative link names a notice file of the installation.
    const QString file = QDir::toNativeSeparators(VLApplication::GetResourcePath() + QDir::separator()
                                                  + url.path(QUrl::FullyDecoded));
    if (QFileInfo::exists(file))
        VLUrlOpener::Open(QUrl::fromLocalFile(file));
}
