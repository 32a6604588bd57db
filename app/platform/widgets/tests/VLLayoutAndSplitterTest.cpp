/*
 * Checks where VLFlowLayout puts its items and how VLSplitter turns a fraction of its parent into
 * a line position and back. The flow tests call setGeometry() on a page that is not shown, so the
 * numbers come straight from the layout. The splitter tests need an exposed window, because they
 * depend on resize and mouse events being delivered. SetPosition() is the silent way in and a drag
 * is the one that signals, so each splitter test sets its start position first and then watches
 * what follows.
 */
#include "VLFlowLayout.h"
#include "VLSplitter.h"

#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the table: the width offered to the layout and what it must answer. The height
// follows from the rows: two rows give 40 + 20 + 40 = 100, four give 4 * 40 + 3 * 20 = 220.
struct FlowCase
{
    int width;
    int height;                 // heightForWidth
    QList<QPoint> positions;    // of the four 100 x 40 buttons, in order
};

class FlowLayoutGeometry : public ::testing::TestWithParam<FlowCase>
{
};

// Four buttons of 100 x 40 in a layout with no margin and 20 pixels between
// them, as on the start page.
TEST_P(FlowLayoutGeometry, RowsBreakWhereTheNextItemWouldPassTheEdge)
{
    QWidget page;
    // The page owns both the layout and the buttons, so nothing here is deleted by hand.
    auto* flow = new VLFlowLayout(&page, 0, 20, 20);
    QList<QWidget*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QWidget(&page);
        button->setFixedSize(100, 40);
        flow->addWidget(button);
        buttons << button;
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(GetParam().width), GetParam().height);
    // Placing the items directly spares the test a visible page and a layout pass through the
    // event loop.
    flow->setGeometry(QRect(0, 0, GetParam().width, GetParam().height));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons.at(i)->geometry(), QRect(GetParam().positions.at(i), QSize(100, 40))) << i;
}

// The widths sit on both sides of a break. Four items need 4 * 100 + 3 * 20 = 460, so 459 sends
// the last one down; two need 220, so 219 leaves one to a row. At 50 no item fits, yet each still
// gets a row of its own at full size.
INSTANTIATE_TEST_SUITE_P(
    Widths, FlowLayoutGeometry,
    ::testing::Values(FlowCase{460, 40, {{0, 0}, {120, 0}, {240, 0}, {360, 0}}},        // exactly one row
                      FlowCase{459, 100, {{0, 0}, {120, 0}, {240, 0}, {0, 60}}},        // one pixel short
                      FlowCase{220, 100, {{0, 0}, {120, 0}, {0, 60}, {120, 60}}},
                      FlowCase{219, 220, {{0, 0}, {0, 60}, {0, 120}, {0, 180}}},
                      FlowCase{50, 220, {{0, 0}, {0, 60}, {0, 120}, {0, 180}}}));        // narrower than an item

TEST(VLFlowLayout, RemovedAndHiddenWidgetsTakeNoPlaceAndRowsCanBeCentred)
{
    QWidget page;
    auto* flow = new VLFlowLayout(&page, 10, 18, 20);
    QList<QWidget*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QWidget(&page);
        button->setFixedSize(100, 40);
        flow->addWidget(button);
        buttons << button;
    }
    EXPECT_EQ(flow->count(), 3);
    // removeWidget() takes the item out of the layout but leaves the widget a child of the page.
    // Hiding, below, leaves the item in the layout, so the two cases reach the layout in different
    // ways.
    flow->removeWidget(buttons.at(0));
    EXPECT_EQ(flow->count(), 2);
    buttons.at(1)->hide();
    flow->setGeometry(QRect(0, 0, 320, 60));
    // The third button moves up to the margin corner, with no spacing left over from the two
    // others. The height is one row and two margins: 10 + 40 + 10 = 60.
    EXPECT_EQ(buttons.at(2)->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(flow->heightForWidth(320), 60);

    buttons.at(1)->show();
    flow->setAlignment(Qt::AlignHCenter);
    flow->setGeometry(QRect(0, 0, 320, 60));
    // 100 + 18 + 100 = 218 wide in 300: 41 pixels on each side
    EXPECT_EQ(buttons.at(1)->geometry().topLeft(), QPoint(51, 10));
    // The second item follows the first by its width and the spacing: 51 + 100 + 18 = 169.
    EXPECT_EQ(buttons.at(2)->geometry().topLeft(), QPoint(169, 10));
}

