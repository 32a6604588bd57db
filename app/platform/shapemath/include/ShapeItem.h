#pragma once

// Any outline the tool computes (the quick selection's border), set whole
// with setShape; no control nodes.

#include "GeometryItem.h"

#include <QPainterPath>

class ShapeItem : public GeometryItem
{
    Q_OBJECT

public:
    explicit ShapeItem(QGraphicsItem* parent = nullptr);

    void setShape(const QPainterPath& shape);
    QPainterPath path() const override;

private:
    QPainterPath m_shape;
};
