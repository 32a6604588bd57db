#include "VLIterativeProcess.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

namespace {

std::atomic<VLIterativeVectorRoutine> g_vectorRoutine{nullptr};

struct RowQueue
{
    std::atomic<int> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;
};

void ProcessRow(const VLRegionProcessor& processor, VLIterativeVectorRoutine vector, const QRect& rect, int y)
{
    VLImageRGBA32& image = processor.GetTarget();
    int x = rect.left();
    while (x <= rect.right()) {
        int run = 0;
        KTRGBA32i* pixels = image.RowForWrite(x, y, &run);
        run = std::min(run, rect.right() - x + 1);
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

bool VLIterativeProcess(const VLRegionProcessor& processor, const std::atomic<int>* cancel,
                        const std::function<void()>& rowDone)
{
    const QRect rect = processor.GetRect();
    if (rect.isEmpty())
        return true;
    const VLIterativeVectorRoutine vector = processor.IsVectorisable() ? VLGetIterativeVectorProcess() : nullptr;
    const int rows = rect.height();
    RowQueue queue;
    auto task = [&]() {
        try {
            for (;;) {
                if (cancel && cancel->load(std::memory_order_acquire))
                    return;
                const int row = queue.next.fetch_add(1, std::memory_order_relaxed);
                if (row >= rows)
                    return;
                ProcessRow(processor, vector, rect, rect.top() + row);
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

    const int tasks = std::max(1, std::min(rows, QThread::idealThreadCount() - 1));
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
