#pragma once

// The state and behaviour of the free transform tool (TransformationTool):
// the life of a transformation and its refusals, the free frame and the
// warp grid, the handle drags with guide snapping, the menus and the
// one-step rotations and flips. Everything runs on the interface thread but
// the guide snapping worker.

#include "TransformationCenterPointControl.h"
#include "WarpMesh.h"

#include <KTPathElement.h>

#include <QCursor>
#include <QGraphicsItem>
#include <QItemSelectionModel>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ControlNode;
class IDocumentView;
class KTDocumentGuides;
class KTDocumentInterface;
class KTDocumentModel;
class KTPathSelectionModel;
class KTShortcut;
class QAction;
class QActionGroup;
class QGraphicsPathItem;
class QGraphicsSceneMouseEvent;
class QMenu;
class TransformationThread;
class TransformationTool;
class VLActivateAction;
class VLTransformToolbar;

enum TransformMode : int
{
    TransformMode_None = 0,
    Scale = 1,
    Rotate = 2,
    Skew = 3,
    Distort = 4,
    Perspective = 5,
    Move = 6,
    FreeTransform = 7,
    Warp = 8,
    Blocked = 9
};

enum class TransformTarget
{
    Selection,
    PathPoints,
    Path,
    Layer,
    SeveralLayers
};

struct ControlPoint
{
    ControlNode* node = nullptr;
    QPointF base;
};

// The centre of transformation: a small square the user may drag.
class CenterTransformItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    CenterTransformItem(const QColor& fill, const QColor& outline, bool flag, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void PositionChangedByUser(QPointF position);
    void MousePressed();
    void MouseReleased();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QColor m_fill;
    QColor m_outline;
    bool m_pressed = false;
};

// Snaps a moved frame to the view's guides on a thread of its own. One
// worker runs at a time; it waits on a condition for a new pointer
// position and is told to stop and joined before it goes.
class GuideSnapWorker
{
public:
    // nearest: the guide query (KTDocumentGuides::GetNearestGuide), called
    // on the worker's thread; it answers whether the points snap and where
    // the pointer must be for it.
    using Nearest = std::function<bool(const QPointF& pointer, const QPointF& offset, QPointF* snapped)>;
    GuideSnapWorker(Nearest nearest, const QPointF& press);
    ~GuideSnapWorker();

    void SetPointer(const QPointF& pointer);
    // The latest answer: whether it snaps and the pointer that snaps.
    bool Snapped(QPointF* pointer) const;
    // Waits until the latest pointer has been looked at (tests and the drag
    // steps that want the answer of the position they just set).
    void WaitHandled() const;

private:
    void Run();

    Nearest m_nearest;
    QPointF m_press;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::condition_variable m_handled;
    QPointF m_pointer;
    quint64 m_posted = 0;
    quint64 m_done = 0;
    bool m_stop = false;
    bool m_snapped = false;
    QPointF m_snappedPosition;
    std::thread m_thread;
};

class TransformationToolPrivate : public QObject
{
    Q_OBJECT

public:
    explicit TransformationToolPrivate(TransformationTool* facade);
    ~TransformationToolPrivate() override;

    bool Activate(bool active);
    bool IsActive() const { return m_active; }
    VLActivateAction* GetActivateAction() const { return m_activateAction; }
    void SetupToolBar();
    void SetDocumentView(IDocumentView* view);
    bool CanBeginFreeTransform();

    // paths false: the one-step turns and flips, which act on layers only,
    // check the layers even while a path is selected.
    bool CheckCanTransform(bool warp, bool paths = true);
    int GetTransformStatus(bool paths = true) const;
    int GetWarpStatus() const;
    bool IsFreeTransformAvailable() const;
    bool IsWarpAvailable() const;
    bool IsAllowChange();
    bool HasSelectedPath() const;

