/*
 * Turns mouse events on the scene into selection gestures and applies a finished shape to the
 * document's selection as an undoable command. A press can move the existing selection through
 * BeginMove, FollowMove and FinishMove, or start a shape with BeginShapeGesture; the finished path
 * goes to ApplyShape, which builds a mask on a pool thread behind a progress window. m_state ties
 * the steps together: cursor, modifier keys and Escape depend on it, and ReturnToIdle has to close
 * a gesture. Pointer positions are in scene units and are multiplied by m_pixelRatio to reach
 * document pixels.
 */
#include "VLUserInteractionSelectionTool.h"

#include "FeatheredMaskBuilder.h"
#include "GeometryItem.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTOperationProgressDlg.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLCompose.h"
#include "VLDocumentView.h"
#include "VLEngineLog.h"
#include "VLPixelRatioRound.h"
#include "VLPointerEvents.h"
#include "VLSelectionContextMenu.h"
#include "VLSelectionPainter.h"
#include "VLSelectionToolbar.h"
#include "VLThemeCursor.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolWidgetManager.h"
#include "KToolBoxButton.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QGraphicsSceneMouseEvent>
#include <QPixmap>
#include <QTransform>
#include <QtConcurrent>

#include <cmath>
#include <exception>
#include <new>

#include <sys/mman.h>

namespace {

// Called with the step index before each step of a mask build, on the pool thread. The build reads
// it without a lock, so set it only while no build runs.
std::function<void(int)> g_buildStepHook;

QPointF Clamped(const QPointF& point, const QRectF& bounds)
{
    // For a QRectF, right() is x plus width, so a point on the far edge of the canvas counts as
    // inside and stays where it is.
    return QPointF(qBound(bounds.left(), point.x(), bounds.right()), qBound(bounds.top(), point.y(), bounds.bottom()));
}

// The mode of the bar to the selection operation.
SelectionCommandData::LogicalOp CombineOperation(int state)
{
    // State 1 and any unknown number end in Replace. The order differs from the enum-like look of
    // the list: 3 is Subtract and 4 is Intersect, matching the cursors at index 2 and 3.
    switch (state) {
    case 2:
        return SelectionCommandData::Unite;
    case 4:
        return SelectionCommandData::Intersect;
    case 3:
        return SelectionCommandData::Subtract;
    default:
        return SelectionCommandData::Replace;
    }
}

// The canvas rectangle the build allocates for an outline in pixels: its
// bounds, widened for the feather, clipped to the canvas.
QRect MaskPlacement(const QPainterPath& path, int feather, const QSize& size)
{
    const QRectF exact = path.boundingRect();
    QRect bounds = exact.toRect();
    // An outline whose rounded bounds have no width or height selects nothing, even if it touches
    // a pixel: one from x 10.1 to 10.4 rounds to 10 on both sides. The test comes before the
    // feather, which would otherwise make such bounds non-empty.
    if (bounds.isEmpty())
        return bounds;
    // Every pixel the outline touches: rounded bounds would cut the
    // anti-aliased edge of an outline that starts inside a pixel.
    bounds = exact.toAlignedRect();
    if (feather > 0) {
        // A feather of 5 reaches 16 pixels, so an outline from 100 to 200 gets a mask from 84 to
        // 216 before the canvas clips it.
        const int reach = 3 * feather + 1;
        bounds.adjust(-reach, -reach, reach, reach);
    }
    // An outline wholly off the canvas gives an empty rectangle here, which BuildSelectionMask
    // answers with an empty mask.
    return bounds & QRect(QPoint(0, 0), size);
}

QPainterPath ScaledPath(const QPainterPath& path, double scale)
{
    // Takes a path from scene units to document pixels; at a ratio of 1 the path is returned
    // without mapping its points.
    return scale != 1.0 ? QTransform::fromScale(scale, scale).map(path) : path;
}

} // namespace

VLUserInteractionSelectionTool::VLUserInteractionSelectionTool(const QString& id, const QString& name,
                                                               const QString& translatableName, int number,
                                                               QObject* parent)
    : VLUserInteractionTool(id, name, translatableName, number, parent),
      m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
    // Positions are multiplied by the ratio, so zero would collapse every point onto the origin.
    if (m_pixelRatio <= 0.0)
        m_pixelRatio = 1.0;
    // The order is fixed by SetCursorState, which shows index state - 2: the four bar modes first,
    // then one more cursor for state 6.
    m_cursors[0] = VLThemeCursor("theme:replace_sel_cursor.png", 8, 7);
    m_cursors[1] = VLThemeCursor("theme:unite_sel_cursor.png", 8, 7);
    m_cursors[2] = VLThemeCursor("theme:subtract_sel_cursor.png", 8, 7);
    m_cursors[3] = VLThemeCursor("theme:intersect_sel_cursor.png", 8, 7);
    m_cursors[4] = VLThemeCursor("theme:close_polygon_cursor.png", 7, 7);
}

