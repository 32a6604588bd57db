#pragma once

// The crop frame's centre point: a small disc drawn at a fixed screen size
// whatever the zoom (it ignores the view's transformations). It marks the
// point the frame turns and scales about while the anchor is the centre.
// The crop tool takes the pointer from the scene, so the tool drags the item
// (SetPressed while the button is down) and tells it where it went.

#include <QGraphicsItem>
#include <QObject>

class VLCenterTransformItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit VLCenterTransformItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool pressed);
    bool IsAnchored() const { return m_anchored; }
    void SetAnchored(bool anchored);
    // Where the user put the item (emits PositionChangedByUser).
    void MoveByUser(const QPointF& pos);

signals:
    void PositionChangedByUser(QPointF pos);
    void MousePressed();
    void MouseReleased();

private:
    bool m_pressed = false;
    bool m_anchored = false;
};
