// The handle drags of the free transform tool with their guide snapping, its
// keys, and its one-step rotations and flips (TransformationToolPrivate).

#include "TransformationTool_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTDocumentSelectionLockerForRead.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VLCompose.h"
#include "VLTransformImage.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "TransformGeometry.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"
#include "TransformationThread.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLMenuManager.h"
#include "VLTransformToolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineF>
#include <QMatrix4x4>
#include <QMenu>
#include <QPointer>
#include <QTimerEvent>

#include <atomic>

namespace {

// Names the class as translation context explicitly, since a free function has no tr() of its own.
QString DragText(const char* text)
{
    return QCoreApplication::translate("TransformationToolPrivate", text);
}

// Tells the key handling to stay away while another window wants the keys: a visible dialog, or a
// visible top-level widget whose parent is a visible combo box or slider spin box, which is how
// their drop-downs appear.
bool PopupOrDialogOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<QDialog*>(widget) || widget->inherits("KTDialog"))
            return true;
        QWidget* parent = widget->parentWidget();
        if (parent && parent->isVisible() && (qobject_cast<QComboBox*>(parent) || parent->inherits("VLSpinBoxWithSlider")))
            return true;
    }
    return false;
}

} // namespace

// ---- the common ending of a drag step -------------------------------------------------

void TransformationToolPrivate::CommonEnding(const QPointF& c0, const QPointF& c1, const QPointF& c2, const QPointF& c3)
{
    // Each frame change made by a handle ends here with the corners in node order 0, 2, 4, 6. The
    // transform is always derived anew from the corners rather than multiplied onto the last one.
    m_transform = CalculateTransform(c0, c1, c2, c3);
    UpdateToolBarValues(m_transform);
    emit TransformationChange();
    // Only a drag or an arrow-key nudge renders from here, with steps that may replace one
    // another. A caller outside a drag, such as QuickRotate, has to post the transform itself.
    if (m_dragging)
        m_thread->PostLatestTransform(m_transform);
}

void TransformationToolPrivate::MoveNodes(const QPointF& from, const QPointF& to)
{
    if (m_controlPoints.size() < 9)
        return;
    // A pure move needs no control quadrilateral, so one left by an earlier skew, distort or
    // perspective step is taken back.
    m_thread->ClearControlNodes();
    const QPointF d = to - from;
    for (int i = 0; i < m_controlPoints.size(); ++i) {
        ControlNode* node = m_controlPoints[i]->node;
        // With a snapshot the offset counts from the press, so steps don't add up: a node pressed
        // at x 100 with offsets 4 and then 7 goes to 104 and then 107. Without one it counts from
        // the current position, which is what lets repeated nudges accumulate.
        const QPointF start = i < m_nodeSnapshot.size() ? m_nodeSnapshot[i] : node->scenePos();
        const QPointF target = start + d;
        // setPos works in the parent item's coordinates, while the target is in scene coordinates.
        node->setPos(node->parentItem() ? node->parentItem()->mapFromScene(target) : target);
    }
    CommonEnding(m_controlPoints[0]->node->scenePos(), m_controlPoints[2]->node->scenePos(),
                 m_controlPoints[4]->node->scenePos(), m_controlPoints[6]->node->scenePos());
}

void TransformationToolPrivate::RotateNodes(double angle, const QPointF& pivot)
{
    if (m_controlPoints.size() < 9)
        return;
    // Qt applies the left factor first: pivot to the origin, turn, then back. For 90 degrees about
    // (10, 10), the point (20, 10) becomes (10, 0), then (0, 10), and ends at (10, 20), which is
    // clockwise on screen.
    const QTransform turn =
        QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform().rotate(angle) * QTransform::fromTranslate(pivot.x(), pivot.y());
    QVector<QPointF> n = NodePositions();
    for (QPointF& p : n)
        p = turn.map(p);
    UpdateEdgeNodes(n);
    CommonEnding(n[0], n[2], n[4], n[6]);
}

// Computes the frame from the corners stored at the press and the current pointer, not from the
// previous step. It can therefore run again for an unmoved pointer, which the key handlers do when
// Shift or Alt changes.
void TransformationToolPrivate::ScaleDrag(const QPointF& pointer)
{
    m_thread->ClearControlNodes();
    if (m_pressedNode < 0 || m_pressedNode > 7 || m_pressQuad.size() != 4)
        return;
    const Qt::KeyboardModifiers modifiers = KestAppKeyHook::keyboardModifiers();
    QVector<QPointF> corners;
    // On false the step is dropped whole: frame, transform and m_lastDrag stay as they were.
    if (!ScaleFrameStep(m_baseCorners, m_pressQuad, m_pressedNode, pointer, modifiers & Qt::AltModifier,
                        modifiers & Qt::ShiftModifier, m_aspect, &corners))
        return;
    // Only the even entries, the corners, are filled; the edge entries are still (0, 0) when
    // UpdateEdgeNodes gets them.
    QVector<QPointF> n(8);
    for (int i = 0; i < 4; ++i)
        n[2 * i] = corners[i];
    UpdateEdgeNodes(n);
    CommonEnding(corners[0], corners[1], corners[2], corners[3]);
    m_lastDrag = pointer;
}

