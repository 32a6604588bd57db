#pragma once

// The program's document manager: every request of the tools, readers and
// dialogs goes to the main window, which owns the document windows and the
// remembered file paths. Without a main window each request answers false,
// null or an empty name.

#include "KTDocumentManager.h"

#include <QPointer>

class MainWindow;

class KTApplicationDocumentManager : public KTDocumentManager
{
    Q_OBJECT
public:
    KTApplicationDocumentManager(MdiArea* area, MainWindow* mainWindow);
    ~KTApplicationDocumentManager() override;

    bool AddBatchDocument(KTBatchDocument* document, const QString& filePath) override;
    bool AddDocument(KTDocumentInterface* document, const QString& filePath, const QByteArray& format) override;
    bool SetBatchFilePath(KTBatchDocument* document, const QString& filePath) override;
    bool SetDocumentFilePath(KTDocumentInterface* document, const QString& filePath,
                             const QByteArray& format) override;
    bool GetBatchFilePath(KTBatchDocument* document, QString& filePath) override;
    bool GetDocumentFilePath(KTDocumentInterface* document, QString& filePath, QByteArray& format) override;
    KTDocumentInterface* GetCurrentDocument() override;
    KTBatchDocument* GetCurrentBatchDocument() override;
    QString GetNewDocumentName() override;
    void ShowDocument(KTDocumentInterface* document) override;

private:
    QPointer<MainWindow> m_mainWindow;
};