VLUserInteractionSelectionTool::~VLUserInteractionSelectionTool()
{
    delete m_outline.data();
}

void VLUserInteractionSelectionTool::SetBuildStepHookForTesting(std::function<void(int)> hook)
{
    g_buildStepHook = std::move(hook);
}

// ---- event filter -----------------------------------------------------------

bool VLUserInteractionSelectionTool::eventFilter(QObject* watched, QEvent* event)
{
    // The filter acts only on the scene and viewport this tool has registered, and only while it
    // is active. Events of other objects take the default path.
    const bool scene = IsActive() && FilteredScene() && watched == FilteredScene();
    const bool viewport = IsActive() && FilteredViewport() && watched == FilteredViewport();
    if (!scene && !viewport)
        return QObject::eventFilter(watched, event);
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    // While a backup runs, pointer input is swallowed before it can reach a handler that changes
    // the document. Other events still go on.
    if (adapter && adapter->IsBackupRunning() && IsPointerInputEvent(event->type()))
        return true;
    VLDocumentView* view = GetDocumentView();
    const bool panning = view && view->IsPanningAllowed() && view->IsPanningEnabled();
    // While the view pans, the scene's pointer events are consumed here, so dragging the canvas
    // does not also draw a shape.
    if (scene)
        return panning ? IsPointerInputEvent(event->type()) : RouteSelectionSceneEvent(event);
    // The viewport serves only for hover, which the scene branch does not report. These events are
    // never consumed, so the view still gets its own Enter and Leave.
    if (!panning && event->type() == QEvent::Enter)
        OnHoverEnter(PointerScenePos());
    else if (!panning && event->type() == QEvent::Leave)
        OnHoverLeave(PointerScenePos());
    return false;
}

bool VLUserInteractionSelectionTool::RouteSelectionSceneEvent(QEvent* event)
{
    // Only the mouse cases cast: the scene passes events of other classes
    // (hover, wheel, keys) through here too.
    VLDocumentView* view = GetDocumentView();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        // Panning is barred from left press to left release, so a gesture cannot turn into a pan
        // halfway. It is barred before OnMousePress and allowed again only after OnMouseRelease,
        // which keeps both handlers inside the barred span.
        if (mouse->button() == Qt::LeftButton && view)
            view->AllowPanning(false);
        // The press sets the starting point, so the first move after it reports the press position
        // as its previous one.
        m_lastScenePos = mouse->scenePos();
        OnMousePress(mouse->scenePos(), mouse->button(), mouse->buttons(), Tablet::TabletProperties());
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        OnMouseMove(mouse->scenePos(), m_lastScenePos, mouse->buttons(), Tablet::TabletProperties());
        // Updated after the handler has run: OnMouseMove needs the position before this move as
        // its second argument.
        m_lastScenePos = mouse->scenePos();
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        OnMouseRelease(mouse->scenePos(), mouse->button(), mouse->buttons());
        if (mouse->button() == Qt::LeftButton && view)
            view->AllowPanning(true);
        return true;
    }
    case QEvent::GraphicsSceneMouseDoubleClick: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        OnDoubleClick(mouse->scenePos(), mouse->button(), mouse->buttons());
        return true;
    }
    default:
        return false;
    }
}

// ---- common overrides -------------------------------------------------------

bool VLUserInteractionSelectionTool::IsAllowChange()
{
    return m_state == StateIdle;
}

void VLUserInteractionSelectionTool::OnViewDetached(VLDocumentView*)
{
    // Forgets which cursor was set, because the next view has not been given one. Otherwise
    // SetCursorState would take an equal state for no change and skip it.
    m_cursorState = 0;
}

void VLUserInteractionSelectionTool::OnActivationChanged(bool active)
{
    if (active) {
        // Keys already held when the tool becomes active count at once, without waiting for the
        // next key event.
        PushModifiers();
        return;
    }
    // The bar outlives the activation, so held keys are cleared from it here; their release may
    // never reach an inactive tool.
    if (m_bar)
        m_bar->SetModifiers({});
    m_cursorState = 0;
}

