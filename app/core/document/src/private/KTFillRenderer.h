#pragma once

// Renders the image of a colour-fill layer over the canvas: a solid colour
// (tiled, every tile sharing one) or a gradient (flat).

#include <VLImage.h>

#include <QColor>
#include <QGradient>
#include <QSize>

class GradientFillLayerData;

class KTFillRenderer
{
public:
    static VLImageRGBA32 RenderSolid(const QSize& canvas, const QColor& color);
    static VLImageRGBA32 RenderGradient(const QSize& canvas, const GradientFillLayerData& data);
    // The data's stops as the gradient takes them: ends pulled 0.005 inwards,
    // mirrored when reversed.
    static QGradientStops GradientStops(const GradientFillLayerData& data);
};
