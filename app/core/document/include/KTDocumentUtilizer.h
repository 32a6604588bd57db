#pragma once

// The disposer of closed documents. Closing a document must not block the
// interface while its blending thread winds down: Push hands the document to
// a worker on the disposer's own thread, which stops the blending thread;
// the document is then released through the document factory on the thread
// that owns the disposer (the GUI thread). A process-wide singleton that the
// application shell creates at start-up and releases at shutdown; documents
// still pending then are stopped and released by the destructor.

#include <QList>
#include <QObject>
#include <QThread>

class KTDocumentInterface;

class KTDocumentUtilizer : public QThread
{
    Q_OBJECT

public:
    class KTUtilizer;

    static void InitInstance();
    static KTDocumentUtilizer* Instance();
    static void ReleaseInstance();

    explicit KTDocumentUtilizer(QObject* parent = nullptr);
    ~KTDocumentUtilizer() override;

    // Schedules a document for disposal; a null or already pending document
    // is ignored.
    void Push(KTDocumentInterface* document);
    // The documents pushed and not released yet.
    int GetPendingCount() const { return m_pending.size(); }

signals:
    void Utilize(KTDocumentInterface* pDoc);

private slots:
    void OnUtilized(KTDocumentInterface* pDoc);

private:
    QList<QObject*> m_pending;
    KTUtilizer* m_worker = nullptr;

    static KTDocumentUtilizer* s_instance;
};

// Lives on the disposer thread and stops documents' blending threads there.
class KTDocumentUtilizer::KTUtilizer : public QObject
{
    Q_OBJECT

public:
    KTUtilizer() = default;

signals:
    void Utilized(KTDocumentInterface* pDoc);

public slots:
    void OnUtilize(KTDocumentInterface* pDoc);
};