void VLUserInteractionSelectionTool::ShowToolUI(bool show)
{
    if (!show)
        return;
    // The tool has a bar but no tool widget, so the widget area is emptied. Hiding is not handled
    // here: a call with false does nothing.
    VLToolWidgetManager::Activate(nullptr);
    VLToolBarManager::Activate(m_bar);
}

void VLUserInteractionSelectionTool::UpdateCursor(const QPointF& scenePos)
{
    int state = -1;
    if (m_state == StateIdle) {
        // In Replace mode a press on a selected pixel starts a move, as BeginMove tests the same
        // two conditions. The plain cursor of state 1 announces that.
        if (m_bar && m_bar->GetState() == VLSelectionToolbar::Replace && IsOnSelectedPixel(scenePos))
            state = 1;
        else
            state = ModeCursorState();
    } else if (m_state == m_movingState) {
        state = 1;
    } else if (m_state != StateApplying) {
        // While a shape is being applied no branch matches and state stays -1, which
        // SetCursorState ignores, so the cursor is left as it is.
        state = ShapeCursorState(scenePos);
    }
    SetCursorState(state);
}

int VLUserInteractionSelectionTool::ShapeCursorState(const QPointF&)
{
    // The position is not used here: by default a shape in progress shows the cursor of the bar's
    // mode.
    return ModeCursorState();
}

int VLUserInteractionSelectionTool::ModeCursorState() const
{
    const int mode = m_bar ? m_bar->GetState() : 0;
    // Shifts the mode past the plain cursor states: Subtract, mode 3, becomes state 4 and so
    // m_cursors[2]. Without a bar the result is -1, which changes nothing.
    return mode >= 1 && mode <= 4 ? mode + 1 : -1;
}

void VLUserInteractionSelectionTool::SetCursorState(int state)
{
    // The range check guards the array: states 2 to 6 map to its indexes 0 to 4, states 0 and 1 to
    // the default cursor. Equal states are dropped to avoid setting the same cursor on every mouse
    // move.
    if (state < 0 || state > 6 || state == m_cursorState)
        return;
    m_cursorState = state;
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(state >= 2 ? m_cursors[state - 2] : QCursor());
}

void VLUserInteractionSelectionTool::OnSelectionOptions(int)
{
    VLDocumentView* view = GetDocumentView();
    if (!view || !IsActive())
        return;
    // A new mode needs a new cursor even when the mouse rests, so the current pointer position
    // stands in for a move event.
    UpdateCursor(PointerScenePos());
}

void VLUserInteractionSelectionTool::OnSelectionMode(int mode)
{
    if (m_bar)
        m_bar->SetState(mode + 1);
}

void VLUserInteractionSelectionTool::CreateSelectionBar()
{
    // A second call keeps the existing bar and its settings, and avoids connecting the signal
    // twice.
    if (m_bar)
        return;
    m_bar = new VLSelectionToolbar(nullptr);
    m_bar->setWindowTitle(tr("Selection toolbar"));
    RegisterToolUI(m_bar, nullptr);
    // Set before the signal is connected, so the starting state does not call OnSelectionOptions.
    m_bar->SetState(VLSelectionToolbar::Replace);
    connect(m_bar, &VLSelectionToolbar::StateChanged, this, &VLUserInteractionSelectionTool::OnSelectionOptions);
}

// ---- settings ---------------------------------------------------------------

QString VLUserInteractionSelectionTool::SettingKey(const char* format) const
{
    QString name = GetName();
    // Spaces are dropped from the name: a tool named "My Tool" stores its mode under
    // "MyTool/Mode". LoadSettings and SaveSettings both build their keys here, and renaming a tool
    // cuts it off from its stored values.
    name.remove(QLatin1Char(' '));
    return QString::fromLatin1(format).arg(name);
}

int VLUserInteractionSelectionTool::GetShapeType() const
{
    return 1;
}

void VLUserInteractionSelectionTool::RestoreShapeType(int) {}