void TransformationToolPrivate::SkewDrag(const QPointF& last, const QPointF& pointer)
{
    QVector<QPointF> n = NodePositions();
    if (n.size() != 8 || m_pressedNode < 0 || m_pressedNode > 7)
        return;
    const int i = m_pressedNode;
    // An odd node is the middle of an edge: both corners of that edge slide along it by the
    // pointer's movement projected on it. With node 0 at (0, 0), node 1 at (50, 0) and a movement
    // of (10, 7), the factor is 500 / 2500 = 0.2, so both corners move by (10, 0).
    if (i % 2 == 1) {
        const QPointF e = n[i] - n[i - 1];
        QPointF m = n[i];
        const double ee = QPointF::dotProduct(e, e);
        // A collapsed edge has no direction to project on; the node then stays put and the shift
        // is zero, instead of a division by zero.
        if (ee != 0.0)
            m = n[i] + QPointF::dotProduct(e, pointer - last) / ee * e;
        else
            VL_LOG(QStringLiteral("Arithmetic error."));
        const QPointF d = m - n[i];
        n[i - 1] += d;
        n[(i + 1) % 8] += d;
    } else {
        // A corner may slide along only one of its two edges, as they lay at the press. The
        // pointer is projected on both lines and the longer way from the press position wins: with
        // edges along the axes and a pull of (10, 3), the corner moves to (10, 0).
        const QPointF a = ProjectPointOnLine(pointer, m_skewD1, m_skewK0);
        const QPointF b = ProjectPointOnLine(pointer, m_skewD2, m_skewK0);
        n[i] = QLineF(m_skewK0, a).length() > QLineF(m_skewK0, b).length() ? a : b;
    }
    UpdateEdgeNodes(n);
    n = NodePositions();
    CommonEnding(n[0], n[2], n[4], n[6]);
    m_thread->SetControlNodes(n);
}

// Moves corners freely by the pointer's last movement, so it builds on the current frame and needs
// the caller to advance m_lastDrag after each step.
void TransformationToolPrivate::DistortDrag(const QPointF& last, const QPointF& pointer)
{
    QVector<QPointF> n = NodePositions();
    if (n.size() != 8 || m_pressedNode < 0 || m_pressedNode > 7)
        return;
    const QPointF d = pointer - last;
    const int i = m_pressedNode;
    // An edge node carries the corners on both sides with it; the modulo closes the ring, so node
    // 7 moves nodes 6 and 0.
    if (i % 2 == 1) {
        n[(i + 7) % 8] += d;
        n[(i + 1) % 8] += d;
    } else {
        n[i] += d;
    }
    UpdateEdgeNodes(n);
    n = NodePositions();
    CommonEnding(n[0], n[2], n[4], n[6]);
    m_thread->SetControlNodes(n);
}

void TransformationToolPrivate::PerspectiveDrag(const QPointF& last, const QPointF& pointer)
{
    // An edge node has no opposite corner to mirror, so it behaves as in distort.
    if (m_pressedNode % 2 == 1) {
        DistortDrag(last, pointer);
        return;
    }
    QVector<QPointF> n = NodePositions();
    if (n.size() != 8 || m_pressedNode < 0 || m_skewPress.size() != 4)
        return;
    const int i = m_pressedNode;
    const QPointF a = ProjectPointOnLine(pointer, m_skewD1, m_skewK0);
    const QPointF b = ProjectPointOnLine(pointer, m_skewD2, m_skewK0);
    // m_skewPress: nodes i + 1, i + 7, i + 2, i + 6 at the press.
    if (QLineF(m_skewK0, a).length() > QLineF(m_skewK0, b).length()) {
        // The neighbour on the chosen edge mirrors the corner about that edge's middle at the
        // press. With the corner at (0, 0) and the middle at (50, 0), pulling the corner to (10,
        // 0) puts the neighbour at 2 * 50 - 10 = 90, and the edge shrinks from both ends.
        n[i] = a;
        n[(i + 2) % 8] = 2 * m_skewPress[0] - a;
        // The neighbour on the other edge goes back to its place at the press; otherwise a pull
        // that changes direction midway would leave the shift of the first direction behind.
        n[(i + 6) % 8] = m_skewPress[3];
    } else {
        n[i] = b;
        n[(i + 6) % 8] = 2 * m_skewPress[1] - b;
        n[(i + 2) % 8] = m_skewPress[2];
    }
    UpdateEdgeNodes(n);
    n = NodePositions();
    CommonEnding(n[0], n[2], n[4], n[6]);
    m_thread->SetControlNodes(n);
}

// ---- guide snapping ----------------------------------------------------------

GuideSnapWorker::GuideSnapWorker(Nearest nearest, const QPointF& press)
    : m_nearest(std::move(nearest)), m_press(press), m_pointer(press)
{
    // Started in the body, after the members that Run reads have been initialized.
    m_thread = std::thread([this] { Run(); });
}

GuideSnapWorker::~GuideSnapWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // The thread may be asleep in its wait; it wakes, sees m_stop and leaves. A search already
    // running is waited out by the join, so the callback is no longer in use once the destructor
    // returns.
    m_changed.notify_all();
    m_thread.join();
}

// Replaces the waiting position instead of queueing it: pointer moves that arrive during a search
// collapse into one further search for the newest of them.
void GuideSnapWorker::SetPointer(const QPointF& pointer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pointer = pointer;
        ++m_posted;
    }
    m_changed.notify_one();
}

// Never waits for a search. The answer belongs to the last finished one and may lag behind the
// pointer; before the first has finished it is false, and the drag then follows the pointer
// unsnapped.
bool GuideSnapWorker::Snapped(QPointF* pointer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_snapped && pointer)
        *pointer = m_snappedPosition;
    return m_snapped;
}

