#pragma once

// The red-eye tool, third member of the J group (no tool-box button of its
// own): a left drag spans a rectangle on the canvas (clamped to it; with
// Shift it keeps the canvas's width-to-height ratio) drawn with a crawling
// outline; when the button is let go the red-eye correction runs on the
// current layer's pixels inside it (VLRedEyeOperation, behind its progress
// dialog), limited by the selection when there is one, and the change is one
// "Red eyes reduction" row. The document is locked from the press until the
// correction is recorded; Escape drops the rectangle. A click without a move
// records nothing. Over a layer that cannot be corrected (no single layer,
// its mask chosen, pixels locked, not a raster layer) the cursor is the
// forbidden one and presses do nothing.

#include "RectangleItem.h"
#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QItemSelection>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class KTDocumentInterface;
class VLRedEyeToolbar;

class VLRedEyeCorrection : public VLUserInteractionTool
{
    Q_OBJECT

public:
    VLRedEyeCorrection();
    ~VLRedEyeCorrection() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    bool IsAllowChange() override { return m_dragging == 0; }
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    QString GetModeName() const override;
    void Cancel() override;
    void Finish() override;
    void ShowToolUI(bool show) override;
    void UpdateCursor(const QPointF& scenePos) override;
    int GetToolBoxPosition() const override { return -1; }
    // Shift keeps the canvas's ratio during a drag, it fixes no axis.
    bool LocksAxisWithShift() const override { return false; }
    void OnKeyPressed(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;

    QPointF ClampToCanvas(const QPointF& point) const;
    // The point that keeps the rectangle anchor..result at the ratio
    // (width / height), the side that moved more driving.
    static QPointF ConstrainToAspect(const QPointF& anchor, const QPointF& corner, const QPointF& point,
                                     double ratio);
    // Corrects the rectangle (image pixels, canvas coordinates) of the
    // current layer and records it; ends the drag and unlocks the document.
    void CorrectRect(const QRect& rect);
    static QPixmap GetIcon();
    static QString GetTitle();

    // For the tests and the gallery.
    VLRedEyeToolbar* GetBar() const { return m_bar; }
    RectangleItem* GetRectangleItem() const { return m_item; }
    bool IsDragging() const { return m_dragging != 0; }
    // Whether a press would start a drag now (the cursor is not forbidden).
    bool CanCorrect() const;

public slots:
    void OnLocksChanged(uint, uint);
    void OnMaskSelected(bool);
    void OnLayerSelected(bool);
    void OnLayerSelectionChanged(const QItemSelection&, const QItemSelection&);

private:
    KTDocumentInterface* Document() const;
    void DropItem();

    VLRedEyeToolbar* m_bar = nullptr;
    QPointer<RectangleItem> m_item;
    int m_dragging = 0;
    QCursor m_cursor;
    int m_pixelFactor = 1;
    // The document locked by the drag (unlocked by its end).
    QPointer<KTDocumentInterface> m_locked;
};