void VLUserInteractionSelectionTool::LoadSettings()
{
    if (!m_bar)
        return;
    m_bar->SetState(ReadIntSetting(SettingKey("%1/Mode"), 1));
    m_bar->SetFeather(ReadIntSetting(SettingKey("%1/Feather"), 0));
    RestoreShapeType(ReadIntSetting(SettingKey("%1/Type"), 1));
    m_bar->SetRadius(ReadIntSetting(SettingKey("%1/CornerRadius"), 0));
    // The default is what the bar shows now, so a missing value leaves autoscroll unchanged.
    m_bar->SetAutoscroll(ReadIntSetting(SettingKey("%1/Autoscroll"), m_bar->IsAutoscroll() ? 1 : 0) != 0);
    const bool active = ReadIntSetting(SettingKey("%1/Active"), 0) != 0;
    if (VLActivateAction* action = GetActivateAction()) {
        action->SetChecked(active);
        // The button copies the state read back from the action, not the stored value, so the two
        // agree whatever the action made of it.
        if (KToolBoxButton* button = GetToolBoxButton())
            button->setChecked(action->IsChecked());
    }
}

void VLUserInteractionSelectionTool::SaveSettings()
{
    // Without a bar there is nothing to read, and the stored values are left untouched. The keys
    // must stay the same as in LoadSettings.
    if (!m_bar)
        return;
    VLActivateAction* action = GetActivateAction();
    VLApplication::SetUserValue(SettingKey("%1/Active"), int(action && action->IsChecked()));
    VLApplication::SetUserValue(SettingKey("%1/Mode"), int(m_bar->GetClearState()));
    VLApplication::SetUserValue(SettingKey("%1/Feather"), m_bar->GetFeather());
    VLApplication::SetUserValue(SettingKey("%1/Type"), GetShapeType());
    VLApplication::SetUserValue(SettingKey("%1/CornerRadius"), m_bar->GetRadius());
    VLApplication::SetUserValue(SettingKey("%1/Autoscroll"), int(m_bar->IsAutoscroll()));
}

// ---- the document -----------------------------------------------------------

KTDocumentInterface* VLUserInteractionSelectionTool::GetDocument() const
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    // Null at any link, be it view, model or document, comes out as null; callers test only the
    // result.
    return model ? model->GetDocument() : nullptr;
}

bool VLUserInteractionSelectionTool::HasSelection() const
{
    KTDocumentInterface* document = GetDocument();
    return document && document->HasSelection();
}

bool VLUserInteractionSelectionTool::IsOnSelectedPixel(const QPointF& scenePos) const
{
    KTDocumentInterface* document = GetDocument();
    if (!document || !document->HasSelection())
        return false;
    // The position is rounded to whole scene units first and scaled after: 10.6 becomes 11 and, at
    // a ratio of 2, pixel 22, not 21.
    const QPointF whole = QPointF(scenePos.toPoint());
    const QPoint pixel = (whole * m_pixelRatio).toPoint();
    // Geometry and mask are read under one lock so that they belong together. There must be no
    // return between lock and unlock.
    document->LockSelectionMaskForRead();
    const QRect geometry = document->GetSelectionGeometry();
    bool selected = false;
    if (geometry.contains(pixel)) {
        // The mask covers only the selection's rectangle, so the pixel is made relative to its
        // corner: pixel (22, 40) in a selection at (20, 30) is read at (2, 10). The contains test
        // above keeps this index inside the mask.
        const QPoint at = pixel - geometry.topLeft();
        // A pixel counts as selected from 0x80000000 up, the upper half of the unsigned 32-bit
        // range; a fainter feathered edge cannot be grabbed.
        selected = document->GetSelectionMask().GetPixel(at.x(), at.y()).value >= 0x80000000u;
    }
    document->UnlockSelectionMask();
    return selected;
}

void VLUserInteractionSelectionTool::PushModifiers()
{
    // Keys reach the bar only when idle. During a gesture the mode stays as it was at the start,
    // and Shift or Alt can shape the outline instead.
    if (!m_bar || m_state != StateIdle)
        return;
    VLSelectionToolbar::KeyModifiers flags;
    if (KestAppKeyHook::KeyState(Qt::Key_Alt) || KestAppKeyHook::KeyState(Qt::Key_AltGr))
        flags |= VLSelectionToolbar::Alt;
    if (KestAppKeyHook::KeyState(Qt::Key_Shift))
        flags |= VLSelectionToolbar::Shift;
    if (KestAppKeyHook::KeyState(Qt::Key_Control))
        flags |= VLSelectionToolbar::Control;
    m_bar->SetModifiers(flags);
}

// ---- moving the selection ---------------------------------------------------

