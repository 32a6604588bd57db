/*
 * Cuts a range of rows into contiguous bands that begin on multiples of the alignment and hands
 * them to VLParallelFor, or makes one direct call for the whole range.
 */
#include "VLParallelRows.h"

#include "VLParallel_p.h"

#include <algorithm>
#include <vector>

namespace VLParallelRows {

void Run(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& band, int align)
{
    if (rows <= 0)
        return;
    align = std::max(1, align);
    // Below about a quarter of a megapixel the hand-over costs more than it saves.
    const qint64 total = qint64(rows) * std::max<qint64>(pixelsPerRow, 1);
    const int threads = VLProcessorCount();
    const int units = (rows + align - 1) / align;
    if (total < 256 * 1024 || threads == 1 || units == 1) {
        band(0, rows);
        return;
    }
    const int bands = std::min(units, threads * 4);
    std::vector<int> starts(bands);
    // Ten units in four bands start at units 0, 2, 5 and 7; no band is empty, since bands never
    // exceeds units.
    for (int i = 0; i < bands; ++i)
        starts[i] = int(qint64(units) * i / bands) * align;
    VLParallelFor(bands, [&](int index) {
        const int last = index + 1 < bands ? starts[size_t(index + 1)] : rows;
        band(starts[size_t(index)], std::min(last, rows));
    });
}

} // namespace VLParallelRows
