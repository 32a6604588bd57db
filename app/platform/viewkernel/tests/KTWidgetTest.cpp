/*
 * Tests the top-level window: which part of its frame a point belongs to, moving and resizing by
 * mouse, the title bar buttons, the fades and the link between title bar and content. Edge
 * detection is checked on a table of points first and then on a shown window, where the area under
 * a press decides whether a drag moves, resizes or does nothing. Drags are sent in global points
 * to the widget that took the press. Fades are stepped by setting the time of the window's own
 * animation, so the tests need not wait for real time to pass.
 */
#include "KTKernelTestHelpers.h"
#include "KTTitleBar.h"
#include "KTWidget.h"
#include "KTWidget_p.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSignalSpy>

namespace {

using KTTest::KernelTest;

// pos is a point in the coordinates of the rectangle. horizontal and vertical say whether the size
// may change in that direction, which decides whether an edge counts at all.
struct EdgeCase
{
    QPoint pos;
    bool horizontal;
    bool vertical;
    KTWidget::FrameArea area;
};

class EdgeHitTest : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(EdgeHitTest, Table)
{
    const EdgeCase& c = GetParam();
    // A border of 3 on 100 x 80 covers x from 0 to 2 and 97 to 99, and y from 0 to 2 and 77 to 79.
    // So (2, 40) is the left edge, (3, 40) is nothing, and (100, 40) already lies outside.
    EXPECT_EQ(KTWidget::EdgeHitTest(QRect(0, 0, 100, 80), c.pos, 3, c.horizontal, c.vertical), c.area)
        << "at " << c.pos.x() << "," << c.pos.y();
}

INSTANTIATE_TEST_SUITE_P(
    Frame, EdgeHitTest,
    ::testing::Values(
        EdgeCase{{0, 0}, true, true, KTWidget::TopLeftCorner},
        EdgeCase{{99, 0}, true, true, KTWidget::TopRightCorner},
        EdgeCase{{0, 79}, true, true, KTWidget::BottomLeftCorner},
        EdgeCase{{99, 79}, true, true, KTWidget::BottomRightCorner},
        EdgeCase{{97, 77}, true, true, KTWidget::BottomRightCorner}, // 2 px inside the corner
        EdgeCase{{50, 0}, true, true, KTWidget::TopEdge},
        EdgeCase{{50, 2}, true, true, KTWidget::TopEdge},
        EdgeCase{{50, 3}, true, true, KTWidget::NoArea},
        EdgeCase{{50, 79}, true, true, KTWidget::BottomEdge},
        EdgeCase{{0, 40}, true, true, KTWidget::LeftEdge},
        EdgeCase{{2, 40}, true, true, KTWidget::LeftEdge},
        EdgeCase{{3, 40}, true, true, KTWidget::NoArea},
        EdgeCase{{97, 40}, true, true, KTWidget::RightEdge},
        EdgeCase{{96, 40}, true, true, KTWidget::NoArea},
        EdgeCase{{100, 40}, true, true, KTWidget::NoArea},
        EdgeCase{{50, 40}, true, true, KTWidget::NoArea},
        // A fixed width: the corner becomes the bottom edge, the sides nothing.
        EdgeCase{{98, 78}, false, true, KTWidget::BottomEdge},
        EdgeCase{{0, 40}, false, true, KTWidget::NoArea},
        EdgeCase{{50, 0}, false, true, KTWidget::TopEdge},
        // A fixed height.
        EdgeCase{{98, 78}, true, false, KTWidget::RightEdge},
        EdgeCase{{0, 0}, true, false, KTWidget::LeftEdge},
        // Fixed both ways.
        EdgeCase{{0, 0}, false, false, KTWidget::NoArea}));

class FrameTest : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        // Without a fade-in the window has its full opacity as soon as it is shown, and no fade
        // runs during the mouse tests.
        window.SetIntensifyTime(0);
        window.setGeometry(100, 100, 300, 200);
        window.show();
    }

    // Worked out afresh on each call, since a menu bar put into the title bar can shift the
    // caption.
    QPoint CaptionPoint() const
    {
        QLabel* caption = window.TitleBar()->Caption();
        return caption->mapTo(&window, QPoint(caption->width() / 2, caption->height() / 2));
    }

    KTWidget window;
};

