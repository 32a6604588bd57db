#pragma once

// The base of the selection tools (marquee, lasso, magic wand). Its filter
// replaces the interaction tool's: while a backup round reads the document
// every pointer event is swallowed, and so is every scene pointer event
// while the view pans. Otherwise scene presses, moves, releases and double
// clicks reach the handlers (a left press first forbids panning, a left
// release allows it again) and the viewport's hover enter and leave reach
// OnHoverEnter / OnHoverLeave; no tablet events, no axis lock.
//
// The conventions every selection tool shares live here as protected
// operations (docs/tools.md, "Selection tools"):
// - the combine mode comes from the tool's VLSelectionToolbar; Shift, Alt
//   (AltGr) and Control are pushed to the bar only while the tool is idle
//   (PushModifiers) and only while the document has a selection: without
//   one, Shift and Alt shape the drag rectangle (ConstrainedDragRect);
// - one cursor per combine mode, the arrow over a selected pixel in replace
//   mode (UpdateCursor);
// - a left press on a selected pixel (alpha 128 or more) in replace mode
//   drags the selection: BeginMove, FollowMove, FinishMove, one "Move
//   selection" row when the whole-pixel delta is not zero;
// - a shape gesture locks the document and follows the bar's autoscroll
//   (BeginShapeGesture, EndGesture);
// - the user values "<name without blanks>/Mode", ".../Feather", ".../Type",
//   ".../CornerRadius", ".../Autoscroll", ".../Active";
// - a finished outline (scene units) is applied by ApplyShape: the mask is
//   built on the global thread pool behind the "Selection processing:"
//   dialog, feathered by the bar, and pushed as one MWSelectionCommand.
// Gesture state 0 is idle and 1 applying; the tools number their own
// gestures from 2 and name their moving state to the base.

#include "GeometryItem.h"
#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>

class KTDocumentInterface;
class MWSelectionCommand;
class MWSelectionCommandData;
class VLSelectionToolbar;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class VLUserInteractionSelectionTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    // What a background build of a selection mask works from (its own copy).
    struct ProcessingData
    {
        QPainterPath path;   // the outline in scene units
        double scale = 1.0;  // scene units to image pixels
        int feather = 0;     // radius in pixels, 0 none
        QSize size;          // the canvas
        QRect* placement = nullptr;
        std::atomic<int>* cancel = nullptr;  // 1 once the user cancelled
    };

    VLUserInteractionSelectionTool(const QString& id, const QString& name, const QString& translatableName,
                                   int number, QObject* parent = nullptr);
    ~VLUserInteractionSelectionTool() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool IsAllowChange() override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnActivationChanged(bool active) override;
    void ShowToolUI(bool show) override;
    void UpdateCursor(const QPointF& scenePos) override;
    void SaveSettings() override;
    void LoadSettings() override;

    // The normalised drag rectangle from start to end in scene units, both
    // clamped into the canvas; without a selection Shift makes it a square
    // of the smaller side and Alt centres it on start, shrinking it until
    // the mirrored corner stays inside the canvas.
    QRectF ConstrainedDragRect(const QPointF& start, const QPointF& end) const;

    // The mask of an outline: the path scaled to pixels, its bounds widened
    // by 3 f + 1 for a feather f and clipped to the canvas, filled and
    // feathered; empty when that leaves nothing. Emits ProcessingRange and
    // ProcessingValue (from the calling thread) and stops between two steps
    // once the cancel flag is set.
    VLImage<KTRGBA32i, 128, 128> BuildSelectionMask(ProcessingData data);

    VLSelectionToolbar* GetSelectionBar() const { return m_bar; }
    int GetGestureState() const { return m_state; }
    int GetCursorState() const { return m_cursorState; }
    double GetPixelRatio() const { return m_pixelRatio; }

    // Test seam: called on the build's thread before each builder step with
    // the step's number (null removes it).
    static void SetBuildStepHookForTesting(std::function<void(int)> hook);

signals:
    void ProcessingRange(int min, int max);
    void ProcessingValue(int value);

public slots:
    // The bar's mode changed: the cursor follows at the pointer.
    void OnSelectionOptions(int);
    void OnSelectionMode(int mode);

protected:
    enum GestureState { StateIdle = 0, StateApplying = 1 };

    // The bar: no parent, titled "Selection toolbar", filed with the tool
    // bar manager, replace mode, its mode changes to OnSelectionOptions.
    void CreateSelectionBar();
    // The shape type stored as ".../Type" and its restoration on load.
    virtual int GetShapeType() const;
    virtual void RestoreShapeType(int type);
    // The cursor state of a shape gesture (the mode's by default).
    virtual int ShapeCursorState(const QPointF& scenePos);

    KTDocumentInterface* GetDocument() const;
    bool HasSelection() const;
    bool IsOnSelectedPixel(const QPointF& scenePos) const;
    // 2 to 5 for replace, unite, subtract, intersect; -1 for mode 0.
    int ModeCursorState() const;
    void SetCursorState(int state);
    void PushModifiers();

    // The move rule: true (state movingState, press and origin kept) when a
    // left press at pos moves the selection.
    bool BeginMove(const QPointF& pos, int movingState);
    void FollowMove(const QPointF& pos);
    // Ends the move at pos (a row when the delta is not zero), then
    // unlocks, autoscroll off, idle, modifiers pushed.
    void FinishMove(const QPointF& pos);

    // Lock, autoscroll as the bar says, then the state.
    void BeginShapeGesture(int state);
    // Unlock, autoscroll off, panning off when on.
    void EndGesture();
    // Idle and the modifiers pushed.
    void ReturnToIdle();

    // The selection outline style on an item of the view's scene, which
    // becomes the outline DropOutline deletes later.
    void ShowOutline(GeometryItem* item);
    void DropOutline();
    GeometryItem* GetOutline() const { return m_outline; }

    // The apply procedure. Names the log source and its two lines.
    struct ApplyOptions
    {
        QString text;
        QString icon;
        bool memoryCheck = false;
        bool copyUndoForSubtract = false;
        const char* logSource = "";
        int logLine = 0;
        int logUnknownLine = 0;
    };
    void ApplyShape(const QPainterPath& path, const ApplyOptions& options);

    // The keys every selection tool handles; true when the key was used.
    // Shift or Alt without a selection go to OnConstraintKey.
    bool HandleSelectionKey(int key, bool pressed);
    virtual void OnConstraintKey() {}

    // Emits the context menu's signal at the scene point (view, global).
    void OpenContextMenu(const QPointF& scenePos);
    QString SettingKey(const char* format) const;

    VLSelectionToolbar* m_bar = nullptr;
    int m_state = StateIdle;
    int m_cursorState = 0;
    int m_movingState = -1;
    // Replace, unite, subtract, intersect, close polygon.
    QCursor m_cursors[5];
    double m_pixelRatio = 1.0;
    QPointF m_pressPoint;
    QPointF m_selectionOrigin;

private:
    bool RouteSelectionSceneEvent(QEvent* event);
    void RunApply(const QPainterPath& path, const ApplyOptions& options, MWSelectionCommandData*& data,
                  MWSelectionCommand*& command);

    QPointF m_lastScenePos;
    QPointer<GeometryItem> m_outline;
    QPointer<KTDocumentInterface> m_lockedDocument;
};
