/*
 * Draws and edits one point of a path: a scene item that owns a main control node and two handle
 * nodes, held in its own coordinates, while callers give and read the handles in scene
 * coordinates. Mouse events of the nodes arrive through a scene event filter, which sorts them by
 * node and by press, move or release. Dragging the main node moves the whole item, dragging a
 * handle moves that handle and sometimes its partner, and signals tell the owner. The curve flag,
 * the shown flags and the node positions decide both the guide lines and the bounding rectangle,
 * which must stay in step.
 */
#include "PathElement.h"

#include "PathItemGeometry.h"

#include <ControlNode.h>
#include <VLDiagnostics.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>

#include <cmath>

namespace {

// Both values rank a node among its siblings under the same item. The three nodes are normally
// level, and a pressed main node goes one higher so that its handles cannot cover it.
constexpr qreal kNodeZ = 10;
constexpr qreal kPressedNodeZ = 11;

// Elements of the other types have an empty bounding rectangle and paint no guide lines.
bool IsCurveType(KTPathElement::ElementType type)
{
    return type == KTPathElement::CurveStartElement || type == KTPathElement::CurveToElement;
}

} // namespace

// SetElementType runs before the nodes exist. It can call boundingRect, which returns before it
// reads a node position as long as m_curve is still false.
PathElement::PathElement(QGraphicsItem* parent, KTPathElement::ElementType type) : QGraphicsObject(parent)
{
    SetElementType(type);
    CreateNodes(nullptr);
}

// Takes over the parent, the flags and the start position; CreateNodes then copies the node
// positions. m_curve is not copied because SetElementType derives it from the type.
PathElement::PathElement(const PathElement* other) : QGraphicsObject(other->parentItem())
{
    m_ignore = other->m_ignore;
    m_selected = other->m_selected;
    m_inShown = other->m_inShown;
    m_outShown = other->m_outShown;
    m_broken = other->m_broken;
    m_pressed = other->m_pressed;
    m_startPos = other->m_startPos;
    SetElementType(other->m_type);
    CreateNodes(other);
}

PathElement::~PathElement()
{
    for (ControlNode* node : {m_main, m_out, m_in}) {
        // A filter can only be removed between items of one scene, so a node that is in no scene
        // or in another one is passed over.
        if (node->scene() && node->scene() == scene())
            node->removeSceneEventFilter(this);
        node->deleteLater();
    }
}

void PathElement::CreateNodes(const PathElement* other)
{
    m_main = new ControlNode(this);
    m_main->useShapeAsBoundRect(true);
    m_out = new ControlNode(this);
    m_in = new ControlNode(this);
    for (ControlNode* node : {m_main, m_out, m_in})
        node->setZValue(kNodeZ);
    if (other) {
        m_out->useShapeAsBoundRect(true);
        m_in->useShapeAsBoundRect(true);
        m_main->setPos(other->m_main->pos());
        m_out->setPos(other->m_out->pos());
        m_in->setPos(other->m_in->pos());
        m_main->setVisible(other->m_main->isVisible());
    }
    m_out->hide();
    m_in->hide();
    // The base constructor may already have put the item into its parent's scene, and a virtual
    // call made there does not reach this class's itemChange. The filters therefore have to be
    // installed here as well.
    InstallFilters();
}

// Scene event filters work between items of one scene: they are installed
// when the item is in a scene, and again whenever it enters one.
void PathElement::InstallFilters()
{
    if (!scene())
        return;
    for (ControlNode* node : {m_main, m_out, m_in})
        if (node->scene() == scene())
            node->installSceneEventFilter(this);
}

QVariant PathElement::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneHasChanged && m_main)
        InstallFilters();
    return QGraphicsObject::itemChange(change, value);
}

// ---- state -------------------------------------------------------------------

void PathElement::SetActive(bool active)
{
    m_main->SetActive(active);
}

bool PathElement::IsActive() const
{
    return m_main->IsActive();
}

void PathElement::SetVisible(bool visible)
{
    m_main->setVisible(visible);
}

bool PathElement::IsVisible() const
{
    return m_main->isVisible();
}

// Emits both forms of Selected, but only on a real change, which stops a receiver that sets the
// same state again from looping. m_selected is stored before the signals, so receivers read the
// new value.
void PathElement::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit Selected(selected);
    emit Selected(this, selected);
}

bool PathElement::IsSelected() const
{
    return m_selected;
}

// Becomes true on a press with any button on one of the three nodes. PathGeometryEditor refuses to
// delete an element while this holds.
bool PathElement::IsUnderMousePressed() const
{
    return m_pressed;
}

// On a broken node the handles are independent: a plain handle drag leaves the partner in place,
// while a drag with Alt turns both by the same angle.
void PathElement::SetBrokenFlag(bool broken)
{
    m_broken = broken;
}

