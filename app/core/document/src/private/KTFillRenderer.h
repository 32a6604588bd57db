#pragma once

// Renders the image of a colour-fill layer over the canvas: a solid colour
// (tiled, every tile sharing one) or a gradient (flat).

#include <VLImage.h>

#include <QColor>
#include <QSize>

class GradientFillLayerData;

class KTFillRenderer
{
public:
    static VLImageRGBA32 RenderSolid(const QSize& canvas, const QColor& color);
    // One flat canvas-sized image, painted through the image library with
    // the stops of ApplyStopsToGradient.
    static VLImageRGBA32 RenderGradient(const QSize& canvas, const GradientFillLayerData& data);
};
