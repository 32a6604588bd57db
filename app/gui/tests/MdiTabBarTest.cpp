// The document tab bar: widths from the title, the fitting and overflowing
// layouts with their stub and clipped tabs, the arrows, removal, dragging,
// the close buttons and a blocked area.

#include "DocumentAreaTestSupport.h"
#include "VLGuiTestHelpers.h"

#include <KTResource.h>
#include <VLTestSupport.h>

#include <QHoverEvent>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using State = MdiTabBar::TabState;

// A title at least this many pixels wide in the bar's font.
QString TitleWiderThan(const QWidget& bar, int pixels)
{
    // Grows by one letter at a time, so the result is only slightly wider than asked. Tests ask
    // for 500 pixels to get a tab at its maximum width whatever the font.
    QString title = QStringLiteral("photo");
    while (bar.fontMetrics().horizontalAdvance(title) < pixels)
        title += QLatin1Char('M');
    return title;
}

// The bar under test is the fixture's own, built on the area but filled directly through AddTab.
// The area serves for blocking; no documents are added to it.
class MdiTabBarTest : public ::testing::Test
{
protected:
    MdiTabBarTest() : area(nullptr, MdiArea::Tabbed), bar(&area)
    {
        // Shown, so resizes reach the bar as they happen.
        area.show();
    }

    const QWidget* Add(const QString& title)
    {
        // The bar knows its tabs by widget address. Holding each widget in its own allocation
        // keeps those addresses valid when the vector grows.
        widgets.push_back(std::make_unique<QWidget>());
        bar.AddTab(widgets.back().get(), title);
        return widgets.back().get();
    }
    // Counts in the order of adding, not by place in the bar: after a drag or a removal W(i) and
    // WidgetAt(i) may differ.
    QWidget* W(int i) { return widgets.at(size_t(i)).get(); }

    // Bar width that leaves `room` pixels for tabs beside the arrows.
    int WidthForRoom(int room)
    {
        // Built from size hints, so it can be asked before the arrows have been laid out. It lets
        // tests state the room for tabs without knowing the arrows' size in the current style.
        return room + bar.LeftArrow()->sizeHint().width() + bar.RightArrow()->sizeHint().width();
    }

    std::vector<State> States() const
    {
        std::vector<State> states;
        for (int i = 0; i < bar.Count(); ++i)
            states.push_back(bar.StateAt(i));
        return states;
    }
    std::vector<int> Lefts() const
    {
        std::vector<int> xs;
        // A hidden tab has no place, so it is marked -1 and its rectangle is never asked for.
        // Visible tabs in these tests start at 0 or further right.
        for (int i = 0; i < bar.Count(); ++i)
            xs.push_back(bar.StateAt(i) == State::Hidden ? -1 : bar.TabRect(i).x());
        return xs;
    }
    QPoint CentreOf(int i) const { return bar.TabRect(i).center(); }

