#pragma once

// The form of the Preferences dialog, built in code; its texts are translated
// in the context "SettingsDialog".

class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QListWidget;
class QStackedWidget;
class QWidget;

class SettingsDialogForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QListWidget* m_pListWidget = nullptr;
    QStackedWidget* m_pStackedWidget = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};
