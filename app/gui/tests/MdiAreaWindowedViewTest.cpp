// The windowed document mode: the maximized mode of new windows, the ring of
// next and previous, restoring with scroll ranges, closing, minimized rows,
// blocking and drops.

#include "DocumentAreaTestSupport.h"
#include "KTBatchView.h"
#include "VLGuiTestHelpers.h"

#include <KTMdiSubWindow.h>
#include <KTTitleBar.h>

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A top-level area opened in windowed mode, with its view fetched once. Tests add plain widgets
// through the area, then read the resulting sub-windows, ring and scroll bars through the view, so
// both sides of each operation are checked.
class MdiAreaWindowedViewTest : public ::testing::Test
{
protected:
    MdiAreaWindowedViewTest() : area(nullptr, MdiArea::Windowed)
    {
        // The minimized rows test counts on this width: it asserts a viewport exactly 500 pixels
        // wide before it works out positions.
        area.resize(500, 400);
        area.show();
        // The view is looked up only after the switch has been finished. The first test asserts
        // that it is not null; the others dereference it unchecked.
        MdiAreaTesting::FinishSwitch(area);
        view = MdiAreaTesting::Windowed(area);
    }

    QWidget* Add(const QString& title)
    {
        // Has no parent, and the fixture never deletes it. The closing test shows that a closed
        // document is destroyed through a deferred delete.
        auto* widget = new QWidget;
        widget->setWindowTitle(title);
        widget->resize(160, 120);
        area.AddDocument(widget);
        return widget;
    }
    KTMdiSubWindow* WindowOf(const QWidget* widget) const
    {
        // A linear search by document. It gives null once the document has left the area, and the
        // tests dereference the result directly, so call it only for documents still there.
        for (KTMdiSubWindow* window : view->SubWindows()) {
            if (window->GetWidget() == widget)
                return window;
        }
        return nullptr;
    }
    QList<QWidget*> RingWidgets() const
    {
        // Keeps the ring's order but replaces windows by their documents, so a test can compare it
        // with a plain list of widgets.
        QList<QWidget*> widgets;
        for (KTMdiSubWindow* window : view->Ring())
            widgets.append(window->GetWidget());
        return widgets;
    }
    // In the viewport's own coordinates, the same ones the window geometries use. Worked out anew
    // on each call, because scroll bars that appear make the viewport smaller.
    QRect Viewport() const { return QRect(QPoint(0, 0), view->viewport()->size()); }
    QPair<int, int> Range(const QScrollBar* bar) const { return {bar->minimum(), bar->maximum()}; }

    MdiArea area;
    MdiAreaWindowedView* view = nullptr;
};

TEST_F(MdiAreaWindowedViewTest, ANewWindowFillsTheViewportAlone)
{
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("KTMDIAREAWIDGET"));
    // Created before the first document is added, so that document's own activation is the one
    // counted.
    QSignalSpy activated(&area, &MdiArea::DocumentActivated);
    QWidget* a = Add("a");
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<QWidget*>(), a);
    EXPECT_TRUE(view->IsMaximizedMode());
    EXPECT_EQ(WindowOf(a)->geometry(), Viewport());
    // A maximized window covers exactly the viewport, which leaves nothing to scroll: both ranges
    // collapse to 0..0.
    EXPECT_EQ(Range(view->horizontalScrollBar()), qMakePair(0, 0));
    EXPECT_EQ(Range(view->verticalScrollBar()), qMakePair(0, 0));
    EXPECT_TRUE(WindowOf(a)->windowState() & Qt::WindowActive);

    QWidget* b = Add("b");
    // In maximized mode the new window replaces the old one on screen: a is hidden and loses its
    // active state, but stays in the list of documents.
    EXPECT_FALSE(WindowOf(a)->isVisible());
    EXPECT_TRUE(WindowOf(b)->isVisible());
    EXPECT_FALSE(WindowOf(a)->windowState() & Qt::WindowActive);
    EXPECT_EQ(WindowOf(b)->geometry(), Viewport());
    EXPECT_EQ(area.CurrentDocument(), b);
    EXPECT_EQ(area.Documents(), (QList<QWidget*>{b, a})) << "most recently active first";

    // The title is set on the document, not on the window; the window has to follow it.
    b->setWindowTitle(QStringLiteral("b @ 50 %"));
    EXPECT_EQ(WindowOf(b)->windowTitle(), QStringLiteral("b @ 50 %"));
}

