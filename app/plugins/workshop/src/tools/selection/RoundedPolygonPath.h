#pragma once

// The closed outline through a polygon's corners with every corner rounded
// by a radius (the marquee's rectangle with a corner radius, the polygon
// lasso's outline). Each corner gets the arc of the circle that touches both
// of its sides; a corner of 90 degrees or less takes at most half the
// shorter side times the sine of its angle, and arcs that would overlap
// their neighbours shrink by a pixel at a time until they do not. A corner
// whose fillet cannot be placed (sides on one line, a side of no length)
// gives an empty path. The path is not closed explicitly: filling closes it.

#include <QList>
#include <QPainterPath>
#include <QPointF>

// The fillet of the corner K between the rays K -> P and K -> Q with
// radius r: the circle touching both rays inside the corner, its entry T1
// on K-P and exit T2 on K-Q, the start angle of T1 seen from the centre and
// the sweep to T2 (QLineF angles in degrees, the sweep in [-180, 180]).
// Valid only when the rays are not parallel and T1 lies within the box of
// K and P, T2 within the box of K and Q.
struct CornerFilletResult
{
    bool valid = false;
    QPointF centre;
    QPointF entry;
    QPointF exit;
    double startAngle = 0.0;
    double sweep = 0.0;
};

CornerFilletResult CornerFillet(const QPointF& p, const QPointF& k, const QPointF& q, double radius);

QPainterPath RoundedPolygonPath(const QList<QPointF*>& points, double radius);
// The same over plain points.
QPainterPath RoundedPolygonPath(const QPolygonF& points, double radius);