    QTransform CalculateTransform(const QPointF& c0, const QPointF& c1, const QPointF& c2, const QPointF& c3) const;
    void UpdateToolBarValues(const QTransform& transform);
    void ScaleDrag(const QPointF& pointer);
    void SkewDrag(const QPointF& last, const QPointF& pointer);
    void DistortDrag(const QPointF& last, const QPointF& pointer);
    void PerspectiveDrag(const QPointF& last, const QPointF& pointer);
    void RotateNodes(double angle, const QPointF& pivot);
    void MoveNodes(const QPointF& from, const QPointF& to);

    // What the tests and the gallery look at.
    int GetMode() const { return m_mode; }
    int GetOperation() const { return m_operation; }
    bool IsChanged() const { return m_changed; }
    TransformTarget GetTarget() const { return m_target; }
    QTransform GetTransform() const { return m_transform; }
    QRect GetInitialRect() const { return m_initialRect; }
    double GetFrameWidth() const { return m_frameWidth; }
    double GetFrameHeight() const { return m_frameHeight; }
    QList<ControlNode*> GetNodes() const;
    // The marks of the selected points while path points are transformed.
    QList<ControlNode*> GetPointNodes() const;
    QGraphicsPathItem* GetFrameItem() const { return m_frameItem; }
    CenterTransformItem* GetCenterItem() const { return m_centerItem; }
    QPointF GetCenter() const { return m_center; }
    int GetWarpRows() const { return m_warpRows; }
    int GetWarpColumns() const { return m_warpColumns; }
    VLTransformToolbar* GetToolBar() const { return m_toolBar; }
    QMenu* GetContextMenu() const { return m_contextMenu; }
    QMenu* GetWarpMenu() const { return m_warpMenu; }
    QList<QAction*> GetContextEntries() const { return m_contextEntries; }
    QList<QAction*> GetWarpEntries() const { return m_warpEntries; }
    QList<QAction*> GetEditEntries() const { return m_editEntries; }
    QList<QAction*> GetModeEntries() const { return m_modeEntries; }
    QList<QAction*> GetSelectionEntries() const { return {m_selectionTransform, m_selectionFlipH, m_selectionFlipV}; }
    QMenu* GetSelectionMenu() const { return m_selectionMenu; }
    QMenu* GetTransformMenu() const { return m_transformMenu; }
    KTShortcut* GetShortcut() const { return m_shortcut; }
    TransformationThread* GetThread() const { return m_thread; }
    bool HasSnappingWorker() const { return m_snapWorker != nullptr; }
    void WaitSnappingForTesting() const;
    // A mask copy of the next one-step operation fails.
    static void FailNextMaskCopyForTesting();

signals:
    void TransformationChange();
    void WarpTransformationChange();

public slots:
    void FreeTransformActivated(QGraphicsSceneMouseEvent* pEvent = nullptr, bool embedded = false);
    void DistortActivated();
    void ApplyClicked();
    void ResetClicked();
    // A step of the locked document's history (an undo or redo by key,
    // another command pushed) while a transformation runs: the
    // transformation is applied first, so the step moves over it.
    void OnAboutHistoryStep();
    void OnTransformationError(int code);
    void OnWantToClose(KTDocumentInterface* document);
    void LayerSelectionChanged();
    void DocumentLocked();
    void DocumentUnlocked();
    void ViewLocked();
    void ViewUnlocked();
    void DocumentLocksChanged(uint index, uint flags);

    void ChangeTransform();
    void ChangeTransformationCenter(QPointF p);
    void ChangeControlPointState(TransformationCenterPointControl::ControlState state);
    void CenterTransformMoved(QPointF p);
    void CenterTransformationMousePressed();
    void CenterTransformationMouseReleased();
    void ChangeWarpTransform();
    void FlipHorizontal();
    void FlipVertical();
    void FlipHorizontalSelection();
    void FlipVerticalSelection();
    void KeyPressed(int key);
    void KeyReleased(int key);