    // Members are destroyed in reverse order, so the bar never outlives the area it was given.
    MdiArea area;
    MdiTabBar bar;
    std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(MdiTabBarTest, TabWidthIsTheTitleWidthPlus32UpTo400)
{
    const QString shortTitle = QStringLiteral("Untitled-1 @ 100 %");
    const int shortWidth = bar.fontMetrics().horizontalAdvance(shortTitle);
    Add(shortTitle);
    Add(TitleWiderThan(bar, 500));
    // A title of 108 pixels gives a tab of 140. The second title is at least 500 pixels wide and
    // would need 532, so it is cut to the limit of 400.
    EXPECT_EQ(bar.TabWidth(0), shortWidth + 32);
    EXPECT_EQ(bar.TabWidth(1), 400);
}

TEST_F(MdiTabBarTest, TabsThatFitLieFromTheLeftWithoutArrows)
{
    // Wide enough for three short titles, which is what keeps the arrows away.
    bar.resize(900, bar.height());
    QSignalSpy current(&bar, &MdiTabBar::currentChanged);
    for (int i = 0; i < 3; ++i)
        Add(QStringLiteral("Untitled-%1").arg(i + 1));

    EXPECT_EQ(States(), std::vector<State>(3, State::Whole));
    const int w0 = bar.TabWidth(0), w1 = bar.TabWidth(1), w2 = bar.TabWidth(2);
    // Each tab starts where the one before ends, without a gap.
    EXPECT_EQ(Lefts(), (std::vector<int>{0, w0, w0 + w1}));
    EXPECT_FALSE(bar.LeftArrow()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.RightArrow()->isVisibleTo(&bar));
    // What is left to the right of the last tab, up to the very end of the bar, because hidden
    // arrows take no room.
    EXPECT_EQ(bar.FreeRect(), QRect(w0 + w1 + w2, 0, 900 - (w0 + w1 + w2), bar.height()));
    ASSERT_EQ(current.count(), 3) << "each new tab becomes current";
    EXPECT_EQ(current.last().at(0).value<QWidget*>(), W(2));
    EXPECT_EQ(bar.CurrentIndex(), 2);
}

// Five 400-pixel tabs in 1060 pixels of room: two whole tabs and a 60-pixel
// stub, or two whole tabs and a clipped one. Each step starts where the one
// before left the bar.
TEST_F(MdiTabBarTest, OverflowLayoutsFollowClicksAndArrows)
{
    const int width = WidthForRoom(1060);
    bar.resize(width, bar.height());
    // All five titles exceed the limit, so every tab is 400 pixels wide and the expected positions
    // do not depend on the font.
    const QString title = TitleWiderThan(bar, 500);
    for (int i = 0; i < 5; ++i)
        Add(title);

    using S = State;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<S> states;
        std::vector<int> lefts;
        int current;
    };
    // A stub takes 60 pixels, so two whole tabs after it lie at 60 and 460 and end at 860; a
    // further tab gets the remaining 200 and is clipped. Without a stub the tabs lie at 0, 400 and
    // 800, and the third is clipped to 260. Right-aligned means the wanted tab is the last whole
    // one, left-aligned that it is the first.
    const std::vector<Step> steps = {
        {"added last: right-aligned on it, the tab before the run is the stub", [] {},
         {S::Hidden, S::Hidden, S::Stub, S::Whole, S::Whole}, {-1, -1, 0, 60, 460}, 4},
        {"right arrow on the last tab wraps to the first, no stub", [&] { bar.RightArrow()->click(); },
         {S::Whole, S::Whole, S::Clipped, S::Hidden, S::Hidden}, {0, 400, 800, -1, -1}, 0},
        {"a clicked clipped tab becomes the last whole one",
         [&] { VLGuiTest::Press(&bar, CentreOf(2)), VLGuiTest::Release(&bar, CentreOf(2)); },
         {S::Stub, S::Whole, S::Whole, S::Clipped, S::Hidden}, {0, 60, 460, 860, -1}, 2},
        {"a clicked stub becomes the first whole tab",
         [&] { VLGuiTest::Press(&bar, QPoint(10, 10)), VLGuiTest::Release(&bar, QPoint(10, 10)); },
         {S::Whole, S::Whole, S::Clipped, S::Hidden, S::Hidden}, {0, 400, 800, -1, -1}, 0},
        {"left arrow on the first tab wraps to the last at the right end", [&] { bar.LeftArrow()->click(); },
         {S::Hidden, S::Hidden, S::Stub, S::Whole, S::Whole}, {-1, -1, 0, 60, 460}, 4},
        {"left arrow to a whole tab only moves the current tab", [&] { bar.LeftArrow()->click(); },
         {S::Hidden, S::Hidden, S::Stub, S::Whole, S::Whole}, {-1, -1, 0, 60, 460}, 3},
        {"left arrow onto the stub scrolls it in, left-aligned", [&] { bar.LeftArrow()->click(); },
         {S::Hidden, S::Stub, S::Whole, S::Whole, S::Clipped}, {-1, 0, 60, 460, 860}, 2},
        {"right arrow to a clipped tab scrolls it in, right-aligned", [&] {
             // Two clicks from tab 2: the first only makes the whole tab 3 current, the second
             // reaches the clipped tab 4 and scrolls it in.
             bar.RightArrow()->click();
             bar.RightArrow()->click();
         },
         {S::Hidden, S::Hidden, S::Stub, S::Whole, S::Whole}, {-1, -1, 0, 60, 460}, 4},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(States(), step.states) << step.what;
        EXPECT_EQ(Lefts(), step.lefts) << step.what;
        EXPECT_EQ(bar.CurrentIndex(), step.current) << step.what;
    }
    EXPECT_TRUE(bar.RightArrow()->isVisibleTo(&bar));
    // Both arrows sit at the right end of the bar, the left one directly before the right one.
    EXPECT_EQ(bar.RightArrow()->x(), width - bar.RightArrow()->width());
    EXPECT_EQ(bar.LeftArrow()->x(), width - bar.RightArrow()->width() - bar.LeftArrow()->width());
    // The free part ends at the arrows: 1060 - 860 = 200 pixels.
    EXPECT_EQ(bar.FreeRect(), QRect(860, 0, 200, bar.height()));
}

