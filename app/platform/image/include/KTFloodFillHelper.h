#pragma once

// Fills by colour: the magic wand, the paint bucket and the Color
// Replacement effect all go through these calls.
//
// The colour test. A source pixel matches when EVERY channel (alpha, red,
// green, blue) differs from the seed pixel's by at most that channel's byte
// of the tolerance word: |p.c - seed.c| <= tolerance.c. A tolerance byte of
// 0xFF therefore accepts any value in its channel; 0 asks for equality.
//
// FloodFill takes the region of matching pixels 4-connected to the seed
// (left, right, up, down; corners do not connect). ColorRangeFill takes every
// matching pixel of the image. At each chosen pixel FloodFill lays `value`
// over the target pixel (source over, straight alpha: an opaque value
// replaces it, a half transparent one tints it, a transparent one leaves it),
// ColorRangeFill writes `value` in its place; other pixels are left alone.
// Over the empty masks of the magic wand and the paint bucket both come to
// the same. Both give the bounding rectangle of the chosen pixels
// (inclusive, in image coordinates) through area: a null QRect when none
// was chosen.
//
// The fills read a tiled image run by run across its tiles without copying
// it, and touch no pixel outside either image: target pixels outside the
// source are never written, source pixels outside the target are chosen but
// not written (the area is clipped to the target). The region is found
// before anything is written, so source and target may be the same image.
//
// Result: false (nothing written, area null) for a null image or a seed
// outside the source. Otherwise FloodFill answers whether a target pixel
// changed, ColorRangeFill gives true.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QPoint>
#include <QRect>

class QImage;

class KTFloodFillHelper
{
public:
    static bool FloodFill(const VLImageRGBA32& source, VLImageRGBA32& target, const QPoint& seed,
                          KTRGBA32i tolerance, KTRGBA32i value, QRect* area = nullptr);
    // In place: the region is found in the image, then filled with value.
    static bool FloodFill(VLImageRGBA32& image, const QPoint& seed, KTRGBA32i tolerance, KTRGBA32i value,
                          QRect* area = nullptr);
    // A QImage of 32-bit pixels (ARGB32, ARGB32_Premultiplied or RGB32), in
    // place and without conversion: the words are compared as they are, and
    // value (straight alpha) is laid over them in the image's own form
    // (premultiplied for ARGB32_Premultiplied). Any other format gives false.
    static bool FloodFill(QImage& image, const QPoint& seed, KTRGBA32i tolerance, KTRGBA32i value,
                          QRect* area = nullptr);

    // Tile rows are matched in parallel on the global thread pool.
    static bool ColorRangeFill(const VLImageRGBA32& source, VLImageRGBA32& target, const QPoint& seed,
                               KTRGBA32i tolerance, KTRGBA32i value, QRect* area = nullptr);

    // The colour test above on one pixel.
    static bool Matches(KTRGBA32i pixel, KTRGBA32i seed, KTRGBA32i tolerance);
};

// Softens the alpha of a selection mask: each pass blurs alpha across and
// down with the kernel [1 2 1] / 4, pixels outside the mask counting as
// transparent; radius 1 is one pass, a larger radius that many passes
// (rounded), 0 or less nothing. Colour bytes are kept. The mask does NOT
// grow: rect (the mask's placement, for instance on the canvas) comes back
// unchanged, and the selected pixels on the mask's border fade inside it.
void FeatherAlphaMask(VLImageRGBA32& mask, QRect& rect, double radius);