TEST_F(FrameTest, HitTestOnTheRealWindow)
{
    EXPECT_EQ(window.TitleBar()->Caption()->objectName(), "TITLECONTENT");
    EXPECT_EQ(window.TitleBar()->height(), 22);
    EXPECT_EQ(window.HitTest(CaptionPoint()), KTWidget::CaptionArea);
    QAbstractButton* close = window.CloseButton();
    // The button lies in the title bar but is not caption area, otherwise pressing it would start
    // a move.
    EXPECT_EQ(window.HitTest(close->mapTo(&window, close->rect().center())), KTWidget::NoArea);
    // In a 300 x 200 window the last pixel is (299, 199), so this point is one pixel in from both
    // edges and within both borders.
    EXPECT_EQ(window.HitTest(QPoint(298, 198)), KTWidget::BottomRightCorner);
    EXPECT_EQ(window.HitTest(QPoint(150, 100)), KTWidget::NoArea);

    window.IgnoreTitleMove(true);
    EXPECT_EQ(window.HitTest(CaptionPoint()), KTWidget::NoArea);
    window.IgnoreTitleMove(false);

    window.IgnoreResize(true);
    EXPECT_EQ(window.HitTest(QPoint(298, 198)), KTWidget::NoArea);
    window.IgnoreResize(false);

    // With the width fixed the right edge stops counting, so the corner turns into the bottom
    // edge; with both directions fixed nothing is left to drag.
    window.setFixedWidth(300);
    EXPECT_EQ(window.HitTest(QPoint(298, 198)), KTWidget::BottomEdge);
    window.setFixedSize(300, 200);
    EXPECT_EQ(window.HitTest(QPoint(298, 198)), KTWidget::NoArea);
}

TEST_F(FrameTest, MenuBarInTheTitleBarDoesNotMoveTheWindow)
{
    auto* menuBar = new QMenuBar;
    menuBar->addMenu("File");
    window.TitleBar()->SetMenuBar(menuBar);
    // A layout is normally redone through a posted event. It is done at once here, or the points
    // below could come from old positions.
    window.TitleBar()->layout()->activate();
    EXPECT_EQ(menuBar->parentWidget(), window.TitleBar());
    EXPECT_EQ(window.HitTest(menuBar->mapTo(&window, menuBar->rect().center())), KTWidget::NoArea);
    EXPECT_EQ(window.HitTest(CaptionPoint()), KTWidget::CaptionArea);
}

