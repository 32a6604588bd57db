/*
 * Checks the striped selection outline in two parts: the pattern and its timer, then what reaches
 * the image. Timer events are built by hand and sent straight to the painter, so scrolling is
 * checked tick by tick without waiting. The drawing checks look for pure black or white pixels on
 * a gray background, at two zoom levels and after the item has been deleted.
 */
#include "RectangleItem.h"
#include "ShapeItem.h"
#include "VLSelectionPainter.h"

#include "ShapeMathTestHelpers.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

#include <memory>

namespace {

using ShapeMathTest::SceneTest;

bool BlackAt(const QImage& pattern, int x, int y)
{
    return pattern.pixel(x, y) == qRgba(0, 0, 0, 255);
}

// Black where (x - y + shift) mod 8 is 0 to 4, white elsewhere: the first
// pattern, and the pattern after `shift` scrolls.
void ExpectStripes(const QImage& pattern, int shift)
{
    ASSERT_EQ(pattern.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A scroll moves each row down by one, so row y shows x - (y - 1), which is x - y + 1:
            // one scroll adds one to the phase. Adding 8 keeps it from going negative, as at x =
            // 0, y = 7.
            const int phase = ((x - y + shift) % 8 + 8) % 8;
            EXPECT_EQ(BlackAt(pattern, x, y), phase <= 4) << x << "," << y << " after " << shift;
            EXPECT_EQ(qAlpha(pattern.pixel(x, y)), 255);
        }
    }
}

TEST(VLSelectionPainter, ScrollsItsStripesOneRowPerTickOfItsOwn200msTimer)
{
    RectangleItem item(false);
    VLSelectionPainter painter(&item);
    ExpectStripes(painter.GetPattern(), 0);

    ASSERT_GT(painter.GetTimerId(), 0);
    const QList<QAbstractEventDispatcher::TimerInfo> timers =
        QAbstractEventDispatcher::instance()->registeredTimers(&painter);
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first().interval, 200);
    EXPECT_EQ(timers.first().timerType, Qt::CoarseTimer);

    // An event with another timer's id must leave the pattern as it was.
    QTimerEvent foreign(painter.GetTimerId() + 1000);
    QCoreApplication::sendEvent(&painter, &foreign);
    ExpectStripes(painter.GetPattern(), 0);

    // Eight ticks go once through the whole pattern, so the last one expects shift 0 again.
    for (int tick = 1; tick <= 8; ++tick) {
        QTimerEvent own(painter.GetTimerId());
        QCoreApplication::sendEvent(&painter, &own);
        ExpectStripes(painter.GetPattern(), tick % 8);
    }
}

class SelectionOutline : public SceneTest
{
};

TEST_F(SelectionOutline, StrokesTheOutlineOneScreenPixelWideInPatternColoursAndNothingWhenEmpty)
{
    auto* item = new ShapeItem;
    scene.addItem(item);
    // The item takes ownership of the painter, which in turn refers back to the item for its
    // outline.
    item->setAnimated(40, 6, new VLSelectionPainter(item));
    item->startAnimate();
    // The shape has not been set yet, so the path is empty and nothing may be drawn.
    const QImage nothing = Render(Qt::gray);
    EXPECT_EQ(nothing.pixel(50, 50), QColor(Qt::gray).rgb());

    QPainterPath outline;
    outline.addRect(QRectF(20.5, 20.5, 100, 50));
    item->setShape(outline);
    for (const qreal zoom : {1.0, 4.0}) {
        const QImage image = Render(Qt::gray, zoom);
        // Down through the top edge: exactly one pixel of the pattern.
        const int x = int(60 * zoom);
        int marked = 0;
        // The column crosses the top edge only: at zoom 4 it scans rows 40 to 119, with the top
        // edge at 20.5 * 4 = 82 and the bottom one at 282.
        for (int y = int(10 * zoom); y < int(30 * zoom); ++y) {
            const QRgb p = image.pixel(x, y);
            if (p != QColor(Qt::gray).rgb()) {
                ++marked;
                EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << zoom;
            }
        }
        EXPECT_EQ(marked, 1) << zoom;
    }
}

TEST(VLSelectionPainter, DrawsNothingOnceItsItemIsGone)
{
    auto item = std::make_unique<ShapeItem>();
    QPainterPath outline;
    outline.addRect(QRectF(2.5, 2.5, 10, 10));
    item->setShape(outline);
    VLSelectionPainter painter(item.get());
    // The painter outlives its item here and must see that it is gone, not follow a stale pointer.
    item.reset();
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    painter.Paint(&p);
    p.end();
    // This pixel lies on the left edge, at x = 2.5, so any stroke would have replaced the gray.
    EXPECT_EQ(image.pixel(2, 7), QColor(Qt::gray).rgb());
}

} // namespace
