#include "KTAngleSlider.h"

#include "KTAngleSlider_p.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

int KTAngleSliderPrivate::AngleAt(const QPointF& pos) const
{
    const double dx = pos.x() - q->width() * 0.5;
    const double dy = pos.y() - q->height() * 0.5;
    double angle = QLineF(0, 0, 1, 0).angleTo(QLineF(0, 0, dx, dy));
    if (angle >= 180.0)
        angle -= 360.0;
    return static_cast<int>(angle);
}

KTAngleSlider::KTAngleSlider(QWidget* parent) : QAbstractSlider(parent), d(new KTAngleSliderPrivate(this))
{
    setRange(-180, 180);
    setValue(0);
}

KTAngleSlider::~KTAngleSlider()
{
    delete d;
}

void KTAngleSlider::SetBasePosition(double degrees)
{
    d->basePosition = degrees;
    update();
}

double KTAngleSlider::GetBasePosition() const
{
    return d->basePosition;
}

void KTAngleSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setValue(d->AngleAt(event->localPos()));
}

void KTAngleSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    setValue(d->AngleAt(event->localPos()));
}

void KTAngleSlider::paintEvent(QPaintEvent*)
{
    if (width() < 3 || height() < 3)
        return;
    const double w = width() - 2;
    const double h = height() - 2;
    const QPointF centre(w / 2, h / 2);
    QPainterPath outline;
    outline.addEllipse(QRectF(0, 0, w, h));
    outline.moveTo(centre);
    outline.lineTo(w, h / 2);

    QPainter painter(this);
    painter.setPen(QPen(palette().brush(palette().currentColorGroup(), QPalette::Text), 2, Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.translate(1, 1);
    painter.translate(centre);
    painter.rotate(d->basePosition - value());
    painter.translate(-centre);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPath(outline);
}
