/*
 * Draws a draggable line over its parent and reports where it stands as a fraction from 0 to 1 of
 * the parent's area. The fraction is the lasting state: PlaceLine turns it into a geometry, and
 * PositionAt turns a mouse point back into a fraction. An event filter on the parent places the
 * line again after a resize, so it keeps its relative place. Only a drag emits PositionChanged;
 * SetPosition moves the line silently.
 */
#include "VLSplitter.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The line is drawn in the middle of a strip wide enough to grab.
constexpr int kStripWidth = 11;
constexpr int kGripLength = 36;

} // namespace

VLSplitter::VLSplitter(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation)
{
    setObjectName(QStringLiteral("VLSplitter"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The orientation is that of the line itself, so a vertical line moves sideways and gets the
    // horizontal split cursor.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    if (parent)
        parent->installEventFilter(this);
    PlaceLine();
}

void VLSplitter::SetPosition(double position)
{
    // NaN would pass through std::clamp unchanged and spoil the geometry, so the old position is
    // kept.
    if (std::isnan(position))
        return;
    m_position = std::clamp(position, 0.0, 1.0);
    PlaceLine();
}

QRect VLSplitter::Area() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return QRect();
    // The line covers only the viewport, leaving scroll bars and frame free; its geometry is in
    // the parent's coordinates, as setGeometry needs.
    if (const auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(parent))
        return scrollArea->viewport()->geometry();
    return parent->rect();
}

void VLSplitter::PlaceLine()
{
    const QRect area = Area();
    // With no parent or no size yet, the strip stays put. The fraction is kept and applied on a
    // later resize or showing.
    if (area.isEmpty())
        return;
    if (m_orientation == Qt::Vertical) {
        // In an area 200 wide starting at 0, position 0.25 gives x = 50. The strip starts at 45
        // and is 11 wide, so its middle column, where paintEvent draws, is 50.
        const int x = area.left() + int(std::lround(m_position * area.width()));
        setGeometry(x - kStripWidth / 2, area.top(), kStripWidth, area.height());
    } else {
        const int y = area.top() + int(std::lround(m_position * area.height()));
        setGeometry(area.left(), y - kStripWidth / 2, area.width(), kStripWidth);
    }
}

double VLSplitter::PositionAt(const QPoint& parentPoint) const
{
    const QRect area = Area();
    // Avoids dividing by zero; returning the current position makes the move count as no change.
    if (area.isEmpty())
        return m_position;
    const double fraction = m_orientation == Qt::Vertical
                                ? double(parentPoint.x() - area.left()) / area.width()
                                : double(parentPoint.y() - area.top()) / area.height();
    return std::clamp(fraction, 0.0, 1.0);
}

bool VLSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        PlaceLine();
    return QWidget::eventFilter(watched, event);
}

void VLSplitter::showEvent(QShowEvent* event)
{
    PlaceLine();
    // Siblings created later would otherwise lie on top of the line.
    raise();
    QWidget::showEvent(event);
}

void VLSplitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A light line with a dark edge on each side stays visible over any
    // picture.
    const QColor dark(0, 0, 0, 140);
    const QColor light(255, 255, 255, 230);
    const QColor accent = palette().color(QPalette::Highlight);
    if (m_orientation == Qt::Vertical) {
        const int x = width() / 2;
        painter.fillRect(QRect(x - 1, 0, 3, height()), dark);
        painter.fillRect(QRect(x, 0, 1, height()), light);
        // The grip is a 7 pixel wide bar centred on the line. Its dark rectangle shows as a border
        // one pixel wide around the inner fill, which takes the highlight colour during a drag.
        const QRect grip(x - 3, (height() - kGripLength) / 2, 7, kGripLength);
        painter.fillRect(grip, dark);
        painter.fillRect(grip.adjusted(1, 1, -1, -1), m_dragging ? accent : light);
    } else {
        const int y = height() / 2;
        painter.fillRect(QRect(0, y - 1, width(), 3), dark);
        painter.fillRect(QRect(0, y, width(), 1), light);
        const QRect grip((width() - kGripLength) / 2, y - 3, kGripLength, 7);
        painter.fillRect(grip, dark);
        painter.fillRect(grip.adjusted(1, 1, -1, -1), m_dragging ? accent : light);
    }
}

void VLSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    update();
    event->accept();
}

void VLSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !parentWidget()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The strip moves under the pointer during a drag, so the point is converted to the parent's
    // coordinates, which stay still.
    const double position = PositionAt(mapToParent(event->pos()));
    // Past the edges the fraction stays at 0 or 1, so further movement there emits nothing.
    if (position != m_position) {
        m_position = position;
        // Placed before the signal, so receivers find the line already at its new position.
        PlaceLine();
        emit PositionChanged(m_position);
    }
    event->accept();
}

void VLSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a left-button drag does not end it.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        update();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