TEST_F(MdiAreaWindowedViewTest, NextAndPreviousWalkTheRing)
{
    QWidget* a = Add("a");
    QWidget* b = Add("b");
    QWidget* c = Add("c");
    // Adding leaves c the most recent. Showing b and then a puts each at the front in turn, which
    // gives a, b, c.
    area.ShowDocument(b);
    area.ShowDocument(a);
    ASSERT_EQ(RingWidgets(), (QList<QWidget*>{a, b, c}));

    struct Step
    {
        const char* what;
        // A pointer to a member of the view interface, so one loop can run either command on the
        // windowed view.
        void (IMdiAreaView::*act)();
        QWidget* active;
        QList<QWidget*> ring;
    };
    // Both commands rotate the ring. Next takes the last to the front: a, b, c becomes c, a, b.
    // Previous sends the front to the back, so a, b, c becomes b, c, a; merely moving b to the
    // front would give b, a, c and break the walk.
    const Step steps[] = {
        {"next activates the ring's last", &IMdiAreaView::ActivateNextDocument, c, {c, a, b}},
        {"previous goes back", &IMdiAreaView::ActivatePrevDocument, a, {a, b, c}},
        {"previous again", &IMdiAreaView::ActivatePrevDocument, b, {b, c, a}},
    };
    for (const Step& step : steps) {
        (view->*step.act)();
        EXPECT_EQ(area.CurrentDocument(), step.active) << step.what;
        EXPECT_EQ(RingWidgets(), step.ring) << step.what;
    }
}

TEST_F(MdiAreaWindowedViewTest, RestoringShowsNormalGeometriesWithScrollRangesFromTheOrigin)
{
    QWidget* a = Add("a");
    QWidget* b = Add("b");
    QWidget* c = Add("c");
    QMap<QWidget*, QRect> normal;
    // Recorded while the windows are still maximized, to prove below that restoring uses these
    // very rectangles.
    for (QWidget* w : {a, b, c})
        normal[w] = WindowOf(w)->NormalGeometry();

    // The mode belongs to the whole view: restoring c alone also brings back a and b, which were
    // hidden behind it.
    WindowOf(c)->ShowNormal();
    EXPECT_FALSE(view->IsMaximizedMode());
    for (QWidget* w : {a, b, c}) {
        // Never shown normal before: a window of a good size, not a sliver.
        EXPECT_GE(normal[w].width(), Viewport().width() / 2);
        EXPECT_GE(normal[w].height(), Viewport().height() / 2);
        EXPECT_TRUE(WindowOf(w)->isVisible());
        EXPECT_FALSE(WindowOf(w)->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(WindowOf(w)->geometry(), normal[w]);
    }
    EXPECT_EQ(Range(view->horizontalScrollBar()), qMakePair(0, 0)) << "all windows inside the viewport";

    // Kept from before the moves, because b is placed relative to this size while the ranges
    // depend on the size left afterwards.
    const QSize viewport = Viewport().size();
    WindowOf(a)->move(-50, -30);
    WindowOf(b)->move(viewport.width() + 100, viewport.height() + 50);
    const QSize bSize = WindowOf(b)->size();
    const QSize now = Viewport().size(); // the scroll bars may have taken room
    // The minimum is the leftmost window edge, here a's -50. The maximum is the rightmost edge
    // less the visible width: with a 500-pixel viewport, b 330 wide at x 600 and 485 pixels still
    // visible, it is 600 + 330 - 485 = 445.
    EXPECT_EQ(Range(view->horizontalScrollBar()),
              qMakePair(-50, viewport.width() + 100 + bSize.width() - now.width()));
    EXPECT_EQ(Range(view->verticalScrollBar()),
              qMakePair(-30, viewport.height() + 50 + bSize.height() - now.height()));

    // Scrolling moves the windows, not the ranges' origin.
    const QPoint before = WindowOf(c)->pos();
    // The new value has to stay within the range, or the bar would clamp it and c would move by
    // less than 20 pixels. A higher value moves the windows to the left.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 20);
    EXPECT_EQ(WindowOf(c)->pos(), before - QPoint(20, 0));

    // a and b still have positions outside the viewport, but once hidden they no longer count for
    // the ranges.
    WindowOf(c)->ShowMaximized();
    EXPECT_TRUE(view->IsMaximizedMode());
    EXPECT_EQ(Range(view->horizontalScrollBar()), qMakePair(0, 0));
    EXPECT_FALSE(WindowOf(a)->isVisible());
}

// Windows restored from the maximized mode stand in a cascade, each one a
// title bar lower and to the right of the one before, so every title shows;
// a window that would leave the viewport starts the cascade again at the
// origin.
TEST_F(MdiAreaWindowedViewTest, RestoredWindowsStandInACascadeInsideTheViewport)
{
    QList<QWidget*> widgets;
    for (int i = 0; i < 8; ++i)
        widgets.append(Add(QString("window %1").arg(i)));
    // One call restores all eight windows, so their places come from the cascade and not from
    // separate moves.
    WindowOf(widgets.last())->ShowNormal();
    ASSERT_FALSE(view->IsMaximizedMode());
    // The step is read from one title bar and used for every window, so all title bars must be
    // equally high.
    const int step = WindowOf(widgets.first())->TitleBar()->height() + 2;
    // Where the next window should stand if the cascade goes on. Any other place is accepted only
    // at the origin, and counts as a restart.
    QPoint expected(0, 0);
    int restarts = 0;
    for (QWidget* w : qAsConst(widgets)) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        const QRect geometry = WindowOf(w)->geometry();
        if (geometry.topLeft() != expected) {
            EXPECT_EQ(geometry.topLeft(), QPoint(0, 0));
            ++restarts;
        }
        EXPECT_TRUE(Viewport().contains(geometry)) << geometry.x() << "," << geometry.y();
        // Predicted from where the window really stands, so after a restart the cascade is
        // followed from the origin and one restart is not counted twice.
        expected = geometry.topLeft() + QPoint(step, step);
    }
    // Windows of two thirds of 400 pixels leave about 133 pixels of height free. With a step of
    // 24, six windows fit at offsets 0 to 120; the seventh would need 144 and starts again at the
    // origin, and the eighth follows it.
    EXPECT_EQ(restarts, 1) << "eight windows of two thirds of the area";
    EXPECT_EQ(Range(view->horizontalScrollBar()), qMakePair(0, 0));
}

