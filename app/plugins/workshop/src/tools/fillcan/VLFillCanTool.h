#pragma once

// The paint bucket: a left click on the canvas fills the region around the
// clicked pixel whose pixels resemble it (the bar's tolerance, connected
// or anywhere, on the current layer or on the composite) with the
// foreground colour or the bar's pattern, optionally antialiased, limited
// to the selection, blended with the bar's mode and opacity. On the
// current layer's mask when the mask is the edit target (the mask
// foreground colour). One "Fill can tool" row per click. No tool-box
// button of its own: the first member of group F.
//
// A locked target (pixel or all locks for a layer, the all lock for a
// mask) or a layer without pixels of its own warns and fills nothing; the
// transparency lock does not stop the bucket. The pixel work runs on a
// worker behind the progress dialog; a failure there is logged and nothing
// is shown.

#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QItemSelection>
#include <QPointer>

class VLFillCanToolbar;

class VLFillCanTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    // The answers of CheckTarget.
    enum Target { TargetFillable = 0, TargetLocked = 10, TargetNotRaster = 20 };

    VLFillCanTool();
    ~VLFillCanTool() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    bool IsAllowChange() override { return m_busy == 0; }
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    void ShowToolUI(bool show) override;
    void UpdateCursor(const QPointF& scenePos) override;
    int GetToolBoxPosition() const override { return -1; }
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;

    int CheckTarget() const;
    VLFillCanToolbar* GetBar() const { return m_bar; }

public slots:
    void OnLayerSelectionChanged(const QItemSelection&, const QItemSelection&);
    void OnLocksChanged(uint, uint);
    void OnMaskSelected(bool);
    void OnLayerSelected(bool);

private:
    bool MaskIsTarget(int row) const;
    void Fill(const QPoint& seed, bool mask);

    VLFillCanToolbar* m_bar = nullptr;
    QCursor m_cursor;
    int m_busy = 0;
};
