#include "VLIterativeProcess.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace {

std::atomic<VLIterativeVectorRoutine> g_vectorRoutine{nullptr};
std::atomic<int> g_taskCount{0};

struct IterativeRowQueue
{
    std::atomic<int> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;
};

void ProcessRegionRow(const VLRegionProcessor& processor, VLIterativeVectorRoutine vector, const QRect& rect, int y)
{
    VLImageRGBA32& image = processor.GetTarget();
    int x = rect.left();
    while (x <= rect.right()) {
        int run = 0;
        KTRGBA32i* pixels = image.RowForWrite(x, y, &run);
        run = std::min(run, rect.right() - x + 1);
        if (const VLImageRGBA32* source = processor.GetSource()) {
            int sourceRun = 0;
            const KTRGBA32i* from = source->ConstRow(x, y, &sourceRun);
            run = std::min(run, sourceRun);
            if (from)
                std::memcpy(static_cast<void*>(pixels), from, std::size_t(run) * sizeof(KTRGBA32i));
            else
                std::memset(static_cast<void*>(pixels), 0, std::size_t(run) * sizeof(KTRGBA32i));
        }
        if (vector)
            vector(&processor, pixels, run);
        else
            processor.ProcessRunAt(pixels, run, x, y);
        x += run;
    }
}

} // namespace

VLRegionProcessor::VLRegionProcessor(VLImageRGBA32& target, const QRect& rect, bool vectorisable)
    : m_target(target), m_rect(rect), m_vectorisable(vectorisable)
{
}

VLRegionProcessor::~VLRegionProcessor() = default;

QRect VLRegionProcessor::GetRect() const
{
    return m_rect.intersected(m_target.GetImageRect());
}

VLIterativeVectorRoutine VLGetIterativeVectorProcess()
{
    return g_vectorRoutine.load(std::memory_order_acquire);
}

void VLSetIterativeVectorProcess(VLIterativeVectorRoutine routine)
{
    g_vectorRoutine.store(routine, std::memory_order_release);
}

bool VLIterativeRows(int rows, const std::function<bool()>& cancelled, const std::function<void(int)>& row,
                     const std::function<void()>& rowDone, int taskCount)
{
    if (rows <= 0)
        return true;
    IterativeRowQueue queue;
    auto task = [&]() {
        try {
            for (;;) {
                if (cancelled && cancelled())
                    return;
                const int index = queue.next.fetch_add(1, std::memory_order_relaxed);
                if (index >= rows)
                    return;
                row(index);
                if (rowDone)
                    rowDone();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(queue.errorMutex);
            if (!queue.error)
                queue.error = std::current_exception();
            // The other tasks stop at their next row.
            queue.next.store(rows, std::memory_order_relaxed);
        }
    };

    const int tasks = std::max(1, std::min(rows, taskCount > 0 ? taskCount : VLIterativeTaskCount()));
    std::vector<QFuture<void>> futures;
    futures.reserve(size_t(tasks));
    for (int i = 0; i < tasks; ++i)
        futures.push_back(QtConcurrent::run(QThreadPool::globalInstance(), task));
    // A future whose task no pool thread took yet runs here, in the waiting
    // thread.
    for (QFuture<void>& future : futures)
        future.waitForFinished();
    if (queue.error)
        std::rethrow_exception(queue.error);
    return queue.next.load(std::memory_order_relaxed) >= rows;
}

void VLSetIterativeTaskCount(int tasks)
{
    g_taskCount.store(std::max(0, tasks), std::memory_order_relaxed);
}

int VLIterativeTaskCount()
{
    const int fixed = g_taskCount.load(std::memory_order_relaxed);
    return fixed > 0 ? fixed : std::max(1, QThread::idealThreadCount() - 1);
}

namespace {

template <class Flag>
bool IterativeRunOverRegion(const VLRegionProcessor& processor, const Flag* cancel, const std::function<void()>& rowDone)
{
    const QRect rect = processor.GetRect();
    if (rect.isEmpty())
        return true;
    const VLIterativeVectorRoutine vector = processor.IsVectorisable() ? VLGetIterativeVectorProcess() : nullptr;
    std::function<bool()> cancelled;
    if (cancel)
        cancelled = [cancel] { return bool(cancel->load(std::memory_order_acquire)); };
    return VLIterativeRows(
        rect.height(), cancelled, [&](int row) { ProcessRegionRow(processor, vector, rect, rect.top() + row); }, rowDone);
}

} // namespace

bool VLIterativeProcess(const VLRegionProcessor& processor, const std::atomic<int>* cancel,
                        const std::function<void()>& rowDone)
{
    return IterativeRunOverRegion(processor, cancel, rowDone);
}

bool VLIterativeProcess(const VLRegionProcessor& processor, const std::atomic<bool>* cancel,
                        const std::function<void()>& rowDone)
{
    return IterativeRunOverRegion(processor, cancel, rowDone);
}
