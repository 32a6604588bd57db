#pragma once

// Splits rows [0, rows) into bands and runs them on the global thread pool
// (through VLParallelFor, which passes exceptions on to the caller).
// Band edges fall on multiples of `align` (a tile height), so no two bands
// ever write into one tile. Small jobs run inline.

#include <QtGlobal>

#include <functional>

namespace VLParallelRows {
void Run(int rows, qint64 pixelsPerRow, const std::function<void(int first, int last)>& band, int align = 1);
}
