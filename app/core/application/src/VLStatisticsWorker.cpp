/*
 * Hands usage events to the installed statistics service on a thread of its own, so that Enqueue
 * does not wait for a delivery. Events pass through a bounded queue guarded by the mutex; Run
 * takes them in order, reshapes them with ToDelivered and calls Deliver with the lock released.
 * Stop ends the loop, and what is still queued then is dropped.
 */
#include "VLStatisticsWorker.h"

#include "VLDiagnostics.h"
#include "VLStatisticsService.h"

#include <QJsonValue>

#include <chrono>

namespace {
// How long the worker waits before asking an unready service again.
constexpr std::chrono::seconds kRetryInterval(1);
} // namespace

VLStatisticsWorker::VLStatisticsWorker()
    : finishedFuture(finished.get_future().share())
{
    // Started in the body, when every member is already constructed, because Run uses them at
    // once.
    thread = std::thread([this] { Run(); });
}

VLStatisticsWorker::~VLStatisticsWorker()
{
    Stop();
    if (thread.joinable())
        thread.join();
}

bool VLStatisticsWorker::Enqueue(const QJsonDocument& event)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop)
            return false;
        if (int(queue.size()) >= kMaximumQueued) {
            // Logged once per run of drops; the flag is reset when an event is accepted again.
            if (!overflowLogged) {
                overflowLogged = true;
                VL_LOG(QStringLiteral("Usage events are dropped: %1 are waiting for the service.").arg(kMaximumQueued));
            }
            return false;
        }
        overflowLogged = false;
        queue.push_back(event);
    }
    wake.notify_one();
    return true;
}

void VLStatisticsWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
}

// An event that is being delivered has already left the queue and is not counted.
int VLStatisticsWorker::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(queue.size());
}

bool VLStatisticsWorker::WaitFinished(int milliseconds) const
{
    return finishedFuture.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

// {"event_type":"open","event_properties":{"n":1}} becomes {"event":"open","properties":{"n":1}}.
// Without a type the result is empty, which Run takes as nothing to deliver.
QJsonObject VLStatisticsWorker::ToDelivered(const QJsonDocument& event)
{
    const QJsonObject root = event.object();
    const QJsonValue type = root.value(QStringLiteral("event_type"));
    if (type.isNull() || type.isUndefined())
        return QJsonObject();
    QJsonObject delivered;
    delivered.insert(QStringLiteral("event"), type);
    const QJsonValue properties = root.value(QStringLiteral("event_properties"));
    if (!properties.isNull() && !properties.isUndefined())
        delivered.insert(QStringLiteral("properties"), properties);
    return delivered;
}

void VLStatisticsWorker::Run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
        wake.wait(lock, [this] { return stop || !queue.empty(); });
        while (!stop && !queue.empty()) {
            const std::shared_ptr<VLStatisticsService> service = VLStatisticsService::Installed();
            if (!service) {
                // The service went away: nothing could ever take these.
                queue.clear();
                break;
            }
            if (service->IsReady()) {
                const QJsonDocument event = queue.front();
                queue.pop_front();
                // A slow delivery must not block Enqueue or Stop. The event is a copy already off
                // the queue, so it is not tried again.
                lock.unlock();
                const QJsonObject delivered = ToDelivered(event);
                if (!delivered.isEmpty())
                    service->Deliver(delivered);
                lock.lock();
            } else {
                const auto deadline = std::chrono::steady_clock::now() + kRetryInterval;
                // New events do not cut this wait short, only a stop does; afterwards the
                // installed service is looked up afresh.
                wake.wait_until(lock, deadline, [this] { return stop.load(); });
            }
        }
    }
    queue.clear();
    lock.unlock();
    finished.set_value();
}
