/*
 * Builds a path point by point and lets the handles of one point at a time be edited. Points are
 * kept in the item's coordinates, with an in and an out handle, and UpdatePath derives the list of
 * path elements from them. Making a point current creates temporary control nodes for it and for
 * the point before it. A handle drag comes back through the event filter, changes the point,
 * rebuilds the path and emits PathChanged. The nodes are discarded when another point becomes
 * current, so pointers to them should not be kept.
 */
#include "PathGeometryCreator.h"

#include "PathItemGeometry.h"

#include <ControlNode.h>
#include <VLDiagnostics.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

// Both handles resting on the point mark it as plain, which UpdatePath turns into a move or a
// line. QPointF compares with a tolerance for rounding.
bool HandlesAtPosition(const PathGeometryCreator::CreatorPoint& point)
{
    return point.in == point.out && point.in == point.position;
}

} // namespace

PathGeometryCreator::PathGeometryCreator() : QGraphicsObject(nullptr) {}

PathGeometryCreator::~PathGeometryCreator()
{
    ReleaseMap();
}

bool PathGeometryCreator::InRange(int index) const
{
    return index >= 0 && index < m_points.size();
}

// ---- points --------------------------------------------------------------------

void PathGeometryCreator::AppendAndClose(const QPointF& position)
{
    m_points.append({position, position, position});
    // Returning to the first point closes the path by copying that point, handles included. The
    // size already counts the new point, so A, B, A closes while A, A does not.
    if (m_points.size() > 2 && position == m_points.first().position)
        m_points.last() = m_points.first();
    UpdatePath();
}

void PathGeometryCreator::AddPoint(const QPointF& point)
{
    AppendAndClose(mapFromScene(point));
}

void PathGeometryCreator::AddPointBy45(const QPointF& point)
{
    // The snap is measured from the last point, so an empty list stays empty.
    if (m_points.isEmpty())
        return;
    AppendAndClose(GetPointBy45(mapFromScene(point), m_points.last().position));
}

void PathGeometryCreator::MoveLastPoint(const QPointF& point)
{
    if (m_points.isEmpty())
        return;
    const QPointF p = mapFromScene(point);
    // Reaching the first point takes over its handles as well. At any other place the last point
    // ends up with both handles resting on it.
    if (p == m_points.first().position)
        m_points.last() = m_points.first();
    else
        m_points.last() = {p, p, p};
    UpdatePath();
}

void PathGeometryCreator::MoveLastPointBy45(const QPointF& point)
{
    if (m_points.isEmpty())
        return;
    // The last point is the one being moved, so the snap is measured from the one before it; a
    // lone point has to serve as its own reference.
    const QPointF reference = m_points.size() > 1 ? m_points[m_points.size() - 2].position : m_points.last().position;
    const QPointF p = GetPointBy45(mapFromScene(point), reference);
    m_points.last() = {p, p, p};
    UpdatePath();
}

void PathGeometryCreator::MovePoint(int index, const QPointF& point)
{
    CreatorPoint* p = PointAt(index);
    if (!p)
        return;
    // Handles are stored as positions and not as offsets, so they must be shifted too. Moving a
    // point from (10, 10) to (15, 10) takes an out handle at (12, 14) to (17, 14).
    const QPointF delta = mapFromScene(point) - p->position;
    p->position += delta;
    p->in += delta;
    p->out += delta;
    UpdatePath();
}

void PathGeometryCreator::RemoveLastPoint()
{
    if (m_points.isEmpty())
        return;
    if (m_current == m_points.size() - 1)
        ReleaseMap();
    m_points.removeLast();
    UpdatePath();
}

void PathGeometryCreator::RemovePoint(int index)
{
    if (!InRange(index))
        return;
    // m_current has to go on naming the same point: with 4 current, removing 1 makes it 3.
    // Removing the current point itself leaves none current.
    if (index == m_current) {
        ReleaseMap();
        m_current = -1;
    } else if (index < m_current) {
        --m_current;
    }
    m_points.removeAt(index);
    UpdatePath();
}

// ---- handles -------------------------------------------------------------------

PathGeometryCreator::CreatorPoint* PathGeometryCreator::PointAt(int index)
{
    // The pointer leads into m_points and holds only until that list changes. A bad index is
    // logged and gives null, which callers turn into no action or a default point.
    if (InRange(index))
        return &m_points[index];
    VL_LOG(QStringLiteral("Index out of range."));
    return nullptr;
}

