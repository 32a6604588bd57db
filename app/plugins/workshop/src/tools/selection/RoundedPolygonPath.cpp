#include "RoundedPolygonPath.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Rounding slack of the box tests, far below a pixel.
constexpr double kSlack = 1e-9;

bool WithinBox(const QPointF& point, const QPointF& a, const QPointF& b)
{
    return point.x() >= std::min(a.x(), b.x()) - kSlack && point.x() <= std::max(a.x(), b.x()) + kSlack &&
           point.y() >= std::min(a.y(), b.y()) - kSlack && point.y() <= std::max(a.y(), b.y()) + kSlack;
}

// The inner angle at K between K -> P and K -> Q, in [0, 180].
double InnerAngle(const QPointF& p, const QPointF& k, const QPointF& q)
{
    double angle = QLineF(k, p).angleTo(QLineF(k, q));
    if (angle > 180.0)
        angle = 360.0 - angle;
    return angle;
}

double Distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Whether a lies farther from k than b does, beyond rounding.
bool Farther(const QPointF& a, const QPointF& b, const QPointF& k)
{
    return Distance(a, k) > Distance(b, k) + 1e-7;
}

// The radius a corner of this angle allows: at most half the shorter side
// times the sine for an angle up to 90 degrees.
double LimitedRadius(double r, const QPointF& p, const QPointF& k, const QPointF& q, double angle)
{
    if (angle > 90.0)
        return r;
    return std::min(r, std::min(Distance(k, p), Distance(k, q)) * std::sin(angle * kPi / 180.0) * 0.5);
}

// The radius of an overlapping corner recomputed: one less above 90 degrees,
// else the limit, one less when the limit keeps it.
double ShrunkRadius(double r, const QPointF& p, const QPointF& k, const QPointF& q)
{
    const double angle = InnerAngle(p, k, q);
    if (angle > 90.0)
        return std::max(r - 1.0, 0.0);
    const double limited = LimitedRadius(r, p, k, q, angle);
    return limited == r ? std::max(r - 1.0, 0.0) : limited;
}

// The fillet, its radius lowered a pixel at a time until it is valid; false
// when even a radius of 0 gives none.
bool ValidFillet(const QPointF& p, const QPointF& k, const QPointF& q, double& r, CornerFilletResult& fillet)
{
    fillet = CornerFillet(p, k, q, r);
    while (!fillet.valid) {
        if (r <= 0.0)
            return false;
        r = std::max(r - 1.0, 0.0);
        fillet = CornerFillet(p, k, q, r);
    }
    return true;
}

} // namespace

CornerFilletResult CornerFillet(const QPointF& p, const QPointF& k, const QPointF& q, double radius)
{
    CornerFilletResult result;
    const double lp = Distance(k, p);
    const double lq = Distance(k, q);
    if (lp <= 0.0 || lq <= 0.0)
        return result;
    const QPointF u = (p - k) / lp;
    const QPointF v = (q - k) / lq;
    const double cross = u.x() * v.y() - u.y() * v.x();
    if (cross == 0.0)
        return result;
    const double cosTheta = std::max(-1.0, std::min(1.0, u.x() * v.x() + u.y() * v.y()));
    const double half = std::acos(cosTheta) / 2.0;
    const double tangent = std::tan(half);
    const double sine = std::sin(half);
    if (tangent <= 0.0 || sine <= 0.0)
        return result;
    const double reach = radius / tangent;
    QPointF bisector = u + v;
    const double bisectorLength = std::hypot(bisector.x(), bisector.y());
    if (bisectorLength <= 0.0)
        return result;
    bisector /= bisectorLength;
    result.centre = k + bisector * (radius / sine);
    result.entry = k + u * reach;
    result.exit = k + v * reach;
    const QLineF toEntry(result.centre, result.entry);
    const QLineF toExit(result.centre, result.exit);
    result.startAngle = radius > 0.0 ? toEntry.angle() : 0.0;
    double sweep = radius > 0.0 ? toEntry.angleTo(toExit) : 0.0;
    if (sweep > 180.0)
        sweep -= 360.0;
    else if (sweep < -180.0)
        sweep += 360.0;
    result.sweep = sweep;
    result.valid = WithinBox(result.entry, k, p) && WithinBox(result.exit, k, q);
    return result;
}

QPainterPath RoundedPolygonPath(const QList<QPointF*>& points, double radius)
{
    QPainterPath path;
    const int n = points.size();
    if (n == 0)
        return path;
    QPointF previousExit = *points.at(0);
    QPointF firstEntry;
    for (int i = 0; i < n; ++i) {
        QPointF p = *points.at(i);
        const QPointF k = *points.at((i + 1) % n);
        QPointF q = *points.at((i + 2) % n);
        const bool last = i == n - 1;
        double r = LimitedRadius(radius, p, k, q, InnerAngle(p, k, q));
        CornerFilletResult fillet;
        if (!ValidFillet(p, k, q, r, fillet))
            return QPainterPath();
        if (i == 0)
            firstEntry = fillet.entry;
        if (!last) {
            // Every recomputation goes through the validity loop too, so no
            // invalid fillet reaches the path.
            while (r != 0.0 && Farther(fillet.entry, previousExit, k)) {
                p = fillet.entry;
                r = ShrunkRadius(r, p, k, q);
                if (!ValidFillet(p, k, q, r, fillet))
                    return QPainterPath();
            }
        } else {
            for (;;) {
                const bool entryOver = Farther(fillet.entry, previousExit, k);
                const bool exitOver = Farther(fillet.exit, firstEntry, k);
                if (r == 0.0 || (!entryOver && !exitOver))
                    break;
                if (entryOver)
                    p = fillet.entry;
                if (exitOver)
                    q = fillet.exit;
                r = ShrunkRadius(r, p, k, q);
                if (!ValidFillet(p, k, q, r, fillet))
                    return QPainterPath();
            }
        }
        const QRectF square(fillet.centre.x() - r, fillet.centre.y() - r, 2 * r, 2 * r);
        QPainterPath arc;
        if (r > 0.0) {
            arc.arcMoveTo(square, fillet.startAngle);
            arc.arcTo(square, fillet.startAngle, fillet.sweep);
        } else {
            arc.moveTo(k);
        }
        path.connectPath(arc);
        previousExit = fillet.exit;
    }
    return path;
}

QPainterPath RoundedPolygonPath(const QPolygonF& points, double radius)
{
    QPolygonF copy = points;
    QList<QPointF*> pointers;
    for (QPointF& point : copy)
        pointers.append(&point);
    return RoundedPolygonPath(pointers, radius);
}
