/*
 * Paints the controls of a colour picker and turns mouse presses on them into signals: a
 * saturation and value field, a hue strip, a pair of colour squares and a comparison of two
 * colours. The setters only store and repaint, they emit nothing, so an owner can push a colour
 * into the controls without causing a loop. The field and the strip move their own marker before
 * they emit a pick, while the squares and the comparison only report the click and leave the
 * change to the owner. In each control the painting and the hit test work from the same geometry,
 * so the two have to be changed together.
 */
#include "VLColorPickerParts.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMarkerRadius = 5;
// The inset is 7: the outer ring of the marker has radius 6 and its pen adds half a pixel.
constexpr int kFieldInset = kMarkerRadius + 2; // the marker stays whole at the edges and corners
constexpr int kStripMargin = 4; // room for the hue marks above and below

// The active square is framed in the text colour of the theme with a gap in
// the window colour, so the frame shows on any colour.
void DrawColorSquare(QPainter& painter, const QRect& rect, const QColor& color, bool active, const QPalette& palette)
{
    painter.fillRect(rect, color);
    painter.setBrush(Qt::NoBrush);
    if (!active) {
        painter.setPen(QColor(128, 128, 128));
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1
        // to stay inside the square.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        return;
    }
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(QPalette::Window));
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
}

} // namespace

// ---------------------------------------------------------------------------

VLColorField::VLColorField(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLColorField"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
}

// The cached image depends on the hue, so it is dropped here, but only for a real change, because
// drawing it anew is the costly part. The hue goes to QColor::fromHsv unchecked and has to be
// within 0 to 359.
void VLColorField::SetHue(int hue)
{
    if (hue == m_hue)
        return;
    m_hue = hue;
    m_cache = QImage();
    update();
}

// The cache stays, since only the marker moves over it.
void VLColorField::SetSaturationValue(int saturation, int value)
{
    m_saturation = saturation;
    m_value = value;
    update();
}

QSize VLColorField::sizeHint() const
{
    return QSize(200, 170);
}

QSize VLColorField::minimumSizeHint() const
{
    return QSize(120, 100);
}

void VLColorField::resizeEvent(QResizeEvent* event)
{
    m_cache = QImage();
    QWidget::resizeEvent(event);
}

QRect VLColorField::Area() const
{
    return rect().adjusted(kFieldInset, kFieldInset, -kFieldInset, -kFieldInset);
}

// Saturation grows from left to right and value from bottom to top. The coloured area comes from
// the cache, which is built on the first paint after it was dropped; the marker is drawn over it
// each time.
void VLColorField::paintEvent(QPaintEvent*)
{
    const QRect area = Area();
    if (area.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    if (m_cache.isNull()) {
        // The image has the screen's real pixels, so it stays sharp on a scaled display; with the
        // ratio set on it, the painting below still counts in widget coordinates.
        m_cache = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_cache.setDevicePixelRatio(ratio);
        QPainter cache(&m_cache);
        const QRectF all(QPointF(0, 0), QSizeF(area.size()));
        // The order of the layers matters: the opaque pure hue, then white fading out to the
        // right, then black growing towards the bottom. The top right corner keeps the pure hue
        // and the whole bottom edge ends up black.
        cache.fillRect(all, QColor::fromHsv(m_hue, 255, 255));
        QLinearGradient white(all.topLeft(), all.topRight());
        white.setColorAt(0, QColor(255, 255, 255, 255));
        white.setColorAt(1, QColor(255, 255, 255, 0));
        cache.fillRect(all, white);
        QLinearGradient black(all.topLeft(), all.bottomLeft());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, QColor(0, 0, 0, 255));
        cache.fillRect(all, black);
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), m_cache);
    // In a widget 200 pixels wide the area starts at 7 and is 186 wide, so saturation 0 gives x =
    // 7 and 255 gives 7 + 185 = 192, the last column of the area.
    const QPointF at(area.left() + m_saturation * (area.width() - 1) / 255.0,
                     area.top() + (255 - m_value) * (area.height() - 1) / 255.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A black ring around a white one stays visible on light and dark colours alike.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(at, kMarkerRadius + 1, kMarkerRadius + 1);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
}

