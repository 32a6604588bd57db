#pragma once

// Painting a dab into a tiled image. Only the tiles the dab's non-zero
// coverage meets are written (a tile shared with a copy of the image is
// copied first, so the copy keeps its pixels); a large dab's tiles are
// painted on the global thread pool. The inner loops are the image
// library's composition rows of the build the processor chose, so plain and
// vector builds give the same words.

#include "VLCompositionMode.h"
#include "VLImage.h"

#include <QRect>
#include <QtGlobal>

class VLBrushTexture;
class VLDabMask;

// The transfer build-up (VLTransferPixel): opacity now, its smoothed
// ceiling and the flow, fractions.
struct VLTransferDabState
{
    double opacity = 1.0;
    double ceiling = 1.0;
    double flow = 1.0;
};

struct VLDabPaint
{
    // The dab colour, straight 0xAARRGGBB; with a texture, the texture's
    // pixels take its place (their alpha counts).
    quint32 colour = 0xFF000000u;
    const VLBrushTexture* texture = nullptr;
    double opacity = 1.0;
    double flow = 1.0;
    // Transfer on: the build-up rule replaces the composition operation, and
    // the opacity and flow above are not applied.
    const VLTransferDabState* transfer = nullptr;
    int mode = VLCompositionMode_SourceOver;
    bool keepTransparency = false;
};

// Paints the mask (canvas pixels) into image; answers the area that may
// have changed (the mask's rectangle inside the image), empty when none.
QRect ComposeDabIntoImage(VLImageRGBA32& image, const VLDabMask& mask, const VLDabPaint& paint);

// The dual-brush combination: every level of main becomes B(main, dual) by
// the composition code of the mode (ComposeDualCoverage), the dual level
// being 0 outside the dual mask.
void CombineDualMask(VLDabMask& main, const VLDabMask& dual, int modeCode);
