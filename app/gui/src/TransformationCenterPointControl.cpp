/*
 * Draws a three by three grid of squares for choosing a reference point and fills the chosen one
 * black. The picture is prepared in m_picture when the state or size changes, and painting copies
 * it to the widget.
 */
#include "TransformationCenterPointControl.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTransform>

namespace {

// The squares' top-left corners in units, numbered 1 to 9 row by row.
constexpr int kOffsets[3] = {2, 8, 14};
constexpr int kSquare = 4;

QRectF SquareRect(int number)
{
    // Number 6 has the index 5: column 5 % 3 = 2 gives x = 14, and row 5 / 3 = 1 gives y = 8.
    const int index = number - 1;
    return QRectF(kOffsets[index % 3], kOffsets[index / 3], kSquare, kSquare);
}

QTransform UnitScaling(const QSize& size)
{
    // The widget is divided into 20 units each way. At a width of 40 a unit is 2 pixels, so the
    // middle square spans 16 to 24.
    return QTransform::fromScale(size.width() * 0.05, size.height() * 0.05);
}

} // namespace

TransformationCenterPointControl::TransformationCenterPointControl(QWidget* parent) : QWidget(parent) {}

TransformationCenterPointControl::~TransformationCenterPointControl() = default;

TransformationCenterPointControl::ControlState TransformationCenterPointControl::GetState() const
{
    return m_state;
}

void TransformationCenterPointControl::SetState(ControlState state)
{
    if (state != m_state)
        ChangeState(state);
}

// Does not compare with the old state, so callers check first to avoid needless signals. Both
// signals go out after m_state is set.
void TransformationCenterPointControl::ChangeState(ControlState state)
{
    m_state = state;
    emit StateChanged(state);
    emit StateChanged(static_cast<int>(state));
    Redraw(size());
    update();
}

void TransformationCenterPointControl::Redraw(const QSize& size)
{
    // At the screen's density: drawn at 1 and stretched, the outlines came
    // out two pixels thick at 2 and one or two at 1.5.
    const qreal ratio = devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // An empty size gives a null image, on which a painter cannot begin.
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.setTransform(UnitScaling(size));
        QPen pen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        for (int number = CP_LEFT_TOP; number <= CP_RIGHT_BOTTOM; ++number) {
            painter.setBrush(number == m_state ? Qt::black : Qt::white);
            painter.drawRect(SquareRect(number));
        }
    }
    m_picture = QPixmap::fromImage(image);
}

void TransformationCenterPointControl::mousePressEvent(QMouseEvent* event)
{
    const QTransform scaling = UnitScaling(size());
    for (int number = CP_LEFT_TOP; number <= CP_RIGHT_BOTTOM; ++number) {
        // Uses the same mapping as the drawing, so the clickable areas match the squares. Presses
        // in the gaps change nothing.
        if (scaling.mapRect(SquareRect(number)).contains(event->localPos())) {
            if (number != m_state)
                ChangeState(static_cast<ControlState>(number));
            return;
        }
    }
}

void TransformationCenterPointControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void TransformationCenterPointControl::resizeEvent(QResizeEvent* event)
{
    Redraw(event->size());
    QWidget::resizeEvent(event);
}
