/*
 * Computes the maps and corner positions behind mirroring, rotating and scaling a frame, without
 * touching a document or keeping state. Mirroring and rotation only choose where the four corners
 * go and leave the map to QuadMap. ScaleFrameStep takes the pointer back into the untransformed
 * base rectangle, resizes there along the axes, and maps the new corners forward again.
 */
#include "TransformGeometry.h"

#include "VLDiagnostics.h"

#include <QLineF>
#include <QPolygonF>

#include <cmath>
#include <limits>

QPointF ProjectPointOnLine(const QPointF& point, const QPointF& direction, const QPointF& linePoint)
{
    // Dividing by the squared length lets direction have any length. For point (3, 4), direction
    // (2, 0) and a line through (0, 0), t is 6 / 4 = 1.5 and the result (3, 0).
    const double dd = QPointF::dotProduct(direction, direction);
    if (dd == 0.0) {
        VL_LOG(QStringLiteral("Arithmetic error."));
        return linePoint;
    }
    const double t = QPointF::dotProduct(point - linePoint, direction) / dd;
    return linePoint + t * direction;
}

namespace {

QTransform QuadMap(const QRectF& rect, const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    // The source starts at (0, 0), so the map takes local coordinates, not the rectangle's own.
    // Sizes are cut to whole numbers: 10.6 counts as 10, and a side below 1 becomes 0, which has
    // no map and yields the identity.
    const double w = double(int(rect.width()));
    const double h = double(int(rect.height()));
    const QPolygonF source(QVector<QPointF>{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    const QPolygonF target(QVector<QPointF>{a, b, c, d});
    QTransform map;
    if (!QTransform::quadToQuad(source, target, map))
        return QTransform();
    return map;
}

} // namespace

QTransform MirrorHorizontal(const QRectF& r)
{
    // The targets are the images of top left, top right, bottom right and bottom left, in that
    // order. For a rectangle at (10, 20) sized 100x50, local (0, 0) goes to (110, 20).
    return QuadMap(r, r.topRight(), r.topLeft(), r.bottomLeft(), r.bottomRight());
}

QTransform MirrorVertical(const QRectF& r)
{
    return QuadMap(r, r.bottomLeft(), r.bottomRight(), r.topRight(), r.topLeft());
}

QTransform RotationTransform(const QRectF& r, double angle)
{
    const QPointF c = r.center();
    // Qt applies the left factor first: centre to the origin, turn by degrees, then back. Turning
    // (0, 0, 100, 50) by 90 takes the top left corner to (75, -25).
    const QTransform turn = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(angle) *
                            QTransform::fromTranslate(c.x(), c.y());
    return QuadMap(r, turn.map(r.topLeft()), turn.map(r.topRight()), turn.map(r.bottomRight()),
                   turn.map(r.bottomLeft()));
}

bool ScaleFrameStep(const QVector<QPointF>& base, const QVector<QPointF>& press, int node, const QPointF& pointer,
                    bool alt, bool shift, double k, QVector<QPointF>* corners)
{
    // Even nodes are the corners base[node / 2], odd nodes the edges between them. On every false
    // return, corners stays unwritten.
    if (base.size() != 4 || press.size() != 4 || node < 0 || node > 7)
        return false;
    QTransform t;
    if (!QTransform::quadToQuad(QPolygonF(base), QPolygonF(press), t) || !t.isInvertible()) {
        VL_LOG(QStringLiteral("Arithmetic error."));
        return false;
    }
    const QPointF q = t.inverted().map(pointer);
    double x1, y1, x2, y2;
    QPointF anchorCorner;
    if (node % 2 == 0) {
        const QPointF kc = base[node / 2];
        const QPointF a = base[(node / 2 + 2) % 4];
        anchorCorner = a;
        const QPointF m = (a + kc) / 2;
        // With alt the centre stays fixed and d is half the diagonal; otherwise the opposite
        // corner stays and d is the whole one.
        QPointF d = alt ? q - m : q - a;
        const double eps = std::numeric_limits<double>::epsilon();
        if (std::fabs(d.x()) < eps || std::fabs(d.y()) < eps)
            return false;
        if (shift) {
            // k is width over height, and the side that is too long gives way. With k = 2, d =
            // (300, 100) becomes (200, 100) and (100, 100) becomes (100, 50). copysign keeps the
            // pointer's side of the anchor, so a frame can be pulled through itself.
            if (k <= std::fabs(d.x()) / std::fabs(d.y()))
                d.setX(std::copysign(std::fabs(d.y()) * k, d.x()));
            else
                d.setY(std::copysign(std::fabs(d.x()) / k, d.y()));
        }
        const QPointF anchor = alt ? m - d : a;
        const QPointF moved = alt ? m + d : a + d;
        x1 = anchor.x();
        y1 = anchor.y();
        x2 = moved.x();
        y2 = moved.y();
    } else if (node == 7 || node == 3) {
        const QPointF f = node == 7 ? base[2] : base[0];
        const QPointF g = node == 7 ? base[0] : base[2];
        anchorCorner = f;
        const double cx = (f.x() + g.x()) / 2;
        x1 = alt ? 2 * cx - q.x() : f.x();
        y1 = f.y();
        x2 = q.x();
        y2 = g.y();
        if (shift) {
            const double cy = (f.y() + g.y()) / 2;
            // Half the new height, signed so that y1 stays on the side of f for both edges.
            // Without alt, a width of 100 and k = 2 give 25 on either side of cy.
            const double h = alt ? (q.x() - cx) / k : (q.x() - f.x()) / k / 2;
            y1 = cy - h;
            y2 = cy + h;
        }
    } else {
        const QPointF f = node == 1 ? base[2] : base[0];
        const QPointF g = node == 1 ? base[0] : base[2];
        anchorCorner = f;
        const double cy = (f.y() + g.y()) / 2;
        x1 = f.x();
        y1 = alt ? 2 * cy - q.y() : f.y();
        x2 = g.x();
        y2 = q.y();
        if (shift) {
            const double cx = (f.x() + g.x()) / 2;
            const double w = alt ? (q.y() - cy) * k : (q.y() - f.y()) * k / 2;
            x1 = cx - w;
            x2 = cx + w;
        }
    }
    QVector<QPointF> result(4);
    for (int i = 0; i < 4; ++i) {
        // Corners sharing a coordinate with the anchor corner take x1 or y1, which needs base to
        // be parallel to the axes. The added 1 is there because qFuzzyCompare does not work
        // against zero.
        const double x = qFuzzyCompare(base[i].x() + 1, anchorCorner.x() + 1) ? x1 : x2;
        const double y = qFuzzyCompare(base[i].y() + 1, anchorCorner.y() + 1) ? y1 : y2;
        result[i] = t.map(QPointF(x, y));
    }
    // The sides are measured after mapping through t, so the 0.1 limit holds for the frame as
    // placed, not for base.
    const double side1 = QLineF(t.map(QPointF(x1, y1)), t.map(QPointF(x2, y1))).length();
    const double side2 = QLineF(t.map(QPointF(x1, y1)), t.map(QPointF(x1, y2))).length();
    if (side1 < 0.1 || side2 < 0.1)
        return false;
    *corners = result;
    return true;
}

double SnappedRotationSweep(double sweep)
{
    if (std::fabs(sweep) < 15.0)
        return 0.0;
    // The cast and the integer division both drop towards zero, so 44 gives 30 and -44 gives -30,
    // not the nearest step.
    return 15.0 * (int(sweep) / 15);
}