void GuideSnapWorker::WaitHandled() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Equal counters mean that the newest posted position has been searched; m_stop releases a
    // waiter whose position will no longer be handled.
    m_handled.wait(lock, [this] { return m_done == m_posted || m_stop; });
}

void GuideSnapWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_done != m_posted; });
        if (m_stop)
            break;
        // The serial is taken together with the position. If position 5 is posted while 4 is being
        // searched, m_done becomes 4, still differs from m_posted, and the loop searches again at
        // once.
        const quint64 serial = m_posted;
        const QPointF pointer = m_pointer;
        // The search runs unlocked so that SetPointer and Snapped, called from mouse moves, don't
        // have to wait for it.
        lock.unlock();
        QPointF snapped;
        const bool snaps = m_nearest(pointer, pointer - m_press, &snapped);
        lock.lock();
        m_snapped = snaps;
        m_snappedPosition = snapped;
        m_done = serial;
        m_handled.notify_all();
    }
    m_handled.notify_all();
}

// ---- scene events -----------------------------------------------------------------------

bool TransformationToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    // False lets the event travel on in each case, so the scene and its items still get the
    // presses and moves that are handled here.
    if (!m_view || watched != m_view->GetScene())
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        OnSceneMouseMove(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMousePress:
        OnSceneMousePress(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        OnSceneMouseRelease(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

void TransformationToolPrivate::NodePressed(ControlNode* node)
{
    // Finds the index of the pressed node and freezes the geometry the drag modes measure against.
    // In warp mode the index alone is needed.
    m_pressedNode = -1;
    for (int i = 0; i < m_controlPoints.size(); ++i)
        if (m_controlPoints[i]->node == node)
            m_pressedNode = i;
    if (m_pressedNode < 0 || m_mode == Warp)
        return;
    const QVector<QPointF> n = NodePositions();
    // Corner drags of skew and perspective slide on the two edge lines as they are now.
    // Recomputing them from the moving frame would let the directions drift during the drag.
    if ((m_mode == Skew || m_mode == Perspective) && m_pressedNode % 2 == 0 && m_pressedNode < 8) {
        const int i = m_pressedNode;
        m_skewK0 = n[i];
        m_skewD1 = m_skewK0 - n[(i + 2) % 8];
        m_skewD2 = m_skewK0 - n[(i + 6) % 8];
        m_skewPress = {n[(i + 1) % 8], n[(i + 7) % 8], n[(i + 2) % 8], n[(i + 6) % 8]};
    }
    if (m_mode == Scale || m_mode == FreeTransform)
        m_pressQuad = {n[0], n[2], n[4], n[6]};
}

void TransformationToolPrivate::StopSnapping()
{
    // Deleting joins the worker's thread, so this may wait for a search in progress; with no
    // worker it does nothing.
    delete m_snapWorker;
    m_snapWorker = nullptr;
}

void TransformationToolPrivate::WaitSnappingForTesting() const
{
    if (m_snapWorker)
        m_snapWorker->WaitHandled();
}

// Decides what the following moves will do by setting m_operation, and takes the view's lock for
// the length of the drag. The lock, m_dragging and the panning ban set here are undone together in
// OnSceneMouseRelease.
void TransformationToolPrivate::OnSceneMousePress(QGraphicsSceneMouseEvent* event)
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!view || view->IsPanningEnabled())
        return;
    if (m_view->IsLocked()) {
        // Blocked makes OnSceneMouseMove ignore the pointer. During a drag the lock may be the
        // tool's own, so the running operation must not be overwritten.
        if (!m_dragging)
            m_operation = Blocked;
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (m_mode == Warp) {
            // Once the grid has been changed, the entries after the first are turned off.
            for (int i = 1; i < m_warpEntries.size(); ++i)
                m_warpEntries[i]->setEnabled(!m_warpChanged);
            m_warpMenu->popup(event->screenPos());
        } else {
            m_contextMenu->popup(event->screenPos());
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_view->Lock()) {
        m_operation = TransformMode_None;
        return;
    }
    m_dragging = true;
    AllowViewPanning(false);
    // The starting value for a press that hits nothing: a press beside the frame runs the mode
    // itself, for instance a rotation. The hits below override it.
    if (m_mode != Warp)
        m_operation = m_mode;
    // The marks of transformed path points take no press: the frame under
    // them does.
    auto isPointMark = [this](QGraphicsItem* candidate) {
        for (const ControlPoint& point : m_pointNodes)
            if (point.node == candidate)
                return true;
        return false;
    };
    QGraphicsItem* item = view->itemAt(view->mapFromScene(event->scenePos()));
    if (isPointMark(item))
        item = nullptr;
    // Nodes ignore the view's transformations; look for them at the scene
    // position as well, so a press on a node counts at any zoom.
    if (!item || item == m_frameItem) {
        for (QGraphicsItem* candidate : m_view->GetScene()->items(event->scenePos()))
            if ((candidate->type() == ControlNode::Type && !isPointMark(candidate)) || candidate == m_centerItem) {
                item = candidate;
                break;
            }
    }
    int nodeIndex = -1;
    for (int i = 0; i < m_controlPoints.size(); ++i)
        if (item && m_controlPoints[i]->node == item)
            nodeIndex = i;
    // A press on the centre mark must not drag the frame as well, so the moves that follow find no
    // operation to run.
    if (item && item == m_centerItem) {
        m_operation = TransformMode_None;
    } else if (nodeIndex >= 0) {
        m_pressedWarpNode = nodeIndex;
        if (m_mode == Warp && m_operation == Move)
            m_operation = TransformMode_None;
        else
            m_operation = m_mode;
        // When the index already matches, NodePressed has already stored this press and need not
        // run again.
        if (m_pressedNode != nodeIndex)
            NodePressed(m_controlPoints[nodeIndex]->node);
    } else if (item && item == m_frameItem && m_mode != Warp) {
        m_operation = Move;
    } else if (m_mode != Warp && m_frameItem && m_frameItem->path().contains(event->scenePos())) {
        m_operation = Move;
    }
    m_lastDrag = event->scenePos();
    m_pressPosition = event->scenePos();
    if (m_operation & 6) {
        // MoveNodes adds the full way from the press to the nodes' starting places. Without this
        // snapshot it would add that way to the already moved nodes at each step.
        m_nodeSnapshot.clear();
        for (ControlPoint* point : m_controlPoints)
            m_nodeSnapshot << point->node->scenePos();
        // The guide search gets a thread of its own, and only when there are guides. It works on
        // the four corners as they were at the press plus the pointer's offset, so it never reads
        // the scene's items.
        if (m_guides && m_guides->GetGuidesCount() != 0) {
            StopSnapping();
            QList<QPointF> corners;
            for (int i : {0, 2, 4, 6})
                if (i < m_nodeSnapshot.size())
                    corners << m_nodeSnapshot[i];
            QPointer<KTDocumentGuides> guides = m_guides;
            KTDocumentGuides* raw = guides.data();
            m_snapWorker = new GuideSnapWorker(
                [raw, corners](const QPointF& pointer, const QPointF& offset, QPointF* snapped) {
                    return raw->GetNearestGuide(corners, pointer, offset, *snapped);
                },
                m_pressPosition);
        }
    }
}

void TransformationToolPrivate::OnSceneMouseMove(QGraphicsSceneMouseEvent* event)
{
    if (m_centerPressed || m_operation == Blocked || !event)
        return;
    const QPointF p = event->scenePos();
    // Posted before the operation is chosen, so the search is under way by the time the move step
    // below asks for its answer.
    if (m_snapWorker)
        m_snapWorker->SetPointer(p);
    if (!m_dragging) {
        UpdateCursor(p);
        return;
    }
    // If a node turns out to be held while the operation is Move, the press was meant for the
    // node, and the mode's own operation takes over.
    if (m_operation == Move && m_pressedNode >= 0 && m_pressedNode < m_controlPoints.size() && m_mode != Move &&
        m_controlPoints[m_pressedNode]->node->mouseButtonState() == 1)
        m_operation = m_mode;
    // Free transform is three operations in one: a held node scales, a press inside the frame
    // moves, and what remains rotates.
    if (m_mode == FreeTransform) {
        if (m_pressedNode >= 0)
            m_operation = Scale;
        else if (m_operation != Move)
            m_operation = Rotate;
    }
    if (m_mode == Warp && m_operation == Warp && m_pressedWarpNode >= 0 && m_pressedWarpNode < m_controlPoints.size()) {
        m_warpNodeMoved = true;
        const int i = m_pressedWarpNode;
        const QPoint pi = p.toPoint();
        const QPoint b = m_controlPoints[0]->base.toPoint();
        // The node index splits into column and row: node 6 in a grid of 4 columns is stored at
        // [2][1]. Its value is the distance from the base of node 0, multiplied by m_ratio and
        // rounded, so a node at x 130 with the base at 100 and a ratio of 2 stores 60.
        m_warpOffsets[i % m_warpColumns][i / m_warpColumns] =
            QPointF(qRound((pi.x() - b.x()) * m_ratio), qRound((pi.y() - b.y()) * m_ratio));
        m_controlPoints[i]->node->setPos(p);
        emit WarpTransformationChange();
    }
    if (!(event->buttons() & Qt::LeftButton) && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    switch (m_operation.load()) {
    case Scale:
        if (m_pressedNode >= 0) {
            ScaleDrag(p);
            // Remembered so that pressing or releasing Shift or Alt can repeat the step at this
            // very place without a mouse move.
            m_pressPosition = p;
        }
        break;
    case Rotate: {
        m_thread->ClearControlNodes();
        // The centre mark can be dragged by the user, so the pivot is read from it at each step.
        if (m_centerItem)
            m_center = m_centerItem->scenePos();
        // angleTo counts counter-clockwise from 0 to 360 while RotateNodes turns clockwise, hence
        // the minus sign there. From the right of the centre to below it gives 270, and turning by
        // -270 is the wanted quarter turn clockwise.
        double a = QLineF(m_center, m_lastDrag).angleTo(QLineF(m_center, p));
        if (KestAppKeyHook::keyboardModifiers() == Qt::ShiftModifier) {
            a = SnappedRotationSweep(a);
            // m_lastDrag stays where it is, so small movements add up until they reach a snapping
            // step.
            if (a == 0.0)
                break;
            const QTransform back = QTransform::fromTranslate(-m_center.x(), -m_center.y()) * QTransform().rotate(-a) *
                                    QTransform::fromTranslate(m_center.x(), m_center.y());
            // The reference turns by the snapped angle only, not to the pointer, so the rest isn't
            // lost: if a sweep of 20 degrees snaps to 15, the other 5 count towards the next step.
            m_lastDrag = back.map(m_lastDrag);
        } else {
            m_lastDrag = p;
        }
        RotateNodes(-a, m_center);
        break;
    }
    case Skew:
        if (m_pressedNode >= 0)
            SkewDrag(m_lastDrag, p);
        // Skew, distort and perspective get the movement since the last event, so the reference
        // has to follow the pointer each time.
        m_lastDrag = p;
        break;
    case Distort:
        if (m_pressedNode >= 0)
            DistortDrag(m_lastDrag, p);
        m_lastDrag = p;
        break;
    case Perspective:
        if (m_pressedNode >= 0)
            PerspectiveDrag(m_lastDrag, p);
        m_lastDrag = p;
        break;
    case Move: {
        QPointF target = p;
        if (m_snapWorker) {
            QPointF snapped;
            if (m_snapWorker->Snapped(&snapped))
                target = snapped;
        }
        // Measured from the press to the guide position when the last search found one. Since the
        // nodes start from the snapshot, leaving a guide brings the frame back under the pointer
        // with no offset left over.
        MoveNodes(m_pressPosition, target);
        m_lastDrag = p;
        break;
    }
    default:
        break;
    }
}

void TransformationToolPrivate::OnSceneMouseRelease(QGraphicsSceneMouseEvent* event)
{
    if (!m_view || !m_dragging || event->button() != Qt::LeftButton)
        return;
    StopSnapping();
    // Has to be empty before a nudge by the arrow keys, which adds its steps to the current node
    // positions.
    m_nodeSnapshot.clear();
    if (m_mode != Warp)
        m_thread->PostTransform(m_transform);
    else if (m_warpNodeMoved)
        m_thread->PostTransform(QTransform());
    m_view->Unlock();
    AllowViewPanning(true);
    m_warpNodeMoved = false;
    m_dragging = false;
    m_operation = m_mode;
    m_pressedNode = -1;
    m_pressedWarpNode = -1;
    UpdateCursor(event->scenePos());
}

void TransformationToolPrivate::UpdateCursor(const QPointF& scenePos)
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!view)
        return;
    QGraphicsItem* item = view->itemAt(view->mapFromScene(scenePos));
    QCursor cursor(Qt::ArrowCursor);
    // Empty space around the frame is where the rotating modes start a turn. Over a control node
    // the plain arrow remains.
    if (!item)
        cursor = m_mode == Rotate || m_mode == FreeTransform ? m_rotateCursor : QCursor(Qt::ArrowCursor);
    else if (item == m_frameItem && m_mode != Warp)
        cursor = m_moveCursor;
    view->SetOverrideCursor(cursor);
}

// ---- one-step rotations and flips ------------------------------------------------------

namespace {

std::atomic<bool> s_failMaskCopy{false};

// Without a history the change is still made, but the command is deleted after its one run and
// can't be undone.
void PushOrRun(KestUndoStack* stack, KestCommand* command)
{
    if (stack) {
        stack->push(command);
    } else {
        command->redo();
        delete command;
    }
}

} // namespace

void TransformationToolPrivate::FailNextMaskCopyForTesting()
{
    s_failMaskCopy.store(true);
}

void TransformationToolPrivate::FlipLayer(bool horizontal)
{
    OneStepLayer(horizontal ? OneStep_FlipHorizontal : OneStep_FlipVertical, 0);
}

void TransformationToolPrivate::RotateLayer(double angle)
{
    OneStepLayer(OneStep_Rotate, angle);
}

// Transforms the one selected layer, or its mask if that is selected, in a single undoable
// command. With a selection, only the selected part is changed, by TransformSelectedPart. The undo
// data is gathered under the document lock, which is released on each way out and before the
// command runs.
void TransformationToolPrivate::OneStepLayer(int step, double angle)
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!document || !view)
        return;
    if (document->HasSelection()) {
        TransformSelectedPart(step, angle);
        return;
    }
    const QList<int> rows = SelectedRows();
    // The row count is tested first: with the operands swapped, a return for several rows would
    // leave the document locked.
    if (rows.size() != 1 || !LockDocument())
        return;
    const int row = rows[0];
    const uint index = uint(row + 1);
    const bool mask = view->GetModel() && view->GetModel()->GetMaskSelected(row);
    const QRect r = mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
    m_center = QRectF(r).center();
    VLImageRGBA32 undo;
    if (mask) {
        // The exchange clears the test flag as it reads it, so a single call fails and the next
        // one copies as usual.
        if (s_failMaskCopy.exchange(false) || !document->CopyLayerMask(index, undo)) {
            // Undo would put nothing back over the mask: push nothing.
            VL_LOG(QStringLiteral("Get mask error."));
            UnlockDocument();
            return;
        }
    } else {
        document->LockLayerForRead(index);
        if (const VLImageRGBA32* image = document->GetLayerImageForRead(index))
            undo = *image;
        document->UnlockLayer(index);
    }
    // The text transformation the layer has now travels with the command as its old transform.
    m_secondTransform = document->GetTextTransformation(index).toTransform();
    if (step == OneStep_FlipHorizontal) {
        m_transform = MirrorHorizontal(r);
    } else if (step == OneStep_FlipVertical) {
        m_transform = MirrorVertical(r);
    } else {
        QMatrix4x4 m;
        m.translate(float(m_center.x()), float(m_center.y()));
        m.rotate(float(angle), 0, 0, 1);
        m.translate(float(-m_center.x()), float(-m_center.y()));
        const QPointF moved = m.map(QPointF(r.topLeft()));
        // QTransform multiplies row vectors, so the matrix goes in transposed. It maps from the
        // image's own origin, so its translation is where the top left corner lands: a 40 by 20
        // layer at (10, 20) turned by 90 degrees gets (40, 10) and covers 20 to 40 across and 10
        // to 50 down.
        m_transform = QTransform(m(0, 0), m(1, 0), m(0, 1), m(1, 1), moved.x(), moved.y());
    }
    auto* data = new TransformCommandData;
    data->SetUndoLayerImage(index, undo, r.topLeft());
    data->SetTransform(m_transform);
    data->SetOldTransform(m_secondTransform);
    auto* command = new TransformCommand(document, mask);
    command->SetCommandData(data);
    command->setText(DragText("Transform"));
    UnlockDocument();
    PushOrRun(m_view->GetHistory(), command);
}