TEST_F(MdiTabBarTest, RightAlignedOnATabWhoseRunFitsMakesTheFirstTabTheStub)
{
    bar.resize(WidthForRoom(1060), bar.height());
    const QString title = TitleWiderThan(bar, 500);
    for (int i = 0; i < 5; ++i)
        Add(title);
    bar.RightArrow()->click(); // tabs 0 and 1 whole
    bar.Remove(W(4));          // first whole tab 0: right-aligned on it
    // The run ending at tab 0 is only 400 pixels wide, so nothing stands before it to be the stub.
    // Tab 0 becomes the stub itself, tabs 1 and 2 follow whole at 60 and 460, and tab 3 gets the
    // last 200 pixels.
    EXPECT_EQ(States(), (std::vector<State>{State::Stub, State::Whole, State::Whole, State::Clipped}));
    EXPECT_EQ(Lefts(), (std::vector<int>{0, 60, 460, 860}));
}

TEST_F(MdiTabBarTest, ALayoutWithoutWholeTabStartsFromTheCurrentTab)
{
    // A whole tab after a stub needs 60 + 400 = 460 pixels, more than 480 leaves once the arrows
    // have taken their share.
    bar.resize(480, bar.height());
    const QString title = TitleWiderThan(bar, 500);
    Add(title);
    Add(title);
    ASSERT_EQ(bar.StateAt(1), State::Stub) << "a 400-pixel tab does not fit the room less the stub";
    bar.resize(490, bar.height());
    // No whole tab is left to keep in place, so the resize lays out from the current tab 1: the
    // tab before it is the stub, and it is itself clipped. The ten extra pixels are still too few
    // for it.
    EXPECT_EQ(States(), (std::vector<State>{State::Stub, State::Clipped}));
    // Retitling must work in this state too, and must not change which tab is current.
    bar.SetTitle(W(1), QStringLiteral("renamed"));
    EXPECT_EQ(bar.TitleAt(1), QStringLiteral("renamed")) << "a title is kept while no tab is whole";
    EXPECT_EQ(bar.CurrentIndex(), 1);
}

TEST_F(MdiTabBarTest, RetitlingAHiddenTabKeepsTheLayout)
{
    bar.resize(WidthForRoom(1060), bar.height());
    const QString title = TitleWiderThan(bar, 500);
    for (int i = 0; i < 5; ++i)
        Add(title);
    // Tabs 0 and 1 are hidden here, tab 2 is the stub, tabs 3 and 4 are whole.
    const std::vector<State> before = States();
    bar.SetTitle(W(0), QStringLiteral("short"));
    EXPECT_EQ(bar.TitleAt(0), QStringLiteral("short"));
    // The width of the hidden tab is updated at once, down from 400, although nothing visible
    // moves.
    EXPECT_EQ(bar.TabWidth(0), bar.fontMetrics().horizontalAdvance(QStringLiteral("short")) + 32);
    EXPECT_EQ(States(), before);
}