TEST_F(FrameTest, DraggingTheCaptionMovesTheWindow)
{
    QLabel* caption = window.TitleBar()->Caption();
    const QPoint local(caption->width() / 2, 8);
    // Taken before the press: once the window moves, the same local point maps elsewhere on the
    // screen, and the drag targets must refer to the starting point.
    const QPoint start = caption->mapToGlobal(local);
    KTTest::Press(caption, local);
    KTTest::DragTo(caption, start + QPoint(40, 30));
    KTTest::Release(caption, start + QPoint(40, 30));
    EXPECT_EQ(window.pos(), QPoint(140, 130));
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_F(FrameTest, TitleMoveIgnoredLeavesTheWindow)
{
    window.IgnoreTitleMove(true);
    QLabel* caption = window.TitleBar()->Caption();
    const QPoint start = caption->mapToGlobal(QPoint(30, 8));
    KTTest::Press(caption, QPoint(30, 8));
    KTTest::DragTo(caption, start + QPoint(40, 30));
    EXPECT_EQ(window.pos(), QPoint(100, 100));
}

TEST_F(FrameTest, DraggingTheBottomRightCornerResizes)
{
    const QPoint local(298, 198);
    const QPoint start = window.mapToGlobal(local);
    KTTest::Press(&window, local);
    KTTest::DragTo(&window, start + QPoint(50, 40));
    KTTest::Release(&window, start + QPoint(50, 40));
    EXPECT_EQ(window.geometry(), QRect(100, 100, 350, 240));
}

TEST_F(FrameTest, LeftEdgeResizeStopsAtTheMinimumWidth)
{
    window.setMinimumWidth(250);
    const QPoint local(1, 100);
    const QPoint start = window.mapToGlobal(local);
    KTTest::Press(&window, local);
    // Moving 120 to the right would leave 300 - 120 = 180, below the minimum of 250. The width
    // stops at 250 with the left edge at 150, so right() is 150 + 250 - 1 = 399 as before.
    // Limiting the width without also stopping the left edge would push the whole window along.
    KTTest::DragTo(&window, start + QPoint(120, 0));
    KTTest::Release(&window, start + QPoint(120, 0));
    EXPECT_EQ(window.width(), 250);
    EXPECT_EQ(window.geometry().right(), 399); // the right edge stays
}

TEST_F(FrameTest, ResizeIgnoredLeavesTheSize)
{
    window.IgnoreResize(true);
    const QPoint start = window.mapToGlobal(QPoint(298, 198));
    KTTest::Press(&window, QPoint(298, 198));
    KTTest::DragTo(&window, start + QPoint(50, 40));
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_F(FrameTest, TitleBarReportsDoubleClicksWithTheButton)
{
    QList<Qt::MouseButton> buttons;
    QObject::connect(window.TitleBar(), &KTTitleBar::DoubleClicked, [&](Qt::MouseButton b) { buttons << b; });
    QLabel* caption = window.TitleBar()->Caption();
    KTTest::SendMouse(caption, QEvent::MouseButtonDblClick, QPoint(10, 8), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(buttons, QList<Qt::MouseButton>({Qt::RightButton}));
}

TEST_F(FrameTest, MaximisedWindowDoesNotMoveByItsCaption)
{
    window.ShowMaximized();
    const QRect maximised = window.geometry();
    QLabel* caption = window.TitleBar()->Caption();
    const QPoint start = caption->mapToGlobal(QPoint(30, 8));
    KTTest::Press(caption, QPoint(30, 8));
    KTTest::DragTo(caption, start + QPoint(40, 30));
    KTTest::Release(caption, start + QPoint(40, 30));
    EXPECT_EQ(window.geometry(), maximised);
    EXPECT_TRUE(window.isMaximized());
}

TEST_F(FrameTest, DoubleClickThatMaximisesEndsTheDrag)
{
    QObject::connect(window.TitleBar(), &KTTitleBar::DoubleClicked, &window, [this](Qt::MouseButton) {
        window.ShowMaximized();
    });
    QLabel* caption = window.TitleBar()->Caption();
    const QPoint start = caption->mapToGlobal(QPoint(30, 8));
    // A real double click arrives as press, release and then a double-click event in place of the
    // second press, with the button still down.
    KTTest::Press(caption, QPoint(30, 8));
    KTTest::Release(caption, start);
    KTTest::SendMouse(caption, QEvent::MouseButtonDblClick, QPoint(30, 8), Qt::LeftButton, Qt::LeftButton);
    const QRect maximised = window.geometry();
    // This move comes with the left button held. If the double click had left a drag active, it
    // would pull the maximised window away.
    KTTest::DragTo(caption, start + QPoint(40, 30));
    EXPECT_EQ(window.geometry(), maximised);
}

TEST_F(FrameTest, MaximiseAndRestoreThroughTheKernel)
{
    QAbstractButton* max = window.AddMaximizeButton();
    QAbstractButton* restore = window.AddRestoreButton();
    QAbstractButton* min = window.AddMinimizeButton();
    auto* bar = window.TitleBar()->layout();
    // The buttons stand in the order they were added, before the close button.
    EXPECT_LT(bar->indexOf(max), bar->indexOf(restore));
    EXPECT_LT(bar->indexOf(restore), bar->indexOf(min));
    EXPECT_LT(bar->indexOf(min), bar->indexOf(window.CloseButton()));
    EXPECT_TRUE(max->isVisible());
    EXPECT_FALSE(restore->isVisible());

    max->click();
    EXPECT_TRUE(window.isMaximized());
    // availableGeometry leaves out areas the system reserves, such as a task bar, so maximised is
    // not the same as full screen.
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());
    EXPECT_EQ(window.NormalGeometry(), QRect(100, 100, 300, 200));
    EXPECT_FALSE(max->isVisible());
    EXPECT_TRUE(restore->isVisible());
    EXPECT_EQ(window.HitTest(QPoint(1, 100)), KTWidget::NoArea); // no resizing while maximised

    restore->click();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.geometry(), QRect(100, 100, 300, 200));
    EXPECT_TRUE(max->isVisible());
}

TEST_F(KernelTest, FadeInFollowsTheAnimationTime)
{
    KTWidget window;
    window.SetIntensifyTime(1000);
    window.show();
    QPropertyAnimation* fade = KTWidgetPrivate::Get(&window)->animation;
    EXPECT_TRUE(window.IsFading());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 0.0);
    fade->setCurrentTime(500);
    EXPECT_NEAR(window.windowOpacity(), 0.5, 0.01);
    window.CancelFadeAction(true);
    EXPECT_FALSE(window.IsFading());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

TEST_F(KernelTest, LongFadeInKeepsTheWindowInvisibleUntilCancelled)
{
    KTWidget window;
    window.setWindowOpacity(0.0);
    window.SetIntensifyTime(100000);
    window.show();
    // 1000 of 100000 ms is 1 percent of the fade, an opacity of about 0.01.
    KTWidgetPrivate::Get(&window)->animation->setCurrentTime(1000);
    EXPECT_LT(window.windowOpacity(), 0.02);
    window.CancelFadeAction(true);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    // Once cancelled, the animation must no longer write the opacity, so a value set by hand
    // stays.
    window.setWindowOpacity(0.0);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 0.0);
}

