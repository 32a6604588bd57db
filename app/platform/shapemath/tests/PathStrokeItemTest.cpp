/*
 * Checks how a path item strokes, fills and dashes, mostly in inverse colour, by reading pixels
 * from rendered images. The fixture lays a black and a white half under each path, so that one
 * horizontal line shows inversion in both directions. Lines sit at half coordinates such as 50.5,
 * the centre of pixel row 50, so that a one-pixel stroke falls on a single row.
 */
#include "PathStrokeItem.h"

#include "ShapeMathTestHelpers.h"

namespace {

using ShapeMathTest::SceneTest;

// Black on the left half, white on the right: inverse drawing shows white on
// the left and black on the right.
class PathStrokeTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene.addRect(QRectF(0, 0, 100, 100), Qt::NoPen, Qt::black);
        scene.addRect(QRectF(100, 0, 100, 100), Qt::NoPen, Qt::white);
    }

    // In the tests below type 1 strokes a solid line, 2 fills the area and 3 strokes dashes. The
    // scene owns the returned item.
    PathStrokeItem* Add(const QPainterPath& path, int type, bool inverse)
    {
        auto* item = new PathStrokeItem(path);
        item->setType(type);
        item->useInverseColor(inverse);
        scene.addItem(item);
        return item;
    }

    // On the black half.
    static int Count(const QImage& image, int y, QRgb color)
    {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            n += image.pixel(x, y) == color ? 1 : 0;
        return n;
    }
};

TEST_F(PathStrokeTest, DefaultsToAOnePixelBlackSolidStroke)
{
    PathStrokeItem item;
    EXPECT_EQ(item.strokeType(), 1);
    EXPECT_TRUE(item.pen().isCosmetic());
    EXPECT_EQ(item.pen().color(), QColor(Qt::black));
    EXPECT_EQ(item.pen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(item.pen().joinStyle(), Qt::BevelJoin);
    EXPECT_EQ(item.type(), QGraphicsItem::UserType + 3);
}

TEST_F(PathStrokeTest, InverseStrokeInvertsOverBlackAndWhite)
{
    QPainterPath line;
    line.moveTo(10, 50.5);
    line.lineTo(190, 50.5);
    Add(line, 1, true);
    const QImage image = Render();
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(150, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 52), qRgb(0, 0, 0)); // one pixel wide
    EXPECT_EQ(image.pixel(150, 48), qRgb(255, 255, 255));
}

TEST_F(PathStrokeTest, InverseFillInvertsTheWholeArea)
{
    QPainterPath band;
    band.addRect(QRectF(60, 40, 80, 20));
    Add(band, 2, true);
    const QImage image = Render();
    EXPECT_EQ(image.pixel(70, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(130, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(70, 30), qRgb(0, 0, 0));
}

TEST_F(PathStrokeTest, InverseDashesLeaveGaps)
{
    QPainterPath line;
    line.moveTo(2, 50.5);
    line.lineTo(98, 50.5);
    Add(line, 3, true);
    // The line spans 96 of the 100 columns counted. A solid stroke would light more than 90, so
    // the upper limit proves the gaps and the lower one that most of the line is still dashes.
    const int lit = Count(Render(), 50, qRgb(255, 255, 255));
    EXPECT_GT(lit, 40);
    EXPECT_LT(lit, 90);
}

// Where the path crosses itself, the pixel is inverted once, not twice.
TEST_F(PathStrokeTest, ACrossingIsInvertedOnce)
{
    QPainterPath cross;
    cross.moveTo(30.5, 20);
    cross.lineTo(30.5, 80);
    cross.moveTo(10, 50.5);
    cross.lineTo(50, 50.5);
    Add(cross, 1, true);
    const QImage image = Render();
    // Both strokes cover this pixel; two separate inversions would leave it black like the
    // background.
    EXPECT_EQ(image.pixel(30, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 50), qRgb(255, 255, 255));
}

TEST_F(PathStrokeTest, WithoutInverseTheStrokeHasThePensColourAndStaysOnePixelWhenZoomed)
{
    QPainterPath line;
    line.moveTo(10, 20.5);
    line.lineTo(190, 20.5);
    PathStrokeItem* item = Add(line, 1, false);
    QPen pen = item->pen();
    pen.setColor(Qt::red);
    item->setPen(pen);
    const QImage zoomed = Render(Qt::gray, 3.0);
    int red = 0;
    // At a scale of 3 the line lies at y = 20.5 * 3 = 61.5, inside the rows scanned. A pen that
    // scaled with the view would colour three of them, a cosmetic one just one.
    for (int y = 55; y < 70; ++y)
        red += zoomed.pixel(300, y) == qRgb(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(red, 1);
}

} // namespace
