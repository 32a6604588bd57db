/*
 * Holds what the tools' shapes share: pen, paint hook, animation timer and control nodes. A moved
 * node calls back into the item, which announces its geometry change, lets the derived class
 * adjust its data in controlNodeMoved and repaints. The timer advances a frame counter and asks
 * for a repaint, where paint either hands over to the hook or strokes path() itself. Bounds and
 * hit area are computed from path() on each call, so derived classes must call
 * prepareGeometryChange before changing their outline.
 */
#include "GeometryItem.h"

#include "ControlNode.h"
#include "ControlNode_p.h"
#include "CustomGeometryPaint.h"
#include "EllipseItem.h"
#include "GeometryItem_p.h"
#include "PolylineItem.h"
#include "RectangleItem.h"
#include "ShapeItem.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTimer>

#include <algorithm>

// painterIsObject tells a hook that was never a QObject from one that has since been deleted, as
// painterObject is null in both cases.
CustomGeometryPaint* GeometryItemPrivate::LivePainter()
{
    if (painterIsObject && !painterObject) {
        painter = nullptr;
        painterIsObject = false;
    }
    return painter;
}

// Asking LivePainter first avoids deleting a hook that is already gone. The fields are cleared
// before the delete, so its destructor finds no hook on the item.
void GeometryItemPrivate::ReleasePainter()
{
    CustomGeometryPaint* old = LivePainter();
    painter = nullptr;
    painterObject = nullptr;
    painterIsObject = false;
    delete old;
}

GeometryItem* GeometryItem::ItemFactory(int kind)
{
    switch (kind) {
    case 1:
        return new RectangleItem(true);
    case 2:
        return new RectangleItem(false);
    case 3:
        return new EllipseItem();
    case 4:
        return new PolylineItem();
    case 6:
        return new ShapeItem();
    default:
        return nullptr;
    }
}

GeometryItem::GeometryItem(QGraphicsItem* parent) : QGraphicsObject(parent), d(std::make_unique<GeometryItemPrivate>())
{
    d->timer = new QTimer(this);
    d->timer->setObjectName(QStringLiteral("GeometryItemAnimation"));
    connect(d->timer, &QTimer::timeout, this, &GeometryItem::OnAnimationTick);
}

GeometryItem::~GeometryItem()
{
    d->timer->stop();
    // The nodes are deleted with the item after this body: they must not
    // call back into it.
    for (const QPointer<ControlNode>& node : d->nodes) {
        if (node) {
            ControlNodePrivate::Get(node)->aboutToMove = nullptr;
            ControlNodePrivate::Get(node)->moved = nullptr;
        }
    }
    d->ReleasePainter();
}

QRectF GeometryItem::boundingRect() const
{
    // A cosmetic pen counts as 1 wide, giving a margin of 1.5; an ordinary pen 4 wide gives 3.
    const qreal width = d->pen.isCosmetic() ? 1.0 : std::max<qreal>(1.0, d->pen.widthF());
    const qreal margin = width / 2 + 1;
    return path().boundingRect().adjusted(-margin, -margin, margin, margin);
}

// Only a band along the outline is hit, at least 3 wide; a click in the middle of a large
// rectangle misses it.
QPainterPath GeometryItem::shape() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(std::max<qreal>(3.0, d->pen.widthF()));
    return stroker.createStroke(path());
}

void GeometryItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (CustomGeometryPaint* hook = d->LivePainter()) {
        painter->save();
        hook->Paint(painter);
        painter->restore();
        return;
    }
    QPen pen = d->pen;
    // With 6 steps the offset runs 6, 5, 4, 3, 2, 1 and back to 6. A whole dash period of 6 looks
    // like offset 0, so the restart doesn't show. Only the local copy of the pen changes.
    if (d->timer->isActive() && pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen)
        pen.setDashOffset(d->steps - d->frame);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path());
}

void GeometryItem::setPen(const QPen& pen)
{
    prepareGeometryChange();
    d->pen = pen;
    update();
}

QPen GeometryItem::pen() const
{
    return d->pen;
}

void GeometryItem::setAnimated(int interval, int steps, CustomGeometryPaint* painter)
{
    d->interval = std::max(0, interval);
    // At least 1, because OnAnimationTick divides by it.
    d->steps = std::max(1, steps);
    d->frame = 0;
    // Passing the current hook again keeps it; releasing it here would delete the very object
    // being set.
    if (painter != d->LivePainter()) {
        d->ReleasePainter();
        d->painter = painter;
        if (auto* object = dynamic_cast<QObject*>(painter)) {
            // A QObject parent would delete the hook as well, and the item is to be its sole
            // owner.
            object->setParent(nullptr);
            d->painterObject = object;
            d->painterIsObject = true;
        }
    }
    if (d->timer->isActive())
        startAnimate();
    update();
}

CustomGeometryPaint* GeometryItem::customPaint() const
{
    return d->LivePainter();
}

void GeometryItem::startAnimate()
{
    if (d->interval <= 0)
        return;
    d->timer->start(d->interval);
}

void GeometryItem::stopAnimate()
{
    d->timer->stop();
    d->frame = 0;
    update();
}

bool GeometryItem::isAnimated() const
{
    return d->timer->isActive();
}

void GeometryItem::OnAnimationTick()
{
    d->frame = (d->frame + 1) % d->steps;
    update();
}

// Deleted nodes are skipped, so an index matches the creation order only while every node is
// alive.
QList<ControlNode*> GeometryItem::controlNodes() const
{
    QList<ControlNode*> nodes;
    for (const QPointer<ControlNode>& node : d->nodes) {
        if (node)
            nodes.append(node);
    }
    return nodes;
}

ControlNode* GeometryItem::addControlNode(const QPointF& position)
{
    prepareGeometryChange();
    auto* node = new ControlNode(this);
    // Placed before the callbacks are set, so the first position isn't reported to
    // controlNodeMoved.
    node->setPos(position);
    ControlNodePrivate* nd = ControlNodePrivate::Get(node);
    nd->aboutToMove = [this] { prepareGeometryChange(); };
    nd->moved = [this](ControlNode* moved) {
        if (!d->movingQuietly)
            controlNodeMoved(moved);
        update();
    };
    d->nodes.append(node);
    update();
    return node;
}

void GeometryItem::controlNodeMoved(ControlNode*) {}

// Silences just controlNodeMoved: the geometry announcement, the repaint and the node's own
// positionChanged still happen. The guard restores the earlier flag value, so a nested call
// doesn't end the outer one's silence.
void GeometryItem::moveNodeQuietly(ControlNode* node, const QPointF& position)
{
    if (!node)
        return;
    struct Quiet
    {
        bool& flag;
        bool saved;
        explicit Quiet(bool& f) : flag(f), saved(f) { flag = true; }
        ~Quiet() { flag = saved; }
    } quiet(d->movingQuietly);
    node->setPos(position);
}
