// The thumbnail grid and the angle and roundness dial.

#include "BrushGraphicsItem.h"
#include "BrushPagesTestSupport.h"
#include "BrushRoundnessControl.h"
#include "BrushView.h"
#include "VLGuiTestHelpers.h"

#include <KTResource.h>

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTest>

namespace {

// A brush whose thumbnail is a plain picture of a given size.
class PictureBrush : public VLProbeBrush
{
public:
    explicit PictureBrush(const QSize& size, const QColor& colour = Qt::red)
        : m_picture(size)
    {
        m_picture.fill(colour);
    }
    const QPixmap& GetThumbnail() const override { return m_picture; }

private:
    QPixmap m_picture;
};

class BrushViewTest : public BrushPagesTest
{
protected:
    // A shown grid whose viewport is width wide without scroll bars.
    void ShowGrid(int width, int count)
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(width, 200);
        for (int i = 0; i < count; ++i) {
            brushes.push_back(MakeBrush());
            ASSERT_TRUE(view.AddBrush(brushes.back()));
        }
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The centre of the grid cell at index, in viewport coordinates.
    QPoint CellCentre(int index) const
    {
        IBrush* brush = view.GetBrush(index);
        return view.mapFromScene(view.GetItem(brush)->pos() + QPointF(24, 24));
    }

    BrushView view;
    std::vector<IBrush*> brushes;
};

TEST_F(BrushViewTest, SevenBrushesInThreeColumns)
{
    ShowGrid(150, 7);
    EXPECT_EQ(view.sceneRect(), QRectF(0, 0, 144, 144));
    EXPECT_EQ(view.GetItem(brushes[4])->pos(), QPointF(48, 48));
    EXPECT_EQ(view.GetItem(brushes[6])->pos(), QPointF(0, 96));
    EXPECT_EQ(view.GetIndexOfBrush(brushes[5]), 5);
    EXPECT_EQ(view.GetBrush(7), nullptr);
    EXPECT_EQ(view.GetBrush(-1), nullptr);

    // A brush is shown once however often it is added.
    EXPECT_FALSE(view.AddBrush(brushes[2]));
    EXPECT_FALSE(view.AddBrush(nullptr));
    EXPECT_EQ(view.BrushCount(), 7);

    // Narrower than a cell: one column.
    view.resize(30, 200);
    EXPECT_EQ(view.sceneRect(), QRectF(0, 0, 48, 7 * 48));

    // Removal keeps the order of the others.
    view.RemoveBrush(brushes[0]);
    EXPECT_EQ(view.GetBrush(0), brushes[1]);
    EXPECT_EQ(view.BrushCount(), 6);
}

TEST_F(BrushViewTest, SteppingWrapsAround)
{
    ShowGrid(150, 3);
    QSignalSpy spy(&view, &BrushView::BrushSelect);
    view.SelectNextBrush(); // no current item: the first
    view.SelectLastBrush();
    view.SelectNextBrush();
    view.SelectPreviousBrush();
    view.SelectPreviousBrush();
    ASSERT_EQ(spy.count(), 5);
    const IBrush* expected[] = {brushes[0], brushes[2], brushes[0], brushes[2], brushes[1]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(spy.at(i).at(0).value<IBrush*>(), expected[i]) << i;

    view.Clear();
    EXPECT_EQ(view.BrushCount(), 0);
    view.SelectNextBrush(); // empty: nothing
    EXPECT_EQ(spy.count(), 5);
    IBrush* fresh = MakeBrush();
    view.AddBrush(fresh);
    view.SelectPreviousBrush(); // no current item after Clear: the last
    ASSERT_EQ(spy.count(), 6);
    EXPECT_EQ(spy.last().at(0).value<IBrush*>(), fresh);
}

TEST_F(BrushViewTest, SelectionEmitsOnlyOnAChange)
{
    ShowGrid(150, 2);
    QSignalSpy spy(&view, &BrushView::BrushSelect);
    EXPECT_TRUE(view.SelectBrush(brushes[1]));
    EXPECT_TRUE(view.SelectBrush(brushes[1]));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(view.SelectBrush(nullptr));
    EXPECT_TRUE(view.SelectBrush(nullptr));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.last().at(0).value<IBrush*>(), nullptr);
    EXPECT_TRUE(view.scene()->selectedItems().isEmpty());
}

TEST_F(BrushViewTest, ClicksSelectCellsAndEmptySpaceChangesNothing)
{
    ShowGrid(150, 4);
    QSignalSpy spy(&view, &BrushView::BrushSelect);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3));
    ASSERT_EQ(spy.count(), 2); // the selected cell again emits again
    EXPECT_EQ(spy.last().at(0).value<IBrush*>(), brushes[3]);

    // Beyond the last cell and below the grid.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 72));
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 150));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 72));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(view.GetItem(brushes[3])->isSelected());
    view.SelectNextBrush(); // the click made the cell current: wraps to the first
    EXPECT_EQ(spy.last().at(0).value<IBrush*>(), brushes[0]);
}

