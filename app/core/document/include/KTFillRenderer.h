#pragma once

// Renders the image of a colour-fill layer over the canvas: a solid colour
// (tiled, every tile sharing one) or a gradient (flat). The document renders
// its fill layers with it, and the colour-fill tool's live preview renders
// the same pixels with it on the global pool while a fill layer is edited.
// Both functions are safe to call on any thread: they read only their
// arguments.

#include <VLImage.h>

#include <QColor>
#include <QSize>

class GradientFillLayerData;

class KTFillRenderer
{
public:
    static VLImageRGBA32 RenderSolid(const QSize& canvas, const QColor& color);
    // One flat canvas-sized image with the stops of ApplyStopsToGradient,
    // the fills without antialiasing in bands of rows on the global pool:
    // the pixels of one QPainter fill of the whole canvas.
    static VLImageRGBA32 RenderGradient(const QSize& canvas, const GradientFillLayerData& data);
};
