/*
 * Draws a freehand or cornered outline with the pointer and turns it into a selection. Mouse
 * handlers add points to a PolylineItem, and the closing methods call ApplySelection, which has
 * BuildShapePath convert that item to a scene path. m_type holds the mode for the next outline,
 * while m_state says which gesture is running and decides how events and the path are treated. The
 * outline and the state must therefore stay in place until ApplySelection has run.
 */
#include "VLLassoAndPolygonTools.h"

#include "ControlNode.h"
#include "GeometryItem.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "PolylineItem.h"
#include "RoundedPolygonPath.h"
#include "VLActivateAction.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLSelectionToolbar.h"
#include "VLStringHelper.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>

#include <cmath>

namespace {

// Closer than this (view pixels) to the first corner closes the polygon.
constexpr double kCloseDistance = 5.0;

} // namespace

VLLassoAndPolygonTools::VLLassoAndPolygonTools()
    : VLUserInteractionSelectionTool(QStringLiteral("{00000000-0000-0000-0000-000000000044}"),
                                     QStringLiteral("Lasso and Polygon Tools"), QString(), 1)
{
    m_movingState = StateMoving;
}

VLLassoAndPolygonTools::~VLLassoAndPolygonTools() = default;

void VLLassoAndPolygonTools::Initialize()
{
    VLUserInteractionSelectionTool::Initialize();
    if (KToolBoxButton* button = GetToolBoxButton()) {
        auto* menu = new QMenu(button);
        button->setMenu(menu);
        // setDefaultAction also copies the action's checked state to the button, so the next line
        // sets it back to whether the tool itself is active.
        connect(menu, &QMenu::triggered, button, [this, button](QAction* action) {
            button->setDefaultAction(action);
            button->setChecked(GetActivateAction() && GetActivateAction()->IsChecked());
        });
        auto* group = new QActionGroup(menu);
        // Picking one mode unchecks the other, and both then emit toggled. That is why OnLasso and
        // OnPolygon ignore a false value.
        group->setExclusive(true);
        m_lasso = new QAction(VLIconHelper::DisabledIcon(QStringLiteral("theme:lasso_sel.png")),
                              tr("Lasso selection tool"), this);
        m_polygon = new QAction(VLIconHelper::DisabledIcon(QStringLiteral("theme:polygon_sel.png")),
                                tr("Polygon selection tool"), this);
        for (QAction* action : {m_lasso, m_polygon}) {
            action->setCheckable(true);
            action->setIconVisibleInMenu(true);
            menu->addAction(action);
            group->addAction(action);
        }
        connect(m_lasso, &QAction::toggled, this, &VLLassoAndPolygonTools::OnLasso);
        connect(m_polygon, &QAction::toggled, this, &VLLassoAndPolygonTools::OnPolygon);
        button->setDefaultAction(m_lasso);
        button->setChecked(false);
        button->SetShortcut(QKeySequence(Qt::Key_L));
        button->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_L));
    }
    CreateSelectionBar();
    KestCommand::SetIcon(QStringLiteral("VLSelectionTool:lasso"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:lasso_sel_24.png"))));
    KestCommand::SetIcon(QStringLiteral("VLSelectionTool:polygon"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:polygon_sel_24.png"))));
}

QString VLLassoAndPolygonTools::GetModeName() const
{
    if (m_type == 3)
        return QStringLiteral("Lasso");
    if (m_type == 4)
        return QStringLiteral("Polygon");
    return QString();
}

void VLLassoAndPolygonTools::OnLasso(bool checked)
{
    if (!checked)
        return;
    m_type = 3;
    if (m_bar)
        m_bar->SetIcon(QStringLiteral("theme:lasso_sel.png"));
}

void VLLassoAndPolygonTools::OnPolygon(bool checked)
{
    if (!checked)
        return;
    m_type = 4;
    if (m_bar)
        m_bar->SetIcon(QStringLiteral("theme:polygon_sel.png"));
}

// Triggering the action updates the bar's icon through the toggled slots and the button through
// the menu. m_type is still set by hand, because an action that is already checked emits no
// toggled and the actions may not exist. Any type but 4 becomes the lasso, so 0 gives 3.
void VLLassoAndPolygonTools::RestoreShapeType(int type)
{
    QAction* action = type == 4 ? m_polygon : m_lasso;
    if (action)
        action->activate(QAction::Trigger);
    m_type = type == 4 ? 4 : 3;
}

// Null when there is no outline or it is not a polyline; callers check for it.
PolylineItem* VLLassoAndPolygonTools::Item() const
{
    return qobject_cast<PolylineItem*>(GetOutline());
}

QPolygonF VLLassoAndPolygonTools::GetOutlinePoints() const
{
    PolylineItem* item = Item();
    return item ? item->mapToScene(item->points()) : QPolygonF();
}

// Measures in view pixels, so the closing zone keeps its size on screen at any zoom. An offset of
// (3, 3) gives about 4.24 and counts as close, while (3, 4) gives exactly 5 and does not. Without
// a view or nodes the answer is 1e9, which is far from closing.
double VLLassoAndPolygonTools::ViewDistanceToFirst() const
{
    VLDocumentView* view = GetDocumentView();
    if (!view || !m_firstNode || !m_movingNode)
        return 1e9;
    const QPointF first = view->mapFromScene(m_firstNode->scenePos());
    const QPointF moving = view->mapFromScene(m_movingNode->scenePos());
    return std::hypot(first.x() - moving.x(), first.y() - moving.y());
}

// The distance comes from the moving corner and not from scenePos, so that corner has to be moved
// before the cursor is updated, as OnMouseMove does.
int VLLassoAndPolygonTools::ShapeCursorState(const QPointF& scenePos)
{
    if (m_state == StatePolygon && ViewDistanceToFirst() < kCloseDistance)
        return 6;
    return VLUserInteractionSelectionTool::ShapeCursorState(scenePos);
}

// ---- gestures ---------------------------------------------------------------

void VLLassoAndPolygonTools::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                          const Tablet::TabletProperties&)
{
    // Further polygon corners are set on release by PolygonClick, so presses during an open
    // outline do nothing here.
    if (button != Qt::LeftButton || m_state != StateIdle)
        return;
    m_pressPoint = pos;
    if (BeginMove(pos, StateMoving))
        return;
    if (!GetDocument() || (m_type != 3 && m_type != 4))
        return;
    BeginShapeGesture(m_type == 3 ? StateLasso : StatePolygon);
    auto* item = static_cast<PolylineItem*>(GeometryItem::ItemFactory(4));
    ShowOutline(item);
    const QPointF local = item->mapFromScene(pos);
    if (m_type == 3) {
        item->addPoint(local);
    } else {
        // Two corners start at the same spot: the first stays, the second follows the pointer. The
        // release of this same press then reaches PolygonClick with two points and almost no
        // distance, and is ignored there.
        m_firstNode = item->addPoint(local);
        m_movingNode = item->addPoint(local);
    }
}

void VLLassoAndPolygonTools::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                                         const Tablet::TabletProperties&)
{
    PolylineItem* item = Item();
    // The polygon's corner follows first, so the closing cursor shows where
    // the pointer is now.
    if (m_state == StatePolygon && m_movingNode && (buttons == Qt::LeftButton || buttons == Qt::NoButton))
        m_movingNode->setPos(m_movingNode->parentItem()->mapFromScene(pos));
    UpdateCursor(pos);
    if (buttons != Qt::LeftButton)
        return;
    if (m_state == StateLasso && item)
        item->addPoint(item->mapFromScene(pos));
    else if (m_state == StateMoving)
        FollowMove(pos);
}

void VLLassoAndPolygonTools::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button == Qt::RightButton) {
        if (m_state == StateIdle && HasSelection())
            OpenContextMenu(pos);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    VLDocumentView* view = GetDocumentView();
    if (m_state == StateLasso) {
        // While the view pans, letting go of the button ends the pan drag and leaves the lasso
        // open. OnKeyReleased finishes it once Space is up.
        if (!(view && view->IsPanningEnabled()))
            FinishLasso();
    } else if (m_state == StatePolygon) {
        PolygonClick(pos);
    } else if (m_state == StateMoving) {
        FinishMove(pos);
    }
}

