#pragma once

// The form of the information dialog, built in code; its texts are translated
// in the context "InfoWidget".

class QCheckBox;
class QPushButton;
class QTextBrowser;
class QWidget;

class KTInfoDlgForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QTextBrowser* m_pTextBrowser = nullptr;
    QCheckBox* m_pShow = nullptr;
    QPushButton* m_pClose = nullptr;
};
