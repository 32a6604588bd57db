#pragma once

// Visits the pixels of an image inside a rectangle as writable runs, on the
// global thread pool. Bands follow the tile rows, so each tile is written by
// one thread. Absent tiles of a tiled image are skipped: they stay absent
// (fully transparent), which is what an in-place pixel operation on
// transparent pixels is taken to leave.

#include "VLImage.h"
#include "VLParallelRows.h"

#include <QRect>

namespace VLImageRuns {

template <class T, int TW, int TH, class F>
void ForEachWritableRun(VLImage<T, TW, TH>& image, const QRect& rect, F visit)
{
    const QRect area = (rect.isNull() ? image.GetImageRect() : rect).intersected(image.GetImageRect());
    if (area.isEmpty())
        return;
    if (!image.IsTiled()) {
        T* bits = image.Bits();
        if (!bits)
            return;
        const int width = image.Width();
        VLParallelRows::Run(area.height(), area.width(), [&](int first, int last) {
            for (int row = first; row < last; ++row)
                visit(bits + qint64(area.top() + row) * width + area.left(), area.width());
        });
        return;
    }
    // Bands in tile rows counted from the area's first tile row.
    const int firstTileRow = area.top() / TH;
    const int lastTileRow = area.bottom() / TH;
    const int tileRows = lastTileRow - firstTileRow + 1;
    VLParallelRows::Run(tileRows * TH, area.width(), [&](int first, int last) {
        for (int ty = firstTileRow + first / TH; ty < firstTileRow + (last + TH - 1) / TH; ++ty) {
            const int y0 = std::max(area.top(), ty * TH);
            const int y1 = std::min(area.bottom() + 1, (ty + 1) * TH);
            for (int tx = area.left() / TW; tx <= area.right() / TW; ++tx) {
                if (!image.HasTile(tx, ty))
                    continue;
                T* tile = image.TileForWrite(tx, ty);
                const int x0 = std::max(area.left(), tx * TW);
                const int x1 = std::min(area.right() + 1, (tx + 1) * TW);
                for (int y = y0; y < y1; ++y)
                    visit(tile + (y - ty * TH) * TW + (x0 - tx * TW), x1 - x0);
            }
        }
    }, TH);
}

} // namespace VLImageRuns
