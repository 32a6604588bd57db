// The document view's input and overlays: the wheel, panning with the space
// bar and the mouse, cursors, autoscroll driven tick by tick, arrows, drops,
// the outlines of the selected path, the mask view and the split preview.

#include "KTPathSelectionModel.h"
#include "KestAppKeyHook.h"
#include "VLDocumentTestSupport.h"
#include "VLDocumentView_p.h"
#include "VLGuiTestHelpers.h"

#include <KTDocumentModel.h>
#include <KTPathElement.h>
#include <KTPathsListModel.h>
#include <PathStrokeItem.h>
#include <VLSplitter.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QTimerEvent>
#include <QUrl>

#include <cmath>
#include <utility>

using namespace VLGuiTest;

// Reaches the private data of a view through its member d, so that tests can read and reset state
// the public interface does not show, such as the wheel remainder and the autoscroll timer. It
// stands outside the unnamed namespace because a struct of this name inside it would be a
// different type. The pointer is borrowed: the view keeps ownership, and it dangles once the view
// is destroyed.
struct VLDocumentViewTesting
{
    static VLDocumentViewPrivate* Private(VLDocumentView* view) { return view->d.get(); }
};

namespace {

// Every test starts with a 400 x 300 viewport on a 2000 x 1500 document. At scale 1 that leaves
// room to scroll in both directions, which the tests of scroll values rely on after centring the
// view.
class DocumentViewInputTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first because it creates the factory that NewDocument takes the
        // document from.
        DocumentFixture::SetUp();
        // A clean key map and modifier state, as after the program came to
        // the front.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        view = NewView(QSize(400, 300));
        document = NewDocument(QSize(2000, 1500));
        view->SetDocument(document);
        // A failed assertion here makes GoogleTest skip the test body but still run TearDown, so
        // the cleanup has to cope with a view that never became active.
        ASSERT_TRUE(ShowActive(view.get()));
    }
    void TearDown() override
    {
        // Wheel and key events leave their modifiers behind in the application's state, for
        // instance Alt after a zoom. A spontaneous release without modifiers clears them for the
        // next test. It needs a living widget as its target, so it comes before the view is
        // destroyed.
        QKeyEvent none(QEvent::KeyRelease, 0, Qt::NoModifier);
        Spontaneous(view.get(), &none);
        // The view still shows the document, and the base TearDown releases every document the
        // factory created. The view therefore has to be gone first.
        view.reset();
        DocumentFixture::TearDown();
    }

    VLDocumentViewPrivate* P() const { return VLDocumentViewTesting::Private(view.get()); }
    QWidget* Port() const { return view->viewport(); }
    // The scroll bars are hidden by policy but still hold the scroll offsets. A growing x means
    // the picture moves left, a growing y that it moves up.
    QPoint Scroll() const { return QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()); }

    std::unique_ptr<VLDocumentView> view;
    KTDocumentInterface* document = nullptr;
};

// Wheel movement adds up in wheelRemainder, and every full 40 units change the scale by a factor
// of 1.05. Two events of 30 give 60: one step is taken and 20 stays for later. A change of
// direction drops what was saved, so 30 followed by -30 leaves -30 and not 0. An event of 0 is no
// change of direction and keeps the remainder.
TEST_F(DocumentViewInputTest, AltWheelZoomsInWholeStepsOfFortyUnits)
{
    struct Case
    {
        const char* name;
        QList<int> deltas;
        int steps;
        int remainder;
    };
    const Case cases[] = {
        {"two small deltas make a step", {30, 30}, 1, 20},
        {"opposite deltas cancel", {30, -30}, 0, -30},
        {"a notch backwards", {-120}, -3, 0},
        {"a notch", {120}, 3, 0},
        {"an event without movement keeps what was left", {30, 0, 30}, 1, 20},
    };
    for (const Case& c : cases) {
        view->ActualPixels();
        // The remainder outlives a single event, so without this reset one case would run into the
        // next: the first leaves 20, which would turn the following 30 into a full step.
        P()->wheelRemainder = 0;
        for (int delta : c.deltas)
            Wheel(Port(), QPoint(200, 150), QPoint(delta, 0), Qt::AltModifier);
        EXPECT_NEAR(view->GetScale(), std::pow(1.05, c.steps), 1e-12) << c.name;
        EXPECT_EQ(P()->wheelRemainder, c.remainder) << c.name;
    }
    // A wheel left vertical under Alt zooms the same.
    view->ActualPixels();
    // The remainder is not reset here, and the last case ended with 20. The result is the same
    // either way: 120 and 140 both hold three full steps, and 1.05 cubed is 1.157625.
    Wheel(Port(), QPoint(200, 150), QPoint(0, 120), Qt::AltModifier);
    EXPECT_NEAR(view->GetScale(), 1.157625, 1e-12);
}

