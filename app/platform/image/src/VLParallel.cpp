#include "VLParallel_p.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>

#include <sched.h>

namespace {

std::atomic<int> g_helperLimit{0};
std::atomic<VLParallelStarter> g_parallelStarter{nullptr};

struct Shared
{
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // Helpers that began before the caller was done; one that begins
    // later leaves at once.
    std::mutex gate;
    bool closed = false;
    int joined = 0;
    std::exception_ptr error;
    std::mutex errorMutex;
    QSemaphore done;
    int count = 0;
    const std::function<void(int)>* work = nullptr;

    void Run()
    {
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                (*work)(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }
};

} // namespace

int VLAffinityProcessorCount()
{
    // The mask grows until it holds every processor the system numbers.
    for (int size = 1024; size <= 1 << 16; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int result = sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (result == 0)
            return std::max(1, count);
        if (errno != EINVAL)
            break;
    }
    return std::max(1, QThread::idealThreadCount());
}

int VLProcessorCount()
{
    static const int count = VLAffinityProcessorCount();
    return count;
}

void VLSizeGlobalPool()
{
    QThreadPool::globalInstance()->setMaxThreadCount(VLProcessorCount());
}

void VLSetParallelHelperLimit(int helpers)
{
    g_helperLimit.store(helpers < 0 ? 0 : helpers);
}

void VLSetParallelStarterForTesting(VLParallelStarter starter)
{
    g_parallelStarter.store(starter);
}

void VLParallelFor(int count, const std::function<void(int)>& work)
{
    if (count <= 0)
        return;
    if (count == 1) {
        work(0);
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->work = &work;

    QThreadPool* pool = QThreadPool::globalInstance();
    int wanted = std::min(count - 1, pool->maxThreadCount());
    const int limit = g_helperLimit.load();
    if (limit > 0)
        wanted = std::min(wanted, limit);
    const VLParallelStarter starter = g_parallelStarter.load();
    for (int h = 0; h < wanted; ++h) {
        std::function<void()> helper = [shared]() {
            {
                std::lock_guard<std::mutex> lock(shared->gate);
                if (shared->closed)
                    return;
                ++shared->joined;
            }
            shared->Run();
            shared->done.release();
        };
        const bool ok = starter ? starter(std::move(helper)) : pool->tryStart(std::move(helper));
        if (!ok)
            break;
    }
    shared->Run();
    // Every item is taken once the caller's own run ends: the wait is for
    // the helpers still on one, never for a helper the pool took and has
    // not begun (a thread it could not create never runs it, and the call
    // then waited for good: the address space used up froze the window).
    int joined = 0;
    {
        std::lock_guard<std::mutex> lock(shared->gate);
        shared->closed = true;
        joined = shared->joined;
    }
    shared->done.acquire(joined);
    if (shared->error)
        std::rethrow_exception(shared->error);
}
