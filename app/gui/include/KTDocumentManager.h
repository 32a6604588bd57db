#pragma once

// The abstract document manager: the one object through which tools,
// readers, filters and dialogs reach the open documents, and the memory
// check made before a new image is allocated. The main program implements
// it; callers that find no manager (Instance() null) go ahead as if the
// memory check had passed.
//
// Decisions recorded here:
// - Only the first manager registers; a second one logs and stays
//   unregistered, and only the registered one clears the registration when
//   it is destroyed, so a stray manager never leaves the program without
//   memory checks.
// - The memory snapshot comes from a provider that tests replace.

#include <QByteArray>
#include <QObject>
#include <QString>

class KTBatchDocument;
class KTDocumentInterface;
class MdiArea;
class VLMemInfo;

class KTDocumentManager : public QObject
{
    Q_OBJECT

public:
    using MemoryInfoProvider = VLMemInfo (*)();

    static KTDocumentManager* Instance();
    static MdiArea* GetDocumentArea();

    // Whether `bytes` more can be allocated while the memory in use stays
    // within 85 % of the physical memory; true when the system gives no
    // figures.
    bool CheckAvailableMemory(quint64 bytes) const;

    // The memory figures CheckAvailableMemory reads; null restores the
    // system's.
    static void SetMemoryInfoProvider(MemoryInfoProvider provider);

    virtual bool AddBatchDocument(KTBatchDocument* document, const QString& filePath) = 0;
    virtual bool AddDocument(KTDocumentInterface* document, const QString& filePath, const QByteArray& format) = 0;
    virtual bool SetBatchFilePath(KTBatchDocument* document, const QString& filePath) = 0;
    virtual bool SetDocumentFilePath(KTDocumentInterface* document, const QString& filePath,
                                     const QByteArray& format) = 0;
    virtual bool GetBatchFilePath(KTBatchDocument* document, QString& filePath) = 0;
    virtual bool GetDocumentFilePath(KTDocumentInterface* document, QString& filePath, QByteArray& format) = 0;
    virtual KTDocumentInterface* GetCurrentDocument() = 0;
    virtual KTBatchDocument* GetCurrentBatchDocument() = 0;
    virtual QString GetNewDocumentName() = 0;
    virtual void ShowDocument(KTDocumentInterface* document) = 0;

signals:
    void CurrentDocumentSaved();

protected:
    KTDocumentManager(MdiArea* area, QObject* parent);
    ~KTDocumentManager() override;

private:
    static KTDocumentManager* m_pInstance;
    static MdiArea* m_pAreaInstance;
};
