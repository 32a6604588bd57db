#pragma once

// The form of the system report dialog, built in code; its texts are
// translated in the context "SystemReport".

class QLabel;
class QPushButton;
class QWidget;

class KTSystemReportDlgForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QLabel* m_pPicture = nullptr;
    QLabel* m_pHeader = nullptr;
    QLabel* m_pMessage = nullptr;
    QPushButton* m_pSend = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pClose = nullptr;
};
