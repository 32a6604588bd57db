// Usage events: what is queued, what the service receives, in which order,
// and how the worker ends.
#include "VLApplication.h"
#include "VLApplication_p.h"
#include "VLStatisticsService.h"
#include "VLStatisticsWorker.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Upper bound for the waits below, reached only when something fails: a passing wait ends as soon
// as its condition holds.
constexpr int kWaitMs = 10000;

// Called from the worker's thread while the test thread sets and reads it, so every member
// function takes the mutex before touching the state.
class FakeService : public VLStatisticsService
{
public:
    bool IsReady() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++questions;
        return ready;
    }
    void Deliver(const QJsonObject& event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        delivered.push_back(event);
        arrived.notify_all();
    }
    void SetReady(bool value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = value;
    }
    // Waits until the given number of events arrived.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping, so events that arrived earlier count too. More
        // events than asked for also satisfy it, and false means the time ran out.
        return arrived.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return delivered.size() >= count; });
    }
    // Returns a copy made under the lock, so a test can go through it while the worker may still
    // append.
    std::vector<QJsonObject> Delivered()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return delivered;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    bool ready = true;
    int questions = 0;
    std::vector<QJsonObject> delivered;
};

QJsonDocument Named(const char* name)
{
    return QJsonDocument(QJsonObject{{"event_type", name}});
}

// Gives every test its own service and a fresh application worker.
class StatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old worker goes before the new service is installed, so events left over from
        // elsewhere can't reach this test's service.
        VLApplicationPrivate::Instance()->usageEvents.reset();
        VLStatisticsService::Install(service);
    }
    void TearDown() override
    {
        VLApplicationPrivate::Instance()->usageEvents.reset();
        VLStatisticsService::Install(nullptr);
    }
    // The fixture keeps its own reference, so a test can still read what was delivered after
    // Install(nullptr).
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
};

} // namespace

TEST_F(StatisticsTest, EventsAsTheServiceReceivesThem)
{
    // The worker is created by the first event sent while a service is installed, not by SetUp.
    EXPECT_EQ(VLApplicationPrivate::Instance()->usageEvents, nullptr);
    VLApplication::SendStatisticsEvent("x", 7);
    VLApplication::SendStatisticsEvent("y", 8, {{"b", "2"}, {"a", "1"}});
    VLApplication::SendStatisticsEvent(QJsonDocument(QJsonObject{{"foo", 1}}));
    VLApplication::SendStatisticsEvent(
        QJsonDocument(QJsonObject{{"event_type", "z"}, {"event_properties", QJsonObject{{"n", 3}}}}));
    VLApplication::SendStatisticsEvent("alone");
    EXPECT_NE(VLApplicationPrivate::Instance()->usageEvents, nullptr);

    // Five events are sent and four arrive. Since "alone", sent after the one without
    // "event_type", comes fourth, that event was really dropped and isn't just late.
    ASSERT_TRUE(service->WaitFor(4));
    const std::vector<QJsonObject> delivered = service->Delivered();
    ASSERT_EQ(delivered.size(), 4u);
    // The number is nowhere; the event without "event_type" is dropped.
    EXPECT_EQ(delivered[0], QJsonObject({{"event", "x"}}));
    EXPECT_EQ(delivered[1], QJsonObject({{"event", "y"}, {"properties", QJsonObject{{"a", "1"}, {"b", "2"}}}}));
    EXPECT_EQ(delivered[2], QJsonObject({{"event", "z"}, {"properties", QJsonObject{{"n", 3}}}}));
    EXPECT_EQ(delivered[3], QJsonObject({{"event", "alone"}}));
}

TEST_F(StatisticsTest, WithoutAServiceEventsAreDroppedAtOnce)
{
    VLStatisticsService::Install(nullptr);
    for (int i = 0; i < 5; ++i)
        VLApplication::SendStatisticsEvent("dropped", i);
    // No queue and no thread waiting for a service that is not there.
    EXPECT_EQ(VLApplicationPrivate::Instance()->usageEvents, nullptr);
    VLApplication::StopStatisticsEvents();
}

