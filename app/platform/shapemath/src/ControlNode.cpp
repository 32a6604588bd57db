/*
 * Draws a small handle, reacts to the mouse on it and reports its moves. Everything it shows is
 * kept in ControlNodePrivate, whose Outline, LabelRect and Extent feed the bounds, the hit area
 * and the painting alike. A position change passes through itemChange, which first warns the
 * owning item through aboutToMove, then reports through moved, and last emits positionChanged.
 * Setters that alter the extent call prepareGeometryChange before the change; the others just
 * repaint.
 */
#include "ControlNode.h"

#include "ControlNode_p.h"
#include "VLInverseColor.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPointer>

#include <algorithm>

namespace {

// Extra room on each side, so that a small node is easier to hit: a 6 x 6 rectangle has a 7 x 7
// extent and a 13 x 13 bounding rectangle.
constexpr qreal kGrabMargin = 3.0;

// Turns a stroke into an area. The winding rule keeps places where the stroke overlaps itself
// filled; the default odd-even rule could leave holes there.
QPainterPath StrokeOutline(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    QPainterPath outline = stroker.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

// The edge of a rectangle as a one-pixel ring, so that inverse drawing
// touches every pixel of it once.
QPainterPath Ring(const QRectF& rect)
{
    QPainterPath ring;
    ring.addRect(rect);
    ring.addRect(rect.adjusted(1, 1, -1, -1));
    ring.setFillRule(Qt::OddEvenFill);
    return ring;
}

// The upright is split in two pieces that stop at the crossbar, since overlapping parts would
// cancel out under the path's default odd-even rule. An 11 x 11 rectangle gives an arm of 2.5: a 5
// x 1 bar and two 1 x 2 pieces.
QPainterPath PlusSign(const QRectF& rect)
{
    const QPointF c = rect.center();
    const qreal arm = std::max<qreal>(1.0, std::min(rect.width(), rect.height()) / 2 - 3);
    QPainterPath plus;
    plus.addRect(QRectF(c.x() - arm, c.y() - 0.5, 2 * arm, 1));
    plus.addRect(QRectF(c.x() - 0.5, c.y() - arm, 1, arm - 0.5));
    plus.addRect(QRectF(c.x() - 0.5, c.y() + 0.5, 1, arm - 0.5));
    return plus;
}

} // namespace

QPainterPath ControlNodePrivate::Outline() const
{
    if (!customShape.isEmpty())
        return customShape;
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The font's rectangle is relative to the start of the baseline, so labelOffset is the baseline
// point, just as drawText and addText take it in paint.
QRectF ControlNodePrivate::LabelRect() const
{
    if (label.isEmpty())
        return QRectF();
    return QFontMetricsF(labelFont).boundingRect(label).translated(labelOffset);
}

// The half pixel on each side holds the outer half of a one-pixel stroke centred on the outline.
QRectF ControlNodePrivate::Extent() const
{
    QRectF extent = Outline().boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5);
    if (!label.isEmpty())
        extent = extent.united(LabelRect());
    return extent;
}

ControlNode::ControlNode(QGraphicsItem* parent) : QGraphicsObject(parent), d(std::make_unique<ControlNodePrivate>())
{
    // Without ItemSendsGeometryChanges Qt would not report position changes to itemChange, and the
    // owning item would never follow its nodes.
    setFlags(ItemIgnoresTransformations | ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
}

ControlNode::~ControlNode() = default;

QRectF ControlNode::boundingRect() const
{
    const QRectF extent = d->Extent();
    return d->shapeAsBound ? extent : extent.adjusted(-kGrabMargin, -kGrabMargin, kGrabMargin, kGrabMargin);
}

// With shapeAsBound a custom shape is hit just along a band 3 wide around its line, not in its
// interior, while a plain rectangle is hit all over. Otherwise the whole bounding rectangle
// counts, label and margin included.
QPainterPath ControlNode::shape() const
{
    QPainterPath area;
    if (d->shapeAsBound) {
        area = d->customShape.isEmpty() ? d->Outline() : StrokeOutline(d->customShape, 3.0);
    } else {
        area.addRect(boundingRect());
    }
    return area;
}

void ControlNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    const bool lit = d->Lit(this);
    // Begin is called for inverse nodes only; when it returns false the node is drawn in its
    // ordinary colours.
    const bool inverse = d->inverse && VLInverseColor::Begin(painter);
    // A custom shape has no fill, so being lit shows in its line colour; a rectangle shows it in
    // its fill instead.
    const QColor edge = inverse ? VLInverseColor::Ink() : (lit && !d->customShape.isEmpty() ? d->litFill : d->edge);

    if (!d->customShape.isEmpty()) {
        if (inverse) {
            painter->fillPath(StrokeOutline(d->customShape, 1.0), edge);
        } else {
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen(edge, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
            painter->strokePath(d->customShape, pen);
        }
    } else if (inverse) {
        // Inverse drawing has no second colour: a lit node inverts its whole square, an unlit one
        // just its edge.
        painter->fillPath(lit ? d->Outline() : Ring(d->rect), edge);
    } else {
        painter->fillRect(d->rect, lit ? d->litFill : d->fill);
        painter->fillPath(Ring(d->rect), edge);
    }

    // Marks inside a lit square are drawn in its unlit colour so they stay
    // visible; in inverse mode over an inverted square they invert back.
    const QColor mark = inverse ? VLInverseColor::Ink() : (lit ? d->fill : d->edge);
    if (d->overflow)
        painter->fillPath(PlusSign(d->rect), mark);
    if (d->anchor) {
        QPainterPath dot;
        const QPointF c = d->rect.center();
        dot.addRect(QRectF(c.x() - 1, c.y() - 1, 2, 2));
        painter->fillPath(dot, mark);
    }
    if (!d->label.isEmpty()) {
        if (inverse) {
            QPainterPath text;
            text.addText(d->labelOffset, d->labelFont, d->label);
            painter->fillPath(text, edge);
        } else {
            painter->setFont(d->labelFont);
            painter->setPen(edge);
            painter->drawText(d->labelOffset, d->label);
        }
    }
    painter->restore();
}

// The scene must learn of the change while boundingRect still gives the old area, hence
// prepareGeometryChange before the assignment.
void ControlNode::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    d->rect = rect.normalized();
    update();
}

QRectF ControlNode::rect() const
{
    return d->rect;
}

void ControlNode::setNodeColors(const QColor& fill, const QColor& edge, const QColor& litFill)
{
    d->fill = fill;
    d->edge = edge;
    d->litFill = litFill;
    update();
}

void ControlNode::setColor(const QColor& color, const QColor& sunkenColor)
{
    setNodeColors(color, color, sunkenColor);
}

void ControlNode::useShapeAsBoundRect(bool on)
{
    prepareGeometryChange();
    d->shapeAsBound = on;
    update();
}

bool ControlNode::isShapeAsBoundRect() const
{
    return d->shapeAsBound;
}

void ControlNode::useInverseColor(bool on)
{
    d->inverse = on;
    update();
}

bool ControlNode::isInverseColor() const
{
    return d->inverse;
}

void ControlNode::setSunken(bool on)
{
    d->sunken = on;
    update();
}

bool ControlNode::isSunken() const
{
    return d->sunken;
}

void ControlNode::setAnchor(bool on)
{
    d->anchor = on;
    update();
}

bool ControlNode::isAnchor() const
{
    return d->anchor;
}

void ControlNode::SetActive(bool on)
{
    d->active = on;
    update();
}

bool ControlNode::IsActive() const
{
    return d->active;
}

void ControlNode::setOverflowMark(bool on)
{
    d->overflow = on;
    update();
}

bool ControlNode::overflowMark() const
{
    return d->overflow;
}

void ControlNode::setShape(const QPainterPath& shape)
{
    prepareGeometryChange();
    d->customShape = shape;
    update();
}

void ControlNode::setLabel(const QString& text, const QPointF& offset, const QFont& font)
{
    prepareGeometryChange();
    d->label = text;
    d->labelOffset = offset;
    d->labelFont = font;
    update();
}

QString ControlNode::label() const
{
    return d->label;
}

// Turning this off stops the user's drag from moving the node, but setPos still moves it and the
// press and release signals still come.
void ControlNode::setDefualtMoveEventProcess(bool on)
{
    d->defaultMove = on;
}

bool ControlNode::defualtMoveEventProcess() const
{
    return d->defaultMove;
}

// A mask of Qt::MouseButton values: left (1) and right (2) held together give 3.
int ControlNode::mouseButtonState() const
{
    return d->buttons;
}

// ItemPositionChange arrives while the node is still at its old place, which lets the owner
// announce its old bounds. Once the node has moved, the owner is told before the signal goes out,
// so receivers already see the updated outline. The value goes on to the base class unaltered.
QVariant ControlNode::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemPositionChange:
        if (d->aboutToMove)
            d->aboutToMove();
        break;
    case ItemPositionHasChanged: {
        if (d->moved)
            d->moved(this);
        emit positionChanged(this, pos());
        break;
    }
    case ItemSelectedHasChanged:
        update();
        emit itemSelectionChange(this, value.toBool());
        break;
    default:
        break;
    }
    return QGraphicsObject::itemChange(change, value);
}

bool ControlNode::sceneEvent(QEvent* event)
{
    // A grab taken away (the node hidden or removed while held, a pop-up)
    // ends the press without a release.
    if (event->type() == QEvent::UngrabMouse)
        d->buttons = 0;
    return QGraphicsObject::sceneEvent(event);
}

void ControlNode::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class decides whether the press is taken: a node neither movable nor selectable
    // ignores it, and then no button is recorded and no signal is sent.
    QGraphicsObject::mousePressEvent(event);
    if (!event->isAccepted())
        return;
    d->buttons |= int(event->button());
    update();
    // A receiver may delete the node.
    const QPointer<ControlNode> self(this);
    emit mousePressed(this);
    if (self)
        emit mousePressed(this, event->button());
}

void ControlNode::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!d->defaultMove) {
        // Accepted without the base class, which is what would move the node.
        event->accept();
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void ControlNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    // Cleared before the signals, so a receiver that asks mouseButtonState no longer sees the
    // released button.
    d->buttons &= ~int(event->button());
    update();
    const QPointer<ControlNode> self(this);
    emit mouseReleased(this);
    if (self)
        emit mouseReleased(this, event->button());
}