bool PathElement::GetBrokenFlag() const
{
    return m_broken;
}

void PathElement::SetElementType(KTPathElement::ElementType type)
{
    m_type = type;
    SetCurveElement(IsCurveType(type));
}

KTPathElement::ElementType PathElement::GetElementType() const
{
    return m_type;
}

bool PathElement::IsCurveElement() const
{
    return m_curve;
}

void PathElement::SetCurveElement(bool curve)
{
    if (curve == m_curve)
        return;
    // The scene files the item under its old rectangle, so the change must be announced before
    // m_curve is altered. The rectangle is also read beforehand, because it turns empty once
    // m_curve is false and the lines left on screen there still need a repaint.
    prepareGeometryChange();
    const QRectF old = boundingRect();
    m_curve = curve;
    if (scene())
        scene()->update(mapRectToScene(old));
}

// ---- handles -------------------------------------------------------------------

void PathElement::SetInGuidline(const QPointF& scenePoint)
{
    // The handle is kept relative to the item, so the item must already be in its place. With the
    // item at (100, 50) in the scene, the point (90, 50) becomes (-10, 0), and later moves of the
    // item carry the handle along.
    m_in->setPos(mapFromScene(scenePoint));
}

void PathElement::SetOutGuidline(const QPointF& scenePoint)
{
    m_out->setPos(mapFromScene(scenePoint));
}

QPointF PathElement::GetInGuidline() const
{
    return m_in->scenePos();
}

QPointF PathElement::GetOutGuidline() const
{
    return m_out->scenePos();
}

// Does nothing on an element that is not a curve, so the editor can ask it of neighbours of any
// type.
void PathElement::ShowInGuidline(bool show)
{
    if (!m_curve)
        return;
    prepareGeometryChange();
    const QRectF old = boundingRect();
    m_inShown = show;
    m_in->setVisible(show);
    // After hiding, the new rectangle may no longer cover the old line, so the area it took up is
    // repainted explicitly.
    if (!show && scene())
        scene()->update(mapRectToScene(old));
}

void PathElement::ShowOutGuidline(bool show)
{
    if (!m_curve)
        return;
    prepareGeometryChange();
    const QRectF old = boundingRect();
    m_outShown = show;
    m_out->setVisible(show);
    if (!show && scene())
        scene()->update(mapRectToScene(old));
}

void PathElement::ShowGuidlinesPoints(bool show)
{
    ShowInGuidline(show);
    ShowOutGuidline(show);
}

// ---- moves ---------------------------------------------------------------------

void PathElement::SetStartPos(const QPointF& point)
{
    // Origin for SetPos and for the offset reported by a main node drag, in the parent's
    // coordinates like pos().
    m_startPos = point;
}

QPointF PathElement::GetStartPos() const
{
    return m_startPos;
}

// Counts from the start position, so repeated calls replace one another: from a start of (20, 20),
// offsets (5, 0) and then (8, 0) end at (28, 20). PathElementPositionChanged is not emitted, which
// keeps a group move from calling back into itself.
void PathElement::SetPos(const QPointF& offset)
{
    setPos(m_startPos + offset);
    emit GuidlinesChanged();
}

// Counts from the current position, so repeated calls add up: (5, 0) and then (8, 0) move the item
// 13 to the right. The start position stays as it was.
void PathElement::MoveElement(const QPointF& offset)
{
    setPos(pos() + offset);
    emit GuidlinesChanged();
}

// Makes the nodes either movable or selectable, not both. The move handlers ask the node for this
// setting and do nothing while it is off.
void PathElement::SetDefualtMoveEventProcess(bool process)
{
    for (ControlNode* node : {m_main, m_out, m_in}) {
        node->setDefualtMoveEventProcess(process);
        node->setFlag(ItemIsMovable, process);
        node->setFlag(ItemIsSelectable, !process);
    }
}

// Switches movable and selectable together, unlike SetDefualtMoveEventProcess, so whichever of the
// two took effect last decides the node flags.
void PathElement::IgnoreSceneEvents(bool ignore)
{
    if (ignore == m_ignore)
        return;
    m_ignore = ignore;
    for (ControlNode* node : {m_main, m_out, m_in}) {
        node->setFlag(ItemIsMovable, !ignore);
        node->setFlag(ItemIsSelectable, !ignore);
    }
}

// ---- nodes ---------------------------------------------------------------------

bool PathElement::IsCentralNode(const ControlNode* node) const
{
    return node == m_main;
}

// The null test matters because callers pass on the result of qgraphicsitem_cast, which is null
// for an item of another type.
bool PathElement::IsMainElementNode(const ControlNode* node) const
{
    return node && node == m_main;
}

bool PathElement::IsInOutElementNode(const ControlNode* node) const
{
    return node && (node == m_in || node == m_out);
}

