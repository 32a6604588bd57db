#pragma once

// Shrinking pixel blocks for the reduced layer copies of dynamic resolution
// scaling: each destination pixel is the alpha-weighted mean of the source
// block it covers, in exact integer arithmetic.

#include <KTRGBA32i.h>

#include <Qt>

#include <functional>

// The averager's signature: source pixels (rows packed), source width and
// height, destination pixels, destination width and height, aspect mode.
using KTPixelAverageFunction =
    std::function<void(const KTRGBA32i*, int, int, KTRGBA32i*, int, int, Qt::AspectRatioMode)>;

// Mode Qt::IgnoreAspectRatio fills the destination; Qt::KeepAspectRatio
// centres the largest block of the source's proportions and clears the rest;
// Qt::KeepAspectRatioByExpanding covers the destination and cuts the
// overflow equally on both sides. Rows are split over the hardware threads.
void AveragePixels(const KTRGBA32i* src, int sw, int sh, KTRGBA32i* dst, int dw, int dh, Qt::AspectRatioMode mode);

// The routine to use: the vector library's "AveragePixelsAVX2" when that
// library is loaded and exports it, else AveragePixels.
KTPixelAverageFunction ResolvePixelAverager();
