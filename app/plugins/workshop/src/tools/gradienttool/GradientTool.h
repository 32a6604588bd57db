#pragma once

// The gradient tool (group F of the tool box, after the paint bucket; the
// four types linear, circular, diamond and angle are members of the group,
// Shift+F steps through them). A left press on the canvas of a raster layer
// (or of any layer's mask as edit target) starts a gradient edit: two nodes
// on the press point, the drag moves the end node, and both stay draggable.
// Every move of a node or change of an option renders the gradient on the
// global pool into the target's technical layer, which the document shows
// over the target; at most one rendering runs and any number of requests
// meanwhile give one more. Return, Enter or the bar's apply button make it
// one history row ("Linear gradient" ...); Escape or the cancel button drop
// it. While the edit is open its document is locked.
//
// Decisions recorded here (docs/tools.md):
// - The target (layer index and whether the mask is the edit target) is
//   taken once when the edit begins and used by every rendering, apply and
//   cancel, whatever the layers panel selects meanwhile.
// - An edit whose document window stops being the current one, or goes, is
//   cancelled on its own document first: the technical layer goes, the
//   document is unlocked and leaves interactive editing.
// - Apply and cancel wait for a running rendering in a local event loop
//   (the wait cursor shows); the technical layer is never touched while a
//   rendering writes it.
// - The view's history is held from the edit's begin until its row is
//   pushed or the edit is dropped: the technical layer stands over the
//   target as it was at the begin, so an undo or redo asked for meanwhile
//   waits, with the busy cursor, and then moves over the edit's row.

#include "GradientRendering.h"
#include "KestUndoStack.h"
#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QFutureWatcher>
#include <QIcon>
#include <QPointer>

class ControlNode;
class KTDocumentInterface;
class KTDocumentModel;
class PolylineItem;
class QItemSelectionModel;
#include "VLGradientToolbar.h"

class GradientTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    struct TypeAction
    {
        VLActivateAction* action;
        QString text;
        QIcon icon;
    };

    explicit GradientTool(QObject* parent = nullptr);
    ~GradientTool() override;

    void Initialize() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateState() override;
    bool IsAllowChange() override;
    QString GetModeName() const override;
    int GetToolBoxPosition() const override { return -1; }
    void UpdateCursor(const QPointF& scenePos) override;
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnActivationChanged(bool active) override;
    void OnKeyPressed(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;

    QList<TypeAction> GetTypeActions() const { return m_typeActions; }
    VLGradientToolbar* GetBar() const { return m_bar; }
    bool IsEditing() const { return m_line != nullptr; }
    bool IsRendering() const { return m_rendering; }
    // Renderings started since the tool was made (for tests).
    int GetRenderCount() const { return m_renderCount; }
    // Runs the event loop until no rendering runs or is pending.
    void WaitForRenderings();
    QList<ControlNode*> GetNodes() const;
    bool CanDraw() const;
    // The presets of the bar come from the process's store, and go back to
    // it when an editor closes.
    void LoadGradients();

public slots:
    void OnApply();
    void OnCancel();
    void OnSaveGradients();
    void StartProcessing();

signals:
    void RenderingFinished();

protected:
    void OnCurrentDocumentChanged(KTDocumentViewAdapter* previous) override;

private slots:
    void OnProcessingFinished();
    void OnPositionChanged(ControlNode* node, QPointF pos);
    void OnTypeImplicitToggled(bool on);
    void OnTypeToggled(bool checked);
    void OnType(int type);
    void OnDocumentAboutClose(KTDocumentInterface* document);
    void OnStoreChanged();
    void RefreshCursor();

private:
    void BeginLine(const QPointF& pos);
    bool BeginEditing();
    void EndEditing();
    void WaitForRunningRendering();
    // The leave and close question; true unless the user went back.
    bool AskToLeave();
    GradientRendering::ProcessingData Snapshot() const;
    int CurrentLayerIndex() const;
    bool AnyTypeChecked() const;
    void HandGradientToApplication();

    QPointer<VLGradientToolbar> m_bar;
    QList<TypeAction> m_typeActions;
    PolylineItem* m_line = nullptr;
    ControlNode* m_dragged = nullptr;
    QPointer<KTDocumentInterface> m_document;
    QPointer<VLDocumentView> m_view;
    // What the cursor follows in the attached view; guarded, as a view that
    // goes detaches after its own parts are gone.
    QPointer<QItemSelectionModel> m_watchedRows;
    QPointer<KTDocumentModel> m_watchedModel;
    QPointer<KTDocumentInterface> m_watchedDocument;
    int m_layerIndex = -1;
    bool m_maskTarget = false;
    QFutureWatcher<void> m_watcher;
    // From the edit's begin to its step's push or its end.
    KestHistoryHold m_historyHold;
    bool m_rendering = false;
    bool m_pending = false;
    bool m_leftHeld = false;
    bool m_settingsLoaded = false;
    bool m_savingGradients = false;
    int m_renderCount = 0;
    QCursor m_cursor;
};
