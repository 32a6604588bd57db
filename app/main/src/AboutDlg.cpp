#include "AboutDlg.h"

#include "AboutDlgForm.h"
#include "VelmoraMain.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace {

const char kAboutContext[] = "AboutDlg";

QLabel* Label(QWidget* parent, const char* name, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMaximumHeight(20);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

void AboutDlgForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("AboutDlg"));
    form->resize(480, 300);
    form->setMinimumSize(480, 300);
    form->setMaximumSize(480, 3300);
    auto* grid = new QGridLayout(form);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral("theme:velmora.png")));
    grid->addWidget(label, 0, 0, 1, 4);

    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    QFont subtitle = label_2->font();
    subtitle.setPointSize(10);
    subtitle.setWeight(75);
    label_2->setFont(subtitle);
    grid->addWidget(label_2, 1, 0, 1, 4);

    auto* numbers = new QGridLayout();
    numbers->setVerticalSpacing(12);
    numbers->setContentsMargins(0, 0, 0, 6);
    label_3 = Label(form, "label_3", true);
    label_4 = Label(form, "label_4", true);
    m_pVersion = Label(form, "m_pVersion", false);
    m_pBuildNumber = Label(form, "m_pBuildNumber", false);
    numbers->addWidget(label_3, 0, 0);
    numbers->addWidget(m_pVersion, 0, 1);
    numbers->addWidget(label_4, 1, 0);
    numbers->addWidget(m_pBuildNumber, 1, 1);
    numbers->setColumnStretch(1, 1);
    grid->addLayout(numbers, 2, 0, 1, 4);

    m_pWarning = new QLabel(form);
    m_pWarning->setObjectName(QStringLiteral("m_pWarning"));
    m_pWarning->setWordWrap(true);
    grid->addWidget(m_pWarning, 3, 0, 1, 4);

    m_pLicense = new QPushButton(form);
    m_pLicense->setObjectName(QStringLiteral("m_pLicense"));
    m_pLicense->setMinimumWidth(150);
    m_pLicense->setMaximumWidth(170);
    grid->addWidget(m_pLicense, 4, 0);

    m_pLegalNoteces = new QPushButton(form);
    m_pLegalNoteces->setObjectName(QStringLiteral("m_pLegalNoteces"));
    m_pLegalNoteces->setFixedWidth(150);
    grid->addWidget(m_pLegalNoteces, 4, 1);

    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 2);

    m_pClose = new QPushButton(form);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFixedWidth(75);
    m_pClose->setDefault(true);
    grid->addWidget(m_pClose, 4, 3);

    RetranslateUi(form);
}

void AboutDlgForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kAboutContext, "About Velmora"));
    label_2->setText(QCoreApplication::translate(kAboutContext, "Image editing system"));
    label_3->setText(QCoreApplication::translate(kAboutContext, "Version:"));
    label_4->setText(QCoreApplication::translate(kAboutContext, "Build:"));
    m_pLicense->setText(QCoreApplication::translate(kAboutContext, "License Agreement"));
    m_pLegalNoteces->setText(QCoreApplication::translate(kAboutContext, "Legal Notices"));
    m_pClose->setText(QCoreApplication::translate(kAboutContext, "Close"));
}

AboutDlg::AboutDlg(QWidget* parent) : KTDialog(parent), m_pForm(new AboutDlgForm())
{
    m_pForm->SetupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pLicense, &QPushButton::clicked, this, &AboutDlg::OnLicense);
    connect(m_pForm->m_pLegalNoteces, &QPushButton::clicked, this, &AboutDlg::OnLegalNoteces);
    connect(m_pForm->m_pClose, &QPushButton::clicked, this, &KTDialog::Reject);

    m_pForm->m_pWarning->setText(
        QStringLiteral("<html><body><p><span style=\"font-weight:600;\">%1</span>%2</p></body></html>")
            .arg(tr("Warning:"), tr("  ")));
    m_pForm->m_pVersion->setText(VLProgram::VersionText);
    m_pForm->m_pBuildNumber->setText(GetBuildNumber());

    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
}

AboutDlg::~AboutDlg()
{
    delete m_pForm;
}

void AboutDlg::OnLicense()
{
    Done(LicenseCode);
}

void AboutDlg::OnLegalNoteces()
{
    Done(LegalNoticesCode);
}
