#pragma once

// The usage-event queue and the thread that hands its events, oldest first,
// to the installed usage-reporting service. Owned by the application object
// from the first event to its destruction.

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

class VLStatisticsWorker
{
public:
    // Events beyond this many waiting ones are dropped: a service that stays
    // unready must not make the queue grow for the whole session.
    static constexpr int kMaximumQueued = 1000;

    VLStatisticsWorker();
    // Stops, wakes and joins the thread; events still queued are dropped.
    ~VLStatisticsWorker();

    // Appends the event; false when it was dropped (stopped, or queue full).
    bool Enqueue(const QJsonDocument& event);
    // Sets the stop flag and wakes the thread, which ends without delivering
    // what is still queued.
    void Stop();

    int QueuedCount() const;
    // Waits up to the given time for the thread to end; true when it ended.
    bool WaitFinished(int milliseconds) const;

    // The object handed to the service, or an empty object when the queued
    // event has no "event_type" (such an event is dropped).
    static QJsonObject ToDelivered(const QJsonDocument& event);

private:
    void Run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<QJsonDocument> queue;
    std::atomic<bool> stop{false};
    bool overflowLogged = false;
    std::promise<void> finished;
    std::shared_future<void> finishedFuture;
    std::thread thread;
};
