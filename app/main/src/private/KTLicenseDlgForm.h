#pragma once

// The form of the licence agreement dialog, built in code: a text browser
// beside a "Close" button; its texts are translated in the context
// "LicenseDlg".

class QPushButton;
class QTextBrowser;
class QWidget;

class KTLicenseDlgForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QTextBrowser* m_pTextBrowser = nullptr;
    QPushButton* m_pClose = nullptr;
};
