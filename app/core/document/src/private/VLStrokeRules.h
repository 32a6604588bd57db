#pragma once

// Rules the three stroke walks share: the brush parts a walk reads, the
// distance between dabs and the square a dab covers.

#include "IBrush.h"
#include "IBrushDualBrush.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"

#include <QPointF>
#include <QRect>

#include <algorithm>

// The parts of a brush a walk reads; a part the brush lacks is null and
// counts as switched off.
struct VLStrokeBrushParts
{
    explicit VLStrokeBrushParts(IBrush* brush)
        : brush(brush)
        , scatter(dynamic_cast<IBrushScatter*>(brush))
        , shape(dynamic_cast<IBrushShapeDynamics*>(brush))
        , dual(dynamic_cast<IBrushDualBrush*>(brush))
    {
    }

    IBrush* brush;
    IBrushScatter* scatter;
    IBrushShapeDynamics* shape;
    IBrushDualBrush* dual;
};

// Pixels between dabs of size `size` at roundness and spacing fractions;
// never below one pixel, so a walk always ends.
inline double VLStrokeStep(double size, double roundness, double spacing)
{
    return roundness == 0.0 ? std::max(spacing, 1.0) : std::max(size * roundness * spacing, 1.0);
}

inline double VLStrokeSpacingFraction(double percent)
{
    return std::max(percent * 0.01, 0.01);
}

// The square of side `size` centred on `point`, in whole pixels.
inline QRect VLStrokeDabArea(const QPointF& point, int size)
{
    return QRect(qRound(point.x() - size / 2.0), qRound(point.y() - size / 2.0), size, size);
}
