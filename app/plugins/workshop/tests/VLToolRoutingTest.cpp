// Pointer events and keys of the current view reach the active tool, and no
// other: positions, buttons and pen samples, the eraser end, the view
// tools' pass-through, the selection tools' holds (backups, panning), the
// space bar, Escape under a modal dialog and the Shift axis lock.
#include "VLWorkshopFixtures.h"

#include "KTDocumentInterface.h"
#include "KTViewTool.h"
#include "KestAppKeyHook.h"
#include "MainWindow.h"
#include "VLActivateAction.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLToolGroupManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSpinBox>
#include <QTabletEvent>
#include <QTest>
#include <QTimer>

namespace {

// The id follows from the name, for example "{routing-Pointer}", so tools loaded together need
// different names.
FixtureSetup RoutingSetup(const QString& name, int position)
{
    FixtureSetup setup;
    setup.name = name;
    setup.id = "{routing-" + name + "}";
    setup.position = position;
    return setup;
}

// Sends one pen sample synchronously, with its global position worked out from the viewport.
// button is the one that changed and buttons the ones still down, so a move has no button and a
// release passes no buttons. Rotation and tangential pressure stay 0.
void SendPen(QWidget* viewport, QEvent::Type type, const QPoint& at, QTabletEvent::PointerType pointer,
             double pressure, int xTilt, int yTilt, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QTabletEvent pen(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), QTabletEvent::Stylus, pointer, pressure,
                     xTilt, yTilt, 0.0, 0.0, 0, Qt::NoModifier, 1, button, buttons);
    QCoreApplication::sendEvent(viewport, &pen);
}

// A pointer move over the viewport with these buttons held.
void MoveOver(QWidget* viewport, const QPoint& to, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
{
    // Built by hand because QTest's mouse move takes neither buttons nor modifiers, and a drag
    // needs both. The changed button is NoButton, as Qt has it for moves.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(viewport, &move);
}

// Starts each test with two basic tools loaded, "Pointer" active on one open document, and an
// empty journal, so that what is recorded comes from the test itself.
class ToolRoutingTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        Load({Row(RoutingSetup("Pointer", 1)), Row(RoutingSetup("Other", 5))});
        document = AddDocument("Routed");
        view = WindowOf(document)->GetView();
        // A fixed size keeps the points used below inside the viewport.
        view->resize(300, 200);
        ASSERT_TRUE(Activate(Tool("Pointer")));
        Journal().Clear();
    }

    QWidget* Viewport() const { return view->viewport(); }
    // Maps with the scale and scroll the view has now. Comparing it with a recorded position is
    // right only while neither has changed since the event was sent.
    QPointF SceneOf(const QPoint& at) const { return view->mapToScene(at); }

    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

} // namespace

// Sends seven events, four by mouse and three by pen, and compares the journal with a table of the
// same length and order.
TEST_F(ToolRoutingTest, MouseAndPenEventsReachTheActiveToolWithTheirScenePositionsButtonsAndSamples)
{
    view->SetFactor(2.0, QPointF(0, 0));
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    MoveOver(Viewport(), QPoint(40, 50), Qt::LeftButton);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(40, 50));
    QTest::mouseDClick(Viewport(), Qt::RightButton, {}, QPoint(60, 10));
    SendPen(Viewport(), QEvent::TabletPress, QPoint(10, 12), QTabletEvent::Pen, 0.25, 15, -20, Qt::LeftButton,
            Qt::LeftButton);
    SendPen(Viewport(), QEvent::TabletMove, QPoint(14, 16), QTabletEvent::Pen, 0.5, 10, 5, Qt::NoButton,
            Qt::LeftButton);
    SendPen(Viewport(), QEvent::TabletRelease, QPoint(14, 16), QTabletEvent::Pen, 0.0, 0, 0, Qt::LeftButton,
            Qt::NoButton);

    struct Expected
    {
        const char* what;
        QPoint at;
        int button;
        int buttons;
        double pressure;
        int xTilt;
        int yTilt;
    };
    // A mouse has no pressure of its own, so the tool gets 1.0 for its press and move and 0.0 for
    // its release and double click. The pen rows keep the pressure and tilt that were sent.
    const Expected expected[] = {
        {"press", {20, 30}, Qt::LeftButton, Qt::LeftButton, 1.0, 0, 0},
        {"move", {40, 50}, 0, Qt::LeftButton, 1.0, 0, 0},
        {"release", {40, 50}, Qt::LeftButton, Qt::NoButton, 0.0, 0, 0},
        {"double click", {60, 10}, Qt::RightButton, Qt::RightButton, 0.0, 0, 0},
        {"press", {10, 12}, Qt::LeftButton, Qt::LeftButton, 0.25, 15, -20},
        {"move", {14, 16}, 0, Qt::LeftButton, 0.5, 10, 5},
        {"release", {14, 16}, Qt::LeftButton, Qt::NoButton, 0.0, 0, 0},
    };
    // An empty name gives the entries of all tools, so an event that went to "Other" would show
    // here as well.
    const std::vector<ToolHeard> heard = Journal().Of(QString());
    // Must stop the test on a mismatch, because the loop below uses the same index for the table.
    ASSERT_EQ(heard.size(), std::size(expected)) << Describe(heard);
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].tool, "Pointer");
        EXPECT_EQ(heard[i].what, expected[i].what);
        EXPECT_EQ(heard[i].pos, SceneOf(expected[i].at));
        EXPECT_EQ(heard[i].button, expected[i].button);
        EXPECT_EQ(heard[i].buttons, expected[i].buttons);
        EXPECT_DOUBLE_EQ(heard[i].pressure, expected[i].pressure);
        EXPECT_EQ(heard[i].xTilt, expected[i].xTilt);
        EXPECT_EQ(heard[i].yTilt, expected[i].yTilt);
    }
    // Scale 2: scene positions are half the viewport's (plus the scroll).
    EXPECT_NE(SceneOf(QPoint(20, 30)), QPointF(20, 30));
    // QTest's double click leaves its button down in the application's
    // state; let it go, or tools of later tests see a button held.
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, QPoint(60, 10));
    EXPECT_EQ(QApplication::mouseButtons(), Qt::NoButton);
}

