/*
 * Gives a dab's rotation and the whole-pixel rectangle that holds it. Bounds builds on Rotation,
 * so the rectangle follows the same exact quarter turns as the tip.
 */
#include "VLDabGeometry.h"

#include <cmath>

void VLDabGeometry::Rotation(double* cosine, double* sine) const
{
    // The remainder keeps the sign, so -90 becomes 270 and takes entry 3 of the tables: cosine 0,
    // sine -1.
    double turns = std::fmod(angle, 360.0);
    if (turns < 0)
        turns += 360.0;
    // Quarter turns exactly, so that a rotated tip is its transposed or
    // mirrored self, pixel for pixel.
    if (turns == 0.0 || turns == 90.0 || turns == 180.0 || turns == 270.0) {
        const int q = int(turns / 90.0);
        static const double c[] = {1.0, 0.0, -1.0, 0.0};
        static const double s[] = {0.0, 1.0, 0.0, -1.0};
        *cosine = c[q];
        *sine = s[q];
        return;
    }
    const double r = turns * M_PI / 180.0;
    *cosine = std::cos(r);
    *sine = std::sin(r);
}

QRect VLDabGeometry::Bounds(bool rectangle) const
{
    double c, s;
    Rotation(&c, &s);
    const double a = longAxis * 0.5, b = shortAxis * 0.5;
    double ex, ey;
    if (rectangle) {
        ex = std::abs(a * c) + std::abs(b * s);
        ey = std::abs(a * s) + std::abs(b * c);
    } else {
        // Half the extents of a turned ellipse, tighter than the corner reach used for a
        // rectangle.
        ex = std::sqrt(a * a * c * c + b * b * s * s);
        ey = std::sqrt(a * a * s * s + b * b * c * c);
    }
    const int left = int(std::floor(centre.x() - ex - 1.0));
    const int top = int(std::floor(centre.y() - ey - 1.0));
    const int right = int(std::ceil(centre.x() + ex + 1.0));
    const int bottom = int(std::ceil(centre.y() + ey + 1.0));
    // This QRect constructor takes inclusive corners. Centre 20 with ex = 5 gives 14 and 26, so
    // the last column is 25.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
