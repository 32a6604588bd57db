#pragma once

// Splits rows [0, rows) into bands and runs them on the global thread pool.
// Band edges fall on multiples of `align` (a tile height), so no two bands
// ever write into one tile. The calling thread takes part in the work, so
// this is safe from pool threads too; small jobs run inline.

#include <QtGlobal>

#include <functional>

namespace VLParallelRows {
void Run(int rows, qint64 pixelsPerRow, const std::function<void(int first, int last)>& band, int align = 1);
}
