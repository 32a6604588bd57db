#pragma once

// The form "FileInfoDialog" of the file info dialog.

#include <QString>

class KTFileInfoDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextEdit;

class KTFileInfoDialogPrivate
{
public:
    explicit KTFileInfoDialogPrivate(KTFileInfoDialog* dialog);

    KTFileInfoDialog* q;
    QTabWidget* m_pTabArea = nullptr;
    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pAuthor = nullptr;
    QTextEdit* m_pDescription = nullptr;
    QTextEdit* m_pCopyright = nullptr;
    QLabel* m_pCreatedDateTime = nullptr;
    QLabel* m_pFileFormat = nullptr;
    QLabel* m_pModifiedDateTime = nullptr;
    QLabel* m_pApplication = nullptr;
    QLabel* m_pCameraMaker = nullptr;
    QLabel* m_pModel = nullptr;
    QLabel* m_pFocalLength = nullptr;
    QLabel* m_pFlash = nullptr;
    QLabel* m_pExposure = nullptr;
    QLabel* m_pImageSize = nullptr;
    QLabel* m_pDPI = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
};
