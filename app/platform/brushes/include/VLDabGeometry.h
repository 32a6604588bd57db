#pragma once

// Where and how one dab lies: its exact centre (canvas pixels, sub-pixel),
// the tip's long axis (the size along the angle) and short axis (the size
// times the roundness, at least 1 px), the angle (degrees counter-clockwise
// on screen), the mirrors (applied in the tip's own frame, before the
// rotation), the hardness (0..1) and the anti-aliasing switch.
//
// The tip frame: a canvas offset (dx, dy) from the centre maps to
//   u = dx cos(a) - dy sin(a),  v = dx sin(a) + dy cos(a)
// (y grows downwards, so a positive angle turns the long axis upwards), then
// u = -u for flip X and v = -v for flip Y.

#include <QPointF>
#include <QRect>

struct VLDabGeometry
{
    QPointF centre;
    double longAxis = 1.0;
    double shortAxis = 1.0;
    double angle = 0.0;
    bool flipX = false;
    bool flipY = false;
    double hardness = 1.0;
    bool antialiasing = true;

    // The cosine and sine of the angle, exact at multiples of 90 degrees.
    void Rotation(double* cosine, double* sine) const;
    // The whole pixels the dab can touch: the box of the rotated ellipse (or,
    // for rectangle, of the rotated rectangle) with a pixel of margin.
    QRect Bounds(bool rectangle = false) const;
};