bool VLUserInteractionSelectionTool::BeginMove(const QPointF& pos, int movingState)
{
    KTDocumentInterface* document = GetDocument();
    // A refusal changes no state, so the caller is free to start a shape with the same press.
    if (!m_bar || !document || m_bar->GetState() != VLSelectionToolbar::Replace || !IsOnSelectedPixel(pos))
        return false;
    // The two points differ in unit: the press is in scene units, the selection's corner in
    // document pixels. FollowMove and FinishMove rely on that.
    m_pressPoint = pos;
    m_selectionOrigin = QPointF(document->GetSelectionGeometry().topLeft());
    m_state = movingState;
    return true;
}

void VLUserInteractionSelectionTool::FollowMove(const QPointF& pos)
{
    if (KTDocumentInterface* document = GetDocument())
        document->MoveToSelection(((pos - m_pressPoint) * m_pixelRatio + m_selectionOrigin).toPoint());
}

void VLUserInteractionSelectionTool::FinishMove(const QPointF& pos)
{
    KTDocumentInterface* document = GetDocument();
    VLDocumentView* view = GetDocumentView();
    // The delta is rounded once and used both for the final position and for the command, so undo
    // goes back by exactly the distance moved.
    const QPoint delta = ((pos - m_pressPoint) * m_pixelRatio).toPoint();
    if (document) {
        document->MoveToSelection(m_selectionOrigin.toPoint() + delta);
        // A click without a drag has a zero delta and leaves no step in the history.
        if (!delta.isNull() && view && view->GetHistory()) {
            auto* data = new MoveCommandData;
            data->SetDelta(delta);
            // The empty lists name no layers and no masks: the step concerns the selection alone.
            data->SetLayers({});
            data->SetMasks({});
            auto* command = new MoveCommand(document, false);
            command->setText(tr("Move selection"));
            command->SetCommandData(data);
            view->GetHistory()->push(command);
        }
    }
    EndGesture();
    ReturnToIdle();
}

// ---- shape gestures ---------------------------------------------------------

void VLUserInteractionSelectionTool::BeginShapeGesture(int state)
{
    KTDocumentInterface* document = GetDocument();
    // Remembered only when Lock succeeds, so that EndGesture does not release a lock held by
    // someone else.
    m_lockedDocument = document && document->Lock() ? document : nullptr;
    if (VLDocumentView* view = GetDocumentView())
        view->EnableAutoscroll(m_bar && m_bar->IsAutoscroll());
    m_state = state;
}

void VLUserInteractionSelectionTool::EndGesture()
{
    // Only the lock the gesture took: the document's lock is one flag, and
    // a move takes none.
    if (m_lockedDocument && m_lockedDocument == GetDocument())
        m_lockedDocument->Unlock();
    // Cleared even when nothing was unlocked, so a second EndGesture does no harm and a stale
    // pointer is not compared later.
    m_lockedDocument = nullptr;
    if (VLDocumentView* view = GetDocumentView()) {
        view->EnableAutoscroll(false);
        if (view->IsPanningEnabled())
            view->EnablePanning(false);
    }
}

void VLUserInteractionSelectionTool::ReturnToIdle()
{
    // The state has to change first: PushModifiers does nothing unless the tool is idle, and keys
    // pressed or released during the gesture would otherwise not reach the bar.
    m_state = StateIdle;
    PushModifiers();
}

void VLUserInteractionSelectionTool::ShowOutline(GeometryItem* item)
{
    // At most one outline exists at a time. Passing null therefore just removes the current one.
    DropOutline();
    if (!item)
        return;
    m_outline = item;
    if (VLDocumentView* view = GetDocumentView()) {
        // Adding the item gives the scene ownership of it; m_outline only keeps track. Without a
        // view or scene the item is still kept, and DropOutline copes with that.
        if (view->scene())
            view->scene()->addItem(item);
    }
    // The outline must not be dragged or selected as a scene item, since the tool itself handles
    // the mouse.
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    item->setAnimated(40, 6, new VLSelectionPainter(item));
    item->startAnimate();
}

void VLUserInteractionSelectionTool::DropOutline()
{
    if (!m_outline)
        return;
    GeometryItem* item = m_outline;
    // The member is cleared before the item is taken apart, so a nested call finds no outline and
    // returns.
    m_outline = nullptr;
    // removeItem hands ownership back to the caller, which is why the item must then be deleted
    // here. deleteLater puts that off to the event loop, as the item may still be in use further
    // up the call stack.
    if (item->scene())
        item->scene()->removeItem(item);
    item->deleteLater();
}

