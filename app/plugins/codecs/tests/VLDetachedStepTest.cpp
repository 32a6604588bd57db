// The thread a read step runs on behind a progress dialog: waited for when it
// returns, with what it holds let go first; left behind at once on Abandon
// while it is still held; its exception thrown on to the waiting caller.

#include "VLDetachedStep.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

TEST(VLDetachedStepTest, AStepThatReturnsIsWaitedForAndWhatItHoldsGoesFirst)
{
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    std::thread::id ranOn;
    VLDetachedStep step;
    EXPECT_TRUE(step.Run([held = std::move(held), &ranOn] { ranOn = std::this_thread::get_id(); }));
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(step.IsAbandoned());
}

TEST(VLDetachedStepTest, AbandonEndsTheWaitWhileTheStepIsHeld)
{
    struct Gates
    {
        QSemaphore entered, gate, left, returned;
    };
    const auto gates = std::make_shared<Gates>();
    VLDetachedStep step;
    std::atomic<bool> answer{true};
    std::thread caller([&step, &answer, gates] {
        answer = step.Run([gates] {
            gates->entered.release();
            gates->gate.acquire();
            gates->left.release();
        });
        gates->returned.release();
    });
    gates->entered.acquire();
    step.Abandon();
    // Bounded only so that a wait for the step fails here instead of hanging.
    const bool returned = gates->returned.tryAcquire(1, 30000);
    EXPECT_TRUE(returned);
    EXPECT_EQ(gates->left.available(), 0) << "the caller waited for the step";
    EXPECT_FALSE(answer);
    EXPECT_TRUE(step.IsAbandoned());
    gates->gate.release();
    gates->left.acquire();
    caller.join();

    // A step not begun when the wait was abandoned never begins.
    bool ran = false;
    EXPECT_FALSE(step.Run([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(VLDetachedStepTest, TheStepsExceptionReachesTheCaller)
{
    VLDetachedStep step;
    EXPECT_THROW(step.Run([] { throw std::runtime_error("decoder"); }), std::runtime_error);
}
