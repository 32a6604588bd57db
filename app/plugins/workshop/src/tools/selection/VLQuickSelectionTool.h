#pragma once

// Quick selection: the user paints over the layer with a brush; every dab
// grows and refines the tool's working labels (VLQuickSelectionSegmentation)
// and the outline of the labelled foreground crawls on the view while the
// button is held; the release turns the outline into the selection mask on
// the global pool and pushes one "Quick selection" row, which replaces the
// selection (the labels started from it). The labels live on from stroke to
// stroke; any outside change of the history, the layer selection or the
// mask-edit target rebuilds them from the document's selection. No button
// of its own: first in group W (W, Shift+W cycles to the magic wand).
//
// Gesture states: 0 idle, 1 committing, 2 stroking, 3 after a double click
// (the next press only ends it). A stroke clears the document's selection;
// every way it ends but the commit (the view detached, an exception in a
// dab) puts the selection back and gives the lock, the interactive edit and
// the shortcuts back. The view's history is held from the press to the
// row's push or that ending: an undo or redo asked for during the stroke
// waits for it, with the busy cursor, and then moves.

#include "KestUndoStack.h"
#include "VLBrushToolGeneral.h"
#include "VLQuickSelectionSegmentation.h"

#include <QPainterPath>
#include <QPointer>
#include <QSize>

#include <functional>

class KTDocumentInterface;
class ShapeItem;
class VLQuickSelectionToolBar;

class VLQuickSelectionTool : public VLBrushToolGeneral
{
    Q_OBJECT

public:
    struct ProcessingData
    {
        QPainterPath path;
        double scale = 1.0;
        int feather = 0;
        QSize canvasSize;
        QRect* rectangle = nullptr;
        bool softEdges = true;  // read on the GUI thread
    };

    VLQuickSelectionTool();
    ~VLQuickSelectionTool() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnActivationChanged(bool active) override;
    void UpdateCursor(const QPointF& scenePos) override;
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    QPixmap GetIcon() const override;
    VLBrushToolbarWidget* CreateToolBar() override;
    QKeySequence GetShortcut() const override;
    int GetToolBoxPosition() const override { return -1; }

    VLQuickSelectionToolBar* GetQuickBar() const;
    int GetGestureState() const { return m_gesture; }
    VLQuickSelectionSegmentation& Engine() { return m_engine; }
    QPainterPath GetOutlinePath() const { return m_outlinePath; }
    QCursor MakeSignedCursor(bool add);
    VLImage<KTRGBA32i, 128, 128> RenderMask(ProcessingData data);

    // Test seam: run before every dab (a test makes it throw).
    static void SetDabHookForTesting(std::function<void()> hook);

signals:
    void ProcessingRange(int min, int max);
    void ProcessingValue(int value);

public slots:
    void OnHistoryIndexChanged();
    void OnMaskSelectedChanged(bool selected);
    void OnLayerSelectedChanged(bool selected);
    void OnSelectionOptions(int value);

private:
    KTDocumentInterface* Document() const;
    void ResetFromSelection();
    void ResetState();
    void LoadLayer(bool stroke);
    void ImportSelection();
    void BeginOutline();
    void Commit();
    void Dab(const QPointF& scenePos);
    QImage TipImage() const;
    // A stroke that ends without its commit: the selection back, every
    // hold of the press given back.
    void AbortStroke();
    void EndStrokeHolds();
    void PushModifiers();
    void Connect(VLDocumentView* view, bool on);

    VLQuickSelectionSegmentation m_engine;
    double m_pixelRatio = 1.0;
    int m_gesture = 0;
    QPointer<ShapeItem> m_outline;
    QPainterPath m_outlinePath;
    bool m_ownCommit = false;
    VLImage<KTRGBA32i, 128, 128>* m_savedSelection = nullptr;
    QPoint m_savedOffset;
    bool m_hadSelection = false;
    int m_layerIndex = -1;
    QSize m_layerSize;
    cv::Mat m_layerPixels;
    QPointer<KTDocumentInterface> m_strokeDocument;
    bool m_strokeHolds = false;
    // The stroke's view's history, for as long as the stroke holds.
    KestHistoryHold m_historyHold;
};