TEST_F(ToolRoutingTest, ThePenEraserEndGoesToTheEraserHandlersUnlessTheToolTakesItAsThePointer)
{
    // Runs the same eraser press and release through a tool of each kind. The setting decides
    // which handlers hear them, and the pressure of 0.75 must arrive either way.
    for (bool asPointer : {false, true}) {
        SCOPED_TRACE(asPointer);
        // The tools from SetUp(), or from the previous round, go first. The document and its view
        // stay open, so Viewport() remains valid.
        Unload();
        FixtureSetup setup = RoutingSetup("Eraser", 1);
        setup.eraserAsPointer = asPointer;
        Load({Row(setup)});
        ASSERT_TRUE(Activate(Tool("Eraser")));
        Journal().Clear();
        SendPen(Viewport(), QEvent::TabletPress, QPoint(5, 5), QTabletEvent::Eraser, 0.75, 0, 0, Qt::LeftButton,
                Qt::LeftButton);
        SendPen(Viewport(), QEvent::TabletRelease, QPoint(5, 5), QTabletEvent::Eraser, 0.0, 0, 0, Qt::LeftButton,
                Qt::NoButton);
        const std::vector<ToolHeard> heard = Journal().Of("Eraser");
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].what, asPointer ? "press" : "eraser press");
        EXPECT_DOUBLE_EQ(heard[0].pressure, 0.75);
        EXPECT_EQ(heard[1].what, asPointer ? "release" : "eraser release");
    }
}

TEST_F(ToolRoutingTest, OnlyTheActiveToolHearsAndAnotherActivationTakesTheFilter)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(Activate(Tool("Other")));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // Two entries are the first click alone. The second one, made after the switch, must not have
    // reached this tool.
    EXPECT_EQ(Journal().Of("Pointer").size(), 2u);
    ASSERT_EQ(Journal().Of("Other").size(), 2u);
    EXPECT_EQ(Journal().Of("Other")[0].pos, SceneOf(QPoint(20, 20)));

    // Three activations later each tool still hears every event once.
    for (int i = 0; i < 3; ++i) {
        // Activates Pointer, Other, Pointer, so Pointer ends up active. A filter left installed by
        // an earlier activation would double the counts below.
        ASSERT_TRUE(Activate(Tool(i % 2 ? "Other" : "Pointer")));
    }
    Journal().Clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    // Keys go to the view itself, not to its viewport as the pointer events do.
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(Journal().Of("Pointer").size(), 2u);
    EXPECT_EQ(Journal().Of("Other").size(), 0u);
    // One step in all, "Key Pointer 65": the key came once and to the active tool alone.
    EXPECT_EQ(Journal().steps, (QStringList{QString("Key Pointer %1").arg(int(Qt::Key_A))}));
}

TEST_F(ToolRoutingTest, TheSpaceBarPansAndNoToolGetsThePointerMeanwhile)
{
    // Panning is switched on directly, which stands for the held space bar and needs no key
    // events.
    view->EnablePanning(true);
    ASSERT_TRUE(view->IsPanningEnabled());
    SendPen(Viewport(), QEvent::TabletPress, QPoint(5, 5), QTabletEvent::Pen, 0.5, 0, 0, Qt::LeftButton,
            Qt::LeftButton);
    SendPen(Viewport(), QEvent::TabletRelease, QPoint(5, 5), QTabletEvent::Pen, 0.0, 0, 0, Qt::LeftButton,
            Qt::NoButton);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    MoveOver(Viewport(), QPoint(30, 30), Qt::LeftButton);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(Journal().heard.empty()) << Describe(Journal().heard);
    view->EnablePanning(false);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // The click after panning is heard again without a new activation, so panning holds the events
    // back but does not detach the tool.
    EXPECT_EQ(Journal().Of("Pointer").size(), 2u);
}

