#pragma once

// The drawing of the gradient tool, apart from the tool so that the tests
// and the benchmark reach it: a snapshot of the line and the bar's options,
// the stops put into a Qt gradient, and one rendering into the technical
// layer of the target (the layer's or its mask's), merged over the target
// for display.
//
// The technical layer is written tile by tile on the global thread pool
// with plain source composition; the diamond is computed per pixel from its
// closed form, t = (|d . u| + |d . w|) / r^2 with d the offset from the
// start, u the line, w the line turned by 90 degrees and r its length.

#include "VLGradient.h"
#include "VLImage.h"

#include <QBrush>
#include <QPointF>
#include <QRect>

class KTDocumentInterface;
class QGradient;

namespace GradientRendering {

struct ProcessingData
{
    KTDocumentInterface* document = nullptr;
    uint layerIndex = 0;
    int repeatCount = 1;
    int pingPong = 0;
    // 0 linear, 1 circular, 2 diamond, 3 angle.
    int type = 0;
    int opacity = 100;
    uint composeMode = 0;
    QPointF start;
    QPointF end;
    VLGradient gradient{false};
    bool drawOutside = true;
    bool reverse = false;
    bool maskTarget = false;
    bool hasSelection = false;
    QRect selection;
};

// The compose operation of a bar blend mode (255 for an unknown one).
uint ComposeModeOfBlendMode(int blendMode);

// Puts the stops into the gradient: repeated, mirrored every other time
// with ping-pong, turned around with reverse, the end stops of every
// repetition moved 0.005 inward.
void SetGradientStops(QGradient* gradient, const QVector<QPair<double, QColor>>& stops, int repeatCount,
                      int pingPong, bool reverse);

// Fills `area` (pixel coordinates of the image) with the brush, replacing
// what was there, tile by tile on the global pool; `origin` is the image's
// top-left in the brush's coordinates.
void FillArea(VLImageRGBA32& image, const QRect& area, const QBrush& brush, const QPoint& origin);

// The diamond of the data into an image whose pixel (0, 0) lies at canvas
// `origin`, limited to `clip` (canvas coordinates); the rest keeps `outside`.
void DrawDiamondInto(VLImageRGBA32& image, const QPoint& origin, const ProcessingData& data, const QRect& clip);

// One rendering: draws into the technical layer of the target and merges
// it for display. Returns the rectangle the merge covered.
QRect Process(const ProcessingData& data);

} // namespace GradientRendering
