#include "VLParallel.h"

#include <QThreadPool>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <vector>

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
