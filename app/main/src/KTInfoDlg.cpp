#include "KTInfoDlg.h"

#include "KTInfoDlgForm.h"
#include "KTResource.h"
#include "KTShellDialogs_p.h"
#include "VLApplication.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>

namespace {

const char kInfoContext[] = "InfoWidget";
const char kShowOnStartupKey[] = "InfoDlg/ShowOnStartup";

} // namespace

void KTInfoDlgForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("InfoWidget"));
    form->setFixedSize(665, 450);
    auto* grid = new QGridLayout(form);
    grid->setVerticalSpacing(9);

    m_pTextBrowser = new QTextBrowser(form);
    m_pTextBrowser->setObjectName(QStringLiteral("m_pTextBrowser"));
    m_pTextBrowser->setOpenLinks(false);
    grid->addWidget(m_pTextBrowser, 0, 0, 1, 3);

    m_pShow = new QCheckBox(form);
    m_pShow->setObjectName(QStringLiteral("m_pShow"));
    m_pShow->setChecked(true);
    grid->addWidget(m_pShow, 1, 0);
    grid->addItem(new QSpacerItem(335, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);

    m_pClose = new QPushButton(form);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFixedWidth(100);
    grid->addWidget(m_pClose, 1, 2);

    RetranslateUi(form);
}

void KTInfoDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kInfoContext, "Velmora Info"));
    m_pShow->setText(QCoreApplication::translate(kInfoContext, "Show on start"));
    m_pClose->setText(QCoreApplication::translate(kInfoContext, "Close"));
}

KTInfoDlg::KTInfoDlg(QWidget* parent, Qt::WindowFlags flags) : KTDialog(parent, flags), m_pForm(new KTInfoDlgForm())
{
    m_pForm->SetupUi(Content());
    setWindowTitle(Content()->windowTitle());
    m_pForm->m_pShow->setVisible(true);
    connect(m_pForm->m_pClose, &QPushButton::clicked, this, &KTDialog::Reject);
    connect(m_pForm->m_pTextBrowser, &QTextBrowser::anchorClicked, this, &KTInfoDlg::OnLink);

    // The page's texts, %1 to %11 of the template.
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("InfoWidget", "Thank you for using Velmora! "),
        QT_TRANSLATE_NOOP("InfoWidget", "After installed, Velmora is ready to use. The only thing may worth "
                                        "adjusting before start is the UI theme. "),
        QT_TRANSLATE_NOOP("InfoWidget", "Click"),
        QT_TRANSLATE_NOOP("InfoWidget", "Edit > Preferences"),
        QT_TRANSLATE_NOOP("InfoWidget", "menu item and choose a theme you prefer. "),
        QT_TRANSLATE_NOOP("InfoWidget", "Should any support issue pop up, contact our support team at "),
        nullptr, // the support address
        QT_TRANSLATE_NOOP("InfoWidget", "We will reply promptly! "),
        QT_TRANSLATE_NOOP("InfoWidget", "For more information please consult with "),
        QT_TRANSLATE_NOOP("InfoWidget", "Velmora User Manual"),
        QT_TRANSLATE_NOOP("InfoWidget", " (you need a PDF reader installed to read it)"),
    };
    QStringList values;
    for (const char* text : texts)
        values << (text ? QCoreApplication::translate(kInfoContext, text) : KTShellDialogs::SupportAddress());
    values << QString() << KTShellDialogs::LinkColour();
    const QString page = KTResource::GetData(KTResource::InfoDialogPage).toString();
    m_pForm->m_pTextBrowser->setHtml(KTShellDialogs::FillPage(page, values));

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTInfoDlg::~KTInfoDlg()
{
    delete m_pForm;
}

QString KTInfoDlg::GetLink() const
{
    return m_link;
}

void KTInfoDlg::LoadShowOnStartup()
{
    m_pForm->m_pShow->setChecked(IsShownOnStartup());
}

bool KTInfoDlg::IsShownOnStartup()
{
    return VLApplication::GetUserValue(QLatin1String(kShowOnStartupKey), false).toBool();
}

void KTInfoDlg::SaveShowOnStartup()
{
    VLApplication::SetUserValue(QLatin1String(kShowOnStartupKey), m_pForm->m_pShow->isChecked());
}

void KTInfoDlg::OnLink(QUrl url)
{
    m_link = url.toString();
    int code = OtherLinkCode;
    if (m_link.compare(QLatin1String("preferences"), Qt::CaseInsensitive) == 0)
        code = PreferencesCode;
    else if (m_link.compare(QStringLiteral("mailto:") + KTShellDialogs::SupportAddress(), Qt::CaseInsensitive) == 0)
        code = MailCode;
    else if (m_link == QLatin1String("manual"))
        code = ManualCode;
    Done(code);
}
