/*
 * Stores two opposite corners and derives the rest from them. setRect or a moved node changes the
 * corners, then PlaceNodes puts the four nodes back on them quietly, which keeps controlNodeMoved
 * from calling itself.
 */
#include "RectangleItem.h"

#include "ControlNode.h"

#include <QPainterPath>
#include <QPolygonF>

RectangleItem::RectangleItem(bool nodesShown, QGraphicsItem* parent) : GeometryItem(parent)
{
    for (int corner = 0; corner < 4; ++corner)
        addControlNode(QPointF())->setVisible(nodesShown);
}

void RectangleItem::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    m_first = rect.topLeft();
    m_opposite = rect.bottomRight();
    PlaceNodes();
    update();
}

QRectF RectangleItem::rect() const
{
    // With m_first (10, 10) and m_opposite dragged to (4, 2), this is the 6 x 8 rectangle at (4,
    // 2).
    return QRectF(m_first, m_opposite).normalized();
}

ControlNode* RectangleItem::getCNodeByIndex(int index) const
{
    // Null for an index out of range.
    return controlNodes().value(index);
}

QRectF RectangleItem::NodesBounds() const
{
    QPolygonF corners;
    for (const ControlNode* node : controlNodes())
        corners << node->pos();
    return corners.boundingRect();
}

QPainterPath RectangleItem::path() const
{
    QPainterPath outline;
    outline.addRect(rect());
    return outline;
}

// Moving node 1 of a rectangle from (0, 0) to (10, 10) to (12, -3) sets m_opposite to (12, 10) and
// m_first to (0, -3); node 3 stays at (0, 10).
void RectangleItem::controlNodeMoved(ControlNode* node)
{
    const QPointF p = node->pos();
    switch (controlNodes().indexOf(node)) {
    case 0:
        m_first = p;
        break;
    case 1:
        m_opposite.setX(p.x());
        m_first.setY(p.y());
        break;
    case 2:
        m_opposite = p;
        break;
    case 3:
        m_first.setX(p.x());
        m_opposite.setY(p.y());
        break;
    default:
        return;
    }
    PlaceNodes();
}

void RectangleItem::PlaceNodes()
{
    const QList<ControlNode*> nodes = controlNodes();
    // This order must match the cases in controlNodeMoved.
    const QPointF corners[4] = {m_first, QPointF(m_opposite.x(), m_first.y()), m_opposite,
                                QPointF(m_first.x(), m_opposite.y())};
    for (int corner = 0; corner < nodes.size() && corner < 4; ++corner)
        moveNodeQuietly(nodes.at(corner), corners[corner]);
}
