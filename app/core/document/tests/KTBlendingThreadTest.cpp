#include "KTBlendingTestDocument.h"
#include "VLTestSupport.h"
#include "KTBlendingThread.h"
#include "KTTileMemoryErrors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kThreadWaitMs = 20000;

// Waits until the worker has handled everything posted before: the answer
// to a stylization hold comes back through the document.
void Sync(KTBlendingThread& thread, FakeDocument& document)
{
    QSignalSpy blocked(&document, &FakeDocument::StylizationBlocked);
    thread.BlockStylization(false);
    ASSERT_TRUE(blocked.wait(VLTest::Scaled(kThreadWaitMs)));
}

// Waits until the blending thread has handled everything posted to it
// before, without running this thread's event loop (where a failure's report
// would stop the worker).
void Barrier(QThread& thread)
{
    QObject* probe = new QObject;
    probe->moveToThread(&thread);
    QMetaObject::invokeMethod(probe, [probe]() { probe->deleteLater(); }, Qt::BlockingQueuedConnection);
}

} // namespace

TEST(KTBlendingThread, EmptyRequestComposesTheWholeCanvasThenStyles)
{
    FakeDocument document;
    QObject owner;
    // The document first, the Qt parent second.
    KTBlendingThread thread(&document, &owner);
    EXPECT_EQ(thread.parent(), &owner);
    QSignalSpy composed(&document, &FakeDocument::CompositionChanged);
    QSignalSpy styled(&document, &FakeDocument::StyledCompositionChanged);
    thread.PostBlendRect(QRect());
    ASSERT_TRUE(styled.wait(VLTest::Scaled(kThreadWaitMs)));
    ASSERT_EQ(composed.count(), 1);
    EXPECT_EQ(composed.at(0).at(0).toRect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(document.Styled(), QList<QRect>{QRect(0, 0, 400, 300)});
}

// Ten rectangles arriving while a composition runs give one further
// composition of their bounding rectangle.
TEST(KTBlendingThread, RequestsMergeWhileComposing)
{
    FakeDocument document;
    document.useGate = true;
    KTBlendingThread thread(&document);
    QSignalSpy composed(&document, &FakeDocument::CompositionChanged);
    QSignalSpy busy(&thread, &KTBlendingThread::InBlending);

    thread.PostBlendRect(QRect(0, 0, 10, 10));
    ASSERT_TRUE(document.started.tryAcquire(1, VLTest::Scaled(kThreadWaitMs)));
    for (int i = 0; i < 10; ++i)
        thread.PostBlendRect(QRect(20 + i * 10, 30, 5, 5 + i));
    Sync(thread, document);
    document.gate.release(2);
    while (composed.count() < 2)
        ASSERT_TRUE(composed.wait(VLTest::Scaled(kThreadWaitMs)));
    // Busy and idle for each of the two.
    while (busy.count() < 4)
        ASSERT_TRUE(busy.wait(VLTest::Scaled(kThreadWaitMs)));
    ASSERT_EQ(document.Composed().size(), 2);
    EXPECT_EQ(document.Composed().at(1), QRect(20, 30, 95, 14));
    int starts = 0;
    for (const auto& args : busy)
        starts += args.at(0).toBool() ? 1 : 0;
    EXPECT_EQ(starts, 2);
}

TEST(KTBlendingThread, SuspensionDropsRequestsAndForcedSuspensionHolds)
{
    FakeDocument document;
    KTBlendingThread thread(&document);
    QSignalSpy composed(&document, &FakeDocument::CompositionChanged);

    thread.SetSuspended(true, false);
    thread.PostBlendRect(QRect(1, 1, 5, 5));
    thread.SetSuspended(false, false);
    Sync(thread, document);
    EXPECT_TRUE(document.Composed().isEmpty());

    thread.SetSuspended(true, true);
    thread.SetSuspended(false, false); // ignored: only a forced call lifts it
    thread.PostBlendRect(QRect(1, 1, 5, 5));
    Sync(thread, document);
    EXPECT_TRUE(document.Composed().isEmpty());

    thread.SetSuspended(false, true);
    thread.PostBlendRect(QRect(2, 2, 5, 5));
    ASSERT_TRUE(composed.wait(VLTest::Scaled(kThreadWaitMs)));
    EXPECT_EQ(document.Composed(), QList<QRect>{QRect(2, 2, 5, 5)});
}

// Plain and forced holds nest, each kind on its own: a release undoes one
// hold of its own kind, never the other's (nor a hold to come), and a
// rectangle asked for while any hold remains is never composed.
TEST(KTBlendingThread, PlainAndForcedHoldsNestIndependently)
{
    struct Call
    {
        bool suspend;
        bool force;
    };
    const Call plainHold{true, false}, plainRelease{false, false};
    const Call forcedHold{true, true}, forcedRelease{false, true};
    struct Case
    {
        const char* name;
        std::vector<Call> calls;
        std::vector<Call> resume; // lifts what the calls left held
    } cases[] = {
        {"plain hold after a forced hold and its release", {forcedHold, forcedRelease, plainHold}, {plainRelease}},
        {"forced release under a plain hold", {plainHold, forcedHold, forcedRelease}, {plainRelease}},
        {"plain release under a forced hold", {forcedHold, plainHold, plainRelease}, {forcedRelease}},
        {"nested plain holds", {plainHold, plainHold, plainRelease}, {plainRelease}},
        {"stray releases before a plain hold", {plainRelease, forcedRelease, plainHold}, {plainRelease}},
        {"both kinds held", {forcedHold, plainHold}, {forcedRelease, plainRelease}},
        {"both kinds released", {forcedHold, plainHold, forcedRelease, plainRelease}, {}},
    };
    for (const Case& c : cases) {
        FakeDocument document;
        KTBlendingThread thread(&document);
        QSignalSpy composed(&document, &FakeDocument::CompositionChanged);
        for (const Call& call : c.calls)
            thread.SetSuspended(call.suspend, call.force);
        const bool held = !c.resume.empty();
        EXPECT_EQ(thread.IsSuspended(), held) << c.name;
        thread.PostBlendRect(QRect(1, 1, 5, 5));
        if (held) {
            Sync(thread, document);
            EXPECT_TRUE(document.Composed().isEmpty()) << c.name;
            for (const Call& call : c.resume)
                thread.SetSuspended(call.suspend, call.force);
            EXPECT_FALSE(thread.IsSuspended()) << c.name;
            thread.PostBlendRect(QRect(2, 2, 5, 5));
        }
        ASSERT_TRUE(composed.wait(VLTest::Scaled(kThreadWaitMs))) << c.name;
        EXPECT_EQ(document.Composed(), QList<QRect>{held ? QRect(2, 2, 5, 5) : QRect(1, 1, 5, 5)}) << c.name;
    }
}

TEST(KTBlendingThread, BlockedStylizationWaitsForTheRelease)
{
    FakeDocument document;
    KTBlendingThread thread(&document);
    QSignalSpy composed(&document, &FakeDocument::CompositionChanged);
    QSignalSpy styled(&document, &FakeDocument::StyledCompositionChanged);
    QSignalSpy blocked(&document, &FakeDocument::StylizationBlocked);
    QSignalSpy busy(&thread, &KTBlendingThread::InBlending);

    thread.BlockStylization(true);
    ASSERT_TRUE(blocked.wait(VLTest::Scaled(kThreadWaitMs)));
    thread.PostBlendRect(QRect(0, 0, 50, 50));
    ASSERT_TRUE(composed.wait(VLTest::Scaled(kThreadWaitMs)));
    // The end of the composition has been handled (idle again).
    while (busy.isEmpty() || busy.last().at(0).toBool())
        ASSERT_TRUE(busy.wait(VLTest::Scaled(kThreadWaitMs)));
    EXPECT_TRUE(document.Styled().isEmpty());
    // The release copies the composite and starts the stylization due.
    thread.BlockStylization(false);
    while (styled.isEmpty() || styled.last().at(0).toRect().isNull())
        ASSERT_TRUE(styled.wait(VLTest::Scaled(kThreadWaitMs)));
    EXPECT_EQ(document.snapshots.load(), 1);
    EXPECT_EQ(document.Styled().first(), QRect(0, 0, 400, 300));
}

// A hold that cancels a running stylization leaves the styled composite
// half made: the release styles it again, also when nothing was composed
// meanwhile.
TEST(KTBlendingThread, AStylizationCancelledByAHoldRunsAgainAtTheRelease)
{
    FakeDocument document;
    document.gateStyle = true;
    KTBlendingThread thread(&document);
    QSignalSpy blocked(&document, &FakeDocument::StylizationBlocked);

    thread.PostStyleUpdate(QRect());
    ASSERT_TRUE(document.styleStarted.tryAcquire(1, VLTest::Scaled(kThreadWaitMs)));
    thread.BlockStylization(true);
    ASSERT_TRUE(blocked.wait(VLTest::Scaled(kThreadWaitMs)));
    // The cancelled pass ends and the worker handles its end.
    QThreadPool::globalInstance()->waitForDone();
    Barrier(thread);
    ASSERT_EQ(document.Styled().size(), 1);

    document.gateStyle = false;
    thread.BlockStylization(false);
    ASSERT_TRUE(blocked.wait(VLTest::Scaled(kThreadWaitMs)));
    for (int round = 0; round < 2; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        Barrier(thread);
    }
    EXPECT_EQ(document.Styled().size(), 2);
    EXPECT_EQ(document.snapshots.load(), 1);
}

// A failing pass stops the thread and reports its message; the stopped
// thread takes no more work.
TEST(KTBlendingThread, FailureStopsTheThreadWithItsMessage)
{
    struct Case
    {
        std::function<void()> fail;
        QString message;
    } cases[] = {
        {[]() { throw std::bad_alloc(); }, "BadAlloc exception in KTBlendingThread"},
        {[]() { throw KTTMSwapError(); }, "TMSwapError exception in KTBlendingThread"},
        {[]() { throw KTTMInvalidBlock(); }, "TMInvalidBlock exception in KTBlendingThread"},
        {[]() { throw KTTMAlreadyFree(); }, "TMAlreadyFree exception in KTBlendingThread"},
        {[]() { throw KTTMBadInstance(); }, "TMBadInstance exception in KTBlendingThread"},
        {[]() { throw 42; }, "Undefined exception in KTBlendingThread"},
    };
    for (const Case& c : cases) {
        FakeDocument document;
        document.fail = c.fail;
        KTBlendingThread thread(&document);
        QSignalSpy failed(&thread, &KTBlendingThread::Exception);
        QSignalSpy composed(&document, &FakeDocument::CompositionChanged);
        thread.PostBlendRect(QRect(0, 0, 8, 8));
        ASSERT_TRUE(failed.wait(VLTest::Scaled(kThreadWaitMs)));
        EXPECT_EQ(failed.at(0).at(0).toString(), c.message);
        EXPECT_TRUE(thread.isFinished());
        document.fail = nullptr;
        thread.PostBlendRect(QRect(0, 0, 8, 8));
        EXPECT_EQ(document.Composed().size(), 1);
        EXPECT_EQ(composed.count(), 0);
    }
}

// Requests keep coming from another thread while a failure stops the worker:
// each one either reaches the running worker or is dropped, none reaches a
// worker its finished thread has deleted.
TEST(KTBlendingThread, RequestsFromAnotherThreadDuringAFailureAreSafe)
{
    FakeDocument document;
    document.fail = []() { throw std::bad_alloc(); };
    KTBlendingThread thread(&document);
    QSignalSpy failed(&thread, &KTBlendingThread::Exception);
    std::atomic<bool> stop{false};
    QSemaphore posting;
    std::thread poster([&]() {
        posting.release();
        for (int i = 0; i < 100000 && !stop.load(); ++i) {
            thread.PostBlendRect(QRect(0, 0, 8, 8));
            thread.PostStyleUpdate(QRect(0, 0, 8, 8));
        }
    });
    ASSERT_TRUE(posting.tryAcquire(1, VLTest::Scaled(kThreadWaitMs)));
    thread.PostBlendRect(QRect(0, 0, 8, 8));
    const bool stopped = failed.wait(VLTest::Scaled(kThreadWaitMs));
    stop.store(true);
    poster.join();
    ASSERT_TRUE(stopped);
    // Reports still on their way would be delivered here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(thread.isFinished());
}

// Between a failure and the stop that follows it, the worker runs nothing
// more: the rectangles merged while the failing pass ran are dropped, no
// stylization follows it, and the failure is reported once.
TEST(KTBlendingThread, RequestsAfterAFailureAreDroppedNotRun)
{
    FakeDocument document;
    document.useGate = true;
    document.fail = []() { throw std::bad_alloc(); };
    KTBlendingThread thread(&document);
    QSignalSpy failed(&thread, &KTBlendingThread::Exception);
    thread.PostBlendRect(QRect(0, 0, 8, 8));
    ASSERT_TRUE(document.started.tryAcquire(1, VLTest::Scaled(kThreadWaitMs)));
    for (int i = 0; i < 5; ++i)
        thread.PostBlendRect(QRect(10 * i, 20, 8, 8));
    Barrier(thread);
    const int styledBefore = document.Styled().size();
    document.gate.release(10);
    // The failed pass ends and the worker handles its end (twice over, so a
    // pass started by that end would have ended too).
    for (int round = 0; round < 2; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        Barrier(thread);
    }
    EXPECT_EQ(document.Composed().size(), 1);
    EXPECT_EQ(document.Styled().size(), styledBefore);

    ASSERT_TRUE(failed.wait(VLTest::Scaled(kThreadWaitMs)));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(thread.isFinished());
}
