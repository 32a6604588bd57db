#pragma once

// The crawling outline of a selection being drawn: a paint hook for a
// geometry item (GeometryItem::setAnimated) that strokes the item's outline
// with a one-screen-pixel pen whose brush is an 8 x 8 pattern of diagonal
// black and white stripes, and scrolls the pattern down by one row every
// 200 ms, so the outline seems to crawl as the item repaints. The marquee,
// lasso, quick selection, healing brush, red-eye and crop tools share it.
//
// The pattern at first: pixel (x, y) is black when (x - y) mod 8 is 0 to 4,
// white otherwise. It keeps its screen size at every zoom. An empty outline
// is not drawn. The painter reads the item it was made for and never owns
// it; when the item is gone it draws nothing.

#include "CustomGeometryPaint.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class GeometryItem;

class VLSelectionPainter : public QObject, public CustomGeometryPaint
{
    Q_OBJECT

public:
    explicit VLSelectionPainter(GeometryItem* item);
    ~VLSelectionPainter() override;

    void Paint(QPainter* painter) override;

    const QImage& GetPattern() const { return m_pattern; }
    int GetTimerId() const { return m_timerId; }

    // The first pattern, and one scrolled by a row (the last row to the top).
    static QImage MakePattern();
    static QImage ScrollPattern(const QImage& pattern);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<GeometryItem> m_item;
    QImage m_pattern;
    int m_timerId = -1;
};
