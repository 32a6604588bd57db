/*
 * Runs composition and styling of a document's layers in the background. Requests are posted as
 * events to a worker object living in this thread; the worker starts each pass on the global
 * thread pool and follows it with a future watcher. At most one composition and one styling pass
 * run at a time, and requests that arrive meanwhile are merged and started when the pass ends. A
 * finished composition leads to styling of the whole canvas, unless styling is blocked. The first
 * exception from a pass stops the worker for good and is reported as a message.
 */
#include "KTBlendingThread.h"

#include "KTBlendingClient.h"
#include "KTTileMemoryErrors.h"

#include <VLDiagnostics.h>

#include <QCoreApplication>
#include <QtConcurrentRun>

#include <new>

namespace {

// The worker's failure code for what a pass threw.
int CodeOfCurrentException()
{
    // A bare rethrow needs an exception being handled, so this may only be called from inside a
    // catch block; elsewhere it would terminate the program. The codes must match those in
    // ExceptionMessage.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const KTTMSwapError&) {
        return 1;
    } catch (const KTTMInvalidBlock&) {
        return 2;
    } catch (const KTTMAlreadyFree&) {
        return 3;
    } catch (const KTTMBadInstance&) {
        return 4;
    } catch (...) {
        return 5;
    }
}

} // namespace

// ---- the thread object ----------------------------------------------------

KTBlendingThread::KTBlendingThread(QObject* document, QObject* parent)
    : QThread(parent)
{
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    m_worker = new Operation(document);
    m_worker->moveToThread(this);
    start(QThread::InheritPriority);
    // The posting methods drop requests while isRunning() is false, so the constructor returns
    // only once the thread counts as running.
    while (!isRunning())
        QThread::yieldCurrentThread();

    // Queued, so the slot runs in the thread that owns this object. OnException waits for the
    // blending thread to end and so must not run on it.
    connect(m_worker, &Operation::Exception, this, &KTBlendingThread::OnException, Qt::QueuedConnection);
    connect(m_worker, &Operation::InBlending, this, &KTBlendingThread::InBlending, Qt::QueuedConnection);
    connect(m_worker, &Operation::Stylizing, this, &KTBlendingThread::Stylizing, Qt::QueuedConnection);
    connect(m_worker, &Operation::StylizingProgressRangeChanged, this,
            &KTBlendingThread::StylizingProgressRangeChanged, Qt::QueuedConnection);
    connect(m_worker, &Operation::StylizingProgressChanged, this, &KTBlendingThread::StylizingProgressChanged,
            Qt::QueuedConnection);
    connect(this, &KTBlendingThread::BlockStylizationUpdate, m_worker, &Operation::OnBlockStylization,
            Qt::QueuedConnection);
    connect(this, &KTBlendingThread::ChangeStyleState, m_worker, &Operation::OnEnableStyle, Qt::QueuedConnection);
    if (document) {
        // The document's own signals of the same meaning, by name: the
        // thread relays to whatever document it serves.
        connect(m_worker, SIGNAL(StylizationBlockProcessed(bool)), document, SIGNAL(StylizationBlocked(bool)),
                Qt::QueuedConnection);
        connect(m_worker, SIGNAL(CompositionChanged(QRect)), document, SIGNAL(CompositionChanged(QRect)),
                Qt::QueuedConnection);
        connect(m_worker, SIGNAL(StyledCompositionChanged(QRect)), document,
                SIGNAL(StyledCompositionChanged(QRect)), Qt::QueuedConnection);
        connect(m_worker, SIGNAL(StyleEnabled(bool)), document, SIGNAL(StyleStateChanged(bool)),
                Qt::QueuedConnection);
    }
    // The ending thread still handles deferred deletes, so the worker is destroyed there, and its
    // destructor waits for the passes in progress.
    connect(this, &QThread::finished, m_worker, &QObject::deleteLater);
}

KTBlendingThread::~KTBlendingThread()
{
    // A QThread must not be destroyed while it runs, so the destructor blocks until the loop and
    // the worker are done.
    quit();
    wait();
}

