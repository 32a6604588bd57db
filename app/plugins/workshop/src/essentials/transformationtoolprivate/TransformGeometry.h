#pragma once

// The plane geometry of the transform frame, shared by the free transform
// tool and the ruler: projections, the quadrilateral maps of the one-step
// flips and rotations and the scale step of a frame drag. Pure functions.

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

// The foot of the perpendicular from point to the line through linePoint
// along direction; linePoint (logged "Arithmetic error.") for a zero
// direction.
QPointF ProjectPointOnLine(const QPointF& point, const QPointF& direction, const QPointF& linePoint);

// The maps from a target's local coordinates ((0, 0) at the rectangle's
// top-left, the size truncated to integers) to the document; the identity
// when no map exists.
QTransform MirrorHorizontal(const QRectF& rect);
QTransform MirrorVertical(const QRectF& rect);
// Positive angles turn clockwise on screen, about the rectangle's centre.
QTransform RotationTransform(const QRectF& rect, double angle);

// One step of a scale drag. baseCorners: the four base corners (top-left,
// top-right, bottom-right, bottom-left) of an axis-parallel rectangle;
// pressQuad: where the corner nodes stood at the press; node: the dragged
// node (0 to 7); pointer: the pointer in scene units; alt keeps the middle,
// shift the aspect ratio (base top edge over base left edge). The answer is
// false when the step is dropped; otherwise corners holds the four new
// corner positions in scene units.
bool ScaleFrameStep(const QVector<QPointF>& baseCorners, const QVector<QPointF>& pressQuad, int node,
                    const QPointF& pointer, bool alt, bool shift, double aspect, QVector<QPointF>* corners);

// The angle of a rotate step, Shift held: 0 while the sweep is below 15
// degrees, else the sweep cut down to whole 15-degree steps. sweep is as
// QLineF::angleTo gives it (0 to below 360, counter-clockwise).
double SnappedRotationSweep(double sweep);