TEST_F(MdiAreaWindowedViewTest, ClosingTheActiveWindowActivatesTheMostRecentOne)
{
    // Guarded pointers turn null when their widget is destroyed, which the last check of this test
    // relies on.
    QPointer<QWidget> a = Add("a");
    QPointer<QWidget> b = Add("b");
    QPointer<QWidget> c = Add("c");
    area.ShowDocument(a); // history [a, c, b]
    QSignalSpy activated(&area, &MdiArea::DocumentActivated);
    QSignalSpy closed(&area, &MdiArea::DocumentClosed);
    QList<QWidget*> asked;
    bool reply = false;
    // The answer goes back through the reference, so the handler must run during the emit. Sender
    // and receiver live in one thread, which makes the connection direct.
    QObject::connect(&area, &MdiArea::DocumentAboutClose, &area, [&](QWidget* w, bool& ok) {
        asked.append(w);
        ok = reply;
    });

    // A refusal leaves everything as it was, after asking exactly once.
    EXPECT_FALSE(area.CloseDocument(a));
    EXPECT_EQ(asked, (QList<QWidget*>{a.data()}));
    EXPECT_EQ(area.DocumentsCount(), 3);

    reply = true;
    EXPECT_TRUE(area.CloseDocument(a));
    // With a gone from the history a, c, b, the next most recent is c, although b stands before it
    // in the order of adding.
    EXPECT_EQ(area.CurrentDocument(), c);
    EXPECT_EQ(activated.last().at(0).value<QWidget*>(), c.data());
    EXPECT_TRUE(area.CloseDocument(b));
    EXPECT_EQ(area.CurrentDocument(), c) << "closing another window keeps the active one";
    EXPECT_TRUE(area.CloseDocument(c));
    EXPECT_EQ(area.CurrentDocument(), nullptr);
    // Closing the last document is announced too, as an activation of null, so listeners must
    // accept a null document.
    EXPECT_EQ(activated.last().at(0).value<QWidget*>(), nullptr);
    EXPECT_EQ(closed.count(), 0) << "the windowed mode reports closes by activation only";
    // No event loop runs here, and deferred deletes are not handled by a plain flush of posted
    // events: they have to be named by type before the guarded pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull() && b.isNull() && c.isNull());
}

TEST_F(MdiAreaWindowedViewTest, ABlockedAreaRefusesClosesWithoutAsking)
{
    QWidget* a = Add("a");
    int asked = 0;
    QObject::connect(&area, &MdiArea::DocumentAboutClose, &area, [&](QWidget*, bool&) { ++asked; });
    area.Block(true);
    // The block reaches the sub-windows already in the area, and is lifted from them again below.
    EXPECT_TRUE(WindowOf(a)->IsIgnoringActions());
    // The refusal comes before the question, so no handler gets a chance to allow the close.
    EXPECT_FALSE(area.CloseDocument(a));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(area.DocumentsCount(), 1);
    area.Block(false);
    EXPECT_FALSE(WindowOf(a)->IsIgnoringActions());
}

