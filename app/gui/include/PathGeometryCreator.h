#pragma once

// The scene item through which a path-drawing tool builds one bezier
// sub-path point by point. It keeps the points the tool placed (position, in
// handle, out handle), turns them into an element list after every change,
// and shows draggable handle nodes for one point at a time (the current edit
// node) with the anchor and out handle of the point before it. Dragging a
// handle moves the other one symmetrically unless Alt is held; Shift snaps
// the handle to the lines through the point at 45-degree steps. The item
// draws only the handle guide lines; the tool draws the path from GetPath().
//
// The owner adds the item to the scene at the origin without a transform, so
// item and scene coordinates coincide. Positions passed in are scene
// positions. A sub-path is closed by a last point that copies the first.

#include <KTPathElement.h>

#include <QGraphicsObject>
#include <QList>

class ControlNode;

class PathGeometryCreator : public QGraphicsObject
{
    Q_OBJECT

public:
    struct CreatorPoint
    {
        QPointF position;
        QPointF in;
        QPointF out;
    };

    PathGeometryCreator();
    ~PathGeometryCreator() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void AddPoint(const QPointF& point);
    void AddPointBy45(const QPointF& point);
    void MoveLastPoint(const QPointF& point);
    void MoveLastPointBy45(const QPointF& point);
    void MovePoint(int index, const QPointF& point);
    void RemoveLastPoint();
    void RemovePoint(int index);
    // The handle operations do not rebuild the element list (InvalidatePath
    // does); handles passed and returned are item coordinates.
    QPointF RemoveInGuide(int index);
    QPointF RemoveOutGuide(int index);
    void RestoreInGuide(int index);
    void RestoreInGuide(int index, const QPointF& in);
    void RestoreOutGuide(int index);
    void RestoreOutGuide(int index, const QPointF& out);
    QPointF GetPointAt(int index) const;
    QPointF GetInGuidPoint(int index) const;
    QPointF GetOutGuidPoint(int index) const;
    int GetPointCount() const;
    const QList<KTPathElement>& GetPath() const;
    void InvalidatePath();
    void SetCurrentEditNodeIndex(int index);
    int GetCurrentEditNodeIndex() const;
    // Loads a path (optionally reversed) without rebuilding the element list.
    void MakeFromPath(const QList<KTPathElement>& elements, bool reverse);

    // The handle nodes of the current edit node (null while none are shown).
    ControlNode* GetAnchorNode() const;
    ControlNode* GetInNode() const;
    ControlNode* GetOutNode() const;

    // The point nearest to point on the horizontal, vertical or diagonal
    // lines through reference.
    static QPointF GetPointBy45(const QPointF& point, const QPointF& reference);
    static QPointF ProjectOnLine(const QPointF& point, const QPointF& direction, const QPointF& origin);

signals:
    void PathChanged();
    void MouseEnterHoverPoint(int pointIndex);
    void MouseLeaveHoverPoint(int pointIndex);

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private slots:
    bool NodeChangePosition(ControlNode* node, QPointF position);

private:
    bool MoveHandleNode(ControlNode* node, QPointF position, Qt::KeyboardModifiers modifiers);
    void AppendAndClose(const QPointF& position);
    void UpdatePath();
    void MakeMap();
    void ReleaseMap();
    void InstallFilters();
    bool InRange(int index) const;
    // The point at the index; null, after logging, outside the list.
    CreatorPoint* PointAt(int index);
    const CreatorPoint* PointAt(int index) const;

    QList<KTPathElement> m_path;
    QList<CreatorPoint> m_points;
    int m_current = -1;
    ControlNode* m_anchor = nullptr;
    ControlNode* m_in = nullptr;
    ControlNode* m_out = nullptr;
    ControlNode* m_previousAnchor = nullptr;
    ControlNode* m_previousOut = nullptr;
};
