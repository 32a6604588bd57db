/*
 * Draws the disc in its pressed or anchored look and turns state changes into signals. SetPressed
 * signals real changes, which the crop tool uses to start and end its centre drag. MoveByUser
 * reports the new position, while a plain setPos sends no PositionChangedByUser.
 */
#include "VLCenterTransformItem.h"

#include <QPainter>
#include <QRadialGradient>
#include <QStyleOptionGraphicsItem>

VLCenterTransformItem::VLCenterTransformItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemIgnoresTransformations);
    setFlag(ItemIsMovable);
    setFlag(ItemSendsGeometryChanges);
    setZValue(2);
}

QRectF VLCenterTransformItem::boundingRect() const
{
    // The item ignores transformations, so these units are view pixels. The radius of 5 matches
    // the distance the crop tool's hit test uses; change them together.
    return QRectF(-5, -5, 10, 10);
}

void VLCenterTransformItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* /*widget*/)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(-5, -5, 10);
    if (m_pressed || (option && (option->state & QStyle::State_Sunken))) {
        gradient.setCenter(0, 0);
        gradient.setFocalPoint(3, 3);
        gradient.setColorAt(1, QColor(Qt::red).lighter(120));
        gradient.setColorAt(0, QColor(Qt::lightGray).lighter(120));
    } else {
        gradient.setColorAt(0, Qt::blue);
        gradient.setColorAt(1, Qt::lightGray);
    }
    QPen pen(Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setBrush(gradient);
    painter->setPen(pen);
    painter->drawEllipse(QRectF(-5, -5, 10, 10));
    if (m_anchored) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::white, 2));
        painter->drawEllipse(QRectF(-4, -4, 8, 8));
    }
}

void VLCenterTransformItem::SetPressed(bool pressed)
{
    // Without this return a repeated call would send MousePressed or MouseReleased again.
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
    if (pressed)
        emit MousePressed();
    else
        emit MouseReleased();
}

void VLCenterTransformItem::SetAnchored(bool anchored)
{
    if (anchored == m_anchored)
        return;
    m_anchored = anchored;
    update();
}

void VLCenterTransformItem::MoveByUser(const QPointF& pos)
{
    setPos(pos);
    emit PositionChangedByUser(pos);
}
