#include "KTApplicationDocumentManager.h"

#include "MainWindow.h"
#include "VLDiagnostics.h"

KTApplicationDocumentManager::KTApplicationDocumentManager(MdiArea* area, MainWindow* mainWindow)
    : KTDocumentManager(area, mainWindow), m_mainWindow(mainWindow)
{
}

KTApplicationDocumentManager::~KTApplicationDocumentManager()
{
    VL_LOG(QStringLiteral("Destroyed"));
}

bool KTApplicationDocumentManager::AddBatchDocument(KTBatchDocument* document, const QString& filePath)
{
    return m_mainWindow ? m_mainWindow->AddBatchDocument(document, filePath) : false;
}

bool KTApplicationDocumentManager::AddDocument(KTDocumentInterface* document, const QString& filePath,
                                               const QByteArray& format)
{
    return m_mainWindow ? m_mainWindow->AddDocument(document, filePath, format) : false;
}

bool KTApplicationDocumentManager::SetBatchFilePath(KTBatchDocument* document, const QString& filePath)
{
    return m_mainWindow ? m_mainWindow->SetBatchFilePath(document, filePath) : false;
}

bool KTApplicationDocumentManager::SetDocumentFilePath(KTDocumentInterface* document, const QString& filePath,
                                                       const QByteArray& format)
{
    return m_mainWindow ? m_mainWindow->SetDocumentFilePath(document, filePath, format) : false;
}

bool KTApplicationDocumentManager::GetBatchFilePath(KTBatchDocument* document, QString& filePath)
{
    return m_mainWindow ? m_mainWindow->GetBatchFilePath(document, filePath) : false;
}

bool KTApplicationDocumentManager::GetDocumentFilePath(KTDocumentInterface* document, QString& filePath,
                                                       QByteArray& format)
{
    return m_mainWindow ? m_mainWindow->GetDocumentFilePath(document, filePath, format) : false;
}

KTDocumentInterface* KTApplicationDocumentManager::GetCurrentDocument()
{
    return m_mainWindow ? m_mainWindow->GetCurrentDocument() : nullptr;
}

KTBatchDocument* KTApplicationDocumentManager::GetCurrentBatchDocument()
{
    return m_mainWindow ? m_mainWindow->GetCurrentBatchDocument() : nullptr;
}

QString KTApplicationDocumentManager::GetNewDocumentName()
{
    return m_mainWindow ? m_mainWindow->GetNewDocumentName() : QString();
}

void KTApplicationDocumentManager::ShowDocument(KTDocumentInterface* document)
{
    if (m_mainWindow)
        m_mainWindow->ShowDocument(document);
}
