/*
 * Shows an angle and a roundness as a turned ellipse with an arrowed axis and two handles, and
 * lets the mouse change both. Figure derives the layout from the widget's rectangle and the two
 * values, so painting and hit testing share one geometry. A press chooses between dragging the
 * roundness and turning, and the moves after it follow that choice until the release.
 */
#include "BrushRoundnessControl.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

BrushRoundnessControl::BrushRoundnessControl(QWidget* parent)
    : QWidget(parent)
{
}

BrushRoundnessControl::Geometry BrushRoundnessControl::Figure() const
{
    Geometry g;
    const QRectF bounds(rect());
    g.side = qMin(bounds.width(), bounds.height());
    g.centre = bounds.center();
    g.square = QRectF(g.centre.x() - g.side / 2, g.centre.y() - g.side / 2, g.side, g.side);
    g.margin = g.side * 0.1;
    g.inner = g.square.adjusted(g.margin, g.margin, -g.margin, -g.margin);
    // With a side of 100 the inner square is 80 high; roundness 50 takes 20 off the top and bottom
    // and leaves an ellipse 40 high. Roundness 0 leaves a flat line.
    const double squeeze = (100 - m_roundness) * (g.inner.height() * 0.5) * 0.01;
    g.ellipse = g.inner.adjusted(0, squeeze, 0, -squeeze);
    // Turns about the centre instead of the origin. The minus sign makes positive angles run
    // counterclockwise on screen, as angleTo measures them in DirectionTo.
    g.rotation.translate(g.centre.x(), g.centre.y());
    g.rotation.rotate(-m_angle);
    g.rotation.translate(-g.centre.x(), -g.centre.y());
    return g;
}

void BrushRoundnessControl::SetAngle(int angle)
{
    // Bounded before the comparison, so 200 on a control already at 180 emits nothing.
    angle = qBound(-180, angle, 180);
    if (angle == m_angle)
        return;
    m_angle = angle;
    update();
    emit AngleChanged(m_angle);
}

void BrushRoundnessControl::SetRoundness(int roundness)
{
    roundness = qBound(0, roundness, 100);
    if (roundness == m_roundness)
        return;
    m_roundness = roundness;
    update();
    emit RoundnessChanged(m_roundness);
}

int BrushRoundnessControl::DirectionTo(const QPointF& point) const
{
    const QPointF centre = QRectF(rect()).center();
    const QLineF axis(centre, centre + QPointF(1, 0));
    // angleTo counts from 0 up to 360; 270 becomes -90, so results lie between -179 and 180.
    int degrees = static_cast<int>(axis.angleTo(QLineF(centre, point)));
    if (degrees > 180)
        degrees -= 360;
    return degrees;
}

void BrushRoundnessControl::TurnTo(const QPointF& point)
{
    m_angle = DirectionTo(point);
    update();
    emit AngleChanged(m_angle);
}

void BrushRoundnessControl::mousePressEvent(QMouseEvent* event)
{
    m_draggingRoundness = false;
    const Geometry g = Figure();
    // Undoing the rotation puts the pointer in the upright frame, where both handles lie straight
    // above and below the centre.
    const QPointF mapped = g.rotation.inverted().map(event->localPos());
    const QPointF top(g.centre.x(), g.ellipse.top());
    const QPointF bottom(g.centre.x(), g.ellipse.bottom());
    if (QLineF(mapped, top).length() < 3 || QLineF(mapped, bottom).length() < 3) {
        // Set even while roundness is disabled; the moves are then ignored rather than turning the
        // figure.
        m_draggingRoundness = true;
        return;
    }
    TurnTo(event->localPos());
}

void BrushRoundnessControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_draggingRoundness) {
        TurnTo(event->localPos());
        return;
    }
    if (!m_roundnessEnabled)
        return;
    const Geometry g = Figure();
    const QPointF mapped = g.rotation.inverted().map(event->localPos());
    const double half = g.inner.height() * 0.5;
    // With half at 40, a pointer 10 above or below the centre gives 25. Beyond the inner square
    // the value stays at 100, and a zero height avoids the division.
    const int roundness = half > 0 ? qMin(100, static_cast<int>(std::abs(g.centre.y() - mapped.y()) / half * 100)) : 100;
    const int before = m_roundness;
    m_roundness = roundness;
    update();
    if (m_roundness != before)
        emit RoundnessChanged(m_roundness);
}

void BrushRoundnessControl::mouseReleaseEvent(QMouseEvent*)
{
    m_draggingRoundness = false;
}

void BrushRoundnessControl::paintEvent(QPaintEvent*)
{
    const Geometry g = Figure();
    QPainter painter(this);
    // From here on everything is drawn in the upright frame and turned by the painter.
    painter.setTransform(g.rotation);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QBrush ink = palette().brush(QPalette::Text);
    painter.setPen(QPen(ink, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(g.ellipse);
    const QPointF tip(g.square.right(), g.centre.y());
    painter.drawLine(QPointF(g.square.left(), g.centre.y()), tip);
    painter.drawLine(tip, QPointF(tip.x() - g.side * 0.04, tip.y() - g.side * 0.02));
    painter.drawLine(tip, QPointF(tip.x() - g.side * 0.04, tip.y() + g.side * 0.02));
    painter.drawLine(QPointF(g.centre.x(), g.ellipse.top() - g.margin), QPointF(g.centre.x(), g.ellipse.bottom() + g.margin));
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(g.centre.x(), g.ellipse.top()), 2, 2);
    painter.drawEllipse(QPointF(g.centre.x(), g.ellipse.bottom()), 2, 2);
}
