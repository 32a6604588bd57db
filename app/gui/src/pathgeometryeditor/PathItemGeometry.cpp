/*
 * Stateless helpers for path node items: projecting a point onto a line, copying a node into a
 * path element, choosing the type of a closing element, and taking a node out of use.
 */
#include "PathItemGeometry.h"

#include "PathElement.h"

namespace PathItemGeometry {

bool Project(const QPointF& point, const QPointF& direction, const QPointF& origin, QPointF* result)
{
    // This is the squared length of direction, so direction need not be normalised: point (3,4),
    // origin (0,0) and direction (2,0) give t = 6/4 = 1.5 and the result (3,0).
    const double length = QPointF::dotProduct(direction, direction);
    if (length == 0) {
        *result = origin;
        return false;
    }
    const double t = QPointF::dotProduct(point - origin, direction) / length;
    *result = origin + t * direction;
    return true;
}

KTPathElement ElementOf(const PathElement* node)
{
    KTPathElement element(node->scenePos(), node->GetInGuidline(), node->GetOutGuidline(), node->GetElementType(),
                          node->GetBrokenFlag());
    element.SetVisibilityFlag(node->IsVisible());
    element.SetActive(node->IsActive());
    return element;
}

KTPathElement::ElementType ClosingType(KTPathElement::ElementType first, KTPathElement::ElementType last)
{
    if (first != KTPathElement::MoveToElement)
        return KTPathElement::CurveToElement;
    return last == KTPathElement::MoveToElement || last == KTPathElement::LineToElement ? KTPathElement::LineToElement
                                                                                          : KTPathElement::CurveToElement;
}

// Deletion waits for the event loop, so a node can be retired from within its own event handler;
// until then it is hidden and sends no signals.
void RetireNode(PathElement* node)
{
    node->disconnect();
    node->hide();
    node->deleteLater();
}

QPen GuidePen()
{
    return QPen(QBrush(QColor(QStringLiteral("#327BF5"))), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace PathItemGeometry