// The host is a visible window of 400 x 300, so for a vertical line a fraction f is expected at x
// = 400 * f.
class SplitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The line's x in the host's coordinates.
    int LineX(const VLSplitter& splitter) const { return splitter.geometry().center().x(); }

    // The splitters are locals of the tests and children of this host. They go first and detach
    // themselves, so the host does not delete them a second time.
    QWidget host;
};

TEST_F(SplitterTest, SetPositionIsReadBackClampedWithoutASignal)
{
    VLSplitter splitter(Qt::Vertical, &host);
    QSignalSpy moved(&splitter, &VLSplitter::PositionChanged);
    // The order counts for the last pair: NaN must read back as 1.0, which is also the position
    // the pair before it has set.
    const QList<QPair<double, double>> cases = {
        {0.5, 0.5}, {0.25, 0.25}, {-0.3, 0.0}, {1.7, 1.0}, {1.0, 1.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0}};
    for (const auto& c : cases) {
        splitter.SetPosition(c.first);
        EXPECT_DOUBLE_EQ(splitter.GetPosition(), c.second) << c.first;
    }
    splitter.SetPosition(0.25);
    EXPECT_EQ(LineX(splitter), 100);
    EXPECT_EQ(splitter.height(), 300);
    EXPECT_EQ(moved.count(), 0);

    // A visible widget gets its resize event within resize(), so the line can be read at once:
    // 0.25 * 800 = 200.
    host.resize(800, 300); // the line keeps its fraction
    EXPECT_EQ(LineX(splitter), 200);
}

TEST_F(SplitterTest, TheUsersDragReportsTheNewFraction)
{
    VLSplitter splitter(Qt::Vertical, &host);
    splitter.SetPosition(0.5);
    splitter.show();
    // The spy starts after SetPosition(), and the whole press, move and release may add one signal
    // to it.
    QSignalSpy moved(&splitter, &VLSplitter::PositionChanged);
    const QPoint grip(splitter.width() / 2, splitter.height() / 2);
    QTest::mousePress(&splitter, Qt::LeftButton, {}, grip);
    // The event is built by hand so that it carries the left button as held. The target is given
    // in the host's coordinates and mapped to the splitter's: 300 of 400 is 0.75.
    QMouseEvent move(QEvent::MouseMove, QPointF(splitter.mapFromParent(QPoint(300, 150))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&splitter, &move);
    // The point is mapped again because the move has shifted the splitter; the local point used
    // for the move would now name another place in the host.
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, splitter.mapFromParent(QPoint(300, 150)));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_DOUBLE_EQ(moved.at(0).at(0).toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(splitter.GetPosition(), 0.75);
    EXPECT_EQ(LineX(splitter), 300);
}

// The scroll bar is forced on so that the viewport is narrower than the view. A splitter measured
// against the view itself would then fail the width check.
TEST(VLSplitter, OverAScrollAreaTheFractionIsOfItsViewport)
{
    QGraphicsView view;
    view.resize(400, 300);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    VLSplitter splitter(Qt::Horizontal, &view);
    splitter.SetPosition(0.5);
    const QRect viewport = view.viewport()->geometry();
    EXPECT_EQ(splitter.geometry().center().y(), viewport.top() + viewport.height() / 2);
    EXPECT_EQ(splitter.width(), viewport.width());
}

} // namespace
