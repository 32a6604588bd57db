/*
 * Loads images on the thread pool and caches them by key. Get answers from the cache or queues a
 * job; queued jobs run as one batch, and keys asked for meanwhile gather in m_pending for the
 * next. Results return through the watcher's signals, are put in the cache and are announced with
 * Ready.
 */
#include "VLBackgroundLoader.h"

#include <QEventLoop>

#include <climits>
#include <QtConcurrentMap>

VLBackgroundLoader::VLBackgroundLoader(Work work, QObject* parent) : QObject(parent), m_work(std::move(work))
{
    m_cache.setMaxCost(kCacheCost);
    connect(&m_watcher, &QFutureWatcherBase::resultReadyAt, this, &VLBackgroundLoader::OnJobReadyAt);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &VLBackgroundLoader::OnJobsFinished);
}

VLBackgroundLoader::~VLBackgroundLoader()
{
    // Disconnected first, so that the end of the running batch can neither reach the slots nor
    // start another batch.
    m_watcher.disconnect(this);
    m_pending.clear();
    m_watcher.waitForFinished();
}

bool VLBackgroundLoader::IsQueued(const QString& key) const
{
    for (const QList<Job>* list : {&m_pending, &m_running}) {
        for (const Job& job : *list) {
            if (job.key == key)
                return true;
        }
    }
    return false;
}

bool VLBackgroundLoader::Get(const QString& key, const QVariant& input, QImage& image)
{
    if (m_cache.contains(key)) {
        // The lookup makes the entry the most recently used.
        const QImage* cached = m_cache.object(key);
        if (cached && !cached->isNull()) {
            image = *cached;
            return true;
        }
        // A null image in the cache marks a load that gave nothing; it is not queued again while
        // the entry lasts.
        return false;
    }
    if (IsQueued(key))
        return false;
    m_pending.append({key, input});
    if (m_running.isEmpty())
        OnJobsFinished();
    return false;
}

bool VLBackgroundLoader::IsCached(const QString& key) const
{
    return m_cache.contains(key);
}

void VLBackgroundLoader::OnJobsFinished()
{
    m_running.clear();
    if (m_pending.isEmpty()) {
        // Lets go of the finished batch's results.
        if (m_watcher.future().progressMaximum() != 0)
            m_watcher.setFuture(QFuture<Result>());
        return;
    }
    // m_running was emptied above, so the swap also leaves m_pending empty for new requests.
    m_running.swap(m_pending);
    const Work work = m_work;
    std::function<Result(const Job&)> map = [work](const Job& job) { return Result{job.key, work(job.input)}; };
    m_watcher.setFuture(QtConcurrent::mapped(m_running, map));
}

void VLBackgroundLoader::OnJobReadyAt(int index)
{
    const Result result = m_watcher.future().resultAt(index);
    auto* image = new QImage(result.image);
    // The cost is the size in bytes plus 8, capped because QCache counts in int. The cache owns
    // the image and deletes it at once if its cost exceeds the maximum.
    const int cost = image->isNull() ? 8 : int(qMin<qint64>(image->sizeInBytes() + 8, INT_MAX));
    m_cache.insert(result.key, image, cost);
    emit Ready(result.key);
}

void VLBackgroundLoader::WaitForIdle()
{
    // The watcher's announcements come as events of this thread, and a run
    // whose results are not taken is held back: the loop takes them.
    while (!m_running.isEmpty()) {
        QEventLoop loop;
        // Queued, so OnJobsFinished has run before the loop ends; if it started another batch, the
        // outer loop waits again.
        connect(&m_watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
}
