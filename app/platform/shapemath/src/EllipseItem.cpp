/*
 * Outlines the ellipse inscribed in the inherited rectangle, which hidden corner nodes still
 * reshape.
 */
#include "EllipseItem.h"

#include <QPainterPath>

EllipseItem::EllipseItem(QGraphicsItem* parent) : RectangleItem(false, parent) {}

QPainterPath EllipseItem::path() const
{
    QPainterPath outline;
    outline.addEllipse(rect());
    return outline;
}