void VLColorField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Pick(event->pos());
}

void VLColorField::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no button of its own, so the held buttons are asked.
    if (event->buttons() & Qt::LeftButton)
        Pick(event->pos());
}

// The inverse of the marker position in paintEvent. With an area 186 wide starting at 7, x = 100
// gives 93 * 255 / 185 = 128.2, so saturation 128. A drag may leave the widget, and clamping then
// holds the marker at the edge. The lower bound of 1 avoids a division by zero in a tiny widget.
void VLColorField::Pick(const QPoint& point)
{
    const QRect area = Area();
    const int w = std::max(1, area.width() - 1);
    const int h = std::max(1, area.height() - 1);
    const int saturation = std::clamp(int(std::lround((point.x() - area.left()) * 255.0 / w)), 0, 255);
    const int value = std::clamp(255 - int(std::lround((point.y() - area.top()) * 255.0 / h)), 0, 255);
    SetSaturationValue(saturation, value);
    emit SaturationValuePicked(saturation, value);
}

// ---------------------------------------------------------------------------

VLHueStrip::VLHueStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLHueStrip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// The hue is clamped, so an achromatic colour's -1 would be shown as 0.
void VLHueStrip::SetHue(int hue)
{
    m_hue = std::clamp(hue, 0, 359);
    update();
}

QSize VLHueStrip::sizeHint() const
{
    return QSize(22, 170);
}

QSize VLHueStrip::minimumSizeHint() const
{
    return QSize(22, 100);
}

void VLHueStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect bar(kStripMargin, kStripMargin, width() - 2 * kStripMargin, height() - 2 * kStripMargin);
    QLinearGradient hues(bar.topLeft(), bar.bottomLeft());
    // Seven stops 60 degrees apart run from 360 at the top down to 0; the remainder turns 360 into
    // 0, since fromHsv takes 359 at most. Both ends are therefore red.
    for (int step = 0; step <= 6; ++step)
        hues.setColorAt(step / 6.0, QColor::fromHsv((360 - step * 60) % 360, 255, 255));
    painter.fillRect(bar, hues);
    // Hue 359 is at the top and 0 at the bottom. In a strip 170 high the bar is 162 high, so they
    // lie at y = 4 and y = 165.
    const double y = bar.top() + (359 - m_hue) * (bar.height() - 1) / 359.0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(palette().color(QPalette::WindowText));
    // The two marks point inwards from the side margins and reach as far above and below y as the
    // margin is wide, so they are whole even at the ends of the bar.
    QPainterPath left;
    left.moveTo(0, y - kStripMargin);
    left.lineTo(kStripMargin, y);
    left.lineTo(0, y + kStripMargin);
    left.closeSubpath();
    painter.drawPath(left);
    QPainterPath right;
    right.moveTo(width(), y - kStripMargin);
    right.lineTo(width() - kStripMargin, y);
    right.lineTo(width(), y + kStripMargin);
    right.closeSubpath();
    painter.drawPath(right);
}

void VLHueStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Pick(event->pos().y());
}

void VLHueStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        Pick(event->pos().y());
}

// The inverse of the mark position: h is the bar's height less one. In a strip 170 high, y = 84
// gives 80 * 359 / 161 = 178.4, so the hue is 359 - 178 = 181.
void VLHueStrip::Pick(int y)
{
    const int h = std::max(1, height() - 2 * kStripMargin - 1);
    const int hue = std::clamp(359 - int(std::lround((y - kStripMargin) * 359.0 / h)), 0, 359);
    SetHue(hue);
    emit HuePicked(hue);
}

// ---------------------------------------------------------------------------

VLColorSwatches::VLColorSwatches(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLColorSwatches"));
    // The rectangles in PartRect are fixed numbers that fill exactly this size, so the widget must
    // not be stretched.
    setFixedSize(sizeHint());
}

void VLColorSwatches::SetColors(const QColor& foreground, const QColor& background)
{
    m_foreground = foreground;
    m_background = background;
    update();
}

void VLColorSwatches::SetBackgroundActive(bool background)
{
    m_backgroundActive = background;
    update();
}

void VLColorSwatches::SetSingle(bool single)
{
    m_single = single;
    update();
}

