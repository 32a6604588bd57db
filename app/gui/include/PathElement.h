#pragma once

// The scene item of one node of a bezier path while the path is edited: a
// main node for the anchor point and two handle nodes for its in and out
// control points, joined to the main node by guide lines. The item's own
// position is the anchor; the handle nodes sit at the control points
// relative to it. The user drags the anchor and the handles; Shift slides a
// handle along the nearest 45-degree direction, Alt breaks the node (its
// handles move apart from then on) or, on a broken node, turns both handles
// together.
//
// The item filters the scene events of its three nodes (they never move by
// themselves) and announces selection, movement and release with signals.
// Only curve nodes (element types 2 and 3) show handles.

#include <KTPathElement.h>

#include <QGraphicsObject>

class ControlNode;
class QGraphicsSceneMouseEvent;

class PathElement : public QGraphicsObject
{
    Q_OBJECT

public:
    PathElement(QGraphicsItem* parent, KTPathElement::ElementType type);
    // A copy of another node's state and node positions, under the same
    // parent; its handles start hidden.
    explicit PathElement(const PathElement* other);
    ~PathElement() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The main node's active look and visibility.
    void SetActive(bool active);
    bool IsActive() const;
    void SetVisible(bool visible);
    bool IsVisible() const;

    void SetSelected(bool selected);
    bool IsSelected() const;
    // A mouse button is down on one of the three nodes.
    bool IsUnderMousePressed() const;

    void SetBrokenFlag(bool broken);
    bool GetBrokenFlag() const;
    void SetElementType(KTPathElement::ElementType type);
    KTPathElement::ElementType GetElementType() const;
    bool IsCurveElement() const;

    // Handles by scene position.
    void SetInGuidline(const QPointF& scenePoint);
    void SetOutGuidline(const QPointF& scenePoint);
    QPointF GetInGuidline() const;
    QPointF GetOutGuidline() const;
    void ShowInGuidline(bool show);
    void ShowOutGuidline(bool show);

    // Moves of several nodes together: SetPos places the node at its start
    // position plus the offset, MoveElement adds the offset to where it is.
    void SetStartPos(const QPointF& point);
    QPointF GetStartPos() const;
    void SetPos(const QPointF& offset);
    void MoveElement(const QPointF& offset);

    // false: the nodes can be picked but not dragged.
    void SetDefualtMoveEventProcess(bool process);
    void IgnoreSceneEvents(bool ignore);

    bool IsCentralNode(const ControlNode* node) const;
    bool IsMainElementNode(const ControlNode* node) const;
    bool IsInOutElementNode(const ControlNode* node) const;
    bool IsElementNode(const ControlNode* node) const;

    ControlNode* GetMainNode() const;
    ControlNode* GetInNode() const;
    ControlNode* GetOutNode() const;

    // One of eight unnormalised directions by the angle of p1 -> p2: the
    // (-1, 0) sector spans the angles from 147.5 degrees on, the others 35
    // or 45 degrees.
    static QPointF GetLineDirectionForShiftModifier(const QPointF& p1, const QPointF& p2);
    static QPointF ProjectOnLine(const QPointF& point, const QPointF& direction, const QPointF& origin);

signals:
    void Selected(bool selected);
    void Selected(PathElement* element, bool selected);
    void GuidlinesChanged();
    void Released();
    void PathElementPositionChanged(QPointF offset);

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private slots:
    void ShowGuidlinesPoints(bool show);

private:
    void CreateNodes(const PathElement* other);
    void InstallFilters();
    void SetCurveElement(bool curve);
    void MousePressOnMainNode(QGraphicsSceneMouseEvent* event);
    void MousePressOnInNode(QGraphicsSceneMouseEvent* event);
    void MousePressOnOutNode(QGraphicsSceneMouseEvent* event);
    void MouseMoveMainNode(QGraphicsSceneMouseEvent* event);
    void MouseMoveInNode(QGraphicsSceneMouseEvent* event);
    void MouseMoveOutNode(QGraphicsSceneMouseEvent* event);
    void MouseReleaseMainNode(QGraphicsSceneMouseEvent* event);
    void MouseReleaseInNode(QGraphicsSceneMouseEvent* event);
    void MouseReleaseOutNode(QGraphicsSceneMouseEvent* event);
    void DragHandle(ControlNode* dragged, ControlNode* other, QGraphicsSceneMouseEvent* event);
    void ReleaseHandle(ControlNode* dragged, ControlNode* other, QGraphicsSceneMouseEvent* event);
    void MoveHandle(ControlNode* dragged, ControlNode* other, QGraphicsSceneMouseEvent* event);

    ControlNode* m_main = nullptr;
    ControlNode* m_in = nullptr;
    ControlNode* m_out = nullptr;
    bool m_selected = false;
    bool m_inShown = false;
    bool m_outShown = false;
    bool m_pressed = false;
    bool m_curve = false;
    bool m_broken = false;
    KTPathElement::ElementType m_type = KTPathElement::MoveToElement;
    bool m_ignore = false;
    QPointF m_startPos;
};
