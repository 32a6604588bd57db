#pragma once

// A rectangle with a control node at each corner, in this order: 0 the
// first corner of setRect (top-left), 1 top-right, 2 the opposite corner
// (bottom-right), 3 bottom-left. Moving a corner node keeps the opposite
// corner where it is and moves the two others with it, so a tool may drag
// node 2 past node 0; rect() is then the normalised rectangle. With its
// nodes hidden (ItemFactory kind 2) the nodes still exist and still reshape
// the rectangle when a tool moves them. NodesBounds() is the rectangle
// spanned by the nodes' positions.

#include "GeometryItem.h"

#include <QRectF>

class RectangleItem : public GeometryItem
{
    Q_OBJECT

public:
    explicit RectangleItem(bool nodesShown = true, QGraphicsItem* parent = nullptr);

    void setRect(const QRectF& rect);
    QRectF rect() const;
    ControlNode* getCNodeByIndex(int index) const;
    QRectF NodesBounds() const;

    QPainterPath path() const override;

protected:
    void controlNodeMoved(ControlNode* node) override;

private:
    void PlaceNodes();

    QPointF m_first;
    QPointF m_opposite;
};