QSize VLColorSwatches::sizeHint() const
{
    return QSize(56, 56);
}

// The one source of the layout for painting and clicks. The two squares overlap from 20 to 35 in
// both directions. With a single colour the other parts get an empty rectangle, which contains no
// point, so they cannot be clicked either.
QRect VLColorSwatches::PartRect(Part part) const
{
    switch (part) {
    case Foreground:
        return m_single ? QRect(8, 8, 40, 40) : QRect(0, 0, 36, 36);
    case Background:
        return m_single ? QRect() : QRect(20, 20, 36, 36);
    case Swap:
        return m_single ? QRect() : QRect(40, 0, 16, 16);
    case Defaults:
        return m_single ? QRect() : QRect(0, 40, 16, 16);
    case None:
        break;
    }
    return QRect();
}

VLColorSwatches::Part VLColorSwatches::PartAt(const QPoint& point) const
{
    // The foreground lies over the background, so it is asked first.
    for (Part part : {Swap, Defaults, Foreground, Background}) {
        // The point (25, 25) lies in both squares and gives Foreground.
        if (PartRect(part).contains(point))
            return part;
    }
    return None;
}

void VLColorSwatches::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is painted first, so that the foreground covers the shared corner.
    if (!m_single)
        DrawColorSquare(painter, PartRect(Background), m_background, m_backgroundActive, palette());
    // A single colour is framed as active whatever the flag says.
    DrawColorSquare(painter, PartRect(Foreground), m_foreground, !m_backgroundActive || m_single, palette());
    if (m_single)
        return;

    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    // Swap: a bent double arrow from one square to the other.
    const QRectF swap = PartRect(Swap).adjusted(2, 2, -2, -2);
    QPainterPath bend;
    bend.moveTo(swap.left() + 2, swap.top() + 2);
    bend.quadTo(swap.right() - 2, swap.top() + 2, swap.right() - 2, swap.bottom() - 2);
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bend);
    painter.setBrush(ink);
    // One arrow head points left at the start of the bend, the next one down at its end.
    painter.drawPolygon(QPolygonF({QPointF(swap.left(), swap.top() + 2), QPointF(swap.left() + 4, swap.top() - 1),
                                   QPointF(swap.left() + 4, swap.top() + 5)}));
    painter.drawPolygon(QPolygonF({QPointF(swap.right() - 2, swap.bottom()),
                                   QPointF(swap.right() - 5, swap.bottom() - 4),
                                   QPointF(swap.right() + 1, swap.bottom() - 4)}));
    // Defaults: small black over white.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect defaults = PartRect(Defaults);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::white);
    // The white square goes first, shifted by 4 pixels to the lower right, and the black one
    // covers part of it.
    painter.drawRect(QRect(defaults.left() + 5, defaults.top() + 5, 9, 9));
    painter.setBrush(Qt::black);
    painter.drawRect(QRect(defaults.left() + 1, defaults.top() + 1, 9, 9));
}

void VLColorSwatches::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Part part = PartAt(event->pos());
    if (part != None)
        emit PartClicked(part);
}

// ---------------------------------------------------------------------------

VLColorCompare::VLColorCompare(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLColorCompare"));
    setFixedSize(sizeHint());
}

void VLColorCompare::SetColors(const QColor& current, const QColor& previous)
{
    m_current = current;
    m_previous = previous;
    update();
}

QSize VLColorCompare::sizeHint() const
{
    return QSize(60, 48);
}

// Without a valid previous colour the rectangle is null: paintEvent then gives the whole widget to
// the current colour, and no click can hit the previous one. An odd row would go to this lower
// half, so the halves leave no gap.
QRect VLColorCompare::PreviousRect() const
{
    return m_previous.isValid() ? QRect(0, height() / 2, width(), height() - height() / 2) : QRect();
}

void VLColorCompare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect previous = PreviousRect();
    const QRect current = previous.isNull() ? rect() : QRect(0, 0, width(), height() / 2);
    painter.fillRect(current, m_current);
    if (!previous.isNull())
        painter.fillRect(previous, m_previous);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void VLColorCompare::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && PreviousRect().contains(event->pos()))
        emit PreviousClicked();
}