// An empty rect asks for the whole canvas. While suspended the request is dropped, not kept for
// later.
void KTBlendingThread::PostBlendRect(const QRect& rect)
{
    if (m_suspended)
        return;
    {
        QMutexLocker locker(&m_logMutex);
        // The log keeps only the latest PostedLogSize rects, dropping the oldest.
        if (m_posted.size() >= PostedLogSize)
            m_posted.removeFirst();
        m_posted.append(rect);
    }
    // Held across the check and the post, so OnException cannot retire the worker in between.
    std::lock_guard<std::mutex> worker(m_workerMutex);
    if (m_worker && isRunning())
        QCoreApplication::postEvent(m_worker, new RectEvent(rect));
}

QList<QRect> KTBlendingThread::GetPostedRects() const
{
    QMutexLocker locker(&m_logMutex);
    return m_posted;
}

void KTBlendingThread::ClearPostedRects()
{
    QMutexLocker locker(&m_logMutex);
    m_posted.clear();
}

// Forced and plain holds are counted apart. After one forced and two plain holds, posting resumes
// only when all three have been released with the matching force value.
void KTBlendingThread::SetSuspended(bool suspend, bool force)
{
    std::lock_guard<std::mutex> holds(m_holdMutex);
    int& count = force ? m_forcedHolds : m_plainHolds;
    if (suspend)
        ++count;
    else if (count > 0)
        --count; // a release without a hold of its kind undoes nothing
    m_suspended.store(m_forcedHolds > 0 || m_plainHolds > 0);
}

void KTBlendingThread::ResetBusyFlags()
{
    {
        // The lock ends with this block, before the signals go out: a directly connected slot may
        // post a rect, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> worker(m_workerMutex);
        if (!m_worker)
            return;
    }
    if (m_suspended)
        return;
    emit InBlending(false);
    emit Stylizing(false);
}

// Unlike PostBlendRect this ignores suspension. The rect travels with the event, but the worker
// styles the whole canvas.
void KTBlendingThread::PostStyleUpdate(const QRect& rect)
{
    std::lock_guard<std::mutex> worker(m_workerMutex);
    if (!m_worker || !isRunning())
        return;
    QCoreApplication::postEvent(m_worker, new UpdateStyleEvent(rect));
}

void KTBlendingThread::BlockStylization(bool block)
{
    emit BlockStylizationUpdate(block);
}

// An unknown code gives a null string.
QString KTBlendingThread::ExceptionMessage(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("BadAlloc exception in KTBlendingThread");
    case 1:
        return QStringLiteral("TMSwapError exception in KTBlendingThread");
    case 2:
        return QStringLiteral("TMInvalidBlock exception in KTBlendingThread");
    case 3:
        return QStringLiteral("TMAlreadyFree exception in KTBlendingThread");
    case 4:
        return QStringLiteral("TMBadInstance exception in KTBlendingThread");
    case 5:
        return QStringLiteral("Undefined exception in KTBlendingThread");
    default:
        return QString();
    }
}

void KTBlendingThread::OnException(int eCode)
{
    const QString message = ExceptionMessage(eCode);
    {
        // No request may reach the worker once its thread starts to finish.
        // A stopped worker has been reported already.
        std::lock_guard<std::mutex> worker(m_workerMutex);
        if (!m_worker)
            return;
        // From here on the posting methods do nothing; the worker object itself is deleted when
        // its thread finishes.
        m_worker = nullptr;
    }
    quit();
    // Blocks the calling thread until any pass still on the pool has ended.
    wait();
    VL_LOG(QStringLiteral("'%1'").arg(message));
    emit Exception(message);
}

// ---- the worker -------------------------------------------------------------