void VLLassoAndPolygonTools::PolygonClick(const QPointF& pos)
{
    PolylineItem* item = Item();
    if (!item || !m_movingNode)
        return;
    const double distance = ViewDistanceToFirst();
    const QPointF local = item->mapFromScene(pos);
    // The count includes the moving corner, so two points mean a single fixed one. A release near
    // it is dropped, which covers the opening click; a release further away, as after a drag,
    // fixes the second corner and brings the count to 3.
    if (item->points().size() <= 2) {
        if (distance < kCloseDistance)
            return;
        m_movingNode->setPos(local);
        m_movingNode = item->addPoint(local);
    } else if (distance < kCloseDistance) {
        // Passing the first corner's own position snaps the moving corner onto it, however the
        // pointer was off by a few pixels.
        ClosePolygon(m_firstNode ? m_firstNode->scenePos() : pos);
    } else {
        // The old moving corner stays where the last mouse move put it, and a new one takes over
        // following the pointer.
        m_movingNode = item->addPoint(local);
    }
}

// The first click of the pair has normally fixed a corner here already, so the moving corner is a
// spare that BuildShapePath drops.
void VLLassoAndPolygonTools::OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button == Qt::LeftButton && m_state == StatePolygon)
        ClosePolygon(pos);
}

void VLLassoAndPolygonTools::ClosePolygon(const QPointF& pos)
{
    if (m_movingNode)
        m_movingNode->setPos(m_movingNode->parentItem()->mapFromScene(pos));
    // Has to come before the gesture ends, because it reads the outline item and m_state to build
    // the path and choose the label.
    ApplySelection();
    EndGesture();
    m_firstNode = nullptr;
    m_movingNode = nullptr;
    ReturnToIdle();
}

