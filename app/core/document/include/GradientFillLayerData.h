#pragma once

// The gradient of a gradient fill layer, as the document keeps it and the
// fill commands copy it in and out.

#include "FillLayerDataBase.h"

#include <QColor>
#include <QLineF>
#include <QPair>
#include <QVector>

class GradientFillLayerData : public FillLayerDataBase
{
public:
    int GetFillType() const override { return 1; }

    bool operator==(const GradientFillLayerData& other) const
    {
        return baseLine == other.baseLine && value == other.value && stops == other.stops && style == other.style &&
               angle == other.angle && scale == other.scale && reverse == other.reverse &&
               drawOutside == other.drawOutside;
    }

    // Start and end of the gradient in canvas pixels.
    QLineF baseLine;
    // Radius of a circle gradient, start angle (degrees) of an angle gradient.
    int value = 0;
    // Positions 0 to 1 with their colours, ascending.
    QVector<QPair<double, QColor>> stops;
    // 0 linear, 1 circle, 2 rectangle, 3 angle.
    int style = 0;
    int angle = -90;
    // Percent; 100 is neutral.
    int scale = 100;
    bool reverse = false;
    // Without it, a scale other than 100 leaves the gradient's outer end
    // transparent.
    bool drawOutside = false;
};
