#pragma once

#include <QtGlobal>

// One row's piece of a liquify step. The field holds two doubles a pixel
// (the offset to the pixel's source, x then y) over a width x height image;
// pixels are the unwarped straight pixels of the same size. For the n
// pixels from (x, y) along the row, each moved by its step offset
// (mx[i], my[i]): the field's bilinear sample at the moved place is added to
// the step, clamped so the source stays in the image, and stored in
// next[2i], next[2i + 1]; out[i] takes the pixels' bilinear sample at the
// new source (weights in 1/256, rounded once).
//
// VLLiquifyRow runs the vector build this processor has (or the one
// VL_SIMD_TARGET names; "plain" the plain loop): the plain loop's
// operations in its order in doubles, no fused multiply-adds, the same bits.
void VLLiquifyRow(const double* field, const quint32* pixels, int width, int height, int x, int y, int n,
                  const double* mx, const double* my, double* next, quint32* out);
void VLLiquifyRowPlain(const double* field, const quint32* pixels, int width, int height, int x, int y, int n,
                       const double* mx, const double* my, double* next, quint32* out);
