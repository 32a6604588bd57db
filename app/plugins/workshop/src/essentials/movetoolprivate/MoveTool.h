#pragma once

// The move tool of the tool box (position 0, key V): a drag on the canvas
// moves the layers chosen in the layers panel (with their linked masks, or a
// mask that is the edit target) by changing their offsets, never their
// pixels; the selection outline follows when the document has one. The
// release makes one "Move tool" history row. Arrow keys nudge the same way,
// repeating while held, one row per nudge. A press on a guide drags the
// guide (one row for a real move, none for a click); with guides present a
// dragged layer snaps to them. The option bar's align and distribute buttons
// act through the alignment tool.
//
// With a selection and one raster layer (or a mask) chosen, a press on a
// selected pixel, an arrow or one of the sixteen Ctrl-arrow shortcuts lifts
// the selected pixels (a cut, or a copy with Alt) into floating content:
// one lift per view, kept across drags and nudges of the same layer, kind
// and target, and committed as one "Cut" or "Copy" row by whatever comes
// next (a history change, a save, another move, a technical-layer request on
// the layer, someone else moving the selection, Return or Enter).
//
// Holding Ctrl under another tool makes the move tool active until Ctrl is
// released. With "Show Transformation Controls" on, a frame of nine nodes
// stands around the chosen layers (or the selection), and a press on the
// canvas hands over to free transform.

#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QTransform>

class AlignmentTool;
class ControlNode;
class CopyPasteThread;
class KTDocumentGuides;
class KTDocumentInterface;
class KTDocumentModel;
class KTShortcut;
class KestUndoStack;
class QGraphicsPathItem;
class VLMoveToolbar;

class MoveTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    // What a press or a nudge moves: layers and masks (0), the same with the
    // selection outline (1), guides moved by keys (4).
    enum MoveState
    {
        MoveLayers = 0,
        MoveLayersAndSelection = 1,
        MoveCutContent = 2,
        MoveCopiedContent = 3,
        MoveGuides = 4
    };

    explicit MoveTool(QObject* parent = nullptr);
    ~MoveTool() override;

    void Initialize() override;
    void LoadSettings() override;
    void SaveSettings() override;
    bool IsAllowChange() override;
    int GetToolBoxPosition() const override { return 0; }
    void OnViewDetached(VLDocumentView* view) override;
    void OnViewAttached(VLDocumentView* view) override;
    void OnActivationChanged(bool active) override;
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnHoverEnter(const QPointF& pos) override;
    void UpdateCursor(const QPointF& scenePos) override;
    void OnHoverLeave(const QPointF& pos) override;

    // Prepares a move of what the layers panel chose; false when nothing
    // may move (keyboard: no boxes).
    bool BeginMove(bool keyboard);
    // Places everything being moved at its origin plus delta (view units).
    void ApplyMove(const QPointF& delta);
    // The "Move tool" row for a move by p canvas pixels.
    void CommitMove(const QPointF& p);

    // Floating content. The lift of the first chosen row is reused when it
    // is of the same kind and target, else the view's lift is committed and
    // a new one made.
    bool BeginCutMove();
    bool BeginCopyMove();
    bool StartCutLift(VLDocumentView* view, uint layer, KestUndoStack* history);
    bool StartCopyLift(VLDocumentView* view, uint layer, KestUndoStack* history);
    // Commits the floating content of the lift made with this history.
    void CommitLiftOfHistory(KestUndoStack* history);
    // Return and Enter: commits the current view's lift (move states 2, 3).
    void CommitCurrentLift();
    // A shortcut nudge of the selected content by delta canvas pixels.
    void NudgeSelection(const QPoint& delta, bool copy);
    bool HasLift(VLDocumentView* view) const { return m_lifts.contains(view); }
    // Whether the guide cursor (hover or drag) is on the view.
    bool IsGuideCursorShown() const { return m_guideCursor; }
    // Whether the press at q (canvas pixels) falls on a selected pixel.
    bool IsPointInSelection(const QPoint& q) const;

    // The transformation frame.
    bool CanShowFrame() const;
    void UpdateFrame();
    bool BuildFrame();
    void RemoveFrame();
    void RebuildFrame();
    bool IsFrameShown() const { return m_frameShown && m_frameItem; }
    QGraphicsPathItem* GetFrameItem() const { return m_frameItem; }
    const QList<ControlNode*>& GetFrameNodes() const { return m_frameNodes; }

    // The sixteen Ctrl-arrow shortcuts on the main window, in the order of
    // their slots (empty without a main window).
    const QList<KTShortcut*>& GetShortcuts() const { return m_shortcuts; }

    // The nudge of one key at the current zoom (view units).
    double GetStep() const;
    double GetStep10() const;

    bool IsDragInProgress() const { return m_dragInProgress; }
    int GetMoveState() const { return m_moveState; }
    VLMoveToolbar* GetToolBarWidget() const { return m_bar; }
    AlignmentTool* GetAlignmentTool() const { return m_alignment; }
    // One repeat of a held arrow key, as the repeat timer gives it.
    void RepeatForTesting();

