#pragma once

// An open polyline through its points, each point a control node (the lasso
// and polygon outlines, the gradient line). addPoint returns the point's
// node, through which a tool moves the point (the polygon's moving corner,
// the gradient's ends): the line follows its nodes. editActivate(true)
// shows the nodes at their screen size and lets the user drag them (movable
// and selectable); editActivate(false) hides them and makes them inert.
// New points follow the current mode.
//
// A lasso adds a point per mouse move, so the line keeps its points itself
// and inert nodes are plain hidden items: a scene visits every item that
// ignores view transformations on each repaint.

#include "GeometryItem.h"

#include <QPolygonF>

class PolylineItem : public GeometryItem
{
    Q_OBJECT

public:
    explicit PolylineItem(QGraphicsItem* parent = nullptr);

    ControlNode* addPoint(const QPointF& point);
    void editActivate(bool on);
    bool isEditActive() const { return m_editing; }
    QPolygonF points() const { return m_points; }

    QPainterPath path() const override;

protected:
    void controlNodeMoved(ControlNode* node) override;

private:
    void ApplyMode(ControlNode* node) const;

    QPolygonF m_points;
    bool m_editing = false;
};