const PathGeometryCreator::CreatorPoint* PathGeometryCreator::PointAt(int index) const
{
    // One range check and one log message serve both versions; the callers of this one only read
    // the point.
    return const_cast<PathGeometryCreator*>(this)->PointAt(index);
}

// Collapses the handle onto the point and returns its former position in the item's coordinates,
// ready to be given to RestoreInGuide. Neither the removals nor the restores rebuild m_path, so
// call InvalidatePath once the handles are as wanted.
QPointF PathGeometryCreator::RemoveInGuide(int index)
{
    CreatorPoint* p = PointAt(index);
    return p ? std::exchange(p->in, p->position) : QPointF();
}

QPointF PathGeometryCreator::RemoveOutGuide(int index)
{
    CreatorPoint* p = PointAt(index);
    return p ? std::exchange(p->out, p->position) : QPointF();
}

// Mirrors the out handle through the point: with the point at (10, 10) and out at (13, 14), in
// becomes (7, 6).
void PathGeometryCreator::RestoreInGuide(int index)
{
    if (CreatorPoint* p = PointAt(index))
        p->in = 2 * p->position - p->out;
}

void PathGeometryCreator::RestoreInGuide(int index, const QPointF& in)
{
    if (CreatorPoint* p = PointAt(index))
        p->in = in;
}

void PathGeometryCreator::RestoreOutGuide(int index)
{
    if (CreatorPoint* p = PointAt(index))
        p->out = 2 * p->position - p->in;
}

void PathGeometryCreator::RestoreOutGuide(int index, const QPointF& out)
{
    if (CreatorPoint* p = PointAt(index))
        p->out = out;
}

// A bad index gives (0, 0), which a real point may also have, so the result cannot serve as a
// range check.
QPointF PathGeometryCreator::GetPointAt(int index) const
{
    const CreatorPoint* p = PointAt(index);
    return p ? mapToScene(p->position) : QPointF();
}

QPointF PathGeometryCreator::GetInGuidPoint(int index) const
{
    const CreatorPoint* p = PointAt(index);
    return p ? mapToScene(p->in) : QPointF();
}

QPointF PathGeometryCreator::GetOutGuidPoint(int index) const
{
    const CreatorPoint* p = PointAt(index);
    return p ? mapToScene(p->out) : QPointF();
}

int PathGeometryCreator::GetPointCount() const
{
    return m_points.size();
}

// The list behind this reference is refilled whenever UpdatePath runs; copy it to keep an earlier
// state.
const QList<KTPathElement>& PathGeometryCreator::GetPath() const
{
    return m_path;
}

void PathGeometryCreator::InvalidatePath()
{
    UpdatePath();
}

// Makes one fresh element per point. The first becomes a move or a curve start, later ones a line
// or a curve, depending on where the handles are. Marks set with SetActive on the former elements
// go with them.
void PathGeometryCreator::UpdatePath()
{
    m_path.clear();
    for (int i = 0; i < m_points.size(); ++i) {
        const CreatorPoint& p = m_points[i];
        const bool plain = HandlesAtPosition(p);
        const KTPathElement::ElementType type =
            i == 0 ? (plain ? KTPathElement::MoveToElement : KTPathElement::CurveStartElement)
                   : (plain ? KTPathElement::LineToElement : KTPathElement::CurveToElement);
        m_path.append(KTPathElement(p.position, p.in, p.out, type, false));
    }
}

// ---- handle nodes --------------------------------------------------------------

void PathGeometryCreator::SetCurrentEditNodeIndex(int index)
{
    if (index == m_current)
        return;
    // Stored first, because MakeMap reads m_current to decide what to create. An index outside the
    // list, such as -1, leaves no handle nodes at all.
    m_current = index;
    ReleaseMap();
    MakeMap();
    if (index >= 0 && index < m_path.size())
        m_path[index].SetActive(true);
}

int PathGeometryCreator::GetCurrentEditNodeIndex() const
{
    return m_current;
}

