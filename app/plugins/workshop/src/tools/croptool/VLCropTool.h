#pragma once

// The crop tool of the tool box (position 8, key C): a drag over the current
// document lays a rubber band, its release a frame over the canvas with the
// shield darkening what lies outside; a drag inside the frame moves it.
// Enter (or the bar's commit) applies the frame as one undo step through the
// crop command factory, Escape (or the bar's cancel) ends it. While a frame
// is shown its document is locked, so menus and other tools leave it alone;
// the frame belongs to its view and document: a change of the current view
// ends it as Cancel does, and Apply acts on that document only. Leaving the
// tool or closing the document with a frame shown asks first.

#include "KTDocumentInterface.h"
#include "VLCropToolbarMain.h"
#include "VLCropToolbarStart.h"
#include "VLUserInteractionTool.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

class QGraphicsPathItem;
class QGraphicsRectItem;
class VLDocumentView;

class VLCropTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    // 0 idle, 1 drawing the band, 2 frame shown, 3 moving the frame, 5 band
    // cancelled (its release still to come).
    enum State
    {
        Idle = 0,
        Band = 1,
        Frame = 2,
        Moving = 3,
        BandCancelled = 5
    };

    explicit VLCropTool(QObject* parent = nullptr);
    ~VLCropTool() override;

    void Initialize() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateState() override;
    bool IsAllowChange() override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnViewAttached(VLDocumentView* view) override;
    void Cancel() override;
    void ShowToolUI(bool show) override;
    int GetToolBoxPosition() const override { return 8; }
    void OnKeyPressed(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;

    int GetState() const { return m_state; }
    // The frame in scene units (empty without one).
    QRectF GetFrameRect() const;
    VLCropToolbarStart* GetStartBar() const { return m_startBar; }
    VLCropToolbarMain* GetMainBar() const { return m_mainBar; }
    // The document the shown frame belongs to (null without one).
    KTDocumentInterface* GetCropDocument() const { return m_document; }
    // The guide overlay's path (scene units) over an upright frame.
    static QPainterPath OverlayPath(int type, const QRectF& frame);
    QGraphicsPathItem* GetOverlayItem() const { return m_overlay; }
    // The eight handles of an upright frame: 0 top-left, then clockwise, the
    // odd ones at the sides' middles.
    static QPointF HandlePoint(const QRectF& frame, int handle);
    // The handle whose grip (radius scene units each way) holds the point; -1.
    static int HandleAt(const QRectF& frame, const QPointF& pos, double radius);
    // The frame pressed as press with the handle dragged to the pointer: Shift
    // keeps the ratio r (width / height), Alt mirrors the opposite edge about
    // the centre; a null rectangle when a side would be shorter than
    // smallest (one document pixel) or a corner comes within half a unit.
    // The pointer of a frame drag snapped so that a corner of the frame at
    // press lands on the nearest listed rectangle's edge within the
    // tolerance (scene units), rounded to whole units.
    static QPointF SnapPointer(const QPointF& pointer, const QPointF& press, const QRectF& pressFrame,
                               const QList<QRectF>& edges, double tolerance);
    static QRectF DragHandle(const QRectF& press, int handle, const QPointF& pointer, bool shift, bool alt, double r,
                             double smallest);

public slots:
    void OnApply();
    void OnCancel();
    // The frame applied to a copy of the document, opened as a new unsaved
    // document; the source is left as it was.
    void OnNewDocument();
    void OnFromImage();
    void OnSheildEnabled(bool enabled);
    void OnShieldColor(const QColor& color);
    void OnShieldOpacity(int opacity);
    // The bar's guide overlay: 0 none, 1 rule of thirds, 2 grid.
    void OnOverlayType(int type);
    void OnDocumentAboutClose(KTDocumentInterface* document);
    // The bar's fields while a frame is shown; a value below 1 (empty, 0,
    // negative) is ignored and the field keeps what was typed.
    void OnWidth(const QString& text);
    void OnHeight(const QString& text);
    void OnResolutionChanged();

protected:
    void OnCurrentDocumentChanged(KTDocumentViewAdapter* previous) override;

private:
    void BeginFrame(const QRectF& rect);
    void EndCrop();
    void UpdateFrame();
    // A click with a selection in the document: "Deselect" as one step.
    void Deselect();
    void ConnectFrameBar(bool connect);
    // The frame scaled in its axes about its centre.
    void ScaleFrame(double sx, double sy);
    // The largest frame of the width-to-height ratio that fits the canvas.
    void FitAspectRatio(double ratio);
    // The leave question; true when the frame is gone afterwards.
    bool AskToLeave(const QString& leaveText);
    QRectF CanvasRect() const;
    // The frame in whole document pixels.
    QRect CropPixels() const;
    double HandleRadius() const;
    void MoveFrameTo(const QPointF& pos);
    void ShowFrameSize();

    int m_state = Idle;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QRectF m_frame;
    QRectF m_pressFrame;
    // The handle being dragged, -1 when none.
    int m_handle = -1;
    QGraphicsRectItem* m_band = nullptr;
    QGraphicsPathItem* m_outline = nullptr;
    QGraphicsPathItem* m_shield = nullptr;
    QGraphicsPathItem* m_overlay = nullptr;
    QPointer<VLCropToolbarStart> m_startBar;
    QPointer<VLCropToolbarMain> m_mainBar;
    QPointer<VLDocumentView> m_view;
    QPointer<KTDocumentInterface> m_document;
};
