#pragma once

// The marquee: a drag spans a rectangle or an ellipse, a click selects a
// single pixel column ("Vertical") or row ("Horizontal"), and the shape
// becomes the selection, combined in the bar's mode (the conventions of
// VLUserInteractionSelectionTool). Rectangles take the bar's corner radius.
// First in the tool box (position 1), M presses its button, Shift+M cycles
// the four shapes; the button's alternate trigger picks the rectangle.
//
// Gesture states: 0 idle, 1 applying, 2 rectangle, 3 ellipse, 4 column,
// 5 row, 6 moving the selection. Space held during a drag moves the whole
// shape. A column or row is applied one double-click interval after its
// release (the click timer) or at once by a double click; the document
// stays locked meanwhile.

#include "VLUserInteractionSelectionTool.h"

#include <QRectF>
#include <QTimer>

class QAction;
class RectangleItem;

class VLSelectionTool : public VLUserInteractionSelectionTool
{
    Q_OBJECT

public:
    VLSelectionTool();
    ~VLSelectionTool() override;

    void Initialize() override;
    QString GetModeName() const override;
    void Cancel() override;
    void Finish() override;
    int GetToolBoxPosition() const override { return 1; }
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;

    int GetType() const { return m_type; }
    QAction* GetShapeAction(int type) const;
    // The outline path of the current shape in scene units.
    QPainterPath BuildShapePath() const;
    QPointF ClampToCanvas(const QPointF& point) const;

    // Test seam: the click timer's timeout at once.
    void FireClickTimerForTesting() { OnClickTimeout(); }
    bool IsClickTimerActive() const { return m_clickTimer.isActive(); }

public slots:
    void OnRect(bool on);
    void OnEllipse(bool on);
    void OnVertical(bool on);
    void OnHorizontal(bool on);
    void OnRectangeEnable();
    void OnClickTimeout();

protected:
    int GetShapeType() const override { return m_type; }
    void RestoreShapeType(int type) override;
    void OnConstraintKey() override;

private:
    enum State { StateRect = 2, StateEllipse = 3, StateColumn = 4, StateRow = 5, StateMoving = 6 };
    enum ClickFlag { ClickPending = 1, ClickDouble = 2, ClickButtonDown = 4, ClickWaiting = 8 };

    void SetType(int type);
    void UpdateDragRect(const QPointF& pos, const QPointF& lastPos);
    void UpdateBand(const QPointF& pos, const QPointF& lastPos);
    void FinishShape();
    RectangleItem* Item() const;

    QAction* m_actions[4] = {nullptr, nullptr, nullptr, nullptr};
    QTimer m_clickTimer;
    QPointF m_dragStart;
    QPointF m_dragEnd;
    QRectF m_band;
    int m_clickFlags = 0;
    int m_type = 0;
};
