#pragma once

// One cell of the brush grid: the brush's thumbnail, scaled once to fit the
// cell, centred, over the selection colour when the cell is selected.

#include <QColor>
#include <QGraphicsItem>
#include <QObject>
#include <QPixmap>
#include <QSize>

class IBrush;

class BrushGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    BrushGraphicsItem(IBrush* brush, const QSize& size);

    void SetSize(const QSize& size);
    IBrush* AssocBrush() const { return m_brush; }
    // The picture the cell paints (device pixels).
    const QPixmap& Thumbnail() const { return m_thumbnail; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void Select(BrushGraphicsItem* item, bool on);
    void Selected(BrushGraphicsItem* item);

private:
    // The brush's thumbnail, scaled to the cell less one pixel a side when
    // the test says it does not fit.
    void TakeThumbnail(bool tooLarge);
    static void Strengthen(QPixmap& thumbnail);

    IBrush* m_brush;
    QSize m_size;
    QPixmap m_thumbnail;
    QColor m_selectedColor;
    double m_pixelRatio;
};