// Cuts the selected pixels out of the layer, transforms them, lays them over what is left and
// transforms the selection mask the same way. Everything is composed in separate images first; the
// document changes only when the two commands run.
void TransformationToolPrivate::TransformSelectedPart(int step, double angle)
{
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (!document || rows.size() != 1 || !LockDocument())
        return;
    const uint index = uint(rows[0] + 1);
    const QRect l = document->GetLayerRect(index);
    const QRect s = document->GetSelectionGeometry();
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    const QTransform x = step == OneStep_FlipHorizontal ? MirrorHorizontal(s)
                         : step == OneStep_FlipVertical ? MirrorVertical(s)
                                                        : RotationTransform(s, angle);
    const QRect landing = x.mapRect(QRectF(0, 0, s.width(), s.height())).toAlignedRect() & canvas;
    // Covers both the place the pixels leave and the place they reach. A 40 by 20 selection at
    // (10, 20) inside the layer that lands at (20, 10) as 20 by 40 gives a 40 by 40 area at (10,
    // 10).
    const QRect area = (s & l) | landing;
    // The selection misses the layer and its result misses the canvas, so there is nothing to
    // paint; the lock still has to be given back.
    if (area.isEmpty()) {
        UnlockDocument();
        return;
    }
    VLImageRGBA32 selection;
    {
        KTDocumentSelectionLockerForRead lock(document);
        selection = document->GetSelectionMask();
    }
    const QRect selectionRect(QPoint(0, 0), s.size());
    // The layer's pixels over the area (transparent beyond the layer): the
    // undo side, and the ground of the redo side.
    VLImageRGBA32 before(area.width(), area.height());
    VLImageRGBA32 part(s.width(), s.height());
    document->LockLayerForRead(index);
    if (const VLImageRGBA32* image = document->GetLayerImageForRead(index)) {
        const QRect inArea = area & l;
        // Three coordinate systems meet here: document, layer and area. The shared rectangle is
        // shifted by the layer's origin to read and by the area's origin to write.
        if (!inArea.isEmpty())
            ComposeSource(*image, inArea.translated(-l.topLeft()), before, inArea.translated(-area.topLeft()));
        const QRect inSelection = s & l;
        if (!inSelection.isEmpty())
            ComposeSource(*image, inSelection.translated(-l.topLeft()), part, inSelection.translated(-s.topLeft()));
    }
    document->UnlockLayer(index);
    // Weights the cut pixels by the selection, while the DestinationOut below weights the
    // remainder by its inverse. A half-selected pixel is thereby split: half of it moves and half
    // stays.
    Compose(selection, selectionRect, VLCompositionMode_DestinationIn, part, selectionRect);
    // The cut needs pixels of its own, because the untouched image is still wanted for undo.
    VLImageRGBA32 after = before.Clone();
    Compose(selection, selectionRect, VLCompositionMode_DestinationOut, after, s.translated(-area.topLeft()));
    VLImageRGBA32 moved(area.width(), area.height());
    // The transform leads from the selection's own origin to document coordinates; the shift added
    // after it leads on into the area image.
    const QTransform place = x * QTransform::fromTranslate(-area.left(), -area.top());
    // A turn by a free angle needs interpolation. A flip sends whole pixels to whole pixels, and
    // nearest neighbour keeps their values exact.
    if (step == OneStep_Rotate)
        BicubicTransformImage(part, place, moved);
    else
        NearestNeighbourTransformImage(part, place, moved);
    Compose(moved, moved.GetImageRect(), VLCompositionMode_SourceOver, after, after.GetImageRect());

    auto* paint = new LayerPaintCommandData;
    paint->SetLayerID(index);
    paint->SetUndoGeometry(l);
    paint->SetRedoGeometry(area);
    paint->SetUndoImage(before, QRect());
    paint->SetRedoImage(after, QRect());
    auto* paintCommand = new LayerPaintCommand(document, true);
    paintCommand->SetCommandData(paint);
    auto* selectionData = new TransformSelectionCommandData;
    selectionData->SetTransform(x);
    selectionData->SetUndoImage(selection, s.topLeft());
    auto* selectionCommand = new TransformSelectionCommand(document);
    selectionCommand->SetCommandData(selectionData);
    UnlockDocument();
    if (KestUndoStack* stack = m_view->GetHistory()) {
        // The macro makes pixels and selection one undo step, so undo can't bring back one without
        // the other.
        stack->beginMacro(DragText("Transform layer"), QStringLiteral("default"));
        stack->push(paintCommand);
        stack->push(selectionCommand);
        stack->endMacro();
    } else {
        for (KestCommand* command : {static_cast<KestCommand*>(paintCommand), static_cast<KestCommand*>(selectionCommand)}) {
            command->redo();
            delete command;
        }
    }
}

