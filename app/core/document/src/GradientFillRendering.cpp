/*
 * Computes the line a gradient runs along inside a rectangle and copies colour stops onto a
 * QGradient, optionally reversed.
 */
#include "GradientFillRendering.h"

#include <QGradient>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEndInset = 0.005;

} // namespace

// Only the rectangle's size counts: the result is relative to its top-left corner. Angle is in
// degrees, counterclockwise on screen because y grows downwards. For 100x50, angle 0 and factor 1
// the line runs from (0,25) to (100,25).
QLineF GradientBaseLine(const QRectF& rectangle, double angle, double factor)
{
    const QPointF m(rectangle.width() * 0.5, rectangle.height() * 0.5);
    QRectF S(0, 0, rectangle.width() * factor, rectangle.height() * factor);
    S.moveCenter(m);
    const double theta = angle * 0.017453292519943295;
    const double L = 1.5 * std::sqrt(S.width() * S.width() + S.height() * S.height());
    const QPointF direction(std::cos(theta), -std::sin(theta));
    const QPointF E = m + L * direction;
    const QLineF longLine(m - L * direction, E);
    const QLineF edges[] = {QLineF(S.topLeft(), S.topRight()), QLineF(S.topRight(), S.bottomRight()),
                            QLineF(S.bottomRight(), S.bottomLeft()), QLineF(S.bottomLeft(), S.topLeft())};
    QPointF points[2];
    int found = 0;
    for (const QLineF& edge : edges) {
        QPointF at;
        if (found < 2 && longLine.intersects(edge, &at) == QLineF::BoundedIntersection)
            points[found++] = at;
    }
    // E lies far out in the gradient's direction, so the crossing farther from E is the start.
    if (found == 2)
        return QLineF(E, points[0]).length() >= QLineF(E, points[1]).length() ? QLineF(points[0], points[1])
                                                                              : QLineF(points[1], points[0]);
    return QLineF(m - (L / 2) * direction, m + (L / 2) * direction);
}

void ApplyStopsToGradient(QGradient& gradient, const QVector<QPair<double, QColor>>& stops, bool reverse)
{
    const int n = stops.size();
    for (int step = 0; step < n; ++step) {
        const int k = reverse ? n - 1 - step : step;
        double position = stops[k].first;
        // The end stops move inwards by 0.005: 0 and 1 become 0.005 and 0.995, and the mirrored
        // positions keep the same margins.
        const double inset = k == 0 ? kEndInset : k == n - 1 ? -kEndInset : 0.0;
        position = reverse ? 1.0 - position - inset : position + inset;
        gradient.setColorAt(std::clamp(position, 0.0, 1.0), stops[k].second);
    }
}
