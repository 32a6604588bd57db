#pragma once

// What the image size and canvas size dialogs share: the memory text of a
// size and the conversion of a length between pixels and a physical unit.

#include "VLMeasureUnit.h"

#include <QString>

namespace VLSizeDialogs {

// width x height x 4 bytes, in 64 bits.
inline qint64 MemorySize(int width, int height)
{
    return qint64(width) * qint64(height) * 4;
}

// "%1 b", "%1 Kb", "%1 Mb" or "%1 Gb", the last three with `decimals`
// decimals; the patterns are translated in `context`.
QString MemoryText(qint64 bytes, int decimals, const char* context);

// A value in `unit` as pixels at `dpi`, and back.
double ToPixels(double value, const VLMeasureUnit& unit, double dpi);
double FromPixels(double pixels, const VLMeasureUnit& unit, double dpi);

} // namespace VLSizeDialogs
