#pragma once

// The lasso and the polygon lasso, one tool with two modes: a drag draws a
// free outline, clicks set the corners of a polygon that closes by a click
// within 5 view pixels of its first corner or by a double click. The
// outline becomes the selection in the bar's mode (the conventions of
// VLUserInteractionSelectionTool), the polygon's corners rounded by the
// bar's corner radius. Second in the tool box (position 2), L presses its
// button, Shift+L switches between the two modes. Space pans the view while
// an outline is drawn; releasing it ends a lasso whose button is up, and
// gives a polygon its autoscroll back.
//
// Gesture states: 0 idle, 1 committing, 4 lasso, 5 polygon, 8 moving the
// selection.

#include "VLUserInteractionSelectionTool.h"

#include <QPointer>

class ControlNode;
class PolylineItem;
class QAction;

class VLLassoAndPolygonTools : public VLUserInteractionSelectionTool
{
    Q_OBJECT

public:
    VLLassoAndPolygonTools();
    ~VLLassoAndPolygonTools() override;

    void Initialize() override;
    QString GetModeName() const override;
    void Cancel() override;
    void Finish() override;
    int GetToolBoxPosition() const override { return 2; }
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;

    int GetType() const { return m_type; }
    QAction* GetLassoAction() const { return m_lasso; }
    QAction* GetPolygonAction() const { return m_polygon; }
    // The outline's points so far (the polygon's moving corner last).
    QPolygonF GetOutlinePoints() const;
    QPainterPath BuildShapePath() const;

public slots:
    void OnLasso(bool checked);
    void OnPolygon(bool checked);

protected:
    int GetShapeType() const override { return m_type; }
    void RestoreShapeType(int type) override;
    int ShapeCursorState(const QPointF& scenePos) override;

private:
    enum State { StateLasso = 4, StatePolygon = 5, StateMoving = 8 };

    PolylineItem* Item() const;
    double ViewDistanceToFirst() const;
    void PolygonClick(const QPointF& pos);
    void ClosePolygon(const QPointF& pos);
    void FinishLasso();
    void ApplySelection();
    void EndOutline();

    QAction* m_lasso = nullptr;
    QAction* m_polygon = nullptr;
    QPointer<ControlNode> m_firstNode;
    QPointer<ControlNode> m_movingNode;
    int m_type = 3;
    // Space turned panning on during this outline.
    bool m_spacePanning = false;
};
