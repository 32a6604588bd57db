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
        return baseLine == other.baseLine && additionalValue == other.additionalValue &&
               gradientStops == other.gradientStops && gradientStyle == other.gradientStyle &&
               gradientAngle == other.gradientAngle && gradientScale == other.gradientScale &&
               gradientReverse == other.gradientReverse && gradientDrawOutside == other.gradientDrawOutside;
    }

    // Start and end of the gradient in canvas pixels: linear and diamond run
    // from p1 to p2, circular and angle take p1 as their centre.
    QLineF baseLine;
    // Radius of a circular gradient, start angle (degrees) of an angle
    // gradient, 0 otherwise.
    int additionalValue = 0;
    // Positions 0 to 1 with their colours, ascending.
    QVector<QPair<double, QColor>> gradientStops;
    // 0 linear, 1 circular, 2 diamond, 3 angle.
    int gradientStyle = 0;
    // Degrees, counter-clockwise, 0 to the right; -90 points down.
    int gradientAngle = -90;
    // Percent of the canvas; 100 is neutral.
    int gradientScale = 100;
    // The stops mirrored: position p becomes 1 - p.
    bool gradientReverse = false;
    // Without it, a scale other than 100 leaves the canvas beyond the
    // gradient's ends transparent.
    bool gradientDrawOutside = false;
};