// Mirrors the selection mask about its own rectangle and leaves the layer's pixels alone.
void TransformationToolPrivate::FlipSelectionMask(bool horizontal)
{
    KTDocumentInterface* document = Document();
    if (!document || !m_view || !LockDocument())
        return;
    const QRect s = document->GetSelectionGeometry();
    VLImageRGBA32 mask;
    {
        KTDocumentSelectionLockerForRead lock(document);
        mask = document->GetSelectionMask();
    }
    auto* data = new TransformSelectionCommandData;
    data->SetUndoImage(mask, s.topLeft());
    data->SetTransform(horizontal ? MirrorHorizontal(s) : MirrorVertical(s));
    auto* command = new TransformSelectionCommand(document);
    command->SetCommandData(data);
    command->setText(DragText("Transform selection"));
    UnlockDocument();
    PushOrRun(m_view->GetHistory(), command);
    EnableSelectionEntries(SelectionEntriesAllowed());
}

// ---- flips and keys ---------------------------------------------------------------------------

void TransformationToolPrivate::FlipHorizontal()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_flip"), 84);
    // Outside a transformation the layer is flipped by a command of its own; inside one only the
    // frame is mirrored, and the result counts when the transformation is applied.
    if (!m_active) {
        if (CheckCanTransform(false, false))
            FlipLayer(true);
        return;
    }
    const bool warp = m_mode == Warp;
    if (warp) {
        // A warp grid can't be mirrored as a frame, so the warp is left for the flip and taken up
        // again at the end.
        m_backToWarp = true;
        LeaveWarpFrame();
    }
    QVector<QPointF> n = NodePositions();
    // Mirrors the corners about the centre: with the centre at 50, a corner at 20 goes to 80. The
    // corners keep their numbers, so the transform computed from them contains the mirroring.
    for (int i = 0; i < 8; i += 2)
        n[i].setX(2 * m_center.x() - n[i].x());
    UpdateEdgeNodes(n);
    m_transform = CalculateTransform(n[0], n[2], n[4], n[6]);
    UpdateToolBarValues(m_transform);
    emit TransformationChange();
    m_thread->PostTransform(m_transform);
    if (warp)
        WarpTransformActivated();
}

