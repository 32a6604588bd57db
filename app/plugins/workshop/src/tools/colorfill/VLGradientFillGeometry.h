#pragma once

// The geometry of a gradient fill layer's record from its style, angle and
// scale on a canvas: the base line and the additional value (radius of a
// circular gradient, start angle of an angle gradient).
//
// - Linear: GradientBaseLine (document library) over the canvas scaled
//   about its centre, in the direction of the angle; additional value 0.
// - Circular: from the integer centre (halves truncated), radius half the
//   diagonal times the scale.
// - Diamond: the linear base line with its start moved to the centre.
// - Angle: both ends at the centre, start angle the angle (plus 360 when
//   negative).

#include <QSize>

class GradientFillLayerData;

void ComputeGradientGeometry(GradientFillLayerData& record, const QSize& canvas);