QRectF VLUserInteractionSelectionTool::ConstrainedDragRect(const QPointF& start, const QPointF& end) const
{
    KTDocumentInterface* document = GetDocument();
    const QSize size = document ? document->GetDocumentSize() : QSize();
    const QRectF bounds = VLPixelRatioRound::MapToCanvas(QRectF(0, 0, size.width(), size.height()));
    // Both ends are clamped before the difference is taken, so a drag that leaves the canvas stops
    // at its edge.
    const QPointF s = Clamped(start, bounds);
    QPointF d = Clamped(end, bounds) - s;
    // Shift and Alt constrain the shape only without a selection. With one, HandleSelectionKey
    // passes them to the bar as modifiers, and they must not do both.
    if (!HasSelection()) {
        const Qt::KeyboardModifiers modifiers = KestAppKeyHook::keyboardModifiers();
        const bool square = modifiers & Qt::ShiftModifier;
        const bool centred = modifiers & Qt::AltModifier;
        const auto makeSquare = [&d]() {
            // The shorter side wins, which keeps the square inside the canvas, and the signs keep
            // the drag's direction: (30, -12) becomes (12, -12).
            const double side = std::min(std::abs(d.x()), std::abs(d.y()));
            if (std::abs(d.x()) != std::abs(d.y()))
                d = QPointF(std::copysign(side, d.x()), std::copysign(side, d.y()));
        };
        if (square)
            makeSquare();
        if (centred) {
            // Shrinks until the mirrored corner needs no clamping; each turn
            // shortens d, so a few turns settle it.
            for (int turn = 0; turn < 64; ++turn) {
                // On a 100 by 100 canvas with start (10, 50) and d (30, 5), the mirrored corner
                // (-20, 45) is clamped to (0, 45), so d becomes (-10, -5). The next mirror, (20,
                // 55), fits, and the result runs from (0, 45) to (20, 55).
                const QPointF mirror = s - d;
                const QPointF clamped = Clamped(mirror, bounds);
                if (clamped == mirror)  // QPointF compares fuzzily
                    break;
                d = clamped - s;
                // Clamping may have shortened just one side, so the square has to be restored on
                // each turn.
                if (square)
                    makeSquare();
            }
            // d can have changed sign in the loop, so the corners may be in reverse order until
            // normalized.
            return QRectF(s - d, s + d).normalized();
        }
    }
    return QRectF(s, s + d).normalized();
}

// ---- keys and the context menu ---------------------------------------------

bool VLUserInteractionSelectionTool::HandleSelectionKey(int key, bool pressed)
{
    // Without a document window the key is reported as handled and has no effect.
    if (!GetDocumentWidget())
        return true;
    const bool shiftOrAlt = key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr;
    if (shiftOrAlt && HasSelection()) {
        // Which key it was does not matter here: PushModifiers reads the state of all modifier
        // keys afresh, so press and release take the same path.
        PushModifiers();
        return true;
    }
    if (key == Qt::Key_Shift || key == Qt::Key_Alt) {
        // Press and release both come here, so an outline in progress can take up or drop the
        // constraint without a mouse move.
        OnConstraintKey();
        return true;
    }
    if (key == Qt::Key_AltGr)
        return true;
    // Relies on the order of the state numbers: only a state above StateApplying can be cancelled,
    // so a new gesture state has to be numbered above it. Otherwise Escape is passed on.
    if (pressed && key == Qt::Key_Escape && m_state > StateApplying) {
        Cancel();
        return true;
    }
    return false;
}

void VLUserInteractionSelectionTool::OpenContextMenu(const QPointF& scenePos)
{
    VLDocumentView* view = GetDocumentView();
    if (!view)
        return;
    // The position goes from scene to viewport to screen coordinates; the menu needs the last of
    // these.
    const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(scenePos));
    emit VLSelectionContextMenu::Instance()->ShowSelectionContextMenu(global);
}

// ---- the apply path ---------------------------------------------------------

namespace {

// A flat mask of zeros in memory the system maps afresh: its pages are
// first touched by the fill's bands on the pool (where a cleared buffer
// would be written whole on this thread first), in large pages where the
// system gives them, so a mask of tens of megabytes costs a few dozen page
// faults instead of thousands, and pixels outside the outline are never
// written by us.
VLImageRGBA32 ZeroedMask(const QSize& size)
{
    // Each factor is widened before multiplying: 50000 by 50000 pixels would already overflow a
    // 32-bit int. The size must not be empty, since mmap refuses a length of zero;
    // BuildSelectionMask returns before that.
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * sizeof(KTRGBA32i);
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The exception crosses from the pool thread to the one that waits for the future, and ends in
    // the warning of ApplyShape.
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    // The image takes over the mapping. munmap needs the length, so the byte count travels to the
    // deleter in the context pointer.
    return VLImageRGBA32(size.width(), size.height(), static_cast<KTRGBA32i*>(memory),
                         [](void* context, void* data) { ::munmap(data, reinterpret_cast<std::size_t>(context)); },
                         reinterpret_cast<void*>(bytes));
}

} // namespace