void TransformationToolPrivate::FlipVertical()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_flip"), 84);
    if (!m_active) {
        if (CheckCanTransform(false, false)) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FlipLayer(false);
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    const bool warp = m_mode == Warp;
    if (warp) {
        m_backToWarp = true;
        LeaveWarpFrame();
    }
    QVector<QPointF> n = NodePositions();
    for (int i = 0; i < 8; i += 2)
        n[i].setY(2 * m_center.y() - n[i].y());
    UpdateEdgeNodes(n);
    m_transform = CalculateTransform(n[0], n[2], n[4], n[6]);
    UpdateToolBarValues(m_transform);
    emit TransformationChange();
    m_thread->PostTransform(m_transform);
    if (warp)
        WarpTransformActivated();
}

void TransformationToolPrivate::FlipHorizontalSelection()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select_flip"), 192);
    if (m_active)
        return;
    // Set only around the check and the flip, so that CheckCanTransform judges the selection; left
    // on, it would affect later operations on layers.
    m_selectionTarget = true;
    if (CheckCanTransform(false))
        FlipSelectionMask(true);
    m_selectionTarget = false;
}

void TransformationToolPrivate::FlipVerticalSelection()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select_flip"), 192);
    if (m_active)
        return;
    m_selectionTarget = true;
    if (CheckCanTransform(false)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FlipSelectionMask(false);
        QApplication::restoreOverrideCursor();
    }
    m_selectionTarget = false;
}

