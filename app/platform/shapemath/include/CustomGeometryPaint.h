#pragma once

// A paint hook of a geometry item (GeometryItem::setAnimated): the item calls
// Paint with its own QPainter, in the item's coordinates, whenever it
// repaints, and the hook draws the item's outline its own way (the selection
// tools' crawling outline, the grey-card frame). The item owns its hook and
// deletes it with itself or when another hook replaces it.

class QPainter;

class CustomGeometryPaint
{
public:
    virtual ~CustomGeometryPaint() = default;

    virtual void Paint(QPainter* painter) = 0;
};