bool PathElement::IsElementNode(const ControlNode* node) const
{
    return IsMainElementNode(node) || IsInOutElementNode(node);
}

ControlNode* PathElement::GetMainNode() const
{
    return m_main;
}

ControlNode* PathElement::GetInNode() const
{
    return m_in;
}

ControlNode* PathElement::GetOutNode() const
{
    return m_out;
}

// Picks the direction a handle snaps to, with y growing downwards. QLineF::angle runs
// counter-clockwise from 0 to 360, and values above 180 are folded to negative ones. From (0, 0)
// to (10, -6) the angle is about 31, which gives (1, -1), up and to the right; an angle of 350
// becomes -10 and gives (1, 0).
QPointF PathElement::GetLineDirectionForShiftModifier(const QPointF& p1, const QPointF& p2)
{
    double a = QLineF(p1, p2).angle();
    if (a > 180)
        a -= 360;
    if (-22.5 < a && a < 22.5)
        return QPointF(1, 0);
    if (22.5 <= a && a < 67.5)
        return QPointF(1, -1);
    if (67.5 <= a && a < 112.5)
        return QPointF(0, -1);
    if (112.5 <= a && a < 147.5)
        return QPointF(-1, -1);
    if (a >= 147.5 || a <= -147.5)
        return QPointF(-1, 0);
    if (-147.5 < a && a <= -112.5)
        return QPointF(-1, 1);
    if (-112.5 < a && a <= -67.5)
        return QPointF(0, 1);
    return QPointF(1, 1);
}

// The line runs through origin along direction. A failed projection is reported in the log alone;
// the caller gets a point back either way.
QPointF PathElement::ProjectOnLine(const QPointF& point, const QPointF& direction, const QPointF& origin)
{
    QPointF result;
    if (!PathItemGeometry::Project(point, direction, origin, &result))
        VL_LOG(QStringLiteral("Arithmetic error in projection."));
    return result;
}

// ---- drawing -------------------------------------------------------------------

QRectF PathElement::boundingRect() const
{
    // The rectangle stays null when no handle is shown or the shown handles rest on the node. With
    // the node at (0, 0) and one handle shown at (10, 0), the result runs from (-0.5, -0.5) to
    // (10.5, 0.5).
    if (!m_curve)
        return QRectF();
    QRectF rect;
    if (m_outShown)
        rect = QRectF(m_main->pos(), m_out->pos()).normalized();
    if (m_inShown)
        rect = rect.united(QRectF(m_main->pos(), m_in->pos()).normalized());
    // A guide line along an axis spans a rectangle without area: half a
    // pixel around it keeps the line inside what the scene repaints.
    return rect.isNull() ? rect : rect.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void PathElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_curve)
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(PathItemGeometry::GuidePen());
    if (m_inShown)
        painter->drawLine(QLineF(m_main->pos(), m_in->pos()));
    if (m_outShown)
        painter->drawLine(QLineF(m_main->pos(), m_out->pos()));
    painter->restore();
}

// ---- events --------------------------------------------------------------------

bool PathElement::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    // False passes the event on to the node as if no filter were installed.
    if (m_ignore)
        return false;
    ControlNode* node = qgraphicsitem_cast<ControlNode*>(watched);
    if (!IsElementNode(node))
        return false;
    const QEvent::Type type = event->type();
    // The cast below is valid for these three mouse event types only, so everything else has to
    // leave here.
    if (type != QEvent::GraphicsSceneMousePress && type != QEvent::GraphicsSceneMouseMove &&
        type != QEvent::GraphicsSceneMouseRelease)
        return false;
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    switch (type) {
    case QEvent::GraphicsSceneMousePress:
        if (node == m_main)
            MousePressOnMainNode(mouse);
        else if (node == m_in)
            MousePressOnInNode(mouse);
        else
            MousePressOnOutNode(mouse);
        // The node still gets the press for its own handling; the same goes for the release.
        return false;
    case QEvent::GraphicsSceneMouseMove:
        if (node == m_main)
            MouseMoveMainNode(mouse);
        else if (node == m_out)
            MouseMoveOutNode(mouse);
        else
            MouseMoveInNode(mouse);
        // Swallowed even if the handler refused the drag. A movable node that received the event
        // would also shift itself inside the item.
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        if (node == m_main)
            MouseReleaseMainNode(mouse);
        else if (node == m_in)
            MouseReleaseInNode(mouse);
        else
            MouseReleaseOutNode(mouse);
        return false;
    default:
        return false;
    }
}

void PathElement::MousePressOnMainNode(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Must be tested before SetSelected changes m_selected. SetSelected in turn signals the
        // editor, which deselects the former element and shows the handles of this one.
        if (!m_selected)
            m_main->setZValue(kPressedNodeZ);
        SetSelected(true);
    }
    m_pressed = true;
}

