#pragma once

// The zoom tool (key Z, tool box place 19): a left click zooms the view in
// or out by 2 about the clicked point as the option bar says; Alt or AltGr
// held flips the bar's mode for as long as it is held (a missed release is
// made good by the next left click). The bar's Actual Pixels and Fit screen
// work on the current view and are disabled without one.
//
// A left drag past the drag distance draws a rectangle: its release zooms
// the view so that the rectangle fills it as far as both sides allow, and
// centres the rectangle; a rectangle that shrank back to its start point
// zooms as a click there. Escape (or a cancelled tool) drops the rectangle
// and its release zooms nothing. While the rectangle is drawn the tool does
// not let another tool take over.
//
// Its panel is the magnifier: the current document's composite around the
// pixel under the pointer (the middle of what the view shows when the view
// is attached), with its magnification and grid stored between sessions.
//
// The tool owns the View menu's zoom entries (orders 0 to 12: "Zoom in",
// "Zoom out", "25%" to "1000%" with Ctrl+1 for 100 %, "Fit on screen" with
// Ctrl+0) and two window keys without an entry, Ctrl+= (zoom in) and
// Ctrl+Alt+0 (actual pixels). They work on the current document window's
// view about the centre of what it shows, whether the tool is active or not,
// and are enabled while a document window is current.

#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QList>
#include <QPointer>
#include <QRectF>

class PathStrokeItem;
class QAction;
class QGraphicsScene;
class QShortcut;
class VLZoomPanel;
class VLZoomToolbar;

class VLZoomTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    VLZoomTool();
    ~VLZoomTool() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnViewAttached(VLDocumentView* view) override;
    void ShowToolUI(bool show) override;
    void UpdateCursor(const QPointF& scenePos) override;
    int GetToolBoxPosition() const override { return 19; }
    bool IsAllowChange() override;
    void Cancel() override;
    void OnActivationChanged(bool active) override;
    bool LocksAxisWithShift() const override { return false; }
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void UpdateState() override;

    // The gesture: no rectangle, a rectangle being drawn, a rectangle
    // cancelled whose release is still to come.
    enum Gesture { NoGesture = 0, Rectangle = 1, Cancelled = 2 };

    VLZoomToolbar* GetZoomBar() const;
    VLZoomPanel* GetZoomPanel() const;
    bool IsAltHeld() const { return m_altHeld; }
    Gesture GetGesture() const { return m_gesture; }
    // The rectangle on the canvas while one is drawn (scene units), else
    // an empty one.
    QRectF GetRubberBand() const;

    // The factor by which a rectangle zoom scales the view: how many times
    // the rectangle fits into the visible part of the scene, the smaller of
    // the two quotients; a side of length 0 does not count. 0 when neither
    // side has a length (the zoom of a click instead).
    static double RectangleFactor(const QRectF& rectangle, const QSizeF& visible);

public slots:
    // The bar's buttons and the menu's entries: on the current document
    // window's view, about the centre of what it shows.
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomIn(int percent);
    void OnActualPixels();
    void OnFitScreen();

private:
    void CreateMenuActions();
    // The current document window's view, whether the tool is active or not.
    VLDocumentView* CurrentView() const;
    void ZoomAboutCentre(double factor, bool relative);
    void FlipMode();
    void SetButtonsEnabled(bool enabled);
    void StepZoom(VLDocumentView* view, const QPointF& about);
    void ZoomToRectangle(VLDocumentView* view, const QRectF& rectangle);
    // Points the magnifier at the document pixel under a scene point.
    void LookAt(VLDocumentView* view, const QPointF& scenePos);
    void DropRubberBand();
    void EndGesture();

    QPointer<VLZoomToolbar> m_bar;
    QPointer<VLZoomPanel> m_panel;
    QCursor m_zoomIn;
    QCursor m_zoomOut;
    bool m_altHeld = false;
    Gesture m_gesture = NoGesture;
    // A left press that may become a rectangle, and where it was.
    bool m_pressed = false;
    QPointF m_start;
    QRectF m_band;
    PathStrokeItem* m_bandItem = nullptr;
    QPointer<QGraphicsScene> m_bandScene;
    // The menu entries, separators and window keys, in creation order.
    QList<QPointer<QAction>> m_menuActions;
    QPointer<QShortcut> m_equalsKey;
};
