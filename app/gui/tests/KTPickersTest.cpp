// The reference-point pickers: the transformation centre's nine squares and
// the canvas anchor with its arrows.

#include "KTAnchorLabel.h"
#include "KTAnchorSelection.h"
#include "TransformationCenterPointControl.h"
#include "VLGuiTestHelpers.h"

#include <QSignalSpy>

using namespace VLGuiTest;

namespace {

using Control = TransformationCenterPointControl;

TEST(CenterPointControlTest, PressOnASquareChoosesItEdgesIncluded)
{
    Control control;
    control.resize(100, 100);
    control.show();
    EXPECT_EQ(control.GetState(), Control::CP_NONE);
    QStringList order;
    QObject::connect(&control, QOverload<Control::ControlState>::of(&Control::StateChanged),
                     [&](Control::ControlState s) { order << QStringLiteral("enum %1").arg(s); });
    QObject::connect(&control, QOverload<int>::of(&Control::StateChanged),
                     [&](int s) { order << QStringLiteral("int %1").arg(s); });

    // On a 100 x 100 control a unit is 5 pixels: squares span 10-30, 40-60, 70-90.
    Press(&control, QPointF(50, 50));
    EXPECT_EQ(order, (QStringList{QStringLiteral("enum 5"), QStringLiteral("int 5")}));
    Press(&control, QPointF(45, 55));
    EXPECT_EQ(order.size(), 2);
    for (const QPointF& miss : {QPointF(5, 5), QPointF(35, 50), QPointF(50, 95), QPointF(9.9, 20)})
        Press(&control, miss);
    EXPECT_EQ(control.GetState(), Control::CP_CENTER_CENTER);
    // Edges count: the top-left corner of the last square.
    Press(&control, QPointF(70, 70));
    EXPECT_EQ(control.GetState(), Control::CP_RIGHT_BOTTOM);
    control.SetState(Control::CP_RIGHT_BOTTOM);
    EXPECT_EQ(order.size(), 4);
}

TEST(CenterPointControlTest, PictureShowsTheChosenSquareBlack)
{
    Control control;
    control.resize(100, 100);
    control.show();
    auto squareColour = [&](int number) {
        const QImage picture = control.grab().toImage();
        const int index = number - 1;
        return picture.pixelColor(20 + 30 * (index % 3), 20 + 30 * (index / 3));
    };
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(squareColour(n), QColor(Qt::white)) << n;
    control.SetState(Control::CP_CENTER_TOP);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(squareColour(n), n == 2 ? QColor(Qt::black) : QColor(Qt::white)) << n;
}

// The squares' outlines are one screen pixel thick at every ratio (the test
// below runs this at 1.25, 1.5 and 2): drawn at ratio 1 and stretched, they
// came out two pixels thick at 2 and one or two at 1.5.
TEST(CenterPointControlTest, OutlinesAreOneScreenPixelThick)
{
    Control control;
    control.resize(100, 100);
    control.show();
    const QImage picture = control.grab().toImage();
    // Down the middle of the top-left square (units 2 to 6 of 20): its top
    // and bottom edges are the only dark runs.
    const int x = qRound(20 * picture.devicePixelRatioF());
    QList<int> runs;
    int run = 0;
    for (int y = 0; y < picture.height() / 3; ++y) {
        if (qGray(picture.pixel(x, y)) < 128) {
            ++run;
        } else if (run > 0) {
            runs << run;
            run = 0;
        }
    }
    EXPECT_EQ(runs, (QList<int>{1, 1})) << "ratio " << picture.devicePixelRatioF();
}

TEST(CenterPointControlTest, OutlinesAtFractionalAndDoubleRatios)
{
    if (InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    ExpectPassesWhenScaled(QStringLiteral("CenterPointControlTest.OutlinesAreOneScreenPixelThick"));
}

// The direction an arrow points, from its outline's tip, as (dx, dy) signs;
// (0, 0) for no arrow.
QPoint Direction(const KTAnchorLabel* cell)
{
    const QPainterPath path = cell->GetArrowPath();
    if (path.isEmpty())
        return QPoint();
    const QPointF tip = path.elementAt(1);
    auto sign = [](double v) { return v > 0.1 ? 1 : (v < -0.1 ? -1 : 0); };
    return QPoint(sign(tip.x() - 0.5), sign(tip.y() - 0.5));
}

QList<QPoint> Directions(const KTAnchorSelection& selection)
{
    QList<QPoint> list;
    for (const KTAnchorLabel* cell : selection.GetCells())
        list << Direction(cell);
    return list;
}

TEST(AnchorSelectionTest, NewSelectionIsCentredWithOutwardArrows)
{
    KTAnchorSelection selection;
    EXPECT_EQ(selection.GetState(), KTAnchorSelection::AS_CENTER_CENTER);
    EXPECT_EQ(Directions(selection), (QList<QPoint>{{-1, -1}, {0, -1}, {1, -1},
                                                    {-1, 0}, {0, 0}, {1, 0},
                                                    {-1, 1}, {0, 1}, {1, 1}}));
}

TEST(AnchorSelectionTest, ClickedCellAnchorsAndItsNeighboursPointAway)
{
    KTAnchorSelection selection;
    selection.resize(90, 90);
    selection.show();
    QSignalSpy changed(&selection, &KTAnchorSelection::StateChanged);
    KTAnchorLabel* rightBottom = selection.GetCells().at(8);
    Press(rightBottom, QPointF(1, 1));
    Release(rightBottom, QPointF(rightBottom->width() - 1, rightBottom->height() - 1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 8);
    EXPECT_EQ(Directions(selection), (QList<QPoint>{{0, 0}, {0, 0}, {0, 0},
                                                    {0, 0}, {-1, -1}, {0, -1},
                                                    {0, 0}, {-1, 0}, {0, 0}}));

    // Released outside the pressed cell: nothing chosen.
    KTAnchorLabel* leftTop = selection.GetCells().at(0);
    Press(leftTop, QPointF(5, 5));
    Release(leftTop, QPointF(leftTop->width() + 3, 5));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(selection.GetState(), KTAnchorSelection::AS_RIGHT_BOTTOM);

    selection.SetState(KTAnchorSelection::AS_LEFT_TOP);
    EXPECT_EQ(Directions(selection), (QList<QPoint>{{0, 0}, {1, 0}, {0, 0},
                                                    {0, 1}, {1, 1}, {0, 0},
                                                    {0, 0}, {0, 0}, {0, 0}}));
}

TEST(AnchorSelectionTest, ShrinkingTurnsArrowsInward)
{
    KTAnchorSelection selection;
    selection.ShrinkHorizontal(true);
    // Left and right inward, diagonals reversed, up and down kept.
    EXPECT_EQ(Directions(selection), (QList<QPoint>{{1, 1}, {0, -1}, {-1, 1},
                                                    {1, 0}, {0, 0}, {-1, 0},
                                                    {1, -1}, {0, 1}, {-1, -1}}));
    selection.ShrinkHorizontal(true);
    selection.ShrinkVertical(true);
    EXPECT_EQ(Directions(selection), (QList<QPoint>{{1, 1}, {0, 1}, {-1, 1},
                                                    {1, 0}, {0, 0}, {-1, 0},
                                                    {1, -1}, {0, -1}, {-1, -1}}));
    selection.ShrinkHorizontal(false);
    selection.ShrinkVertical(false);
    EXPECT_EQ(Direction(selection.GetCells().at(0)), QPoint(-1, -1));
}

} // namespace