// Zooms at pointers near the middle, the edges and the corners, and compares the scene point under
// the pointer before and after. The view is larger than the viewport in every case, even the
// smallest: 0.3 / 1.05 is about 0.286, which still makes the document about 571 x 429 pixels. The
// scroll bars therefore have room to correct the position.
TEST_F(DocumentViewInputTest, AltWheelZoomKeepsThePointUnderThePointer)
{
    struct Case
    {
        double zoom;
        QPointF centre; // where the view stands, in scene units
        QPoint pointer;
        int delta;
    };
    const Case cases[] = {
        {1.0, {1000, 750}, {200, 150}, 120},  {0.5, {700, 400}, {13, 287}, 120},
        {2.0, {300, 1200}, {399, 0}, -120},   {4.3, {1500, 200}, {77, 141}, 40},
        {0.3, {1000, 750}, {350, 20}, -40},   {11.0, {1234, 567}, {5, 295}, 240},
    };
    for (const Case& c : cases) {
        view->SetFactor(c.zoom, QPointF());
        // Centring comes after the factor is set, because the scroll values that put a scene point
        // in the middle depend on the scale.
        view->centerOn(c.centre);
        P()->wheelRemainder = 0;
        const QPointF before = view->ConvertCoordinates(c.pointer);
        Wheel(Port(), c.pointer, QPoint(c.delta, 0), Qt::AltModifier);
        // Without a change of scale the point would stay put by itself and the comparisons below
        // would prove nothing.
        ASSERT_NE(view->GetScale(), c.zoom);
        const QPointF after = view->ConvertCoordinates(c.pointer);
        // Within the rounding of the scroll values: one viewport pixel.
        EXPECT_NEAR(after.x(), before.x(), 1 / view->GetScale()) << c.zoom << " " << c.delta;
        // Scroll values are whole pixels, and one pixel covers 1 / scale scene units. After a zoom
        // from 1.0 by 120 units the allowance is 1 / 1.157625, about 0.86 units.
        EXPECT_NEAR(after.y(), before.y(), 1 / view->GetScale()) << c.zoom << " " << c.delta;
    }
}

// Scrolling moves one pixel per angle unit: 120 adds 120 to x with Ctrl and takes 120 from y
// without modifiers. The modifiers have to match exactly, so Alt together with Ctrl neither
// scrolls nor zooms, which the last check on the scale confirms.
TEST_F(DocumentViewInputTest, OtherWheelsScrollOrDoNothing)
{
    view->centerOn(1000, 750);
    const QPoint start = Scroll();
    Wheel(Port(), QPoint(10, 10), QPoint(0, 120), Qt::ControlModifier);
    EXPECT_EQ(Scroll(), start + QPoint(120, 0)) << "Ctrl scrolls sideways";
    Wheel(Port(), QPoint(10, 10), QPoint(0, 120), Qt::NoModifier);
    EXPECT_EQ(Scroll(), start + QPoint(120, -120)) << "a plain wheel scrolls up";
    Wheel(Port(), QPoint(10, 10), QPoint(0, 120), Qt::ShiftModifier);
    Wheel(Port(), QPoint(10, 10), QPoint(0, 120), Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(Scroll(), start + QPoint(120, -120)) << "other modifiers do nothing";
    EXPECT_EQ(view->GetScale(), 1.0);
}

// A scroll area would normally scroll on these keys. Key events start out accepted, so the check
// on acceptance fails if a handler ignores the key, which would also let it travel on to the
// parent widget.
TEST_F(DocumentViewInputTest, ArrowKeysNeverScroll)
{
    view->centerOn(1000, 750);
    const QPoint start = Scroll();
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        EXPECT_TRUE(press.isAccepted());
    }
    EXPECT_EQ(Scroll(), start);
}