TEST_F(ToolRoutingTest, ShiftDuringADragFixesTheAxisOfLargerMotionOnceThreeViewPixelsAway)
{
    struct Case
    {
        QPoint to;
        QPoint expected;
    };
    // From (50, 50): within 3 pixels nothing is fixed; then the larger motion wins.
    const Case cases[] = {{{51, 52}, {51, 52}}, {{60, 53}, {60, 50}}, {{70, 90}, {70, 50}}};
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 50));
    for (const Case& c : cases)
        MoveOver(Viewport(), c.to, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(70, 90));
    // A new drag without Shift is free again, vertical first this time.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    MoveOver(Viewport(), QPoint(52, 80), Qt::LeftButton);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(52, 80));

    const std::vector<ToolHeard> heard = Journal().Of("Pointer");
    // Five entries from the first drag (press, three moves, release) and three from the second.
    ASSERT_EQ(heard.size(), 8u) << Describe(heard);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(heard[1 + i].pos, SceneOf(cases[i].expected)) << i;
    // The release is bound to the axis like the moves: sent at (70, 90), heard at (70, 50).
    // Otherwise the drag would end in a jump.
    EXPECT_EQ(heard[4].pos, SceneOf(QPoint(70, 50)));
    EXPECT_EQ(heard[5].pos, SceneOf(QPoint(50, 50)));
    // Without Shift the move keeps both coordinates, so the axis of the first drag was forgotten.
    EXPECT_EQ(heard[6].pos, SceneOf(QPoint(52, 80)));
    EXPECT_EQ(heard[7].pos, SceneOf(QPoint(52, 80)));
}

TEST_F(ToolRoutingTest, EscapeReturnAndEnterAreHeldBackUnderAModalDialogOrAFocusedSpinBox)
{
    const int keys[] = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter};
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    for (int key : keys)
        emit hook->KeyPressed(key);
    // B stands for an ordinary key. It gets through in all three situations, which shows that the
    // tool is still listening when the other three are held back.
    emit hook->KeyPressed(Qt::Key_B);
    const QStringList free = Journal().steps;
    EXPECT_EQ(free.size(), 4);

    Journal().Clear();
    QDialog dialog(main);
    bool ran = false;
    // exec() blocks, so the keys are sent from a timer that fires inside the dialog's own event
    // loop, when it is modal. Rejecting the dialog then lets exec() return.
    QTimer::singleShot(0, &dialog, [&] {
        for (int key : keys)
            emit hook->KeyPressed(key);
        emit hook->KeyPressed(Qt::Key_B);
        ran = true;
        dialog.reject();
    });
    dialog.exec();
    // Makes sure the keys really were sent while the dialog was open, so the journal below says
    // something about them.
    ASSERT_TRUE(ran);
    EXPECT_EQ(Journal().steps, (QStringList{QString("Key Pointer %1").arg(int(Qt::Key_B))}));

    Journal().Clear();
    QWidget host;
    auto* spin = new QSpinBox(&host);
    host.show();
    // A widget gets the application's focus only in the active window, so the host must be shown
    // and active before setFocus(). The assert below stops the test if that did not work.
    QApplication::setActiveWindow(&host);
    spin->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), spin);
    for (int key : keys)
        emit hook->KeyPressed(key);
    emit hook->KeyPressed(Qt::Key_B);
    EXPECT_EQ(Journal().steps, (QStringList{QString("Key Pointer %1").arg(int(Qt::Key_B))}));
}

TEST_F(ToolRoutingTest, AViewToolLeavesThePressToTheItemUnderIt)
{
    Unload();
    // The tools from SetUp() are replaced by a single view tool, which makes it the last plugin.
    Load({}, {{"view tool", [] { return new KTViewTool(new FixtureViewTool, "View tool", "{routing-view}"); }}});
    auto* tool = qobject_cast<KTViewTool*>(workshop->GetPlugins().last());
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(VLToolGroupManager::Activate(tool->GetActivateAction()));
    ASSERT_TRUE(tool->IsActive());

    // Counts its presses and then lets the base class handle them as usual, so the item behaves
    // like any other in the scene.
    struct PressedItem : QGraphicsRectItem
    {
        using QGraphicsRectItem::QGraphicsRectItem;
        int presses = 0;
        void mousePressEvent(QGraphicsSceneMouseEvent* event) override
        {
            ++presses;
            QGraphicsRectItem::mousePressEvent(event);
        }
    };
    // Covers the viewport from (0, 0) to (100, 100) in scene coordinates, so the press at (40, 40)
    // lands on it.
    auto* item = new PressedItem(QRectF(SceneOf(QPoint(0, 0)), SceneOf(QPoint(100, 100))));
    view->scene()->addItem(item);
    Journal().Clear();
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(item->presses, 1);
    // Panning is forbidden while the button is down, although the item got the press too, and it
    // is allowed again after the release.
    EXPECT_FALSE(view->IsPanningAllowed());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(view->IsPanningAllowed());
    // The view tool heard the press and release as well: it listens in without keeping the events
    // from the scene.
    ASSERT_EQ(Journal().Of("view tool").size(), 2u);
    EXPECT_EQ(Journal().Of("view tool")[0].pos, SceneOf(QPoint(40, 40)));
    // removeItem() hands the item back to the caller, so it has to be deleted here.
    view->scene()->removeItem(item);
    delete item;
}