public slots:
    void OnSelectionMoveLeft();
    void OnSelectionMove10Left();
    void OnSelectionMoveRight();
    void OnSelectionMove10Right();
    void OnSelectionMoveTop();
    void OnSelectionMove10Top();
    void OnSelectionMoveBottom();
    void OnSelectionMove10Bottom();
    void OnSelectionCopyMoveLeft();
    void OnSelectionCopyMove10Left();
    void OnSelectionCopyMoveRight();
    void OnSelectionCopyMove10Right();
    void OnSelectionCopyMoveTop();
    void OnSelectionCopyMove10Top();
    void OnSelectionCopyMoveBottom();
    void OnSelectionCopyMove10Bottom();

private slots:
    void OnAboutHistoryIndexChanged();
    void OnAboutRequesAdditionalLayer(uint layerID);
    void OnAboutRequesAdditionalMask(uint layerID);
    void OnAboutSelectionMove();
    void OnFlushData();
    void OnUnexpectedException(CopyPasteThread* thread);
    void OnUnexpectedError(CopyPasteThread* thread);
    void OnViewAboutToBeDestroyed();
    void OnShowTransformControls(bool on);
    void OnAnyKeyPressed(int key);
    void OnAnyKeyReleased(int key);
    void UpdateShortcuts();
    // A backup round reads the document: no pointer, key or shortcut may
    // change it until the round ends.
    void OnBackupProcessing();
    void OnBackupFinished();

protected:
    void timerEvent(QTimerEvent* event) override;
    void OnCurrentDocumentChanged(KTDocumentViewAdapter* previous) override;

private:
    // One floating content per view: its worker's thread (owned), the
    // view's history, the layer, whether the mask is the target, whether it
    // is a copy, and whether moves were posted since the worker was last
    // waited for (the document's AboutSelectionMove is not heard then).
    struct Lift
    {
        CopyPasteThread* thread = nullptr;
        KestUndoStack* history = nullptr;
        QPointer<KTDocumentInterface> document;
        uint layer = 0;
        bool mask = false;
        bool copy = false;
        bool moving = false;
    };

    struct LayerOrigin
    {
        QPointF offset;
        QTransform text;
    };

    KTDocumentInterface* Document() const;
    KTDocumentModel* Model() const;
    KTDocumentGuides* Guides() const;
    QList<int> SelectedRows() const;
    bool IsSelectedLayerLocked() const;
    bool LockDocument();
    void UnlockDocument();
    void ClearMove();
    void EndTemporaryActivation();
    void ShowInformation(const QString& text);
    QPointF SnappedDelta(const QPointF& pointer) const;
    void StartDynamicScaling();
    void StopDynamicScaling();
    void HoldThumbnails();
    void ReleaseThumbnails();
    void SetKeyStep(int key);
    void EndNudge();
    Qt::KeyboardModifiers Modifiers() const;
    // Content moves.
    bool BeginContentMove(bool copy);
    bool StartLift(VLDocumentView* view, uint layer, KestUndoStack* history, bool copy);
    void EndLift(Lift* lift);
    Lift* CurrentLift() const;
    Lift* LiftOfThread(CopyPasteThread* thread) const;
    void ConnectLift(Lift* lift);
    void DisconnectLift(Lift* lift, bool selectionMove);
    void SetMoving(Lift* lift, bool moving);
    void DiscardLift(Lift* lift, bool lowerState);
    bool PlaceContent(const QPointF& delta);
    void ShowCritical(const QString& text);
    void DeleteAllLifts();
    // Shortcuts.
    void CreateShortcuts();
    void ShortcutNudge(int direction, bool ten, bool copy);
    void StartTemporaryActivation();
    void SetGuideCursor(Qt::Orientation orientation, bool drag);

    VLMoveToolbar* m_bar = nullptr;
    AlignmentTool* m_alignment = nullptr;
    double m_ratio = 1.0;
    QCursor m_moveCursor;
    QMap<int, LayerOrigin> m_layers;
    QMap<int, QPoint> m_masks;
    QPoint m_selectionOrigin;
    QPointer<KTDocumentInterface> m_lockedDocument;
    int m_moveState = MoveLayers;
    bool m_dragInProgress = false;
    bool m_dragActive = false;
    bool m_layerLocked = false;
    bool m_guideDrag = false;
    bool m_guideMoved = false;
    bool m_pointerOutside = false;
    bool m_backupRunning = false;
    bool m_scaling = false;
    // The layers model whose thumbnails wait for the end of the drag.
    QPointer<KTDocumentModel> m_heldThumbnails;
    QPointF m_press;
    int m_timer = -10;
    QPointF m_keyStep;
    QPointF m_keyDelta;
    QMap<VLDocumentView*, Lift*> m_lifts;
    QList<KTShortcut*> m_shortcuts;
    QPointer<KTDocumentInterface> m_shortcutDocument;
    bool m_guideCursor = false;
    bool m_frameShown = false;
    QList<ControlNode*> m_frameNodes;
    QGraphicsPathItem* m_frameItem = nullptr;
    QPointer<QGraphicsScene> m_frameScene;
};