// Walks through both orders of letting go. Panning ends when neither the space bar nor the left
// button is held, whichever goes last. The view has to be activated first, since a deactivated one
// does not follow the space bar, as the end of the test shows.
TEST_F(DocumentViewInputTest, SpaceAndTheLeftButtonPan)
{
    view->Activate();
    view->centerOn(1000, 750);
    QSignalSpy panning(view.get(), &VLDocumentView::PanningEnabled);

    // Forbidden: the space bar does nothing.
    view->AllowPanning(false);
    Key(view.get(), QEvent::KeyPress, Qt::Key_Space);
    EXPECT_FALSE(view->IsPanningEnabled());
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Space);
    view->AllowPanning(true);
    EXPECT_EQ(panning.count(), 0);

    // Space down: the open hand; a left drag moves the picture with the
    // pointer; other buttons are swallowed.
    Key(view.get(), QEvent::KeyPress, Qt::Key_Space);
    ASSERT_TRUE(view->IsPanningEnabled());
    EXPECT_EQ(Port()->cursor().shape(), Qt::OpenHandCursor);
    const QPoint start = Scroll();
    Press(Port(), QPointF(100, 100), Qt::RightButton);
    Release(Port(), QPointF(100, 100), Qt::RightButton);
    Press(Port(), QPointF(100, 100));
    EXPECT_EQ(Port()->cursor().shape(), Qt::ClosedHandCursor);
    Move(Port(), QPointF(130, 90));
    Move(Port(), QPointF(140, 80));
    // The scroll values move against the pointer. From (100, 100) to (140, 80) the pointer goes 40
    // right and 20 up, so x falls by 40 and y grows by 20.
    EXPECT_EQ(Scroll(), start + QPoint(-40, 20));

    // Space released during the drag: panning goes on until the button.
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(view->IsPanningEnabled());
    Release(Port(), QPointF(140, 80));
    EXPECT_FALSE(view->IsPanningEnabled());
    EXPECT_EQ(Port()->cursor().shape(), Qt::ArrowCursor);

    // The button released while space is held: still panning, open hand.
    Key(view.get(), QEvent::KeyPress, Qt::Key_Space);
    Press(Port(), QPointF(50, 50));
    Release(Port(), QPointF(60, 60));
    EXPECT_TRUE(view->IsPanningEnabled());
    EXPECT_EQ(Port()->cursor().shape(), Qt::OpenHandCursor);
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(view->IsPanningEnabled());

    QList<bool> states;
    for (const QList<QVariant>& call : panning)
        states << call.at(0).toBool();
    // The signal reports changes of state, not key or button events. The two pans give two pairs,
    // while the refused space bar and the button released with space still held add nothing.
    EXPECT_EQ(states, QList<bool>({true, false, true, false}));

    // A deactivated view does not follow the space bar.
    view->Deactivate();
    Key(view.get(), QEvent::KeyPress, Qt::Key_Space);
    EXPECT_FALSE(view->IsPanningEnabled());
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Space);
}

TEST_F(DocumentViewInputTest, AViewLeftWithTheSpaceBarHeldStopsPanning)
{
    // Another document comes to the front while the space bar is down: the
    // release goes to that one, and this view must not stay a hand.
    view->Activate();
    Key(view.get(), QEvent::KeyPress, Qt::Key_Space);
    ASSERT_TRUE(view->IsPanningEnabled());
    view->Deactivate();
    // With no drag under way, deactivation ends the pan at once. The later release of the space
    // bar then finds nothing left to end.
    EXPECT_FALSE(view->IsPanningEnabled());
    EXPECT_EQ(Port()->cursor().shape(), Qt::ArrowCursor);
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Space);

    // Panning a tool switched on is the tool's to end.
    view->Activate();
    // The view has to tell apart who began the panning: deactivation ends a pan begun with the
    // space bar but leaves one begun through EnablePanning, which lasts until it is switched off
    // the same way.
    view->EnablePanning(true);
    view->Deactivate();
    EXPECT_TRUE(view->IsPanningEnabled());
    view->EnablePanning(false);
}

