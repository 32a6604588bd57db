#pragma once

#include "KTAppearanceWidget.h"
#include "KTPreferenceForm.h"

class KTCommonComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

class KTAppearanceWidget::Private
{
public:
    explicit Private(KTAppearanceWidget* owner);

    void BuildForm();
    // The installed languages in the application's order, the stored one
    // current (none when it is not installed).
    void FillLanguages();

    KTAppearanceWidget* q;
    KTPreferenceForm form;
    QGroupBox* themeGroupBox = nullptr;
    QToolButton* m_pDarkTheme = nullptr;
    QToolButton* m_pMediumTheme = nullptr;
    QToolButton* m_pLightTheme = nullptr;
    QGroupBox* languageGroupBox = nullptr;
    QLabel* label = nullptr;
    KTCommonComboBox* m_pLanguageList = nullptr;
    KTRestartNotice themeNotice;
    KTRestartNotice languageNotice;
};
