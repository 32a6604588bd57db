#pragma once

// The form of the new-version dialog, built in code; its texts are translated
// in the context "NewVersionInfo".

class QDialogButtonBox;
class QPushButton;
class QTextBrowser;
class QWidget;

class KTNewVersionInfoForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QTextBrowser* m_pBrowser = nullptr;
    QPushButton* m_pRemindLater = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
};
