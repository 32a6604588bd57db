#pragma once

// The ellipse that fills a rectangle item's rectangle (ItemFactory kind 3);
// its corner nodes are hidden but work as a rectangle item's do.

#include "RectangleItem.h"

class EllipseItem : public RectangleItem
{
    Q_OBJECT

public:
    explicit EllipseItem(QGraphicsItem* parent = nullptr);

    QPainterPath path() const override;
};