TEST_F(DocumentViewInputTest, AViewLeftDuringASpaceDragStopsPanningWhenTheButtonGoes)
{
    // Another document comes to the front during a drag with the space bar
    // down: the drag goes on, but the bar's release will reach the other
    // view, so the button's release ends the pan here.
    view->Activate();
    Key(view.get(), QEvent::KeyPress, Qt::Key_Space);
    Press(Port(), QPointF(100, 100));
    view->Deactivate();
    EXPECT_TRUE(view->IsPanningEnabled()) << "the drag under way goes on";
    Release(Port(), QPointF(120, 110));
    // In an active view, a button released while space is held leaves panning on. Here the view
    // was deactivated during the drag, so the same release ends it, although no release of the
    // space bar has arrived.
    EXPECT_FALSE(view->IsPanningEnabled());
    EXPECT_EQ(Port()->cursor().shape(), Qt::ArrowCursor);
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Space);

    // Back in front, a click reaches the tools again.
    view->Activate();
    Press(Port(), QPointF(100, 100));
    Release(Port(), QPointF(100, 100));
    EXPECT_FALSE(view->IsPanningEnabled());
    view->Deactivate();
}

// An override cursor set during panning is kept aside and appears when the pan ends. Override
// cursors also nest: restoring takes off the I-beam and brings back the cross set before it, not
// the arrow. AllowPanning(false) both ends a running pan and refuses new ones.
TEST_F(DocumentViewInputTest, ForbiddingPanningEndsItAndOverrideCursorsWaitForTheEnd)
{
    view->EnablePanning(true);
    ASSERT_TRUE(view->IsPanningEnabled());
    view->SetOverrideCursor(QCursor(Qt::CrossCursor));
    EXPECT_EQ(Port()->cursor().shape(), Qt::OpenHandCursor) << "the hand stays while panning";
    view->AllowPanning(false);
    EXPECT_FALSE(view->IsPanningEnabled());
    EXPECT_EQ(Port()->cursor().shape(), Qt::CrossCursor);
    view->EnablePanning(true);
    EXPECT_FALSE(view->IsPanningEnabled()) << "refused while forbidden";

    view->SetOverrideCursor(QCursor(Qt::IBeamCursor));
    EXPECT_EQ(Port()->cursor().shape(), Qt::IBeamCursor);
    view->RestoreOverrideCursor();
    EXPECT_EQ(Port()->cursor().shape(), Qt::CrossCursor);
}

