#pragma once

// Visits the pixels of an image inside a rectangle as writable runs, on the
// global thread pool. Bands follow the tile rows, so each tile is written by
// one thread. Absent tiles of a tiled image are skipped: they stay absent
// (fully transparent), which is what an in-place pixel operation on
// transparent pixels is taken to leave.

#include "VLImage.h"
#include "VLParallelRows.h"

#include <QAtomicInt>
#include <QRect>

#include <functional>
#include <utility>
#include <vector>

namespace VLImageRuns {

// progress, when set, is called after each finished row with the number of
// rows finished so far and the number of rows in all; it is called from the
// worker threads, one call at a time per row, in no fixed order.
template <class T, int TW, int TH, class F>
void ForEachWritableRun(VLImage<T, TW, TH>& image, const QRect& rect, F visit,
                        const std::function<void(int done, int total)>& progress = {})
{
    const QRect area = (rect.isNull() ? image.GetImageRect() : rect).intersected(image.GetImageRect());
    if (area.isEmpty())
        return;
    QAtomicInt finished(0);
    auto rowDone = [&] {
        if (progress)
            progress(finished.fetchAndAddRelaxed(1) + 1, area.height());
    };
    if (!image.IsTiled()) {
        T* bits = image.Bits();
        if (!bits)
            return;
        const int width = image.Width();
        VLParallelRows::Run(area.height(), area.width(), [&](int first, int last) {
            for (int row = first; row < last; ++row) {
                visit(bits + qint64(area.top() + row) * width + area.left(), area.width());
                rowDone();
            }
        });
        return;
    }
    // Bands in tile rows counted from the area's first tile row.
    const int firstTileRow = area.top() / TH;
    const int lastTileRow = area.bottom() / TH;
    const int tileRows = lastTileRow - firstTileRow + 1;
    const int firstTile = area.left() / TW;
    const int lastTile = area.right() / TW;
    VLParallelRows::Run(tileRows * TH, area.width(), [&](int first, int last) {
        std::vector<std::pair<int, T*>> tiles; // (column, pixels) of the present tiles
        for (int ty = firstTileRow + first / TH; ty < firstTileRow + (last + TH - 1) / TH; ++ty) {
            tiles.clear();
            for (int tx = firstTile; tx <= lastTile; ++tx)
                if (image.HasTile(tx, ty))
                    tiles.emplace_back(tx, image.TileForWrite(tx, ty));
            const int y0 = std::max(area.top(), ty * TH);
            const int y1 = std::min(area.bottom() + 1, (ty + 1) * TH);
            for (int y = y0; y < y1; ++y) {
                for (const auto& tile : tiles) {
                    const int tx = tile.first;
                    const int x0 = std::max(area.left(), tx * TW);
                    const int x1 = std::min(area.right() + 1, (tx + 1) * TW);
                    visit(tile.second + (y - ty * TH) * TW + (x0 - tx * TW), x1 - x0);
                }
                rowDone();
            }
        }
    }, TH);
}

} // namespace VLImageRuns
