#pragma once

// The form of the temporary-folder dialog, built in code; its texts are
// translated in the context "TemporaryFolderSelection".

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class VLTemporaryFolderSelectionForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QLabel* label = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pSelectPath = nullptr;
    QLabel* m_pDiskInformation = nullptr;
    QPushButton* m_pRefreshInfo = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
};
