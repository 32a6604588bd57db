#pragma once

// The shapes of the drop and inner shadows. The shape of a layer is its
// alpha times its mask's level (the mask laid at its offset from the
// layer's origin; past the mask image the level is 255 for a revealing
// mask, 0 for a hiding one).
//
// Sizes are bounded to 0..250.
//
// Drop shadow: the shape spread (alpha x 100 / (100 - spread), spread 100
// making every covered pixel full), blurred by Size (KTGaussianAlpha1D, no
// blur at Size 0) and coloured, on the layer's rectangle grown by Size and
// clipped to the canvas; the result's rectangle holds its top-left in the
// layer's coordinates (the growth).
//
// Inner shadow: the raster is the colour over the shape; the mask is the
// inverse of the shape (255 outside the layer), choked as the drop
// shadow's spread, blurred by Size, on the layer's rectangle grown by Size
// and clipped to the canvas, its rectangle the growth as well. Moving the
// mask by the shadow's displacement puts the shadow inside the shape.
//
// Byte forms (QDataStream): QString "KTDropShadow" / "KTInnerShadow",
// qint32 version 1, qint32 angle, distance, opacity, blend mode, size,
// spread or choke, QColor colour. An empty, short or foreign stream reads as
// the defaults; values are kept as stored (what uses them bounds them), so a
// record written back keeps its bytes.

#include "VLImage.h"

#include <QColor>
#include <QDataStream>
#include <QRect>

#include <atomic>

struct KTShadowParams
{
    // Sizes beyond this count as it.
    static constexpr int MaxSize = 250;
    // The farthest the dialog places a shadow; the placement bounds a
    // stored distance to 0..MaxDistance as the dialog would show it.
    static constexpr int MaxDistance = 1000;

    qint32 angle = 120;
    qint32 distance = 5;
    qint32 opacity = 75;
    qint32 blendMode = 13; // a composition code (multiply)
    qint32 size = 5;
    qint32 spread = 0; // the choke of the inner shadow
    QColor color = Qt::black;
};

class KTDropShadowProcessing
{
public:
    struct Params : KTShadowParams
    {
    };
};

// spread holds the choke.
class KTInnerShadowProcessing
{
public:
    struct Params : KTShadowParams
    {
    };
};

namespace KTShadowShape {

// A layer mask: the image (null or empty: none), its offset from the
// layer's origin and whether it reveals.
struct LayerMask
{
    const VLImageRGBA32* image = nullptr;
    QPoint offset;
    bool reveal = true;
};

// The layer's rectangle (0, 0, width, height) grown by size, clipped to
// bounds (layer coordinates; an invalid one clips nothing) and united with
// the layer's rectangle.
QRect GrownRect(const QSize& layer, const QRect& bounds, int size);

// The drop shadow's image; its rectangle is the grown rectangle (layer
// coordinates). Empty when cancelled.
VLImageRGBA32 DropShadow(const VLImageRGBA32& layer, const LayerMask& mask, const QRect& bounds, int size,
                         int spread, const QColor& color, const std::atomic<int>* cancel = nullptr);
// The inner shadow's mask (level in every channel and alpha), its
// rectangle the grown rectangle.
VLImageRGBA32 InnerShadowMask(const VLImageRGBA32& layer, const LayerMask& mask, const QRect& bounds, int size,
                              int choke, const std::atomic<int>* cancel = nullptr);
// The colour over the shape, the layer's size.
VLImageRGBA32 InnerShadowRaster(const VLImageRGBA32& layer, const LayerMask& mask, const QColor& color);

// The displacement of a shadow: the end of a line from (0, 0) of the
// distance at angle - 180 degrees (counter-clockwise, y downwards), to the
// nearest whole pixels. The distance is held to 0..MaxDistance, as the
// dialog shows a stored one; any int is taken.
QPoint Displacement(int angle, int distance);

} // namespace KTShadowShape

QDataStream& operator<<(QDataStream& stream, const KTDropShadowProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTDropShadowProcessing::Params& params);
QDataStream& operator<<(QDataStream& stream, const KTInnerShadowProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTInnerShadowProcessing::Params& params);