TEST_F(MdiAreaWindowedViewTest, MinimizedWindowsLineUpInRowsAlongTheBottom)
{
    QList<QWidget*> docs;
    for (int i = 0; i < 4; ++i)
        docs.append(Add(QStringLiteral("doc %1").arg(i)));
    WindowOf(docs.last())->ShowNormal();
    // The positions below hold only for this width; a vertical scroll bar would make it smaller.
    ASSERT_EQ(Viewport().width(), 500);
    for (QWidget* doc : docs) {
        // A fixed title width makes the rows predictable: each window takes 200 pixels plus a gap
        // of 2. Two need 402 pixels, while a third would need 604 of the 500, so each row holds
        // two.
        WindowOf(doc)->TitleBar()->setFixedWidth(200);
        area.ShowDocument(doc);
        WindowOf(doc)->ShowMinimized();
    }
    ASSERT_EQ(view->MinimizedWindows().size(), 4);
    // QRect::bottom() is already one less than the height, so a 400-pixel viewport gives 398 here.
    // With titles 20 pixels high the lower row then stands at y 378 and the one above at 356.
    const int bottom = Viewport().bottom() - 1;
    for (int i = 0; i < 4; ++i) {
        const KTMdiSubWindow* window = WindowOf(docs.at(i));
        const int title = window->TitleBar()->height();
        // Rows fill from the bottom up: windows 0 and 1 lie in the lowest row at x 0 and 202,
        // windows 2 and 3 above them.
        const int row = i / 2;
        EXPECT_EQ(window->pos(), QPoint((i % 2) * 202, bottom - title - row * (title + 2))) << i;
        EXPECT_TRUE(window->Content()->isHidden()) << i;
    }

    // Showing a minimized document also restores it and its content. Its place is not kept free:
    // window 1 moves from x 202 to 0.
    area.ShowDocument(docs.at(0));
    EXPECT_FALSE(WindowOf(docs.at(0))->IsMinimized());
    EXPECT_FALSE(WindowOf(docs.at(0))->Content()->isHidden());
    EXPECT_EQ(view->MinimizedWindows().size(), 3);
    EXPECT_EQ(WindowOf(docs.at(1))->pos().x(), 0) << "the rest close up";
}

TEST_F(MdiAreaWindowedViewTest, AClickWhileBlockedActivatesNothing)
{
    QWidget* a = Add("a");
    QWidget* b = Add("b");
    // Out of maximized mode a is visible beside the active b; otherwise it would be hidden and
    // there would be nothing to click.
    WindowOf(b)->ShowNormal();
    area.Block(true);
    QSignalSpy activated(&area, &MdiArea::DocumentActivated);
    VLGuiTest::Press(WindowOf(a), QPoint(40, 40));
    VLGuiTest::Release(WindowOf(a), QPoint(40, 40));
    EXPECT_FALSE(WindowOf(a)->windowState() & Qt::WindowActive);
    EXPECT_EQ(area.CurrentDocument(), b);
    EXPECT_EQ(activated.count(), 0);

    area.Block(false);
    // The same click at the same point now activates a, which shows that the block stopped the
    // first one and not a missed target.
    VLGuiTest::Press(WindowOf(a), QPoint(40, 40));
    VLGuiTest::Release(WindowOf(a), QPoint(40, 40));
    EXPECT_EQ(area.CurrentDocument(), a);
}

TEST_F(MdiAreaWindowedViewTest, DroppedFilesReachTheAreaAfterTheDrop)
{
    QWidget* a = Add("a");
    // DropFiles is overloaded, so the signal has to be picked by its argument types.
    QSignalSpy files(&area, QOverload<const QStringList&, int>::of(&MdiArea::DropFiles));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.jpg"), QUrl::fromLocalFile("/tmp/b.png")});
    // An enter event goes first, as in a real drag. Both events are sent straight to the
    // sub-window, so neither the platform's drag machinery nor a real cursor is involved.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(WindowOf(a), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(WindowOf(a), &drop);
    // sendEvent returns only after the drop was handled, so a count of zero here means the signal
    // waits for the event queue, which the next line runs.
    EXPECT_EQ(files.count(), 0) << "queued";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(files.count(), 1);
    // The URLs arrive as local paths in the order of the drop, together with the mouse button as
    // an int.
    EXPECT_EQ(files.at(0).at(0).toStringList(), (QStringList{"/tmp/a.jpg", "/tmp/b.png"}));
    EXPECT_EQ(files.at(0).at(1).toInt(), int(Qt::LeftButton));
}

TEST_F(MdiAreaWindowedViewTest, ABatchViewClosesItsWindowThroughTheQuestion)
{
    auto* batch = new KTBatchView;
    area.AddDocument(batch);
    QList<QWidget*> asked;
    // The handler leaves the bool untouched and the window still closes, so a listener that gives
    // no answer counts as consent.
    QObject::connect(&area, &MdiArea::DocumentAboutClose, &area, [&](QWidget* w, bool&) { asked.append(w); });
    // The document itself asks to be closed. The request has to go through the area's question
    // like any other close, and not straight to the window.
    emit batch->Close();
    EXPECT_EQ(asked, (QList<QWidget*>{batch}));
    EXPECT_EQ(area.DocumentsCount(), 0);
}

} // namespace
