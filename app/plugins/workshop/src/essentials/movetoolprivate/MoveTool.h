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

#include "VLUserInteractionTool.h"

#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QTransform>

class AlignmentTool;
class KTDocumentGuides;
class KTDocumentInterface;
class KTDocumentModel;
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
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnHoverEnter(const QPointF& pos) override;
    void OnHoverLeave(const QPointF& pos) override;

    // Prepares a move of what the layers panel chose; false when nothing
    // may move (keyboard: no boxes).
    bool BeginMove(bool keyboard);
    // Places everything being moved at its origin plus delta (view units).
    void ApplyMove(const QPointF& delta);
    // The "Move tool" row for a move by p canvas pixels.
    void CommitMove(const QPointF& p);

    // The nudge of one key at the current zoom (view units).
    double GetStep() const;
    double GetStep10() const;

    bool IsDragInProgress() const { return m_dragInProgress; }
    int GetMoveState() const { return m_moveState; }
    VLMoveToolbar* GetToolBarWidget() const { return m_bar; }
    AlignmentTool* GetAlignmentTool() const { return m_alignment; }
    // One repeat of a held arrow key, as the repeat timer gives it.
    void RepeatForTesting();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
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
    void SetKeyStep(int key);
    void EndNudge();

    VLMoveToolbar* m_bar = nullptr;
    AlignmentTool* m_alignment = nullptr;
    double m_ratio = 1.0;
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
    bool m_scaling = false;
    QPointF m_press;
    int m_timer = -10;
    QPointF m_keyStep;
    QPointF m_keyDelta;
};