void VLLassoAndPolygonTools::FinishLasso()
{
    ApplySelection();
    EndGesture();
    ReturnToIdle();
}

QPainterPath VLLassoAndPolygonTools::BuildShapePath() const
{
    PolylineItem* item = Item();
    if (!item)
        return QPainterPath();
    QPainterPath path;
    const int radius = m_bar ? m_bar->GetRadius() : 0;
    if (m_state == StatePolygon) {
        // The last point is the moving corner and not one the user set. With points A, B, C and M,
        // the path uses A, B, C and closes from C back to A.
        QPolygonF corners = item->points();
        if (!corners.isEmpty())
            corners.removeLast();
        if (radius > 0) {
            path = RoundedPolygonPath(corners, radius);
        } else {
            path.addPolygon(corners);
            path.closeSubpath();
        }
    } else {
        // The lasso's path is taken as drawn; the bar's corner radius has no effect on it.
        path = item->path();
    }
    return item->mapToScene(path);
}

void VLLassoAndPolygonTools::ApplySelection()
{
    const QPainterPath path = BuildShapePath();
    ApplyOptions options;
    if (m_state == StatePolygon) {
        options.text = tr("Polygon selection");
        options.icon = QStringLiteral("VLSelectionTool:polygon");
    } else {
        options.text = tr("Lasso selection");
        options.icon = QStringLiteral("VLSelectionTool:lasso");
    }
    options.logSource = "src\\VLLassoAndPolygonTools";
    options.logLine = 1322;
    options.logUnknownLine = 1347;
    ApplyShape(path, options);
}

// Clearing both nodes with the outline makes ViewDistanceToFirst answer 1e9 and keeps later moves
// from touching a discarded corner.
void VLLassoAndPolygonTools::EndOutline()
{
    DropOutline();
    m_firstNode = nullptr;
    m_movingNode = nullptr;
}

void VLLassoAndPolygonTools::Cancel()
{
    if (m_state == StateMoving) {
        // Finishing at the press point makes the total displacement zero, which undoes the move.
        FinishMove(m_pressPoint);
        return;
    }
    if (m_state != StateLasso && m_state != StatePolygon)
        return;
    m_state = StateIdle;
    m_spacePanning = false;
    EndOutline();
    EndGesture();
}

// Commits whatever gesture is running. A polygon closes at its moving corner, falling back to the
// pointer when that node is gone.
void VLLassoAndPolygonTools::Finish()
{
    if (m_state == StateLasso)
        FinishLasso();
    else if (m_state == StatePolygon)
        ClosePolygon(m_movingNode ? m_movingNode->scenePos() : PointerScenePos());
    else if (m_state == StateMoving)
        FinishMove(PointerScenePos());
}

void VLLassoAndPolygonTools::OnKeyPressed(int key)
{
    if (HandleSelectionKey(key, true))
        return;
    if (key == Qt::Key_Space && (m_state == StateLasso || m_state == StatePolygon)) {
        if (VLDocumentView* view = GetDocumentView()) {
            view->EnablePanning(true);
            view->EnableAutoscroll(false);
            m_spacePanning = true;
        }
    }
}

void VLLassoAndPolygonTools::OnKeyReleased(int key)
{
    if (HandleSelectionKey(key, false) || key != Qt::Key_Space)
        return;
    VLDocumentView* view = GetDocumentView();
    const bool panned = m_spacePanning;
    m_spacePanning = false;
    if (m_state == StateLasso) {
        // With the button still down the drawing goes on and the mouse release ends it. With the
        // button up, that release came during panning and was skipped, so the lasso ends here.
        if (!(QApplication::mouseButtons() & Qt::LeftButton))
            FinishLasso();
    } else if (m_state == StatePolygon && view && (panned || view->IsPanningEnabled())) {
        // The view may have ended its own panning on the same release.
        view->EnablePanning(false);
        view->EnableAutoscroll(m_bar && m_bar->IsAutoscroll());
    }
}
