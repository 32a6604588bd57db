#include "VLIterativeProcess.h"

#include "VLParallel.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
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

void ProcessRun(const VLRegionProcessor& processor, VLIterativeVectorRoutine vector, KTRGBA32i* pixels, int count,
                int x, int y)
{
    if (vector)
        vector(&processor, pixels, count);
    else
        processor.ProcessRunAt(pixels, count, x, y);
}

void ProcessRegionRow(const VLRegionProcessor& processor, VLIterativeVectorRoutine vector, const QRect& rect, int y)
{
    VLImageRGBA32& image = processor.GetTarget();
    int x = rect.left();
    const VLImageRGBA32* source = processor.GetSource();
    while (x <= rect.right()) {
        int run = 0;
        if (source && processor.KeepsAbsent() && !source->ConstRow(x, y, &run)) {
            x += std::min(run, rect.right() - x + 1);
            continue;
        }
        KTRGBA32i* pixels = image.RowForWrite(x, y, &run);
        run = std::min(run, rect.right() - x + 1);
        if (source) {
            // Asked after the target's run is its own: a source that is the
            // target gives that very run, which needs no copy.
            int sourceRun = 0;
            const KTRGBA32i* from = source->ConstRow(x, y, &sourceRun);
            run = std::min(run, sourceRun);
            if (!from)
                std::memset(static_cast<void*>(pixels), 0, std::size_t(run) * sizeof(KTRGBA32i));
            else if (from != pixels)
                std::memcpy(static_cast<void*>(pixels), from, std::size_t(run) * sizeof(KTRGBA32i));
        }
        ProcessRun(processor, vector, pixels, run, x, y);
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
    return fixed > 0 ? fixed : std::max(1, VLProcessorCount() - 1);
}

namespace {

constexpr int TW = VLImageRGBA32::TileWidth;
constexpr int TH = VLImageRGBA32::TileHeight;

// One tile of a tiled target read from the source, row by row: cancelled()
// is asked before every row but the first, rowDone() called after each.
// False when cancelled inside the tile (the tile then stays as it was). A
// tile the rectangle covers whole (to the image's edge) that is not the
// target's own alone is given a fresh block, written from the source's
// tile (the parts of an edge tile beyond the image zero): nothing is copied
// on write, and each row is read and written while it is in the first-level
// cache. Any other tile is written in place, run by run.
template <class RowDone>
bool ProcessSourceTile(const VLRegionProcessor& processor, VLIterativeVectorRoutine vector, const QRect& rect, int tx,
                       int ty, const std::function<bool()>& cancelled, const RowDone& rowDone)
{
    VLImageRGBA32& image = processor.GetTarget();
    const QRect tile = QRect(tx * TW, ty * TH, TW, TH).intersected(image.GetImageRect());
    const QRect part = tile.intersected(rect);
    const auto stop = [&](int y) { return y > part.top() && cancelled && cancelled(); };
    const KTRGBA32i* from = processor.GetSource()->GetTile(tx, ty);
    if (!from && processor.KeepsAbsent()) {
        for (int y = part.top(); y <= part.bottom(); ++y)
            rowDone();
        return true;
    }
    if (part != tile || (image.HasTile(tx, ty) && !image.IsTileShared(tx, ty))) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            if (stop(y))
                return false;
            ProcessRegionRow(processor, vector, part, y);
            rowDone();
        }
        return true;
    }
    const bool edge = tile.width() < TW || tile.height() < TH;
    std::unique_ptr<VLImageBlock, void (*)(VLImageBlock*)> block(
        VLImageBlocks::Allocate(VLImageRGBA32::TileBytes, false), &VLImageBlocks::Unref);
    auto* pixels = static_cast<KTRGBA32i*>(block->data);
    const std::size_t rowBytes = std::size_t(tile.width()) * sizeof(KTRGBA32i);
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        if (stop(y))
            return false;
        const int r = y - tile.top();
        KTRGBA32i* row = pixels + r * TW;
        if (from)
            std::memcpy(static_cast<void*>(row), from + r * TW, rowBytes);
        else
            std::memset(static_cast<void*>(row), 0, rowBytes);
        if (edge)
            std::memset(static_cast<void*>(row + tile.width()), 0, VLImageRGBA32::TileBytes / TH - rowBytes);
        ProcessRun(processor, vector, row, tile.width(), tile.left(), y);
        rowDone();
    }
    if (edge)
        std::memset(static_cast<void*>(pixels + tile.height() * TW), 0,
                    std::size_t(TH - tile.height()) * TW * sizeof(KTRGBA32i));
    image.AdoptTile(tx, ty, block.release());
    return true;
}

// A band of tiles' count of tile rows done, a cache line of its own.
struct alignas(64) BandRows
{
    std::atomic<int> done{0};
};

// A source over a tiled target: tile by tile (see the header). A band
// counts one row done for every as many rows of its tiles as it has tiles,
// so the progress moves row by row and ends at the rectangle's height; the
// tiles go out down the columns, so that tasks at work at once are mostly
// in different bands and rarely share a band's count.
bool IterativeRunOverTiles(const VLRegionProcessor& processor, VLIterativeVectorRoutine vector, const QRect& rect,
                           const std::function<bool()>& cancelled, const std::function<void()>& rowDone)
{
    const int left = rect.left() / TW, top = rect.top() / TH;
    const int across = rect.right() / TW - left + 1, down = rect.bottom() / TH - top + 1;
    std::unique_ptr<BandRows[]> bands(new BandRows[std::size_t(down)]);
    std::atomic<bool> stopped{false};
    const bool taken = VLIterativeRows(
        across * down, cancelled,
        [&](int index) {
            BandRows& band = bands[std::size_t(index % down)];
            const auto tileRowDone = [&] {
                if ((band.done.fetch_add(1, std::memory_order_relaxed) + 1) % across == 0 && rowDone)
                    rowDone();
            };
            if (!ProcessSourceTile(processor, vector, rect, left + index / down, top + index % down, cancelled,
                                   tileRowDone))
                stopped.store(true, std::memory_order_relaxed);
        },
        nullptr);
    return taken && !stopped.load(std::memory_order_relaxed);
}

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
    const VLImageRGBA32* source = processor.GetSource();
    if (source && source->IsTiled() && processor.GetTarget().IsTiled())
        return IterativeRunOverTiles(processor, vector, rect, cancelled, rowDone);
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
