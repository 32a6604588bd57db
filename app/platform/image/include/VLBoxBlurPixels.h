#pragma once

// A box blur of flat straight-alpha pixels (width x height, rows one after
// another): each channel premultiplied by the alpha (v x a / 255, rounded),
// a box of 2 x reach + 1 taps along the rows and then down the columns
// (positions beyond the ends repeat the end pixels; each pass's mean
// rounded), and the colour made straight again (v x 255 / a, rounded, kept
// to 255; no colour where no alpha). In place; reach 0 or less leaves the
// pixels alone.
//
// BoxBlurStraightPixels runs the vector build this processor has (the
// one VL_SIMD_TARGET names, or the plain loops for "plain"), which gives
// the plain loops' bits; VLBoxBlurPixelsPlain holds the plain loops, the
// reference.

#include <QtGlobal>

void BoxBlurStraightPixels(quint32* pixels, int width, int height, int reach);

namespace VLBoxBlurPixelsPlain {
void BoxBlurStraightPixels(quint32* pixels, int width, int height, int reach);
}