TEST_F(StatisticsTest, WaitingEventsAreDeliveredInOrderOnceTheServiceIsReady)
{
    service->SetReady(false);
    VLStatisticsWorker worker;
    for (const char* name : {"one", "two", "three"})
        ASSERT_TRUE(worker.Enqueue(Named(name)));
    // While the service isn't ready, events stay counted in the queue instead of being taken out
    // and held elsewhere.
    EXPECT_EQ(worker.QueuedCount(), 3);
    EXPECT_TRUE(service->Delivered().empty());

    // SetReady signals nobody and no event follows, so delivery here depends on the worker asking
    // the service again by itself.
    service->SetReady(true);
    ASSERT_TRUE(service->WaitFor(3));
    const std::vector<QJsonObject> delivered = service->Delivered();
    EXPECT_EQ(delivered[0].value("event").toString(), "one");
    EXPECT_EQ(delivered[1].value("event").toString(), "two");
    EXPECT_EQ(delivered[2].value("event").toString(), "three");
    EXPECT_EQ(worker.QueuedCount(), 0);
}

TEST_F(StatisticsTest, StopEndsTheWorkerWithoutDelivering)
{
    service->SetReady(false);
    VLApplication::SendStatisticsEvent("a", 1);
    VLApplication::SendStatisticsEvent("b", 2);
    // The plain pointer is used after the stop, so stopping must leave the worker object alive in
    // usageEvents; TearDown destroys it.
    VLStatisticsWorker* worker = VLApplicationPrivate::Instance()->usageEvents.get();
    ASSERT_NE(worker, nullptr);
    VLApplication::StopStatisticsEvents();
    // The thread must have ended before the service turns ready. Otherwise the empty list below
    // could just mean that delivery hadn't happened yet.
    EXPECT_TRUE(worker->WaitFinished(kWaitMs));
    // Queued after the stop: not delivered either.
    VLApplication::SendStatisticsEvent("c", 3);
    service->SetReady(true);
    EXPECT_EQ(worker->QueuedCount(), 0);
    EXPECT_TRUE(service->Delivered().empty());
}

TEST_F(StatisticsTest, AnIdleWorkerEndsWhenDestroyed)
{
    auto worker = std::make_unique<VLStatisticsWorker>();
    EXPECT_FALSE(worker->WaitFinished(0));
    // Destruction has to wake and end a thread that has nothing queued. A failure would show as a
    // test that never returns, not as a failed check.
    worker.reset();
    SUCCEED();
}

TEST_F(StatisticsTest, TheQueueIsBounded)
{
    // A service that isn't ready keeps the worker from draining the queue, so the limit is reached
    // exactly.
    service->SetReady(false);
    VLStatisticsWorker worker;
    for (int i = 0; i < VLStatisticsWorker::kMaximumQueued; ++i)
        ASSERT_TRUE(worker.Enqueue(Named("kept")));
    // The newest event is refused and the count stays at the maximum, so no older event is pushed
    // out to make room.
    EXPECT_FALSE(worker.Enqueue(Named("over")));
    EXPECT_EQ(worker.QueuedCount(), VLStatisticsWorker::kMaximumQueued);

    service->SetReady(true);
    ASSERT_TRUE(service->WaitFor(VLStatisticsWorker::kMaximumQueued));
    // Once there is room again, events are taken again.
    EXPECT_TRUE(worker.Enqueue(Named("later")));
    // The total is the kept events plus "later"; the refused "over" would have made it one more.
    ASSERT_TRUE(service->WaitFor(VLStatisticsWorker::kMaximumQueued + 1));
    EXPECT_EQ(service->Delivered().back().value("event").toString(), "later");
}

TEST_F(StatisticsTest, EventsWaitingWhenTheServiceGoesAwayAreDropped)
{
    service->SetReady(false);
    VLStatisticsWorker worker;
    ASSERT_TRUE(worker.Enqueue(Named("one")));
    VLStatisticsService::Install(nullptr);
    // The next event wakes the worker, which finds no service and clears
    // the queue while it keeps running.
    worker.Enqueue(Named("two"));
    // The queue is cleared on the worker's thread without any signal to the test, so it is polled.
    // The deadline turns a hang into a failed check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (worker.QueuedCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(worker.QueuedCount(), 0);
    EXPECT_FALSE(worker.WaitFinished(0));
    EXPECT_TRUE(service->Delivered().empty());
}
