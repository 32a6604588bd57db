#pragma once

// The pieces of a gradient fill layer's picture that the document's own
// render and the colour-fill tool's live preview share, so both draw the
// same pixels from the same record.
//
// GradientBaseLine: the segment along which a linear (or diamond) gradient
// runs over a rectangle scaled by factor about the centre of (0, 0, width,
// height), in the direction of angle (degrees, counter-clockwise, 0 to the
// right, -90 down): the part of a long line through the centre that lies
// inside the scaled rectangle, from the side the angle points away from to
// the side it points to. A line that meets fewer than two of the
// rectangle's edges gives a segment of 1.5 times the scaled diagonal about
// the centre.
//
// ApplyStopsToGradient: puts the record's stops into the gradient, the
// first and the last 0.005 inside their positions; reversed, each position
// p becomes 1 - p and the stops go in from the last to the first (a single
// stop lands at p + 0.005, reversed at 1 - p - 0.005). A position outside
// 0..1 (an end stop the inset pushed over the edge) is held at the nearer
// end, so its colour stays part of the gradient.

#include <QColor>
#include <QLineF>
#include <QPair>
#include <QRectF>
#include <QVector>

class QGradient;

QLineF GradientBaseLine(const QRectF& rectangle, double angle, double factor);
void ApplyStopsToGradient(QGradient& gradient, const QVector<QPair<double, QColor>>& stops, bool reverse);