    void TransformSelectionActivated();
    void ScaleActivated();
    void RotateActivated();
    void SkewActivated();
    void PerspectiveActivated();
    void WarpTransformActivated();
    void ActivationToggled(bool) {}
    void OnExplicitlyActivated(bool);
    void OnImplicitlyActivated(bool);
    void OnMaskSelectionChanged(bool);
    void SelectionChanged();
    void OnFreeTransformForPoints(bool on);
    void PathSelectionChanged();
    void OnFreeTransformForPathActivate(QGraphicsSceneMouseEvent* event);
    void Rotate180();
    void Rotate90CW();
    void Rotate90CCW();
    void QuickRotate(int degrees);
    void OnPanningEnabled(bool enabled);
    void SetWarpGridSize(int rows, int columns);

    void NodePressed(ControlNode* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void BuildMenus();
    void ModeEntry(int mode, int contextIndex, int listIndex);
    bool ActivateOwnAction();
    bool BeginTransformation();
    void FinishTransformation();
    void EndAfterCommit();
    void AfterEnd();
    bool LockDocument();
    void UnlockDocument();
    void ConnectDocument();
    void DisconnectDocument();
    void BlockKeyHook(bool block);
    // The tool box's keys are off while a transformation runs, so a letter
    // typed then switches no tool; they come back as they were.
    void HoldToolKeys(bool hold);
    // A File command whose key this is while the running transformation's
    // lock keeps it off (null: none); EndThenRun ends the transformation as
    // leaving the tool does and then runs it.
    QAction* HeldBackCommand(int key) const;
    void EndThenRun(QAction* command);
    void AllowViewPanning(bool allow);
    void UpdateMenuTexts();
    void ApplySharedRule();
    void UpdateSelectionActions();
    void EnableSelectionEntries(bool enabled);
    bool SelectionEntriesAllowed() const;
    void SendTransformStatistics(int step);
    // On the main window unless a parent is given.
    void ShowBox(int icon, const QString& title, const QString& text, QWidget* parent = nullptr);
    void UncheckEntries();

    void BuildFreeFrame();
    bool IsPathTarget() const;
    bool MeasurePathTarget(KTDocumentInterface* document, QRectF* measured);
    void CreatePointNodes();
    void DeletePointNodes();
    void UpdatePathPreview();
    void BuildWarpFrame();
    void SwitchToFreeFrame();
    void SwitchToWarpFrame();
    void LeaveWarpFrame();
    void CreateFrameNodes();
    void CreateWarpNodes(int rows, int columns);
    void DeleteFrameItems();
    void DeleteControlPoints();
    void UpdateFrameItem();
    void UpdateEdgeNodes(QVector<QPointF> points);
    void StoreBaseCorners();
    void ResetToolBarValues();
    void CommonEnding(const QPointF& c0, const QPointF& c1, const QPointF& c2, const QPointF& c3);
    QVector<QPointF> NodePositions() const;
    ControlNode* MakeNode(const QPointF& at);
    void UpdateCursor(const QPointF& scenePos);
    void StopSnapping();

    void OnSceneMousePress(QGraphicsSceneMouseEvent* event);
    void OnSceneMouseMove(QGraphicsSceneMouseEvent* event);
    void OnSceneMouseRelease(QGraphicsSceneMouseEvent* event);

    enum OneStep
    {
        OneStep_FlipHorizontal,
        OneStep_FlipVertical,
        OneStep_Rotate
    };
    void FlipLayer(bool horizontal);
    void RotateLayer(double angle);
    void OneStepLayer(int step, double angle);
    void FlipSelectionMask(bool horizontal);
    void TransformSelectedPart(int step, double angle);

    KTDocumentInterface* Document() const;
    QList<int> SelectedRows() const;

    TransformationTool* m_facade;
    VLActivateAction* m_activateAction = nullptr;
    QPointer<VLActivateAction> m_previousAction;
    QMenu* m_contextMenu = nullptr;
    QList<QAction*> m_contextEntries;
    QMenu* m_warpMenu = nullptr;
    QList<QAction*> m_warpEntries;
    VLTransformToolbar* m_toolBar = nullptr;
    int m_mode = TransformMode_None;
    std::atomic<unsigned int> m_operation{TransformMode_None};
    bool m_active = false;
    QList<QAction*> m_editEntries;
    QList<QAction*> m_modeEntries;
    QAction* m_selectionTransform = nullptr;
    QAction* m_selectionFlipH = nullptr;
    QAction* m_selectionFlipV = nullptr;
    QMenu* m_selectionMenu = nullptr;
    bool m_editOrders = false;
    QCursor m_savedCursor;
    QPointer<IDocumentView> m_view;
    QPointer<QItemSelectionModel> m_connectedSelection;
    QPointer<KTDocumentModel> m_connectedModel;
    QPointer<KTPathSelectionModel> m_connectedPaths;
    QPointer<KTDocumentInterface> m_lockedDocument;
    // The locked document's view's history, heard while it is locked.
    QMetaObject::Connection m_historyLink;
    // Applying or resetting: the steps their own commands make are theirs.
    bool m_committing = false;
    QVector<ControlPoint*> m_controlPoints;
    QGraphicsPathItem* m_frameItem = nullptr;
    CenterTransformItem* m_centerItem = nullptr;
    int m_pressedNode = -1;
    QPointF m_center;
    QPointF m_lastDrag;
    TransformationThread* m_thread = nullptr;
    QTransform m_transform;
    QTransform m_secondTransform;
    double m_angle = 0, m_widthPercent = 100, m_heightPercent = 100, m_hSkew = 0, m_vSkew = 0;
    bool m_changed = false;
    double m_frameWidth = 0, m_frameHeight = 0;
    bool m_dragging = false;
    bool m_centerPressed = false;
    bool m_finished = false;
    bool m_selectionTarget = false;
    bool m_quietActivation = false;
    KTShortcut* m_shortcut = nullptr;
    bool m_listening = false;
    QList<QPointer<KTShortcut>> m_heldToolKeys;
    QList<int> m_pendingErrors;
    QMenu* m_transformMenu = nullptr;
    double m_ratio = 1.0;
    QVector<QPointF> m_baseCorners;
    double m_aspect = 1.0;
    QCursor m_rotateCursor, m_moveCursor;
    int m_warpRows = 0, m_warpColumns = 0;
    int m_pressedWarpNode = -1;
    bool m_warpNodeMoved = false, m_warpChanged = false;
    VLWarpGrid m_warpOffsets;
    bool m_embedded = false;
    QGraphicsSceneMouseEvent* m_startPress = nullptr;
    bool m_startedByMouse = false;
    bool m_pointsMode = false, m_hasSelection = false, m_severalLayers = false, m_backToWarp = false;
    bool m_pathSelected = false;
    // The transformed path's row, and the path moved so that the frame's
    // offset (the top-left of the initial rectangle) is its origin: all of
    // it for a path target, its selected points for a points target.
    int m_pathRow = -1;
    KTPath m_pathCopy;
    QVector<ControlPoint> m_pointNodes;
    TransformTarget m_target = TransformTarget::Layer;
    QRect m_initialRect;
    QPointF m_nudgeStep;
    int m_nudgeTimer = -10;
    QPointer<KTDocumentGuides> m_guides;
    GuideSnapWorker* m_snapWorker = nullptr;
    QPointF m_pressPosition;
    QVector<QPointF> m_pressQuad;
    QVector<QPointF> m_nodeSnapshot;
    QPointF m_skewK0, m_skewD1, m_skewD2;
    QVector<QPointF> m_skewPress;
    QActionGroup* m_contextGroup = nullptr;
    QActionGroup* m_editGroup = nullptr;
};