// Each tick scrolls by how far the pointer lies outside the 400 x 300 viewport. At x = 430 that is
// 30, so two ticks give 60. At (-10, 310) it is -10 and 10, which leads from (60, 0) to (50, 10).
// A timer id of -1 means that no autoscroll is running.
TEST_F(DocumentViewInputTest, AutoscrollMovesByTheDistanceOutsidePerTick)
{
    view->EnableAutoscroll(true);
    view->centerOn(1000, 750);
    const QPoint start = Scroll();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 150), Port()->mapToGlobal(QPoint(200, 150)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press goes in as a spontaneous event so that the application's button state counts the
    // left button as held. The release further down clears it the same way.
    Spontaneous(Port(), &press);
    Move(Port(), QPointF(200, 150));
    EXPECT_EQ(P()->autoscrollTimer, -1) << "inside the view nothing starts";
    Move(Port(), QPointF(430, 150));
    const int timer = P()->autoscrollTimer;
    ASSERT_NE(timer, -1);

    // Ticks are sent by hand, so the distance scrolled follows from their number and not from the
    // clock. The lambda carries the id of this first timer and does not fit one started later.
    auto tick = [&] {
        QTimerEvent event(timer);
        QApplication::sendEvent(view.get(), &event);
    };
    // A tick goes by the real pointer position, not by the last move event, so the cursor itself
    // is moved before each change of distance.
    QCursor::setPos(Port()->mapToGlobal(QPoint(430, 150)));
    tick();
    tick();
    EXPECT_EQ(Scroll(), start + QPoint(60, 0));
    QCursor::setPos(Port()->mapToGlobal(QPoint(-10, 310)));
    tick();
    EXPECT_EQ(Scroll(), start + QPoint(50, 10));
    // Back inside: the timer stops.
    QCursor::setPos(Port()->mapToGlobal(QPoint(200, 150)));
    tick();
    EXPECT_EQ(P()->autoscrollTimer, -1);
    EXPECT_EQ(Scroll(), start + QPoint(50, 10));

    // The button released outside stops it as well.
    Move(Port(), QPointF(430, 150));
    ASSERT_NE(P()->autoscrollTimer, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(430, 150), Port()->mapToGlobal(QPoint(430, 150)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    Spontaneous(Port(), &release);
    QCursor::setPos(Port()->mapToGlobal(QPoint(430, 150)));
    // The id is read anew because autoscroll was started a second time. The pointer is still 30
    // pixels outside, so unchanged scroll values show that the released button, not the position,
    // stopped the scrolling.
    QTimerEvent last(P()->autoscrollTimer);
    QApplication::sendEvent(view.get(), &last);
    EXPECT_EQ(P()->autoscrollTimer, -1);
    EXPECT_EQ(Scroll(), start + QPoint(50, 10));
}

TEST_F(DocumentViewInputTest, DropsGiveLocalFilesOrAnImage)
{
    QSignalSpy files(view.get(), &VLDocumentView::DropFiles);
    QSignalSpy images(view.get(), &VLDocumentView::DropImage);
    // Sends the drop even when the enter was refused, so a test can check that unwanted data
    // raises no signal either. The result tells whether the enter was accepted; unlike key events,
    // drag events start out ignored.
    auto drop = [&](QMimeData* data, Qt::MouseButtons buttons) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, buttons, Qt::NoModifier);
        QApplication::sendEvent(Port(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, buttons, Qt::NoModifier);
        QApplication::sendEvent(Port(), &event);
        return enter.isAccepted();
    };

    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/pictures/a.png")), QUrl(QStringLiteral("http://example.org/b.png")),
                  QUrl::fromLocalFile(QStringLiteral("/pictures/c d.jpg"))});
    urls.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_TRUE(drop(&urls, Qt::LeftButton));
    // The data holds an image as well as links, and local files win: DropFiles comes once with the
    // two local paths in their order, without the remote one. That no image was reported shows
    // later, when the count of DropImage is exactly 1 after a pure image drop.
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), QStringList({"/pictures/a.png", "/pictures/c d.jpg"}));
    EXPECT_EQ(files.at(0).at(1).toInt(), int(Qt::LeftButton));

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.png"))});
    drop(&remote, Qt::LeftButton);
    EXPECT_EQ(files.count(), 1) << "no local file, nothing";

    QMimeData image;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    image.setImageData(picture);
    EXPECT_TRUE(drop(&image, Qt::RightButton));
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.at(0).at(0).value<QImage>().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(images.at(0).at(1).toInt(), int(Qt::RightButton));

    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_FALSE(drop(&text, Qt::LeftButton));
    EXPECT_EQ(files.count() + images.count(), 2);
}

