#pragma once

// The form of the About dialog, built in code; its texts are translated in the
// context "AboutDlg".

class QLabel;
class QPushButton;
class QWidget;

class AboutDlgForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* m_pVersion = nullptr;
    QLabel* m_pBuildNumber = nullptr;
    QLabel* m_pWarning = nullptr;
    QPushButton* m_pLicense = nullptr;
    QPushButton* m_pLegalNoteces = nullptr;
    QPushButton* m_pClose = nullptr;
};