VLImageRGBA32 VLUserInteractionSelectionTool::BuildSelectionMask(ProcessingData data)
{
    const QPainterPath path = ScaledPath(data.path, data.scale);
    // Runs on a pool thread and works from its own copy of the data, apart from the two pointers
    // placement and cancel, which lead into the caller's frame. RunApply must therefore not return
    // before this is done.
    const QRect placement = MaskPlacement(path, data.feather, data.size);
    if (data.placement)
        *data.placement = placement;
    if (placement.isEmpty()) {
        // With no pixels to fill, a range of one step that is done at once still brings the
        // progress to its end.
        emit ProcessingRange(0, 1);
        emit ProcessingValue(1);
        return VLImageRGBA32();
    }
    VLImageRGBA32 mask = ZeroedMask(placement.size());
    // The path is shifted into the mask's own coordinates: with a placement at (84, 84), canvas
    // point (100, 100) lies at (16, 16) in the mask.
    FeatheredMaskBuilder builder(&mask, path.translated(-placement.topLeft()), data.feather);
    const int count = builder.GetStepCount();
    emit ProcessingRange(0, count);
    for (int i = 0; i < count; ++i) {
        // Cancelling takes effect between steps, never inside one. The mask is then only partly
        // filled, and RunApply discards it.
        if (data.cancel && data.cancel->load(std::memory_order_acquire) != 0)
            break;
        if (g_buildStepHook)
            g_buildStepHook(i);
        builder.Step();
        emit ProcessingValue(i + 1);
    }
    return mask;
}

void VLUserInteractionSelectionTool::ApplyShape(const QPainterPath& path, const ApplyOptions& options)
{
    // Both pointers live outside the try block and are filled by reference, so the handlers can
    // release what RunApply had made when it failed.
    MWSelectionCommandData* data = nullptr;
    MWSelectionCommand* command = nullptr;
    const auto cleanUp = [&]() {
        DropOutline();
        // The command is deleted in place of its data, not along with it; the data is deleted
        // directly only while no command exists.
        if (command)
            delete command;
        else
            delete data;
    };
    try {
        RunApply(path, options, data, command);
    } catch (const std::exception& error) {
        VLLogUnexpected(options.logSource, options.logLine, error);
        cleanUp();
        QApplication::restoreOverrideCursor();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred."), KTMessageBox::Close);
    } catch (...) {
        VLLogUnexpectedUnknown(options.logSource, options.logUnknownLine);
        cleanUp();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred.\nApplication will stop!"),
                              KTMessageBox::Close);
        // The exception goes on to the caller, which then cannot finish the gesture in the usual
        // way, so the document's lock is given back here.
        EndGesture();
        throw;
    }
}