TEST_F(DocumentViewInputTest, OutlinesFollowTheSubPathsOfTheSelectedPath)
{
    KTPathsListModel* paths = document->GetPathListModel();
    ASSERT_NE(paths, nullptr);
    // Builds a vertical line whose x serves as its label. Reading back the first element of every
    // outline then tells which sub-paths are shown and in what order.
    auto line = [](double x) {
        return QList<KTPathElement>{KTPathElement(QPointF(x, 0), KTPathElement::MoveToElement),
                                    KTPathElement(QPointF(x, 100), KTPathElement::LineToElement)};
    };
    paths->PushBackPath({{line(10), 0}, {line(20), 1}}, QStringLiteral("first"));
    paths->PushBackPath({{line(90), 0}}, QStringLiteral("second"));
    auto xs = [&] {
        QList<double> result;
        // Besides the labels, every call checks that each outline lies in the view's scene and is
        // drawn in inverse colour, so items created by later edits are covered too.
        for (PathStrokeItem* item : P()->pathItems) {
            EXPECT_EQ(item->scene(), view->scene());
            EXPECT_TRUE(item->isInverseColor());
            result << item->path().elementAt(0).x;
        }
        return result;
    };

    KTPathSelectionModel* selection = view->GetPathSelection();
    selection->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(xs(), QList<double>({10, 20}));

    ASSERT_TRUE(paths->InsertSubPath(0, 1, line(15), KTPathsListModel::Unite));
    EXPECT_EQ(xs(), QList<double>({10, 15, 20}));
    // Indices count the sub-paths as they stand now: after the insertion index 2 is the line at
    // 20, which becomes 25. Removing index 0 next takes the line at 10 and moves the others down.
    ASSERT_TRUE(paths->SetSubPath(0, 2, line(25), true));
    EXPECT_EQ(xs(), QList<double>({10, 15, 25}));
    ASSERT_TRUE(paths->RemoveSubPath(0, 0));
    EXPECT_EQ(xs(), QList<double>({15, 25}));
    // Changes to another path leave the outlines alone.
    ASSERT_TRUE(paths->RemoveSubPath(1, 0));
    EXPECT_EQ(xs(), QList<double>({15, 25}));

    selection->setCurrentIndex(paths->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // The second path lost its single sub-path above, so selecting it leaves nothing to outline.
    EXPECT_TRUE(xs().isEmpty());
    selection->select(paths->index(0, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(xs().isEmpty()) << "two paths selected: no outline";
    selection->clearSelection();
    // Neither clearSelection nor select moves the current index, so the outlines have to follow
    // the selection and not the current row.
    selection->select(paths->index(0, 0), QItemSelectionModel::Select);
    EXPECT_EQ(xs(), QList<double>({15, 25}));
}

// Rows of the layer model start at 0 with the top layer, while the document's layer numbers start
// at 1. The mask created on layer 2 therefore belongs to row 1, the layer named bottom, and row 0
// has none.
TEST_F(DocumentViewInputTest, MaskViewNeedsOneSelectedLayerWithAMask)
{
    ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("bottom"), VLImageRGBA32(2000, 1500)));
    ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("top"), VLImageRGBA32(2000, 1500)));
    ASSERT_TRUE(document->CreateLayerMask(2, VLImageRGBA32(2000, 1500), false));
    QItemSelectionModel* selection = view->GetLayerSelection();
    QAction* show = nullptr;
    QAction* hide = nullptr;
    // The two actions are found by their shortcuts, Shift+1 to show the mask and Shift+2 to hide
    // it, so a change of either key breaks the assertion below.
    for (QAction* action : view->actions()) {
        if (action->shortcut() == QKeySequence(Qt::SHIFT + Qt::Key_1))
            show = action;
        if (action->shortcut() == QKeySequence(Qt::SHIFT + Qt::Key_2))
            hide = action;
    }
    ASSERT_TRUE(show && hide);
    EXPECT_EQ(show->shortcutContext(), Qt::ApplicationShortcut);

    selection->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    selection->select(view->GetModel()->index(1, 0), QItemSelectionModel::Select);
    show->trigger();
    EXPECT_FALSE(view->IsMaskVisible()) << "two layers selected";
    selection->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    show->trigger();
    EXPECT_FALSE(view->IsMaskVisible()) << "the top layer has no mask";
    hide->trigger();
    EXPECT_FALSE(view->IsMaskVisible());

    selection->select(view->GetModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    show->trigger();
    ASSERT_TRUE(view->IsMaskVisible());
    EXPECT_EQ(view->GetVisibleMaskLayer(), document->GetLayerUID(2));
    EXPECT_EQ(view->GetViewport()->GetAttachedMaskLayer(), document->GetLayerUID(2));

    view->EnableViewModeSwitching(false);
    EXPECT_FALSE(hide->isEnabled());
    // A disabled action ignores trigger(), so switching has to be allowed again before the mask
    // can be hidden.
    view->EnableViewModeSwitching(true);
    hide->trigger();
    EXPECT_FALSE(view->IsMaskVisible());
    EXPECT_TRUE(view->GetViewport()->GetAttachedMaskLayer().isEmpty());

    // Another document ends the mask view: the new document is what shows.
    show->trigger();
    ASSERT_TRUE(view->IsMaskVisible());
    // This document needs its real composition, because the wait below looks at the pixels on
    // screen. With blending stopped the red would not get there.
    KTDocumentInterface* red = NewDocument(QSize(30, 30), true);
    VLImageRGBA32 fill(30, 30);
    fill.Fill(KTRGBA32i(0xFFFF0000u));
    ASSERT_TRUE(red->AddLayerFromImage(QStringLiteral("red"), fill));
    view->SetDocument(red);
    EXPECT_FALSE(view->IsMaskVisible());
    // Mapped after the new document is set, since a 30 x 30 picture lies elsewhere in the viewport
    // than the large one did.
    const QPoint middle = view->mapFromScene(QPointF(15, 15));
    EXPECT_TRUE(WaitForScreen(view.get(), [&](const QImage& shot) { return shot.pixelColor(middle) == QColor(Qt::red); }));
}