TEST_F(MdiTabBarTest, RemovalsKeepTheRightDocumentCurrent)
{
    bar.resize(900, bar.height());
    for (int i = 0; i < 4; ++i)
        Add(QStringLiteral("Untitled-%1").arg(i + 1));
    QSignalSpy current(&bar, &MdiTabBar::currentChanged);

    bar.Remove(W(3)); // the current tab, the last one
    // With no tab to the right, the one to the left takes over, and the change is announced once.
    EXPECT_EQ(bar.CurrentIndex(), 2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.last().at(0).value<QWidget*>(), W(2));

    bar.Activate(W(0));
    bar.Remove(W(2)); // after the current tab, and the last one
    // Checked by widget instead of index, because the rule is that the same document stays current
    // whatever its index becomes.
    EXPECT_EQ(bar.WidgetAt(bar.CurrentIndex()), W(0));

    bar.Activate(W(1));
    // W(1) moves from index 1 to 0, so the current index has to go down with it; left alone, it
    // would point past the end.
    bar.Remove(W(0)); // before the current tab
    EXPECT_EQ(bar.WidgetAt(bar.CurrentIndex()), W(1));

    current.clear();
    // Removing the last tab leaves index -1 and announces nothing, so a listener does not learn
    // from this signal that the bar is empty.
    bar.Remove(W(1));
    EXPECT_EQ(bar.CurrentIndex(), -1);
    EXPECT_EQ(current.count(), 0);
}

TEST_F(MdiTabBarTest, DraggingPastTheNeighboursMiddleSwapsTheTabs)
{
    bar.resize(900, bar.height());
    for (int i = 0; i < 3; ++i)
        Add(QStringLiteral("Untitled-%1").arg(i + 1));
    const QPoint start = CentreOf(0);
    // One pixel more than half the neighbour's width. For a neighbour of 120 pixels this is 61: a
    // drag of 59 keeps the order, one of 61 swaps the tabs.
    const int past = bar.TabWidth(1) / 2 + 1;
    QSignalSpy current(&bar, &MdiTabBar::currentChanged);

    VLGuiTest::Press(&bar, start);
    // The press alone makes tab 0 current, since the tab added last was current until then.
    ASSERT_EQ(current.count(), 1);
    VLGuiTest::Move(&bar, start + QPoint(past - 2, 0));
    EXPECT_EQ(bar.WidgetAt(0), W(0)) << "short of the middle";
    VLGuiTest::Move(&bar, start + QPoint(past, 0));
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(bar.WidgetAt(0), W(1));
    EXPECT_EQ(bar.WidgetAt(1), W(0));
    EXPECT_EQ(current.count(), 1) << "nothing is announced while dragging";

    VLGuiTest::Release(&bar, start + QPoint(past, 0));
    EXPECT_FALSE(bar.IsDragging());
    // The release announces the dragged document again, although it was current all along; its
    // index has gone from 0 to 1.
    ASSERT_EQ(current.count(), 2);
    EXPECT_EQ(current.last().at(0).value<QWidget*>(), W(0));
    EXPECT_EQ(bar.CurrentIndex(), 1);

    // And back to the left.
    VLGuiTest::Press(&bar, CentreOf(1));
    // The distance now comes from the left neighbour, which is W(1) at index 0 after the first
    // swap.
    VLGuiTest::Move(&bar, CentreOf(1) - QPoint(bar.TabWidth(0) / 2 + 1, 0));
    // CentreOf(1) is worked out after the swap, so this is the centre of the other tab. The
    // release does not undo the swap, wherever it happens.
    VLGuiTest::Release(&bar, CentreOf(1));
    EXPECT_EQ(bar.WidgetAt(0), W(0));
}

