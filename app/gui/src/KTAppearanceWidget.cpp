#include "KTAppearanceWidget.h"

#include "KTAppearanceWidget_p.h"

#include "KTCommonComboBox.h"
#include "VLApplication.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kLanguageKey[] = "Language/Index";

QToolButton* ThemeButton(const KTPreferenceForm& form, QWidget* parent, const char* name, const char* text)
{
    auto* button = form.Make<QToolButton>(parent, name, text);
    button->setFixedSize(60, 20);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

} // namespace

KTAppearanceWidget::Private::Private(KTAppearanceWidget* owner)
    : q(owner)
    , form(owner, "Appearance", "Appearance")
{
}

void KTAppearanceWidget::Private::BuildForm()
{
    auto* column = new QVBoxLayout(q);
    column->setObjectName(QStringLiteral("verticalLayout"));

    auto* themes = new QHBoxLayout;
    themes->setObjectName(QStringLiteral("horizontalLayout"));
    themeGroupBox = form.Group(q, "themeGroupBox", "Theme", themes, -1, -1);
    m_pDarkTheme = ThemeButton(form, themeGroupBox, "m_pDarkTheme", "Dark");
    m_pMediumTheme = ThemeButton(form, themeGroupBox, "m_pMediumTheme", "Medium");
    m_pLightTheme = ThemeButton(form, themeGroupBox, "m_pLightTheme", "Light");
    themes->addWidget(m_pDarkTheme);
    themes->addWidget(m_pMediumTheme);
    themes->addWidget(m_pLightTheme);
    themes->addStretch(1);
    column->addWidget(themeGroupBox);

    auto* languages = new QHBoxLayout;
    languages->setObjectName(QStringLiteral("horizontalLayout_2"));
    languageGroupBox = form.Group(q, "languageGroupBox", "Languages", languages, -1, -1);
    label = form.Make<QLabel>(languageGroupBox, "label", "Language:");
    m_pLanguageList = KTPreferenceForm::Make<KTCommonComboBox>(languageGroupBox, "m_pLanguageList");
    m_pLanguageList->setSizePolicy(QSizePolicy::Expanding, m_pLanguageList->sizePolicy().verticalPolicy());
    languages->addWidget(label);
    languages->addWidget(m_pLanguageList);
    column->addWidget(languageGroupBox);
    column->addStretch(1);

    QWidget::setTabOrder(m_pDarkTheme, m_pMediumTheme);
    QWidget::setTabOrder(m_pMediumTheme, m_pLightTheme);
    QWidget::setTabOrder(m_pLightTheme, m_pLanguageList);
}

void KTAppearanceWidget::Private::FillLanguages()
{
    m_pLanguageList->clear();
    VLApplication* app = VLApplication::GetInstance();
    const QStringList codes = app ? app->GetLanguages() : QStringList();
    for (const QString& code : codes)
        m_pLanguageList->addItem(VLApplication::GetLanguageName(code), code);
    const QString stored =
        VLApplication::GetUserValue(QLatin1String(kLanguageKey), VLApplication::GetDefaultLanguage()).toString();
    // The list makes its first entry current by itself; a stored language
    // that is not installed must leave none, so Accept keeps it.
    m_pLanguageList->setCurrentIndex(codes.indexOf(stored));
}

KTAppearanceWidget::KTAppearanceWidget(QWidget* parent, bool showLanguages, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    d->BuildForm();
    switch (VLApplication::GetApplicationTheme()) {
    case Dark:
        d->m_pDarkTheme->setChecked(true);
        break;
    case Medium:
        d->m_pMediumTheme->setChecked(true);
        break;
    case Light:
        d->m_pLightTheme->setChecked(true);
        break;
    }
    d->FillLanguages();

    // Connected after the page is filled, so only the user's changes give
    // the notices.
    for (QToolButton* button : {d->m_pDarkTheme, d->m_pMediumTheme, d->m_pLightTheme})
        connect(button, &QToolButton::toggled, this, &KTAppearanceWidget::OnToggled);
    connect(d->m_pLanguageList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KTAppearanceWidget::OnLanguageChanged);
    if (!showLanguages)
        d->languageGroupBox->hide();
}

KTAppearanceWidget::~KTAppearanceWidget()
{
    delete d;
}

void KTAppearanceWidget::Accept()
{
    if (d->m_pDarkTheme->isChecked())
        VLApplication::SetApplicationTheme(Dark);
    else if (d->m_pMediumTheme->isChecked())
        VLApplication::SetApplicationTheme(Medium);
    else if (d->m_pLightTheme->isChecked())
        VLApplication::SetApplicationTheme(Light);

    if (d->m_pLanguageList->currentIndex() >= 0)
        VLApplication::SetUserValue(QLatin1String(kLanguageKey), d->m_pLanguageList->currentData().toString());
}

void KTAppearanceWidget::Reject()
{
}

void KTAppearanceWidget::OnToggled(bool)
{
    d->themeNotice.Give(this, tr("Velmora"), tr("New theme will be applied after Velmora restarted."));
}

void KTAppearanceWidget::OnLanguageChanged(int)
{
    d->languageNotice.Give(this, tr("Velmora"), tr("New language will be applied after Velmora restarted."));
}