void TransformationToolPrivate::KeyPressed(int key)
{
    // Keys typed while the toolbar has the focus belong to its fields.
    if (!m_toolBar->hasFocus() && m_view && m_active) {
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (PopupOrDialogOpen())
                return;
            if (key == Qt::Key_Escape)
                ResetClicked();
            else
                ApplyClicked();
            return;
        }
        if (QAction* command = HeldBackCommand(key)) {
            // Out of the key hook's filter first: the question is modal.
            QPointer<QAction> held(command);
            // Runs from the event loop once the key event is over. The guarded pointer turns null
            // if the action is destroyed in the meantime.
            QMetaObject::invokeMethod(this, [this, held] { EndThenRun(held); }, Qt::QueuedConnection);
            return;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
            VLDocumentView* view = m_view->GetView();
            // One nudge at a time: a second arrow key, or the repeat of the held one, finds the
            // timer set and is ignored. The value -10 stands for no timer.
            if ((QGuiApplication::mouseButtons() & Qt::LeftButton) || m_mode == Warp ||
                (view && view->IsPanningEnabled()) || m_nudgeTimer != -10)
                return;
            if (m_view->IsLocked()) {
                if (!m_dragging)
                    m_operation = Blocked;
                return;
            }
            if (!m_view->Lock())
                return;
            m_dragging = true;
            AllowViewPanning(false);
            const double zoom = view ? view->GetScale() : 1.0;
            // Below full size a step covers one pixel of the screen rather than of the document:
            // at a zoom of 0.25 it is 4 document pixels. From full size upwards it stays at 1.
            const double s = zoom >= 1 || zoom <= 0 ? 1.0 : 1.0 / zoom;
            m_nudgeStep = key == Qt::Key_Left   ? QPointF(-s, 0)
                          : key == Qt::Key_Up    ? QPointF(0, -s)
                          : key == Qt::Key_Right ? QPointF(s, 0)
                                                 : QPointF(0, s);
            m_operation = Move;
            // With no snapshot, MoveNodes starts from the current positions, so this first step
            // and each timer tick add up while the key is held.
            m_nodeSnapshot.clear();
            MoveNodes(QPointF(0, 0), m_nudgeStep);
            m_nudgeTimer = startTimer(100, Qt::CoarseTimer);
            return;
        }
    }
    // Shift and Alt change the result of a scale drag, so the step is repeated at the last pointer
    // position and the frame reacts without a mouse move.
    if ((m_mode == Scale || m_mode == FreeTransform) && m_pressedNode != -1 && m_pressedNode != 9 && m_dragging &&
        (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr))
        ScaleDrag(m_pressPosition);
}