KTBlendingThreadOperation::KTBlendingThreadOperation(QObject* document, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_client(dynamic_cast<KTBlendingClient*>(document))
    , m_compositionWatcher(new QFutureWatcher<QRect>(this))
    , m_stylizationWatcher(new QFutureWatcher<QRect>(this))
{
    // The watchers are children of the worker and move to its thread with it, so these slots run
    // there and the scheduling flags need no lock. Only m_failed is also touched by the pool
    // threads.
    connect(m_compositionWatcher, &QFutureWatcherBase::finished, this, &KTBlendingThreadOperation::OnComposingFinished);
    connect(m_compositionWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTBlendingThreadOperation::OnComposingReady);
    connect(m_stylizationWatcher, &QFutureWatcherBase::finished, this, &KTBlendingThreadOperation::OnStylizationFinished);
    connect(m_stylizationWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTBlendingThreadOperation::OnStylizationReady);
    if (m_client) {
        if (QObject* progress = m_client->StyleProgressSource()) {
            connect(progress, SIGNAL(JobRangeChanged(int, int)), this, SIGNAL(StylizingProgressRangeChanged(int, int)),
                    Qt::QueuedConnection);
            connect(progress, SIGNAL(JobValueChanged(int)), this, SIGNAL(StylizingProgressChanged(int)),
                    Qt::QueuedConnection);
        }
    }
}

KTBlendingThreadOperation::~KTBlendingThreadOperation()
{
    m_pendingStyleRect = QRect();
    // Looking busy with nothing pending keeps another styling pass from starting. The waits are
    // needed because the pool lambdas capture this object.
    m_stylizing = true;
    m_stylizationWatcher->waitForFinished();
    m_compositionWatcher->waitForFinished();
    VL_LOG(QStringLiteral("Blending finished."));
}

QRect KTBlendingThreadOperation::WholeCanvas() const
{
    return m_client ? QRect(QPoint(0, 0), m_client->BlendingCanvasSize()) : QRect();
}

// Runs f and returns false if it threw. The exchange lets only the first failure emit Exception,
// even when both passes fail together.
template <class F>
bool KTBlendingThreadOperation::Guarded(F&& f)
{
    try {
        f();
        return true;
    } catch (...) {
        const int code = CodeOfCurrentException();
        if (!m_failed.exchange(true))
            emit Exception(code);
        return false;
    }
}

void KTBlendingThreadOperation::customEvent(QEvent* event)
{
    // After a failure, events still in the queue are ignored.
    if (!m_document || m_failed.load())
        return;
    if (event->type() == RectEvent::EventType) {
        const QRect rect = static_cast<RectEvent*>(event)->GetRect();
        Guarded([&]() { ScheduleComposition(rect.isEmpty() ? WholeCanvas() : rect); });
    } else if (event->type() == UpdateStyleEvent::EventType) {
        Guarded([&]() {
            // While blocked, the request is only remembered; OnBlockStylization(false) carries it
            // out.
            if (m_stylizationBlocked)
                m_stylizationDue = true;
            else
                ScheduleStylization(WholeCanvas());
        });
    }
}

void KTBlendingThreadOperation::ScheduleComposition(const QRect& rect)
{
    if (m_failed.load()) {
        m_pendingCompositionRect = QRect();
        m_compositionDue = false;
        return;
    }
    if (m_composing) {
        // Requests made during a pass grow into one bounding rect: 10x10 at (0,0) and 10x10 at
        // (20,0) become 30x10 at (0,0).
        m_pendingCompositionRect = m_pendingCompositionRect.isEmpty() ? rect : (m_pendingCompositionRect | rect);
        if (!m_pendingCompositionRect.isEmpty())
            m_compositionDue = true;
        return;
    }
    if (!rect.isEmpty()) {
        // The watcher reports through this thread's event loop, so OnComposingFinished cannot run
        // before m_composing is set below.
        m_compositionWatcher->setFuture(
            QtConcurrent::run(QThreadPool::globalInstance(), [this, rect]() { return RunComposition(rect); }));
        m_pendingCompositionRect = QRect();
        m_composing = true;
        emit InBlending(true);
    }
    m_compositionDue = false;
}

// Runs on a pool thread. If composing throws, the result is an empty rect, and CompositionChanged
// is not emitted.
QRect KTBlendingThreadOperation::RunComposition(QRect rect)
{
    QRect result;
    if (!m_client) {
        qCritical("Wrong document type.");
        return result;
    }
    if (rect.isEmpty())
        return result;
    if (!Guarded([&]() { result = m_client->ComposeLayersInRect(rect); }))
        return QRect();
    emit CompositionChanged(result);
    return result;
}

void KTBlendingThreadOperation::OnComposingReady(int)
{
    if (m_client) {
        if (m_stylizationBlocked) {
            // Styling stays due until the block is lifted.
            m_stylizationDue = true;
            m_pendingStyleRect = WholeCanvas();
        } else {
            Guarded([&]() { ScheduleStylization(WholeCanvas()); });
        }
    }
    emit InBlending(false);
}

void KTBlendingThreadOperation::OnComposingFinished()
{
    // Must be cleared first, or ScheduleComposition would only merge the rect into the pending one
    // again.
    m_composing = false;
    if (m_compositionDue)
        Guarded([&]() { ScheduleComposition(m_pendingCompositionRect); });
}

void KTBlendingThreadOperation::ScheduleStylization(const QRect& rect)
{
    if (m_failed.load()) {
        m_pendingStyleRect = QRect();
        return;
    }
    if (m_stylizing) {
        // The running pass is out of date, so it is asked to stop; OnStylizationFinished then
        // starts a new one with the merged rect.
        if (m_client)
            m_client->CancelStyleProcessing();
        m_pendingStyleRect = m_pendingStyleRect.isEmpty() ? rect : (m_pendingStyleRect | rect);
        return;
    }
    m_pendingStyleRect = m_pendingStyleRect.isEmpty() ? rect : (m_pendingStyleRect | rect);
    emit Stylizing(true);
    // The pass gets its own copy, since the member is reset at once and collects later requests.
    const QRect styleRect = m_pendingStyleRect;
    m_stylizationWatcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [this, styleRect]() { return RunStylization(styleRect); }));
    m_pendingStyleRect = QRect();
    m_stylizing = true;
}

