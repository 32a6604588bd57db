#pragma once

// Per-pixel loops outside the composition that every interactive step runs
// (the screen's premultiplied pixmaps and box averages, the averaged copies
// of dynamic resolution), on whole vectors of pixels in the build of the loops the
// processor runs (VLCompose.h: loadAVX2Functions); every build gives the
// plain loop's words. Pixels are 0xAARRGGBB words.

#include <QtGlobal>

namespace VLPixelRows {

// Straight alpha to premultiplied in place, rounded as qPremultiply rounds
// (the same words).
void Premultiply(quint32* pixels, int n);

// Adds each pixel's alpha to alpha[i], and its channels of bits 0-7, 8-15
// and 16-23, each times that alpha, to c0[i], c1[i] and c2[i]. The sums of
// up to 66,000 rows fit their 32 bits.
void AddWeightedColumns(const quint32* pixels, int n, quint32* alpha, quint32* c0, quint32* c1, quint32* c2);

// Column sums of count rows (1 to 257) of n pixels, two channels per word:
// low[i] holds the sums of bits 0-7 and 16-23 of the rows' pixels i in its
// two 16-bit halves, high[i] those of bits 8-15 and 24-31 (a half holds the
// sum of up to 257 values of 255). The box averages of the screen's
// reduced views.
void SumChannelPairs(const quint32* const* rows, int count, int n, quint32* low, quint32* high);

// Whether every one of the n pixels has alpha 255 (true for none): stops at
// the first vector that holds one that has not.
bool AllOpaque(const quint32* pixels, int n);

// The n pixels as they show over white, opaque, each channel exactly
// rounded (source and target may be the same). For writing formats that
// carry no alpha; a plain loop, as the encoder after it costs far more.
void OverWhite(const quint32* source, quint32* target, int n);

} // namespace VLPixelRows
