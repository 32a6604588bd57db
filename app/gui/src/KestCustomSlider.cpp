#include "KestCustomSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr double kHandleY = 3.0;

// Into [minimum, maximum], the maximum tested first.
int ClampUpperFirst(int value, int minimum, int maximum)
{
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}

} // namespace

KestCustomSlider::KestCustomSlider(QWidget* parent) : QWidget(parent)
{
    m_outline.addPolygon(QPolygonF({QPointF(0, -1.5), QPointF(4, 3), QPointF(-4, 3)}));
    m_outline.closeSubpath();
}

KestCustomSlider::~KestCustomSlider() = default;

int KestCustomSlider::AddControl(int minimum, int maximum, int value)
{
    auto handle = std::make_unique<ControlParams>();
    handle->minimum = qBound(m_rangeMin, minimum, m_rangeMax);
    handle->maximum = qBound(m_rangeMin, maximum, m_rangeMax);
    handle->value = ClampUpperFirst(value, handle->minimum, handle->maximum);
    handle->identifier = m_nextIdentifier++;
    handle->brush = QBrush(Qt::green);
    const int identifier = static_cast<int>(handle->identifier);
    m_controls.push_back(std::move(handle));
    FillStatic();
    update();
    return identifier;
}

KestCustomSlider::ControlParams* KestCustomSlider::FindControl(uint controlIndex) const
{
    for (const auto& handle : m_controls) {
        if (handle->identifier == controlIndex)
            return handle.get();
    }
    return nullptr;
}

int KestCustomSlider::GetValue(uint controlIndex) const
{
    const ControlParams* handle = FindControl(controlIndex);
    return handle ? handle->value : 0;
}

int KestCustomSlider::GetControlMin(uint controlIndex) const
{
    const ControlParams* handle = FindControl(controlIndex);
    return handle ? handle->minimum : 0;
}

int KestCustomSlider::GetControlMax(uint controlIndex) const
{
    const ControlParams* handle = FindControl(controlIndex);
    return handle ? handle->maximum : 0;
}

void KestCustomSlider::StoreValue(ControlParams* handle, int value)
{
    if (value == handle->value)
        return;
    handle->value = value;
    emit ValueChanged(handle->identifier, value);
    FillStatic();
    update();
}

void KestCustomSlider::ChangeValue(uint controlIndex, int pos)
{
    if (ControlParams* handle = FindControl(controlIndex))
        StoreValue(handle, ClampUpperFirst(pos, handle->minimum, handle->maximum));
}

void KestCustomSlider::SetControlMax(uint controlIndex, int maxValue)
{
    if (ControlParams* handle = FindControl(controlIndex)) {
        handle->maximum = maxValue;
        StoreValue(handle, ClampUpperFirst(handle->value, handle->minimum, handle->maximum));
    }
}

void KestCustomSlider::SetControlMin(uint controlIndex, int minValue)
{
    if (ControlParams* handle = FindControl(controlIndex)) {
        handle->minimum = minValue;
        StoreValue(handle, ClampUpperFirst(handle->value, handle->minimum, handle->maximum));
    }
}

void KestCustomSlider::SetBrush(uint controlIndex, const QBrush& brush)
{
    if (ControlParams* handle = FindControl(controlIndex)) {
        handle->brush = brush;
        FillStatic();
        update();
    }
}

void KestCustomSlider::SetRange(int minimum, int maximum)
{
    m_rangeMin = minimum;
    m_rangeMax = maximum;
    update();
}

double KestCustomSlider::PositionOf(int value) const
{
    const double span = std::abs(static_cast<double>(m_rangeMax) - m_rangeMin);
    return (value - static_cast<double>(m_rangeMin)) / (span + 1.0) * (m_picture.width() - 8) + 4.0;
}

void KestCustomSlider::DrawControl(const ControlParams* handle)
{
    if (!handle || m_picture.isNull())
        return;
    QPainter painter(&m_picture);
    painter.setPen(QPen(palette().brush(palette().currentColorGroup(), QPalette::Text), 1, Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(handle->brush);
    painter.translate(PositionOf(handle->value), kHandleY);
    painter.drawPath(m_outline);
}

void KestCustomSlider::FillStatic()
{
    if (m_picture.isNull())
        return;
    m_picture.fill(Qt::transparent);
    for (const auto& handle : m_controls) {
        if (handle.get() != m_dragged)
            DrawControl(handle.get());
    }
    DrawControl(m_dragged);
}

void KestCustomSlider::mousePressEvent(QMouseEvent* event)
{
    for (const auto& handle : m_controls) {
        const QRectF bounds = m_outline.boundingRect().translated(PositionOf(handle->value), kHandleY);
        if (bounds.contains(event->localPos())) {
            m_dragged = handle.get();
            return;
        }
    }
}

void KestCustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragged || m_picture.isNull())
        return;
    const double px = event->localPos().x();
    const double span = std::abs(static_cast<double>(m_rangeMax) - m_rangeMin);
    int value;
    if (px >= PositionOf(m_dragged->maximum))
        value = m_dragged->maximum;
    else if (px > PositionOf(m_dragged->minimum))
        value = ClampUpperFirst(static_cast<int>(m_rangeMin + px / m_picture.width() * span), m_dragged->minimum,
                                m_dragged->maximum);
    else
        value = m_dragged->minimum;
    StoreValue(m_dragged, value);
}

void KestCustomSlider::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_dragged)
        return;
    m_dragged = nullptr;
    emit NodeReleased();
}

void KestCustomSlider::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void KestCustomSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture = QImage(event->size(), QImage::Format_ARGB32_Premultiplied);
    FillStatic();
}
