#include "VLParallel.h"
#include "VLTestSupport.h"

#include <QThreadPool>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// Pins the calling thread to some of its processors for its lifetime.
class PinnedThread
{
public:
    explicit PinnedThread(int count)
    {
        CPU_ZERO(&m_saved);
        m_ok = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
        if (!m_ok)
            return;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (int cpu = 0; cpu < CPU_SETSIZE && m_pinned < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &narrow);
                ++m_pinned;
            }
        m_ok = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
    }
    ~PinnedThread()
    {
        if (m_ok)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool Ok() const { return m_ok; }
    int Pinned() const { return m_pinned; }

private:
    cpu_set_t m_saved;
    int m_pinned = 0;
    bool m_ok = false;
};

} // namespace

TEST(VLParallel, ThePoolIsSizedFromTheAffinityMaskNotTheMachine)
{
    const int all = VLAffinityProcessorCount();
    ASSERT_GE(all, 1);
    EXPECT_EQ(VLProcessorCount(), all);
    if (all >= 2) {
        // Under taskset or in a narrower container the mask is what counts
        // (the machine's processor count stays as it was).
        PinnedThread pinned(all - 1);
        ASSERT_TRUE(pinned.Ok());
        EXPECT_EQ(VLAffinityProcessorCount(), all - 1);
        // Read once: a later narrowing does not resize the pool's figure.
        EXPECT_EQ(VLProcessorCount(), all);
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    const VLTest::PoolThreads more(pool->maxThreadCount() + 3);
    VLSizeGlobalPool();
    EXPECT_EQ(pool->maxThreadCount(), VLProcessorCount());
}

namespace {

// The helpers the pool took and has not run: a thread it could not create
// (the address space used up) leaves a helper so, for good.
std::vector<std::function<void()>>& HelpersNeverRun()
{
    static std::vector<std::function<void()>> helpers;
    return helpers;
}

bool KeepHelper(std::function<void()> helper)
{
    HelpersNeverRun().push_back(std::move(helper));
    return true;
}

} // namespace

// A helper the pool took but never ran holds nothing: the caller does every
// item itself and returns, and the helper, run late, touches nothing of the
// finished call.
TEST(VLParallel, AHelperThatNeverRunsHoldsNoCall)
{
    constexpr int count = 50;
    auto done = std::make_shared<std::vector<int>>(count, 0);
    VLSetParallelStarterForTesting(&KeepHelper);
    // On a thread of its own, so a call that waits for ever fails the test
    // instead of holding it.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> returned = finished->get_future();
    std::thread([done, finished] {
        VLParallelFor(count, [&done](int i) { ++(*done)[std::size_t(i)]; });
        finished->set_value();
    }).detach();
    const bool ended = returned.wait_for(std::chrono::milliseconds(VLTest::Scaled(10000))) == std::future_status::ready;
    VLSetParallelStarterForTesting(nullptr);
    ASSERT_TRUE(ended) << "the call waits for a helper that never runs";
    EXPECT_EQ(*done, std::vector<int>(count, 1));
    ASSERT_FALSE(HelpersNeverRun().empty());
    for (const std::function<void()>& helper : HelpersNeverRun())
        helper();
    HelpersNeverRun().clear();
    EXPECT_EQ(*done, std::vector<int>(count, 1));
}
