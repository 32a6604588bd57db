#pragma once

// The zoom tool (key Z, tool box place 19): a left click zooms the view in
// or out by 2 about the clicked point as the option bar says; Alt or AltGr
// held flips the bar's mode for as long as it is held (a missed release is
// made good by the next left click). The bar's Actual Pixels and Fit screen
// work on the current view and are disabled without one.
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

class QAction;
class QShortcut;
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
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void UpdateState() override;

    VLZoomToolbar* GetZoomBar() const { return m_bar; }
    bool IsAltHeld() const { return m_altHeld; }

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

    VLZoomToolbar* m_bar = nullptr;
    QCursor m_zoomIn;
    QCursor m_zoomOut;
    bool m_altHeld = false;
    // The menu entries, separators and window keys, in creation order.
    QList<QPointer<QAction>> m_menuActions;
    QPointer<QShortcut> m_equalsKey;
};