void PathGeometryCreator::MakeFromPath(const QList<KTPathElement>& elements, bool reverse)
{
    ReleaseMap();
    m_points.clear();
    m_current = -1;
    for (int i = 0; i < elements.size(); ++i) {
        const KTPathElement& e = reverse ? elements[elements.size() - 1 - i] : elements[i];
        CreatorPoint p{mapFromScene(e.GetCenterPoint()), mapFromScene(e.GetInPoint()), mapFromScene(e.GetOutPoint())};
        // In the reverse direction a point is entered from the side where it used to be left, so
        // the handles change roles. Without the swap the segments would bend differently.
        if (reverse)
            std::swap(p.in, p.out);
        m_points.append(p);
    }
    if (m_points.isEmpty())
        return;
    m_current = m_points.size() - 1;
    MakeMap();
    if (m_current < m_path.size())
        m_path[m_current].SetActive(true);
}

ControlNode* PathGeometryCreator::GetAnchorNode() const
{
    return m_anchor;
}

ControlNode* PathGeometryCreator::GetInNode() const
{
    return m_in;
}

ControlNode* PathGeometryCreator::GetOutNode() const
{
    return m_out;
}

// Overwrites the node pointers, so ReleaseMap must have run before. The first point gets three
// nodes, later ones five.
void PathGeometryCreator::MakeMap()
{
    if (!InRange(m_current))
        return;
    prepareGeometryChange();
    // The previous point's out handle helps to shape the segment ending at the current point, so
    // it is shown as well. InstallFilters leaves out both nodes made here, so they do not report
    // moves to this item.
    if (m_current > 0) {
        const CreatorPoint& previous = m_points[m_current - 1];
        m_previousAnchor = new ControlNode(this);
        m_previousAnchor->useShapeAsBoundRect(true);
        m_previousAnchor->setPos(previous.position);
        m_previousOut = new ControlNode(this);
        m_previousOut->setPos(previous.out);
    }
    const CreatorPoint& point = m_points[m_current];
    m_anchor = new ControlNode(this);
    m_anchor->useShapeAsBoundRect(true);
    m_anchor->SetActive(true);
    m_anchor->setPos(point.position);
    m_in = new ControlNode(this);
    m_in->setPos(point.in);
    m_out = new ControlNode(this);
    m_out->setPos(point.out);
    m_out->setZValue(10);
    InstallFilters();
    update();
}

// The rectangle has to be read first, since boundingRect is null once the nodes are gone. Nodes
// are hidden at once but deleted later, as one of them may still be handling the event that led
// here.
void PathGeometryCreator::ReleaseMap()
{
    const QRectF old = boundingRect();
    prepareGeometryChange();
    for (ControlNode** node : {&m_anchor, &m_in, &m_out, &m_previousAnchor, &m_previousOut}) {
        if (*node) {
            (*node)->hide();
            (*node)->deleteLater();
        }
        *node = nullptr;
    }
    if (old.isValid() && !old.isEmpty() && !old.isNull() && scene())
        scene()->update(mapRectToScene(old));
}

// The handle nodes report to the item through its scene event filter, which
// needs both in one scene: installed when the nodes are made in a scene and
// whenever the item enters one.
void PathGeometryCreator::InstallFilters()
{
    if (!scene())
        return;
    for (ControlNode* node : {m_anchor, m_in, m_out})
        if (node && node->scene() == scene())
            node->installSceneEventFilter(this);
}

QVariant PathGeometryCreator::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneHasChanged)
        InstallFilters();
    return QGraphicsObject::itemChange(change, value);
}

bool PathGeometryCreator::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMouseMove && watched->type() == ControlNode::Type) {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        MoveHandleNode(qgraphicsitem_cast<ControlNode*>(watched), mouse->scenePos(), mouse->modifiers());
        // Keeps the node from moving itself: a handle goes where MoveHandleNode puts it, and the
        // anchor stays put.
        return true;
    }
    return false;
}

// Serves callers that have no mouse event, so the modifiers come from the current keyboard state.
bool PathGeometryCreator::NodeChangePosition(ControlNode* node, QPointF position)
{
    return MoveHandleNode(node, position, QGuiApplication::keyboardModifiers());
}