TEST_F(KernelTest, FadeOutClosesWhenTheAnimationEnds)
{
    KTWidget window;
    window.SetIntensifyTime(0);
    window.SetFadeTime(400);
    window.show();
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    // With a fade time set, close() starts the fade-out and the window remains visible; the real
    // close follows when the animation reaches 400.
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsFading());
    QPropertyAnimation* fade = KTWidgetPrivate::Get(&window)->animation;
    fade->setCurrentTime(200);
    EXPECT_NEAR(window.windowOpacity(), 0.5, 0.01);
    fade->setCurrentTime(400);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.IsFading());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0); // ready to be shown again
}

TEST_F(KernelTest, CancellingAFadeOut)
{
    KTWidget window;
    window.SetIntensifyTime(0);
    window.SetFadeTime(400);
    window.show();
    window.close();
    window.CancelFadeAction(true); // stays, fully shown
    EXPECT_TRUE(window.isVisible());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    // The flag picks how an interrupted fade-out ends: true kept the window above, false finishes
    // the close without the rest of the fade. A second close() is needed because the first one was
    // called off.
    window.close();
    window.CancelFadeAction(false); // the close happens at once
    EXPECT_FALSE(window.isVisible());
}

TEST_F(KernelTest, ZeroFadeTimeClosesAtOnce)
{
    KTWidget window;
    window.SetFadeTime(0);
    window.show();
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(KernelTest, WindowTakesTheFormSizeOfItsContent)
{
    KTWidget window;
    window.SetIntensifyTime(0);
    window.Content()->resize(366, 28);
    window.show();
    const QMargins m = window.layout()->contentsMargins();
    // The size given to the content decides the window: 366 plus the side margins, and 28 plus 22
    // for the title bar plus the margins above and below.
    EXPECT_EQ(window.size(), QSize(366 + m.left() + m.right(), 28 + 22 + m.top() + m.bottom()));
}

TEST_F(KernelTest, SizeHintWithHiddenContentIsTheTitleBar)
{
    KTWidget window;
    auto* row = new QHBoxLayout(window.Content());
    row->addWidget(new QLabel("A form that is much larger than the title bar"));
    window.setWindowTitle("Untitled-1");
    EXPECT_GT(window.sizeHint().height(), 22);
    // An explicit hide() takes the content out of the size hint even before the window is shown,
    // which leaves the title bar. The sub-window tests size a minimised window in the same way.
    window.Content()->hide();
    EXPECT_EQ(window.sizeHint(), window.TitleBar()->sizeHint());
    EXPECT_EQ(window.sizeHint().height(), 22);
}

TEST_F(KernelTest, ContentAndGetContentAreOneWidget)
{
    KTWidget window(nullptr, {}, true);
    EXPECT_TRUE(window.HasDropShadow());
    EXPECT_EQ(window.Content(), window.GetContent());
    auto* own = new QLabel("colour panel");
    window.SetContent(own);
    // Both accessors must lead to the new widget; a pointer kept by one of them would still give
    // the old content.
    EXPECT_EQ(window.Content(), own);
    EXPECT_EQ(window.GetContent(), own);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(KernelTest, TitleFollowsTheWindowTitleAndSetTitleBarText)
{
    KTWidget window;
    window.setWindowTitle("Progress");
    EXPECT_EQ(window.TitleBar()->Text(), "Progress");
    window.SetTitleBarText("Character");
    EXPECT_EQ(window.TitleBar()->Text(), "Character");
    EXPECT_TRUE(window.TitleBar()->Icon().isNull());
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    window.setWindowIcon(QIcon(icon));
    EXPECT_EQ(window.TitleBar()->Icon().size(), QSize(16, 16));
    // Renaming the bar must leave the name of the caption alone, because style sheets can select
    // it by that name.
    window.TitleBar()->setObjectName("KTMAINWINDOWTITLEBAR");
    EXPECT_EQ(window.TitleBar()->Caption()->objectName(), "TITLECONTENT");
}

class ActivationRecorder : public KTWidget
{
public:
    QList<QEvent::Type> seen;

protected:
    // Called for activation as well as deactivation, despite its name; the recorded type tells the
    // two apart.
    void WindowDeactivated(QEvent* event) override { seen.append(event->type()); }
};

TEST_F(KernelTest, ActivationChangesReachTheHook)
{
    ActivationRecorder window;
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent straight to a window that is not shown, so the result does not depend on which window
    // the desktop has made active.
    QApplication::sendEvent(&window, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(window.seen, QList<QEvent::Type>({QEvent::WindowDeactivate, QEvent::WindowActivate}));
}

} // namespace
