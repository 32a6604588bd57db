/*
 * Retires documents in the background. Push lists a document and queues it to a worker living on
 * this object's own thread, which stops the document's update thread and signals back; OnUtilized
 * then hands the document to the factory for release. The worker never touches the pending list,
 * and what is still listed at destruction is released by the destructor.
 */
#include "KTDocumentUtilizer.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"

#include <VLDiagnostics.h>
#include <VLImageBlock.h>

#include <QCoreApplication>

KTDocumentUtilizer* KTDocumentUtilizer::s_instance = nullptr;

void KTDocumentUtilizer::InitInstance()
{
    if (!s_instance)
        s_instance = new KTDocumentUtilizer;
}

KTDocumentUtilizer* KTDocumentUtilizer::Instance()
{
    return s_instance;
}

void KTDocumentUtilizer::ReleaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

KTDocumentUtilizer::KTDocumentUtilizer(QObject* parent)
    : QThread(parent)
    , m_worker(new KTUtilizer)
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    m_worker->moveToThread(this);
    // Queued both ways: OnUtilize runs in the thread the worker was moved to, OnUtilized in the
    // thread this object belongs to.
    connect(this, &KTDocumentUtilizer::Utilize, m_worker, &KTUtilizer::OnUtilize, Qt::QueuedConnection);
    connect(m_worker, &KTUtilizer::Utilized, this, &KTDocumentUtilizer::OnUtilized, Qt::QueuedConnection);
}

KTDocumentUtilizer::~KTDocumentUtilizer()
{
    // Requests not yet begun are dropped, and wait() lets one in progress finish, so the worker is
    // idle when it is deleted.
    QCoreApplication::removePostedEvents(m_worker);
    quit();
    wait();
    delete m_worker;
    m_worker = nullptr;
    // A Utilized still queued for this object names a document released
    // below; it must not reach OnUtilized after the destructor.
    QCoreApplication::removePostedEvents(this);

    const int count = m_pending.size();
    while (!m_pending.isEmpty()) {
        auto* document = qobject_cast<KTDocumentInterface*>(m_pending.takeFirst());
        if (!document)
            continue;
        VL_LOG(QStringLiteral("Document stoping blending"));
        document->StopBlending();
        VL_LOG(QStringLiteral("Document blending is stoped"));
        if (KTDocumentFactory* factory = KTDocumentFactory::Instance()) {
            factory->Release(document);
            VL_LOG(QStringLiteral("Document is released"));
        }
    }
    VL_LOG(QStringLiteral("Utilizer Destroyed: %1").arg(count));
}

void KTDocumentUtilizer::Push(KTDocumentInterface* document)
{
    // A document pushed again while pending is neither queued nor released a second time.
    if (m_pending.contains(document))
        return;
    if (!document)
        return;
    VL_LOG(QStringLiteral("Document start utilizing"));
    m_pending.append(document);
    emit Utilize(document);
}

void KTDocumentUtilizer::OnUtilized(KTDocumentInterface* document)
{
    if (!document)
        return;
    const int at = m_pending.indexOf(document);
    if (at < 0)
        return;
    // Taken off the list before the release, so neither a repeated signal nor the destructor finds
    // it again.
    m_pending.removeAt(at);
    if (KTDocumentFactory* factory = KTDocumentFactory::Instance()) {
        VL_LOG(QStringLiteral("Document utilized"));
        factory->Release(document);
        VL_LOG(QStringLiteral("Document released"));
        // The last document is gone: the tiles kept for its next pass, and
        // what the allocator holds, go back to the system.
        if (m_pending.isEmpty() && factory->CreatedDocuments().isEmpty())
            VLImageBlocks::ReleaseFreeMemory();
    }
}

void KTDocumentUtilizer::KTUtilizer::OnUtilize(KTDocumentInterface* document)
{
    if (!document)
        return;
    VL_LOG(QStringLiteral("Document utilizing"));
    // Done on the worker thread, so the caller of Push does not wait for the update thread to
    // stop.
    document->StopUpdateThread();
    VL_LOG(QStringLiteral("Document stop update thread"));
    emit Utilized(document);
}
