#pragma once

// Geometry and element helpers shared by the path items.

#include <KTPathElement.h>

#include <QPen>
#include <QPointF>

class PathElement;

namespace PathItemGeometry {

// origin + t x direction with t = ((point - origin) . direction) /
// (direction . direction); false (and origin) for a zero direction.
bool Project(const QPointF& point, const QPointF& direction, const QPointF& origin, QPointF* result);

// The element of a node as the items read it back: scene position, handles,
// type, broken, visibility and active flags.
KTPathElement ElementOf(const PathElement* node);

// The type of the element that closes a sub-path, from its first node's
// type and the type of the element before it.
KTPathElement::ElementType ClosingType(KTPathElement::ElementType first, KTPathElement::ElementType last);

// Takes a node out of use at once (no signal reaches its owner, it is
// hidden, so it can be neither seen nor pressed) and deletes it through the
// event loop, as nodes are always deleted.
void RetireNode(PathElement* node);

// The pen of the guide lines: cosmetic, "#327BF5".
QPen GuidePen();

} // namespace PathItemGeometry
