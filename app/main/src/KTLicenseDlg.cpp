#include "KTLicenseDlg.h"

#include "KTLicenseDlgForm.h"
#include "VLApplication.h"
#include "VLStringHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTextStream>

namespace {

const char kLicenseContext[] = "LicenseDlg";
const char kPlaceholder[] = "[Note text]";

// The browser's first page: one paragraph holding the placeholder that the
// agreement replaces.
const char kInitialPage[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; "
    "font-style:normal;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
    "text-indent:0px;\"><span style=\" font-size:8pt;\">[Note text]</span></p></body></html>";

// One line of the agreement. The page keeps white space as it stands, so
// nothing stands between the paragraph and its text.
const char kParagraph[] =
    "<p style=\"margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
    "text-indent:0px;\"><span style=\"font-size:12pt;\">%1</span></p>";

} // namespace

void KTLicenseDlgForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("LicenseDlg"));
    form->setFixedSize(600, 410);
    auto* grid = new QGridLayout(form);

    m_pTextBrowser = new QTextBrowser(form);
    m_pTextBrowser->setObjectName(QStringLiteral("m_pTextBrowser"));
    m_pTextBrowser->setMinimumWidth(400);
    grid->addWidget(m_pTextBrowser, 0, 0, 2, 1);

    m_pClose = new QPushButton(form);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFixedWidth(75);
    grid->addWidget(m_pClose, 0, 1);
    grid->addItem(new QSpacerItem(20, 282, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);

    RetranslateUi(form);
}

void KTLicenseDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kLicenseContext, "License Agreement"));
    m_pTextBrowser->setHtml(QString::fromLatin1(kInitialPage));
    m_pClose->setText(QCoreApplication::translate(kLicenseContext, "Close"));
}

KTLicenseDlg::KTLicenseDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_pForm(new KTLicenseDlgForm())
{
    m_pForm->SetupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pClose, &QPushButton::clicked, this, &KTDialog::Reject);

    // Before a language is loaded the install language is the current one.
    VLApplication* app = VLApplication::GetInstance();
    QString language = app ? app->GetLanguage() : QString();
    if (language.isEmpty())
        language = VLApplication::GetDefaultLanguage();
    QString page = m_pForm->m_pTextBrowser->toHtml();
    page.replace(QLatin1String(kPlaceholder), AgreementParagraphs(AgreementFile(language)));
    m_pForm->m_pTextBrowser->setHtml(VLStringHelper::HtmlReplaceFontSizeToPixels(page));

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTLicenseDlg::~KTLicenseDlg()
{
    delete m_pForm;
}

QString KTLicenseDlg::AgreementFile(const QString& language)
{
    return QDir::toNativeSeparators(VLApplication::GetResourcePath() + QDir::separator()
                                    + QStringLiteral("legal/EULA/license-%1.txt").arg(language));
}

QString KTLicenseDlg::AgreementParagraphs(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    QString paragraphs;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // A blank keeps the empty paragraph, so paragraph breaks survive.
        if (line.isEmpty())
            line = QStringLiteral(" ");
        paragraphs += QString::fromLatin1(kParagraph).arg(line);
    }
    return paragraphs;
}
