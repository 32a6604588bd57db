#pragma once

// Fill layers: Layer > New fill layer > Solid Color or Gradient (also in
// the layers panel's adjustment-layer menu) inserts a colour-fill layer of
// the foreground colour, or of the gradient fill dialog's gradient, above
// the current layer and opens the colour dialog or the gradient fill dialog
// on it; a double click on a colour-fill layer in the layers list reopens
// the dialog on that layer. While the dialog is open the document and the tool
// box are locked, every colour change shows in the layer at once, and a left
// click on the canvas picks the opaque colour under the pointer. OK pushes
// one row ("New Color Fill Layer", "New Gradient Fill Layer", "Modify Color
// Fill Layer", "Modify Gradient Fill Layer"); Cancel removes the new layer
// (no row, the document state back where it was) or gives the layer its
// colour or its whole gradient record back.
//
// Before a new layer is inserted, the tool in effect is asked to step
// aside: a refusal leaves no layer behind; for the length of the edit the
// tool's own activate action is the one in effect, and it refuses a change
// of tools while a preview render runs. While a backup round reads the
// document (its window's adapter tells), the pointer is held back from the
// view and its scene, so no pick starts a change then.
//
// Live preview: every change in the dialog renders the layer's pixels as a
// task on the global pool (the document's own fill render, so the preview
// shows the pixels a commit gives), which writes the image into the layer
// under its write lock and asks for the layer's part (inside the selection
// rectangle, if any) to be recomposed. One render runs at a time; changes
// that arrive meanwhile collapse into one pending change, rendered with the
// dialog's values of the moment the running render ends. OK, Cancel, the
// end of an edit and the gradient editor's accept or reject wait for the
// running render first, so no render outlives the edit or overlaps a
// command.
//
// The edited view's history is held for the length of the edit: an undo or
// redo asked for meanwhile waits, with the busy cursor, and moves once OK
// has pushed the row or Cancel has given the layer back.

#include "KestUndoStack.h"
#include "VLGeneralTool.h"

#include <QColor>
#include <QFutureWatcher>
#include <QPair>
#include <QPointer>
#include <QVector>

#include <functional>

class QAction;
class QGraphicsScene;
class QMenu;
class KTDocumentInterface;
class KTDocumentViewAdapter;
class VLActivateAction;
#include "GradientFillLayerData.h"
#include "VLColorDialog.h"
#include "VLGradientFillDialog.h"
class VLDocumentView;

class VLColorFill : public VLGeneralTool
{
    Q_OBJECT

public:
    explicit VLColorFill(QObject* parent = nullptr);
    ~VLColorFill() override;

    void Initialize() override;
    void UpdateState() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QMenu* GetFillLayerMenu() const { return m_menu; }
    QAction* GetSolidColorEntry() const { return m_solidEntry; }
    QAction* GetGradientEntry() const { return m_gradientEntry; }
    VLColorDialog* GetColorDialog() const { return m_colorDialog; }
    VLGradientFillDialog* GetGradientDialog() const { return m_gradientDialog; }
    bool IsEditing() const { return m_colorDialog || m_gradientDialog; }
    // The tool's own activate action: made in Initialize, in effect during
    // an edit, refusing a change of tools while a preview render runs.
    virtual VLActivateAction* CreateActivateAction();
    VLActivateAction* GetActivateAction() const { return m_activateAction; }
    bool IsRenderRunning() const { return m_renderRunning; }
    bool IsChangePending() const { return m_changePending; }
    // Watches the last preview render started; null outside an edit.
    QFutureWatcher<void>* GetRenderWatcher() const { return m_renderWatcher; }

    // For tests: called on the pool thread as each preview render starts,
    // and on the interface thread just before it waits for a running one.
    static void SetRenderHookForTesting(std::function<void()> hook);
    static void SetWaitHookForTesting(std::function<void()> hook);

public slots:
    void OnNewSolidColorFillLayerCreate();
    void OnActivateFillLayer();
    void OnNewGradientFillLayerCreate();
    void OnColorFillLayerChanged(const QColor& color);
    void OnGradientFillLayerChanged();
    void OnGradientAngleChanged();
    void OnGradientScaleChanged();
    void OnGradientDrawOutsideChanged();
    void OnGradientEditorAccepted();
    void OnGradientEditorRejected();
    void OnCommitChanges();
    void OnDiscardChanges();
    void OnProcessingFinished();

private:
    using Stops = QVector<QPair<double, QColor>>;

    VLDocumentView* CurrentView() const;
    bool TakeOverFromActiveTool();
    void StepAsideActiveTool();
    bool IsRenderIdle() const { return !m_renderRunning; }
    void WaitForRender();
    bool StoreGradientDialog(const Stops* stops = nullptr);
    void StartGradientRender(const Stops* stops = nullptr);
    static void RenderColorFill(KTDocumentInterface* document, uint index, const QSize& size, const QColor& colour);
    static void RenderGradientFill(KTDocumentInterface* document, uint index, const QSize& size,
                                   const GradientFillLayerData& record);
    void ShowColorFillDialog();
    void ShowGradientFillDialog();
    void ReadGradientDialog(GradientFillLayerData& record) const;
    void Insert(VLDocumentView* view, const QString& name, int fillType, FillLayerDataBase* record);
    void LockForEdit(VLDocumentView* view);
    void FinishEdit();

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_separator;
    QPointer<QAction> m_solidEntry;
    QPointer<QAction> m_gradientEntry;
    QPointer<VLGradientFillDialog> m_gradientDialog;
    GradientFillLayerData m_previousGradient;
    int m_fillType = 0;
    QPointer<QAction> m_panelSeparator;
    VLActivateAction* m_activateAction = nullptr;
    QFutureWatcher<void>* m_renderWatcher = nullptr;
    Stops m_confirmedStops;
    bool m_renderRunning = false;
    bool m_changePending = false;
    QPointer<VLColorDialog> m_colorDialog;
    QPointer<VLDocumentView> m_editedView;
    QPointer<KTDocumentViewAdapter> m_editedAdapter;
    QPointer<QGraphicsScene> m_editedScene;
    QColor m_previousColor;
    int m_editedIndex = -1;
    bool m_creating = false;
    int m_stateBefore = 0;
    // The edited view's history, from the edit's begin to its end.
    KestHistoryHold m_historyHold;
};