TEST_F(BrushViewTest, ThumbnailsAreScaledOnceAndCentred)
{
    PictureBrush large(QSize(64, 64));
    PictureBrush small(QSize(30, 20), Qt::blue);
    BrushGraphicsItem largeItem(&large, QSize(48, 48));
    BrushGraphicsItem smallItem(&small, QSize(48, 48));
    EXPECT_EQ(largeItem.Thumbnail().size(), QSize(46, 46));
    EXPECT_EQ(smallItem.Thumbnail().size(), QSize(30, 20));
    EXPECT_EQ(largeItem.toolTip(), large.GetName());
    BrushGraphicsItem empty(nullptr, QSize(48, 48));
    EXPECT_TRUE(empty.Thumbnail().isNull());

    // The grabbed grid: the small thumbnail fills (9, 14) to (38, 33) of its
    // cell; the selected cell's background is the theme's colour.
    view.setBackgroundBrush(Qt::white);
    view.scene()->setBackgroundBrush(Qt::white);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(100, 60);
    view.AddBrush(&small);
    view.AddBrush(&large);
    view.SelectBrush(&large);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(9, 14)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shot.pixel(38, 33)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shot.pixel(8, 14)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(9, 13)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(39, 33)), QColor(Qt::white));
    // Without a theme the constant is unset and the fill paints black.
    const QColor selected = KTResource::GetData(KTResource::BrushSelectedColor).value<QColor>();
    EXPECT_EQ(QColor(shot.pixel(48, 0)), selected.isValid() ? selected : QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(72, 24)), QColor(Qt::red));
}

// --- The dial -------------------------------------------------------------

TEST(BrushRoundnessControlTest, SettersClampAndEmitOnlyOnAChange)
{
    BrushRoundnessControl dial;
    QSignalSpy angles(&dial, &BrushRoundnessControl::AngleChanged);
    QSignalSpy roundness(&dial, &BrushRoundnessControl::RoundnessChanged);
    dial.SetAngle(200);
    dial.SetAngle(180);
    EXPECT_EQ(dial.GetAngle(), 180);
    EXPECT_EQ(angles.count(), 1);
    dial.SetAngle(-500);
    EXPECT_EQ(dial.GetAngle(), -180);
    dial.SetRoundness(-5);
    EXPECT_EQ(dial.GetRoundness(), 0);
    dial.SetRoundness(150);
    dial.SetRoundness(100);
    EXPECT_EQ(dial.GetRoundness(), 100);
    EXPECT_EQ(roundness.count(), 2);
}

TEST(BrushRoundnessControlTest, FigureSitsInTheCentredSquare)
{
    BrushRoundnessControl dial;
    dial.resize(100, 60);
    dial.SetRoundness(50);
    const BrushRoundnessControl::Geometry g = dial.Figure();
    EXPECT_EQ(g.square, QRectF(20, 0, 60, 60));
    EXPECT_EQ(g.inner, QRectF(26, 6, 48, 48));
    EXPECT_EQ(g.ellipse, QRectF(26, 18, 48, 24));

    // Drawn: nothing outside the square.
    dial.setAutoFillBackground(false);
    QImage picture(100, 60, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    dial.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int inside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            if (qAlpha(picture.pixel(x, y)) == 0)
                continue;
            EXPECT_TRUE(x >= 19 && x <= 80) << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 100);
}

TEST(BrushRoundnessControlTest, PressesTurnAndHandlesDragTheRoundness)
{
    BrushRoundnessControl dial;
    dial.resize(100, 100);
    dial.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dial));
    QSignalSpy angles(&dial, &BrushRoundnessControl::AngleChanged);
    struct Press
    {
        QPoint at;
        int angle;
    };
    // Away from the handles (at (50, 10) and (50, 90)); (60, 5) lies at
    // 77.5 degrees, truncated.
    for (const Press& p : {Press{{50, 3}, 90}, Press{{50, 97}, -90}, Press{{5, 50}, 180}, Press{{95, 50}, 0}, Press{{60, 5}, 77}}) {
        QTest::mouseClick(&dial, Qt::LeftButton, Qt::NoModifier, p.at);
        EXPECT_EQ(dial.GetAngle(), p.angle) << p.at.x() << "," << p.at.y();
    }
    dial.SetAngle(0);
    QTest::mouseClick(&dial, Qt::LeftButton, Qt::NoModifier, QPoint(50, 2));
    EXPECT_EQ(dial.GetAngle(), 90);
    const int pressesBefore = angles.count();
    QTest::mouseClick(&dial, Qt::LeftButton, Qt::NoModifier, QPoint(50, 2)); // unchanged, still announced
    EXPECT_EQ(angles.count(), pressesBefore + 1);

    // The top handle of the circle at angle 0 lies at (50, 10); the inner
    // half height is 40.
    dial.SetAngle(0);
    QSignalSpy roundness(&dial, &BrushRoundnessControl::RoundnessChanged);
    VLGuiTest::Press(&dial, QPoint(50, 10));
    VLGuiTest::Move(&dial, QPoint(50, 30));
    EXPECT_EQ(dial.GetRoundness(), 50);
    EXPECT_EQ(dial.GetAngle(), 0);
    VLGuiTest::Move(&dial, QPoint(50, 50));
    EXPECT_EQ(dial.GetRoundness(), 0);
    VLGuiTest::Release(&dial, QPoint(50, 50));
    EXPECT_EQ(roundness.count(), 2);

    // At roundness 0 both handles lie on the axis through the centre: a
    // press there drags the roundness, the angle stays.
    const int before = angles.count();
    VLGuiTest::Press(&dial, QPoint(51, 50));
    VLGuiTest::Move(&dial, QPoint(51, 0));
    VLGuiTest::Release(&dial, QPoint(51, 0));
    EXPECT_EQ(angles.count(), before);
    EXPECT_EQ(dial.GetRoundness(), 100);

    // Roundness switched off: a handle press and drag change nothing.
    dial.EnableRoundness(false);
    VLGuiTest::Press(&dial, QPoint(50, 10));
    VLGuiTest::Move(&dial, QPoint(50, 40));
    VLGuiTest::Release(&dial, QPoint(50, 40));
    EXPECT_EQ(dial.GetRoundness(), 100);
    EXPECT_EQ(dial.GetAngle(), 0);
    EXPECT_EQ(angles.count(), before);
}

} // namespace