// Takes a scene position and returns true in every case, even when there is no valid current point
// and nothing is done.
bool PathGeometryCreator::MoveHandleNode(ControlNode* node, QPointF position, Qt::KeyboardModifiers modifiers)
{
    if (!InRange(m_current))
        return true;
    CreatorPoint& point = m_points[m_current];
    QPointF p = mapFromScene(position);
    const bool handle = node && (node == m_in || node == m_out);
    // With Shift the handle goes to the nearest horizontal, vertical or diagonal line through the
    // point.
    if ((modifiers & Qt::ShiftModifier) && handle && p != point.position)
        p = GetPointBy45(p, point.position);
    prepareGeometryChange();
    const bool alt = modifiers & Qt::AltModifier;
    if (node && node == m_in) {
        point.in = p;
        m_in->setPos(p);
        // Without Alt the partner is mirrored at equal length, whereas PathElement lets it keep
        // its own. Around a point at (10, 10), in at (7, 6) puts out at (13, 14).
        if (!alt) {
            point.out = 2 * point.position - p;
            if (m_out)
                m_out->setPos(point.out);
        }
    } else if (node && node == m_out) {
        point.out = p;
        m_out->setPos(p);
        if (!alt) {
            point.in = 2 * point.position - p;
            if (m_in)
                m_in->setPos(point.in);
        }
    }
    // Reached for a node that is neither handle as well, so PathChanged can arrive although no
    // point has changed.
    UpdatePath();
    update();
    emit PathChanged();
    return true;
}

// ---- geometry ------------------------------------------------------------------

QPointF PathGeometryCreator::GetPointBy45(const QPointF& point, const QPointF& reference)
{
    // Projects the point onto the nearest of four lines through the reference: vertical,
    // horizontal and both diagonals. For an offset of (10, 8) the horizontal is 8 away and the
    // diagonal candidate (9, 9) about 1.4, so (9, 9) wins.
    const double dx = point.x() - reference.x();
    const double dy = point.y() - reference.y();
    QPointF best;
    double distance;
    if (std::abs(dy) >= std::abs(dx)) {
        best = QPointF(reference.x(), point.y());
        distance = std::abs(dx);
    } else {
        best = QPointF(point.x(), reference.y());
        distance = std::abs(dy);
    }
    // A true projection when both offsets have the same sign. With opposite signs the candidate
    // lies farther away than the axis line, so the comparison below does not pick it.
    const double s = std::abs(dx + dy) / 2;
    const QPointF diagonal = reference + QPointF(point.x() >= reference.x() ? s : -s, point.y() >= reference.y() ? s : -s);
    const double diagonalDistance = std::hypot(point.x() - diagonal.x(), point.y() - diagonal.y());
    if (diagonalDistance < distance) {
        best = diagonal;
        distance = diagonalDistance;
    }
    // The right side is the distance to the other diagonal, where x grows as y falls. For an
    // offset of (10, -8) it is about 1.4 against 8 for the horizontal, o is 9 and the result is
    // (9, -9).
    if (distance > std::abs(dx + dy) / std::sqrt(2.0)) {
        const double o = std::abs(dy - dx) / 2;
        const double signedO = point.x() >= reference.x() ? o : -o;
        best = reference + QPointF(signedO, -signedO);
    }
    return best;
}

QPointF PathGeometryCreator::ProjectOnLine(const QPointF& point, const QPointF& direction, const QPointF& origin)
{
    QPointF result;
    if (!PathItemGeometry::Project(point, direction, origin, &result))
        VL_LOG(QStringLiteral("Arithmetic error."));
    return result;
}

// ---- drawing -------------------------------------------------------------------

QRectF PathGeometryCreator::boundingRect() const
{
    if (!m_anchor || !m_in || !m_out)
        return QRectF();
    QRectF rect(m_anchor->pos(), QSizeF(0, 0));
    // The edges are widened one by one because QRectF::united ignores a rectangle of zero size, so
    // the anchor's starting rectangle would be lost.
    for (ControlNode* node : {m_in, m_out, m_previousOut, m_previousAnchor}) {
        if (!node)
            continue;
        const QPointF p = node->pos();
        rect.setLeft(std::min(rect.left(), p.x()));
        rect.setTop(std::min(rect.top(), p.y()));
        rect.setRight(std::max(rect.right(), p.x()));
        rect.setBottom(std::max(rect.bottom(), p.y()));
    }
    // The margin gives the rectangle an area even when the nodes coincide or line up along an
    // axis; ReleaseMap skips its repaint for an empty one.
    return rect.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void PathGeometryCreator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(PathItemGeometry::GuidePen());
    if (m_previousOut && m_previousAnchor)
        painter->drawLine(QLineF(m_previousOut->pos(), m_previousAnchor->pos()));
    if (m_anchor && m_out)
        painter->drawLine(QLineF(m_anchor->pos(), m_out->pos()));
    if (m_anchor && m_in)
        painter->drawLine(QLineF(m_anchor->pos(), m_in->pos()));
}
