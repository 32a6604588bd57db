#pragma once

// The form of the system diagnostic dialog, built in code; its texts are
// translated in the context "SystemDiagnostic".

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

class KTSystemDiagnosticDlgForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QLabel* m_pPicture = nullptr;
    QLabel* m_pHeader = nullptr;
    QLabel* m_pMessage = nullptr;
    QTableView* m_pTable = nullptr;
    QPushButton* m_pSend = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pClose = nullptr;
};
