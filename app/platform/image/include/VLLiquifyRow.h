#pragma once

#include <QtGlobal>

// The field's fixed point for a width x height image: an offset (x or y)
// is a 32-bit integer in units of 2^-bits pixels, bits as many as keep the
// largest offset a source inside the image can have (the larger side less
// one pixel) within 32 bits, at most 24: 18 up to 8192 pixels, 16 up to
// 32768.
int VLLiquifyFieldBits(int width, int height);

// One row's piece of a liquify step. The field holds two 32-bit integers a
// pixel (the offset to the pixel's source, x then y, in units of 2^-bits
// pixels) over a width x height image; pixels are the unwarped straight
// pixels of the same size. For the n pixels from (x, y) along the row, each
// moved by its step offset (mx[i], my[i]): the field's bilinear sample at
// the moved place is added to the step, clamped so the source stays in the
// image, and stored rounded to the nearest unit (ties to even) in next[2i],
// next[2i + 1]; out[i] takes the pixels' bilinear sample at the new source
// before that rounding (weights in 1/256 across and down, alpha rounded
// once, colour weighed by alpha: the weighed mean rounded half up, none
// where no alpha, so a transparent neighbour's black never darkens an edge
// on transparency; between opaque pixels the plain bilinear sample). The
// sums are in doubles, each offset of the field in pixels first.
//
// VLLiquifyRow runs the vector build this processor has (or the one
// VL_SIMD_TARGET names; "plain" the plain loop): the plain loop's
// operations in its order in doubles, no fused multiply-adds, the same bits.
void VLLiquifyRow(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y, int n,
                  const double* mx, const double* my, qint32* next, quint32* out);
void VLLiquifyRowPlain(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y,
                       int n, const double* mx, const double* my, qint32* next, quint32* out);

// One dab of a liquify step, for rows whose step offsets the kernel works
// out itself. A pixel (x, y) of the dab's disc lies at dx = x - cx,
// dy = y - cy; its falloff is falloff[int((dx dx + dy dy) entries / r2)]
// (the caller hands in only pixels of the disc, where the entry is below
// entries), its step by mode with the strength s:
//   0 forward  (-motionX f s, -motionY f s)
//   1 grow     (-dx f 0.1 s, -dy f 0.1 s)
//   2 shrink   (dx f 0.1 s, dy f 0.1 s)
//   3 swirl    (dy f 0.5 s, -dx f 0.5 s)
//   4 swirl    (-dy f 0.5 s, dx f 0.5 s)
// then weakened by max(0, e / edge) where the pixel's distance e to the
// image's nearest edge is below edge. Each product in that order, in
// doubles, so the steps are the bits of the plain formulas.
struct VLLiquifyDab
{
    double cx = 0.0;
    double cy = 0.0;
    double r2 = 1.0;
    double edge = 0.0;
    double strength = 1.0;
    double motionX = 0.0;
    double motionY = 0.0;
    int mode = 0;
    const double* falloff = nullptr;
    int entries = 0;
    int bits = 0; // the field's fixed point (VLLiquifyFieldBits)
};

// VLLiquifyRow for the n pixels from (x, y) of the dab's disc, their steps
// from the dab.
void VLLiquifyDabRow(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width, int height,
                     int x, int y, int n, qint32* next, quint32* out);
void VLLiquifyDabRowPlain(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width, int height,
                          int x, int y, int n, qint32* next, quint32* out);

// Asks the processor to bring in the field where VLLiquifyDabRow of the
// same n pixels from (x, y) will sample it, a line at a time, so that a
// caller going down a block of rows has the next rows' field on its way
// while it works on this one (the places follow from the dab alone; the
// field's lines lie apart and no hardware prefetcher foresees them).
// Changes nothing.
void VLLiquifyDabPrefetch(const VLLiquifyDab& dab, const qint32* field, int width, int height, int x, int y, int n);
// The same for the pixels at about the sources the row will sample (the
// field read at the nearest pixel, not weighed): for a row whose field is
// already in.
void VLLiquifyDabPrefetchPixels(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width,
                                int height, int x, int y, int n);