QRect KTBlendingThreadOperation::RunStylization(QRect rect)
{
    QRect result;
    if (!m_client)
        return result;
    if (!Guarded([&]() { result = m_client->StylizeComposite(rect); }))
        return QRect();
    return result;
}

void KTBlendingThreadOperation::OnStylizationReady(int index)
{
    const QRect result = m_stylizationWatcher->resultAt(index);
    if (m_client)
        emit StyledCompositionChanged(result);
    emit Stylizing(false);
}

void KTBlendingThreadOperation::OnStylizationFinished()
{
    m_stylizing = false;
    // An empty rect adds nothing to the union, so the new pass covers just the pending area. While
    // blocked, that area stays pending.
    if (!m_pendingStyleRect.isEmpty() && !m_stylizationBlocked)
        Guarded([&]() { ScheduleStylization(QRect()); });
}

void KTBlendingThreadOperation::OnBlockStylization(bool block)
{
    m_stylizationBlocked = block;
    if (m_client && !m_failed.load()) {
        Guarded([&]() {
            if (block) {
                // The cancelled pass leaves the styled composite half made:
                // the release must style it again.
                if (m_stylizing)
                    m_stylizationDue = true;
                m_client->CancelStyleProcessing();
            } else if (m_stylizationDue) {
                m_client->SnapshotComposition();
                ScheduleStylization(WholeCanvas());
                m_stylizationDue = false;
            } else {
                // Nothing was missed during the block, so an empty rect goes out without a new
                // pass.
                emit StyledCompositionChanged(QRect());
            }
        });
    }
    // Sent even without a client or after a failure, so every block request gets its answer.
    emit StylizationBlockProcessed(block);
}

// Only sets the flag and reports it; no styling pass is started here.
void KTBlendingThreadOperation::OnEnableStyle(bool enable)
{
    if (!m_client)
        return;
    m_client->SetStyleEnabledFlag(enable);
    emit StyleEnabled(enable);
}