QAction* TransformationToolPrivate::HeldBackCommand(int key) const
{
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || PopupOrDialogOpen())
        return nullptr;
    // Modifiers and key are joined into one value as Qt writes shortcuts, for example Ctrl and S.
    // Only a disabled command is returned, since an enabled one answers its shortcut by itself.
    const QKeySequence typed(int(KestAppKeyHook::keyboardModifiers()) | key);
    // The File menu's commands that a locked document turns off: Open,
    // Save, Save As and Print.
    for (int order : {1, 6, 7, 111}) {
        QAction* command = VLMenuManager::GetAction(VLMenuManager::FileMenu, order);
        if (command && !command->isEnabled() && command->shortcuts().contains(typed))
            return command;
    }
    return nullptr;
}

void TransformationToolPrivate::EndThenRun(QAction* command)
{
    // Time has passed since the key press: the transformation may have ended or the action may be
    // gone.
    if (!m_active || !command)
        return;
    // As leaving the tool: an unchanged frame just ends, a changed one asks
    // (Apply, Do not apply, Return back).
    if (!m_changed)
        ResetClicked();
    else if (!IsAllowChange())
        return;
    // Tested again because ending can fail, and because the command is of use only if the end of
    // the transformation has enabled it.
    if (!m_active && command->isEnabled())
        command->trigger();
}

void TransformationToolPrivate::KeyReleased(int key)
{
    // The release of any arrow key ends the nudge, even if another one started it. It closes what
    // KeyPressed opened: timer, view lock, panning ban and m_dragging.
    if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) && m_dragging &&
        m_view && m_nudgeTimer != -10) {
        killTimer(m_nudgeTimer);
        m_nudgeTimer = -10;
        if (m_mode != Warp)
            m_thread->PostTransform(m_transform);
        m_view->Unlock();
        AllowViewPanning(true);
        m_dragging = false;
        m_operation = m_mode;
    }
    if ((m_mode == Scale || m_mode == FreeTransform) && m_pressedNode != -1 && m_pressedNode != 9 && m_dragging &&
        (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr))
        ScaleDrag(m_pressPosition);
}

void TransformationToolPrivate::timerEvent(QTimerEvent* event)
{
    // Each tick moves the frame by one more step until KeyReleased kills the timer.
    if (event->timerId() == m_nudgeTimer)
        MoveNodes(QPointF(0, 0), m_nudgeStep);
}

void TransformationToolPrivate::Rotate180()
{
    QuickRotate(180);
}

void TransformationToolPrivate::Rotate90CW()
{
    QuickRotate(90);
}

void TransformationToolPrivate::Rotate90CCW()
{
    QuickRotate(-90);
}

// A one-step turn: inside a transformation it turns the frame (a warp grid
// is left for the turn and taken up again); otherwise it turns the target.
void TransformationToolPrivate::QuickRotate(int degrees)
{
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_rotate"), 85);
    if (m_active) {
        const bool warp = m_mode == Warp;
        if (warp) {
            m_backToWarp = true;
            LeaveWarpFrame();
        }
        RotateNodes(degrees, m_center);
        // RotateNodes posts only during a drag, so a turn from the menu has to be posted here, and
        // before the warp is taken up again.
        m_thread->PostTransform(m_transform);
        if (warp)
            WarpTransformActivated();
        return;
    }
    if (CheckCanTransform(false, false)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RotateLayer(degrees);
        QApplication::restoreOverrideCursor();
    }
}

void TransformationToolPrivate::OnPanningEnabled(bool enabled)
{
    // While the view pans, a press must reach the view and not pick a node or carry off the centre
    // mark.
    for (ControlPoint* point : m_controlPoints)
        point->node->setFlag(QGraphicsItem::ItemIsSelectable, !enabled);
    if (m_centerItem)
        m_centerItem->setFlag(QGraphicsItem::ItemIsMovable, !enabled);
    // Sets the cursor from the pointer's present place, without waiting for the next mouse move.
    if (!enabled && m_view && m_view->GetView())
        UpdateCursor(m_view->MapToScene(m_view->MapFromGlobal(QCursor::pos())));
}
