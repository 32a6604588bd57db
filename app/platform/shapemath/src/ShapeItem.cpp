/*
 * Stores a path handed in by the caller and tells the scene whenever it changes.
 */
#include "ShapeItem.h"

ShapeItem::ShapeItem(QGraphicsItem* parent) : GeometryItem(parent) {}

void ShapeItem::setShape(const QPainterPath& shape)
{
    prepareGeometryChange();
    m_shape = shape;
    update();
}

QPainterPath ShapeItem::path() const
{
    return m_shape;
}