void PathElement::MousePressOnInNode(QGraphicsSceneMouseEvent*)
{
    m_pressed = true;
}

void PathElement::MousePressOnOutNode(QGraphicsSceneMouseEvent*)
{
    m_pressed = true;
}

void PathElement::MouseMoveMainNode(QGraphicsSceneMouseEvent* event)
{
    if (!m_main->defualtMoveEventProcess() || !(event->buttons() & Qt::LeftButton))
        return;
    // The item moves and not the main node, so the handles keep their offsets from it. setPos
    // expects the parent's coordinates, hence the mapping.
    setPos(parentItem() ? parentItem()->mapFromScene(event->scenePos()) : event->scenePos());
    emit GuidlinesChanged();
    // This is the total offset since the start position, not the step since the last move, and so
    // fits SetPos on the other nodes.
    emit PathElementPositionChanged(pos() - m_startPos);
}

void PathElement::MouseMoveInNode(QGraphicsSceneMouseEvent* event)
{
    DragHandle(m_in, m_out, event);
}

void PathElement::MouseMoveOutNode(QGraphicsSceneMouseEvent* event)
{
    DragHandle(m_out, m_in, event);
}

void PathElement::DragHandle(ControlNode* dragged, ControlNode* other, QGraphicsSceneMouseEvent* event)
{
    if (!dragged->defualtMoveEventProcess() || !(event->buttons() & Qt::LeftButton))
        return;
    MoveHandle(dragged, other, event);
    update();
    emit GuidlinesChanged();
}

// Moves the dragged handle to the event's position (slid along the nearest
// 45-degree direction with Shift) and the other handle as the node's kind
// and Alt say.
void PathElement::MoveHandle(ControlNode* dragged, ControlNode* other, QGraphicsSceneMouseEvent* event)
{
    QPointF p = mapFromScene(event->scenePos());
    const QPointF a = m_main->pos();
    // The old positions must be read before anything moves, as the partner's length and the angle
    // between the handles come from them.
    const QPointF h = dragged->pos();
    const QPointF o = other->pos();
    if (event->modifiers() & Qt::ShiftModifier)
        p = ProjectOnLine(p, GetLineDirectionForShiftModifier(a, p), a);
    prepareGeometryChange();
    dragged->setPos(p);
    const bool alt = event->modifiers() & Qt::AltModifier;
    const double length = QLineF(a, o).length();
    // Turns the partner as far as the dragged handle turned and keeps its length. With the handles
    // at 0 and 180 degrees and the dragged one now at 30, the partner goes to 30 + (180 - 0) =
    // 210.
    if (alt && m_broken) {
        const double angle = QLineF(a, p).angle() + (QLineF(a, o).angle() - QLineF(a, h).angle());
        other->setPos(QLineF::fromPolar(length, angle).translated(a).p2());
    } else if (!alt && !m_broken) {
        // An unbroken node keeps its handles in line: the partner goes to the opposite side at its
        // old length. With the node at (0, 0), a partner length of 10 and the handle dragged to
        // (3, 4), norm is 5 and the partner lands at (-6, -8). For the two combinations of Alt and
        // m_broken not handled here, the partner stays where it is.
        const QPointF v = a - p;
        // A handle lying on the node has no direction, and norm would be a zero divisor, so the
        // partner is left alone.
        if (!v.isNull()) {
            // Single precision, as the node has always computed it.
            const float vx = float(v.x());
            const float vy = float(v.y());
            const float norm = std::sqrt(vx * vx + vy * vy);
            const float len = float(length);
            other->setPos(QPointF(float(a.x()) + vx / norm * len, float(a.y()) + vy / norm * len));
        }
    }
}

void PathElement::MouseReleaseMainNode(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_main->zValue() == kPressedNodeZ)
        m_main->setZValue(kNodeZ);
    // Emitted before m_pressed is cleared, so a slot called directly still finds the node pressed,
    // and the editor refuses a delete requested from there.
    emit Released();
    m_pressed = false;
}

void PathElement::MouseReleaseInNode(QGraphicsSceneMouseEvent* event)
{
    ReleaseHandle(m_in, m_out, event);
}

void PathElement::MouseReleaseOutNode(QGraphicsSceneMouseEvent* event)
{
    ReleaseHandle(m_out, m_in, event);
}

// A left release places the handle once more (whether the node may be
// dragged or not) and, with Alt, breaks the node.
void PathElement::ReleaseHandle(ControlNode* dragged, ControlNode* other, QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        MoveHandle(dragged, other, event);
        // Set after MoveHandle, so the Alt release that breaks a node leaves the partner still.
        // From the next Alt drag on, the partner turns along.
        if (event->modifiers() & Qt::AltModifier)
            m_broken = true;
        update();
        emit GuidlinesChanged();
    }
    emit Released();
    m_pressed = false;
}
