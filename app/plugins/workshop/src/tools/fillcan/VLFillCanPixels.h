#pragma once

// The paint bucket's pixel work, apart from the tool so that the tests and
// the benchmark reach it. One call takes what the press copied out of the
// document and gives the two images of a paint command.
//
// 1. The sampled pixels are laid onto a canvas-sized flat image S (over
//    `sampledBackground`, opaque black for a mask that reveals) and the
//    region similar to the seed is found in S: connected to it
//    (4-connected) or anywhere on the canvas, by the per-channel tolerance
//    word, into a canvas-sized mask M.
// 2. When the seed lies on the sampled pixels and the region does not fill
//    the canvas, the rest works on the region's bounding box only.
// 3. Antialiasing softens M's alpha (KTImageConvoluteAlpha); a selection
//    keeps only what it covers, in part where it is partial.
// 4. The brush (colour or pattern, anchored at the box's corner) is painted
//    into M's coverage and M is blended onto a copy of the target pixels
//    under the box with the operation at the opacity.
//
// The redo image covers the box (it may reach beyond the target, which the
// command then grows); the undo image is the target cropped to the box.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QBrush>
#include <QPoint>
#include <QRect>
#include <QSize>

struct VLFillCanRequest
{
    QSize canvas;
    QPoint seed;
    KTRGBA32i tolerance;
    bool contiguous = false;
    bool antialiasing = true;
    // The sampled pixels and where they lie on the canvas.
    VLImageRGBA32 sampled;
    QRect sampledRect;
    KTRGBA32i sampledBackground;
    // A selection (its mask and where it lies); a null mask for none.
    VLImageRGBA32 selection;
    QRect selectionGeometry;
    // The brush and how its coverage meets the target.
    QBrush brush;
    int operation = 0;
    double opacity = 1.0;
    // The target pixels, where they lie, and what a grown target starts with.
    VLImageRGBA32 target;
    QRect targetRect;
    KTRGBA32i targetBackground;
};

struct VLFillCanResult
{
    VLImageRGBA32 undoImage;
    QRect undoGeometry;
    VLImageRGBA32 redoImage;
    QRect redoGeometry;
};

// Throws what the image library throws (bad_alloc for an impossible size).
VLFillCanResult VLFillCanRun(const VLFillCanRequest& request);

// The tolerance word of a fill: t in every byte; alpha 0xFF with ignored
// transparency; for the mask of one layer alpha t and the colour bytes 0xFF.
KTRGBA32i VLFillCanTolerance(int tolerance, bool ignoreTransparency, bool maskOfOneLayer);

// The bar's blend modes 0..12 as composition operations (source-over for
// values outside).
int VLFillCanOperation(int blendMode);
