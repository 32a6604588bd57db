/*
 * Keeps a list of points beside the control nodes, matched by index. addPoint extends both, a
 * moved node writes its position back into the list, and path() reads the list alone.
 */
#include "PolylineItem.h"

#include "ControlNode.h"

#include <QPainterPath>

PolylineItem::PolylineItem(QGraphicsItem* parent) : GeometryItem(parent) {}

ControlNode* PolylineItem::addPoint(const QPointF& point)
{
    prepareGeometryChange();
    m_points.append(point);
    ControlNode* node = addControlNode(point);
    ApplyMode(node);
    update();
    return node;
}

void PolylineItem::editActivate(bool on)
{
    m_editing = on;
    for (ControlNode* node : controlNodes())
        ApplyMode(node);
}

// A node is created movable, selectable and at screen size, so new ones need this call even when
// editing is off.
void PolylineItem::ApplyMode(ControlNode* node) const
{
    node->setVisible(m_editing);
    node->setFlag(ItemIsMovable, m_editing);
    node->setFlag(ItemIsSelectable, m_editing);
    node->setFlag(ItemIgnoresTransformations, m_editing);
}

void PolylineItem::controlNodeMoved(ControlNode* node)
{
    const int index = controlNodes().indexOf(node);
    if (index >= 0 && index < m_points.size())
        m_points[index] = node->pos();
}

QPainterPath PolylineItem::path() const
{
    // Not closed: three points give two segments.
    QPainterPath line;
    if (!m_points.isEmpty())
        line.addPolygon(m_points);
    return line;
}
