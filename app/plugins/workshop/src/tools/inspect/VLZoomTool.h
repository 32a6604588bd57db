#pragma once

// The zoom tool (key Z, tool box place 19): a left click zooms the view in
// or out by 2 about the clicked point as the option bar says; Alt or AltGr
// held flips the bar's mode for as long as it is held (a missed release is
// made good by the next left click). The bar's Actual Pixels and Fit screen
// work on the current view and are disabled without one.

#include "VLUserInteractionTool.h"

#include <QCursor>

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

    VLZoomToolbar* GetZoomBar() const { return m_bar; }
    bool IsAltHeld() const { return m_altHeld; }

public slots:
    void OnActualPixels();
    void OnFitScreen();

private:
    void FlipMode();
    void SetButtonsEnabled(bool enabled);

    VLZoomToolbar* m_bar = nullptr;
    QCursor m_zoomIn;
    QCursor m_zoomOut;
    bool m_altHeld = false;
};