TEST_F(DocumentViewInputTest, MaskKeysActOnTheActiveViewOnly)
{
    // Two documents on screen at once, as floating windows show them; each
    // has its second layer selected, and that layer has a mask.
    auto second = NewView(QSize(300, 200));
    // The second view is local to the test and is destroyed when the body ends, before TearDown
    // releases this document.
    KTDocumentInterface* other = NewDocument(QSize(300, 200));
    second->SetDocument(other);
    for (auto [shown, doc] : {std::pair{view.get(), document}, std::pair{second.get(), other}}) {
        const QSize size = doc->GetDocumentSize();
        ASSERT_TRUE(doc->AddLayerFromImage(QStringLiteral("bottom"), VLImageRGBA32(size.width(), size.height())));
        ASSERT_TRUE(doc->AddLayerFromImage(QStringLiteral("top"), VLImageRGBA32(size.width(), size.height())));
        ASSERT_TRUE(doc->CreateLayerMask(2, VLImageRGBA32(size.width(), size.height()), false));
        shown->GetLayerSelection()->select(shown->GetModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    }
    ASSERT_TRUE(ShowActive(view.get()));
    // Keys go to the first view's widget throughout, even while the second view is the active one.
    // That shows that activation decides who answers, not the widget that receives the key. Both
    // views use the same application-wide shortcuts, and Qt triggers neither of two enabled
    // actions that share a key.
    const auto press = [this](int key) { QTest::keyClick(view.get(), Qt::Key(key), Qt::ShiftModifier); };

    view->Activate();
    press(Qt::Key_1);
    EXPECT_TRUE(view->IsMaskVisible()) << "the key reaches the view in front";
    EXPECT_FALSE(second->IsMaskVisible());

    view->Deactivate();
    second->Activate();
    press(Qt::Key_1);
    EXPECT_TRUE(second->IsMaskVisible());
    press(Qt::Key_2);
    EXPECT_FALSE(second->IsMaskVisible());
    EXPECT_TRUE(view->IsMaskVisible()) << "a view behind keeps its mask view";

    // The global switch and the view's own switch keep the keys off.
    KestAppKeyHook::instance()->DisableAllRegisteredShortcuts();
    press(Qt::Key_1);
    EXPECT_FALSE(second->IsMaskVisible());
    // The key hook is shared by the whole process, so its shortcuts must be enabled again before
    // the test ends. The check in between is an EXPECT, which does not leave the function early on
    // failure.
    KestAppKeyHook::instance()->EnableAllRegisteredShortcuts();
    second->EnableViewModeSwitching(false);
    press(Qt::Key_1);
    EXPECT_FALSE(second->IsMaskVisible());
    second->EnableViewModeSwitching(true);
    press(Qt::Key_1);
    EXPECT_TRUE(second->IsMaskVisible());
    second->Deactivate();
}

// Hiding moves the splitter to 1.0 and remembers where it stood, so 0.3 returns when it is shown
// again.
TEST_F(DocumentViewInputTest, HiddenSplitterComesBackWhereItWas)
{
    view->HideSplitter(true); // no preview: nothing
    view->CreatePreview();
    auto* splitter = view->findChild<VLSplitter*>();
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->isVisible());
    EXPECT_EQ(splitter->GetPosition(), 0.5);
    view->MovePreviewSplitter(0.3);
    view->HideSplitter(true);
    EXPECT_FALSE(splitter->isVisible());
    EXPECT_EQ(splitter->GetPosition(), 1.0);
    view->HideSplitter(false);
    EXPECT_TRUE(splitter->isVisible());
    EXPECT_DOUBLE_EQ(splitter->GetPosition(), 0.3);
    view->RemovePreview();
    // The splitter is gone from the view as soon as RemovePreview returns, without a round of
    // events, so the pointer found above must not be used from here on.
    EXPECT_EQ(view->findChild<VLSplitter*>(), nullptr);
}

} // namespace