void VLUserInteractionSelectionTool::RunApply(const QPainterPath& path, const ApplyOptions& options,
                                              MWSelectionCommandData*& data, MWSelectionCommand*& command)
{
    KTDocumentInterface* document = GetDocument();
    VLDocumentView* view = GetDocumentView();
    if (!document || !view || !m_bar)
        return;
    // The selection before is read here and recorded after the progress
    // window's loop: the history stays where it is until the step is in.
    const KestHistoryHold hold(view->GetHistory());
    // Size, feather and mode are read before the progress window opens, since its event loop could
    // let them change during the build.
    const QSize canvas = document->GetDocumentSize();
    const int feather = m_bar->GetFeather();
    if (options.memoryCheck && KTDocumentManager::Instance()) {
        // What the build will allocate: the bounds in pixels, widened for
        // the feather, inside the canvas, four bytes a pixel.
        const QRect allocated = MaskPlacement(ScaledPath(path, m_pixelRatio), feather, canvas);
        const quint64 bytes = quint64(qMax(0, allocated.width())) * quint64(qMax(0, allocated.height())) * 4;
        if (!KTDocumentManager::Instance()->CheckAvailableMemory(bytes)) {
            KTMessageBox::Critical(nullptr, tr("Warning"), tr("Not enough memory to continue. Please close some files."),
                                   KTMessageBox::Close, KTMessageBox::Close);
            DropOutline();
            return;
        }
    }
    const int state = m_bar->GetState();
    SelectionCommandData::LogicalOp operation = CombineOperation(state);
    // From here IsAllowChange refuses and PushModifiers leaves the bar alone, also inside the
    // progress window's event loop. This method does not reset the state; the caller has to do so
    // with ReturnToIdle.
    m_state = StateApplying;
    DropOutline();
    const bool hadSelection = document->HasSelection();
    // A click that draws nothing, with nothing selected, leaves no step in the history. If there
    // is a selection, the empty path goes on and replaces it with an empty mask.
    if (operation == SelectionCommandData::Replace && path.boundingRect().toRect().isNull() && !hadSelection)
        return;

    KTOperationProgressDlg dialog(KTMdiArea::MainWindow(), {});
    dialog.SetProgressLabel(tr("Selection processing:"));
    // The signals are emitted on the pool thread, while the window may be touched only on its own;
    // the queued connection carries the values across.
    connect(this, &VLUserInteractionSelectionTool::ProcessingRange, &dialog, &KTOperationProgressDlg::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &VLUserInteractionSelectionTool::ProcessingValue, &dialog, &KTOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);
    QRect placement;
    // Shared with the build through a pointer: written here when the window is cancelled, read
    // there between steps.
    std::atomic<int> cancel{0};
    ProcessingData processing;
    processing.path = path;
    processing.scale = m_pixelRatio;
    processing.feather = feather;
    processing.size = canvas;
    processing.placement = &placement;
    processing.cancel = &cancel;
    QFutureWatcher<VLImageRGBA32> watcher;
    QFuture<VLImageRGBA32> future =
        QtConcurrent::run(QThreadPool::globalInstance(), [this, processing]() { return BuildSelectionMask(processing); });
    watcher.setFuture(future);
    if (dialog.Exec(true) == 0)
        cancel.store(1, std::memory_order_release);
    // Waits even after a cancel, because the build still uses placement and cancel, which end with
    // this frame. An exception from the build is rethrown to this thread.
    watcher.waitForFinished();
    if (cancel.load(std::memory_order_acquire) != 0) {
        future.waitForFinished();
        return;
    }
    const VLImageRGBA32 mask = future.result();

    data = new MWSelectionCommandData;
    // The state before the step is recorded along with whether there was a selection at all, as an
    // empty mask alone would not say so.
    data->SetNoUndoSelection(!hadSelection);
    if (hadSelection) {
        const QPoint origin = document->GetSelectionGeometry().topLeft();
        const VLImageRGBA32& current = document->GetSelectionMask();
        // With this option a subtract stores its undo pixels in a newly allocated image, filled
        // from the current mask and tiled the same way.
        if (options.copyUndoForSubtract && operation == SelectionCommandData::Subtract) {
            VLImageRGBA32 copy(current.Width(), current.Height(), current.IsTiled());
            ComposeSource(current, current.GetImageRect(), copy, copy.GetImageRect());
            data->SetUndoSel(origin, copy);
        } else {
            data->SetUndoSel(origin, current);
        }
    } else {
        data->SetUndoSel(QPoint(0, 0), VLImageRGBA32());
        // With nothing selected there is nothing to combine with: a shape drawn in Subtract or
        // Intersect mode becomes the new selection.
        operation = SelectionCommandData::Replace;
    }
    // The mask covers only the placement rectangle, so its corner on the canvas has to go with it.
    data->SetRedoSel(placement.topLeft(), mask, operation);
    command = new MWSelectionCommand(document, true);
    command->setText(options.text);
    command->SetIcon(options.icon);
    command->SetCommandData(data);
    KestUndoStack* history = view->GetHistory();
    MWSelectionCommand* pushed = command;
    // Both pointers are cleared before the push: from then on the history owns the command, and
    // the clean-up in ApplyShape must not delete it a second time if push throws.
    command = nullptr;
    data = nullptr;
    if (history)
        history->push(pushed);
    else
        delete pushed;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tested after the push, on the selection the document has by then. An empty selection gives
    // no warning; a heavily feathered small shape, with no pixel above the threshold, does.
    const bool warn = document->HasSelection() && !document->HasAboveSelected(127);
    // The wait cursor is taken off before the message box opens, which has to be answered with the
    // mouse.
    QApplication::restoreOverrideCursor();
    if (warn)
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Velmora"),
                              tr("Warning. No pixels are more than 50% selected.\nThe selection edges will not be "
                                 "visible."),
                              KTMessageBox::Close);
}