TEST_F(MdiTabBarTest, CloseButtonsShowOnTheCurrentAndTheHoveredTab)
{
    bar.resize(900, bar.height());
    for (int i = 0; i < 3; ++i)
        Add(QStringLiteral("Untitled-%1").arg(i + 1));
    // Sent by hand, so the result does not depend on where the real cursor is.
    QHoverEvent hover(QEvent::HoverMove, CentreOf(0), QPoint(-1, -1));
    QCoreApplication::sendEvent(&bar, &hover);
    EXPECT_EQ(bar.HoverIndex(), 0);
    // grab() paints the bar at once, so the buttons are checked after a paint without waiting for
    // the event loop.
    bar.grab();
    EXPECT_TRUE(bar.CloseButtonAt(0)->isVisibleTo(&bar));
    EXPECT_FALSE(bar.CloseButtonAt(1)->isVisibleTo(&bar));
    // Tab 2 was added last and is current, so it shows its button without being hovered.
    EXPECT_TRUE(bar.CloseButtonAt(2)->isVisibleTo(&bar));
    // right() is the last pixel inside the tab, hence the + 1. For a tab over x 200 to 339 the
    // button starts at 320.
    EXPECT_EQ(bar.CloseButtonAt(2)->x(), bar.TabRect(2).right() + 1 - 20);

    QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), CentreOf(0));
    QCoreApplication::sendEvent(&bar, &leave);
    bar.grab();
    EXPECT_FALSE(bar.CloseButtonAt(0)->isVisibleTo(&bar));

    QSignalSpy close(&bar, &MdiTabBar::tabCloseRequested);
    // click() also works on a hidden button, so the request is checked here without hovering the
    // tab again.
    bar.CloseButtonAt(0)->click();
    ASSERT_EQ(close.count(), 1);
    EXPECT_EQ(close.last().at(0).value<QWidget*>(), W(0));
}

// The button has no icon of its own: each theme's style sheet draws it, or
// a tab could not be closed with the mouse.
TEST_F(MdiTabBarTest, EveryThemeDrawsTheCloseButton)
{
    KTResource::InitResource();
    bar.resize(900, bar.height());
    // A single tab is the current one, so its button shows without hovering in each theme.
    Add(QStringLiteral("photo.jpg"));
    QToolButton* button = bar.CloseButtonAt(0);
    ASSERT_NE(button, nullptr);
    VLTest::ForEachThemeSheet(&bar, [&](const char* theme) {
        bar.grab();
        EXPECT_TRUE(button->isVisibleTo(&bar)) << theme;
        EXPECT_EQ(button->size(), QSize(16, 16)) << theme;
        // More than two colours are asked for, so a flat fill with one further colour does not
        // pass for a drawn button.
        EXPECT_GT(VLTest::PaintedColours(button), 2) << theme << ": the button shows nothing";
    });
}

TEST_F(MdiTabBarTest, ABlockedAreaLeavesTheBarAlone)
{
    // The overflowing layout matters: the arrows are shown and tabs are hidden, so an input that
    // got through would change the current tab or the layout.
    bar.resize(WidthForRoom(1060), bar.height());
    const QString title = TitleWiderThan(bar, 500);
    for (int i = 0; i < 5; ++i)
        Add(title);
    area.Block(true);
    // Made after the tabs were added, so their own announcements are not counted.
    QSignalSpy current(&bar, &MdiTabBar::currentChanged);
    QSignalSpy close(&bar, &MdiTabBar::tabCloseRequested);
    const std::vector<State> before = States();

    VLGuiTest::Press(&bar, CentreOf(3));
    // 300 pixels is more than half of a 400-pixel tab, so the distance alone would be enough for a
    // swap.
    VLGuiTest::Move(&bar, CentreOf(3) - QPoint(300, 0));
    VLGuiTest::Release(&bar, CentreOf(3));
    bar.LeftArrow()->click();
    bar.RightArrow()->click();
    bar.ActivateNext();
    bar.CloseButtonAt(4)->click();

    // Nothing may get through: neither the press, the drag, the arrows and the close button, nor
    // the direct call to ActivateNext.
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(close.count(), 0);
    EXPECT_EQ(bar.CurrentIndex(), 4);
    EXPECT_EQ(bar.WidgetAt(3), W(3));
    EXPECT_EQ(States(), before);

    area.Block(false);
    // From tab 4 one step back leads to tab 3, so the bar goes on from the state it had before the
    // block, and no blocked input is made up for later.
    bar.ActivatePrev();
    EXPECT_EQ(bar.CurrentIndex(), 3);
}

} // namespace
