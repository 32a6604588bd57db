#pragma once

// The abstract document manager: the one object through which tools,
// readers, filters and dialogs open, show, name and find documents and batch
// documents without holding the main window, and the memory check made
// before a new image is allocated. The main program implements the ten
// operations; the manager keeps the document area (MdiArea). Callers that
// find no manager (Instance() null) go ahead as if the memory check had
// passed.
//
// Decisions recorded here:
// - Only the first manager registers itself and the area it is given; a
//   second one logs "ERROR: more than 1 document manager detected." and
//   changes nothing, and its destruction clears nothing. (A second manager
//   that replaced the area, or cleared the registration when it went, left
//   callers skipping memory checks and unable to open documents.)
// - CheckAvailableMemory logs the available memory but does not compare
//   it: a request passes while the memory in use after it stays within 85 %
//   of the physical memory. Its first log line fills
//   "requested size %0 total %1 free %2 percentage %3" marker by marker from
//   the lowest, sizes in whole MiB.
// - The memory snapshot comes from a provider that tests replace.
// GUI thread only.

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

    // The registered manager, or null.
    static KTDocumentManager* Instance();
    // The registered document area, or null.
    static MdiArea* GetDocumentArea();

    // Whether an allocation of this many bytes may go ahead. Callers show
    // their own message on false.
    bool CheckAvailableMemory(quint64 bytes) const;

    // The memory figures CheckAvailableMemory reads; null restores the
    // system's.
    static void SetMemoryInfoProvider(MemoryInfoProvider provider);

    // Shows the batch document in a new batch view and remembers its path;
    // false for a null document.
    virtual bool AddBatchDocument(KTBatchDocument* document, const QString& filePath) = 0;
    // Shows the document in a new document window, remembering its path and
    // format (both empty for a new document).
    virtual bool AddDocument(KTDocumentInterface* document, const QString& filePath, const QByteArray& format) = 0;
    virtual bool SetBatchFilePath(KTBatchDocument* document, const QString& filePath) = 0;
    // After Save As; also adds the path to the recent files.
    virtual bool SetDocumentFilePath(KTDocumentInterface* document, const QString& filePath,
                                     const QByteArray& format) = 0;
    virtual bool GetBatchFilePath(KTBatchDocument* document, QString& filePath) = 0;
    virtual bool GetDocumentFilePath(KTDocumentInterface* document, QString& filePath, QByteArray& format) = 0;
    // Null when no document window is current (also while a batch view is).
    virtual KTDocumentInterface* GetCurrentDocument() = 0;
    virtual KTBatchDocument* GetCurrentBatchDocument() = 0;
    // A name no open document has.
    virtual QString GetNewDocumentName() = 0;
    // Nothing while the area is blocked.
    virtual void ShowDocument(KTDocumentInterface* document) = 0;

signals:
    // Emitted by the code that has just saved the current document.
    void CurrentDocumentSaved();

protected:
    KTDocumentManager(MdiArea* area, QObject* parent);
    ~KTDocumentManager() override;

private:
    static KTDocumentManager* m_pInstance;
    static MdiArea* m_pAreaInstance;
};
