#pragma once

// The form of the legal notices dialog, built in code: a text browser
// beside a "Close" button; its texts are translated in the context
// "LegalNotices".

class QPushButton;
class QTextBrowser;
class QWidget;

class KTLegalNoticesDlgForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QTextBrowser* m_pTextBrowser = nullptr;
    QPushButton* m_pClose = nullptr;
};
