/*
 * Draws a button-like cell with an arrow and emits MouseClicked when the mouse is released inside
 * it. The arrow is kept as a path in a unit square; a change of kind or shrink flag rebuilds it
 * with BuildArrow and requests a repaint, and paintEvent scales it to the widget's size.
 */
#include "KTAnchorLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTransform>

namespace {

QPainterPath UpwardArrow()
{
    // Coordinates run from 0 to 1 with y downward, so the tip at (0.5, 0.1) is near the top.
    const QPolygonF outline({QPointF(0.35, 0.6), QPointF(0.5, 0.1), QPointF(0.65, 0.6), QPointF(0.55, 0.6),
                             QPointF(0.55, 0.9), QPointF(0.45, 0.9), QPointF(0.45, 0.6)});
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

QTransform AboutCentre(const QTransform& t)
{
    // The left factor is applied first: the centre goes to the origin, t acts there, and the
    // result moves back.
    return QTransform::fromTranslate(-0.5, -0.5) * t * QTransform::fromTranslate(0.5, 0.5);
}

// Positive degrees turn clockwise on screen: 90 takes the tip from (0.5, 0.1) to (0.9, 0.5).
QTransform Rotation(qreal degrees)
{
    return AboutCentre(QTransform().rotate(degrees));
}

QTransform Mirror(qreal sx, qreal sy)
{
    return AboutCentre(QTransform::fromScale(sx, sy));
}

} // namespace

KTAnchorLabel::KTAnchorLabel(QWidget* parent) : QWidget(parent)
{
    BuildArrow();
}

KTAnchorLabel::~KTAnchorLabel() = default;

void KTAnchorLabel::SetArrowType(int kind)
{
    // The range test needs AT_RIGHT to be the lowest kind and AT_NONE the highest.
    if (kind == m_kind || kind < AT_RIGHT || kind > AT_NONE)
        return;
    m_kind = kind;
    BuildArrow();
    update();
}

int KTAnchorLabel::GetArrowType() const
{
    return m_kind;
}

void KTAnchorLabel::SetShrinkHorizontal(bool shrink)
{
    if (shrink == m_shrinkHorizontal)
        return;
    m_shrinkHorizontal = shrink;
    BuildArrow();
    update();
}

bool KTAnchorLabel::IsShrinkHorizontal() const
{
    return m_shrinkHorizontal;
}

void KTAnchorLabel::SetShrinkVertical(bool shrink)
{
    if (shrink == m_shrinkVertical)
        return;
    m_shrinkVertical = shrink;
    BuildArrow();
    update();
}

bool KTAnchorLabel::IsShrinkVertical() const
{
    return m_shrinkVertical;
}

QPainterPath KTAnchorLabel::GetArrowPath() const
{
    return m_arrow;
}

// Left and right arrows flip for the horizontal flag, up and down arrows for the vertical one, and
// diagonals make a half turn for either. With only m_shrinkHorizontal set, AT_RIGHT points left
// while AT_UP still points up.
void KTAnchorLabel::BuildArrow()
{
    const bool shrinkAny = m_shrinkHorizontal || m_shrinkVertical;
    const QTransform reverse = shrinkAny ? Mirror(-1, -1) : QTransform();
    QTransform t;
    switch (m_kind) {
    case AT_RIGHT:
        t = Rotation(m_shrinkHorizontal ? -90 : 90);
        break;
    case AT_LEFT:
        t = Rotation(m_shrinkHorizontal ? 90 : -90);
        break;
    case AT_DOWN:
        t = m_shrinkVertical ? QTransform() : Mirror(1, -1);
        break;
    case AT_UP:
        t = m_shrinkVertical ? Mirror(1, -1) : QTransform();
        break;
    case AT_DOWN_RIGHT:
        t = Rotation(135) * reverse;
        break;
    case AT_UP_LEFT:
        t = Rotation(-45) * reverse;
        break;
    case AT_DOWN_LEFT:
        t = Rotation(-135) * reverse;
        break;
    case AT_UP_RIGHT:
        t = Rotation(45) * reverse;
        break;
    default:
        m_arrow = QPainterPath();
        return;
    }
    m_arrow = t.map(UpwardArrow());
}

void KTAnchorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after dragging off the cell isn't a click. The event's button isn't checked, so
    // any mouse button counts.
    if (rect().contains(event->pos()))
        emit MouseClicked();
}

void KTAnchorLabel::enterEvent(QEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void KTAnchorLabel::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void KTAnchorLabel::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    option.initFrom(this);
    if (m_hovered)
        option.state |= QStyle::State_MouseOver;
    else
        option.state &= ~QStyle::State_MouseOver;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling would widen an outline along with the arrow: a pen one unit wide would be as wide as
    // the cell.
    painter.setPen(Qt::NoPen);
    painter.setBrush(option.palette.brush(option.palette.currentColorGroup(), QPalette::Text));
    painter.scale(width(), height());
    painter.drawPath(m_arrow);
}
