/*
 * Fills its whole area with one brush, which is taken from the palette once at construction and
 * can be replaced later, with a repaint scheduled each time.
 */
#include "KTColorWidget.h"

#include <QPainter>

KTColorWidget::KTColorWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_brush(palette().brush(palette().currentColorGroup(), QPalette::Window))
{
}

KTColorWidget::~KTColorWidget() = default;

void KTColorWidget::SetBackgroundBrush(const QBrush& brush)
{
    m_brush = brush;
    update();
}

QBrush KTColorWidget::GetBackgroundBrush() const
{
    return m_brush;
}

void KTColorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
}
