/*
 * Holds what adjustments share: a progress counter that reports through signals, the giving of
 * private tiles to a target image, and the mixing of a source into a destination through a
 * selection. Both compose functions use the same bounds check and the same row function. The
 * parallel one hands the rows to VLIterativeRows and falls back to the plain loop for fewer than
 * two tasks.
 */
#include "KTAdjustmentProcessing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

KTAdjustmentProcessing::KTAdjustmentProcessing(QObject* parent) : QObject(parent) {}

KTAdjustmentProcessing::~KTAdjustmentProcessing() = default;

void KTAdjustmentProcessing::SetRange(unsigned int n)
{
    // The signal carries an int, so larger counts are capped. Progress restarts at zero here, so
    // set the range before the work starts to count.
    const int range = int(std::min<unsigned int>(n, unsigned(std::numeric_limits<int>::max())));
    m_range.store(range, std::memory_order_release);
    m_progress.store(0, std::memory_order_release);
    emit RangeChanged(0, range);
}

void KTAdjustmentProcessing::IncrementProgress()
{
    // fetch_add returns the old value, hence the + 1. Each of several concurrent calls reports its
    // own count, though the signals may be emitted out of order.
    emit ProgressChanged(m_progress.fetch_add(1, std::memory_order_acq_rel) + 1);
}

// Takes a rectangle in selection coordinates and returns it in image coordinates. For example, a
// 100 x 100 rect at the origin, a 50 x 50 selection, offset (-10, 5) and a 30 x 30 image give x
// 0..29 and y 5..29.
QRect KTAdjustmentDetail::SelectionArea(const QRect& rect, const QPoint& offset, const QSize& selection,
                                        const QSize& image)
{
    // One rectangle for all three images, so that every processed pixel
    // meets the selection value at its own canvas position, whichever side
    // the mask's origin lies on.
    return rect.intersected(QRect(QPoint(0, 0), selection)).translated(offset).intersected(QRect(QPoint(0, 0), image));
}

void KTAdjustmentDetail::OwnTilesInParallel(VLImageRGBA32& target, const VLImageRGBA32& source, const QRect& area)
{
    // Tiles are replaced whole, including their pixels outside the area, and filled from the
    // source rather than the target. The two must therefore agree on those tiles if the target is
    // to keep its picture.
    const QRect r = area.intersected(target.GetImageRect());
    if (r.isEmpty() || !target.IsTiled())
        return;
    constexpr int tw = VLImageRGBA32::TileWidth, th = VLImageRGBA32::TileHeight;
    const int left = r.left() / tw, top = r.top() / th;
    // QRect's right and bottom are inclusive, hence the + 1: with tiles 128 wide, x 100..300
    // touches tiles 0 to 2, so three across.
    const int across = r.right() / tw - left + 1, down = r.bottom() / th - top + 1;
    VLIterativeRows(
        across * down, nullptr,
        [&](int index) {
            // Each index stands for one tile of the grid, counted row by row, so no two tasks
            // replace the same tile.
            const int tx = left + index % across, ty = top + index / across;
            if (!target.IsTileShared(tx, ty))
                return;
            const KTRGBA32i* from = source.GetTile(tx, ty);
            VLImageBlock* own = VLImageBlocks::Allocate(VLImageRGBA32::TileBytes, !from);
            if (from)
                std::memcpy(own->data, from, VLImageRGBA32::TileBytes);
            target.AdoptTile(tx, ty, own);
        },
        nullptr);
}

namespace {

bool ComposePartsInside(const KTSelectionComposeData& data)
{
    // The rows are read and written without further checks, so all three rectangles must lie
    // wholly within their images.
    if (!data.source || !data.destination || !data.selection || data.width <= 0 || data.height <= 0)
        return false;
    const QSize size(data.width, data.height);
    return data.source->GetImageRect().contains(QRect(data.sourcePos, size)) &&
           data.destination->GetImageRect().contains(QRect(data.destinationPos, size)) &&
           data.selection->GetImageRect().contains(QRect(data.selectionPos, size));
}

// One row: the three rows read, mixed, the destination row written back.
void ComposeSelectionRow(const KTSelectionComposeData& data, int row)
{
    // Each thread reuses one buffer for its three rows, which avoids an allocation per row and
    // keeps parallel rows apart.
    thread_local std::vector<KTRGBA32i> buffer;
    const int w = data.width;
    buffer.resize(std::size_t(w) * 3);
    KTRGBA32i* source = buffer.data();
    KTRGBA32i* destination = source + w;
    KTRGBA32i* selection = destination + w;
    const int bytes = w * int(sizeof(KTRGBA32i));
    data.source->ReadLine(data.sourcePos.y() + row, data.sourcePos.x(), source, bytes);
    data.selection->ReadLine(data.selectionPos.y() + row, data.selectionPos.x(), selection, bytes);
    data.destination->ReadLine(data.destinationPos.y() + row, data.destinationPos.x(), destination, bytes);
    const KTBlend::KTSourceBySelection blend;
    for (int x = 0; x < w; ++x)
        blend(source[x], destination[x], selection[x]);
    data.destination->WriteLine(data.destinationPos.y() + row, data.destinationPos.x(), destination, bytes);
}

} // namespace

bool ComposeBySelection(const KTSelectionComposeData& data, const std::atomic<bool>* cancel,
                        const std::function<void()>& progress)
{
    // An empty size counts as done and returns true; a missing image or a part outside its image
    // returns false.
    if (!ComposePartsInside(data))
        return data.width <= 0 || data.height <= 0;
    for (int row = 0; row < data.height; ++row) {
        // Cancelling takes effect between rows, and rows already mixed stay in the destination.
        if (cancel && cancel->load(std::memory_order_acquire))
            return false;
        ComposeSelectionRow(data, row);
        if (progress)
            progress();
    }
    return true;
}

bool ComposeBySelectionParallel(const KTSelectionComposeData& data, const std::atomic<bool>* cancel,
                                const std::function<void()>& progress, int tasks)
{
    if (tasks < 2)
        return ComposeBySelection(data, cancel, progress);
    if (!ComposePartsInside(data))
        return data.width <= 0 || data.height <= 0;
    // Different rows of one image may be read and written at once (a
    // shared tile is copied once, under the image's own mutex), so the rows
    // need no lock of their own.
    std::function<bool()> cancelled;
    if (cancel)
        cancelled = [cancel] { return cancel->load(std::memory_order_acquire); };
    return VLIterativeRows(
        data.height, cancelled, [&](int row) { ComposeSelectionRow(data, row); }, progress, tasks);
}
