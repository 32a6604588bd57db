// The zoom tool in a real document window: clicks by mode, the limits of
// the view, Alt flipping the mode while held and a missed Alt release, the
// right button, the bar's buttons following the view, the rectangle zoom
// (also at pixel ratio 2, in a child scaled by 2) and the magnifier panel.
#include "VLWorkshopFixtures.h"

#include "CameraView.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KestAppKeyHook.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "PathStrokeItem.h"
#include "VLApplication.h"
#include "VLColorPickerTool.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGuiTestHelpers.h"
#include "VLMenuManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"
#include "VLZoomPanel.h"
#include "VLZoomTool.h"
#include "VLZoomToolbar.h"

#include <QAction>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <atomic>
#include <cmath>

namespace {

class ZoomToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        VLApplication::SetUserValue("ZoomTool/Active", false);
        VLApplication::SetUserValue("ZoomTool/ToolBar/ZoomIn", true);
        VLApplication::SetUserValue("ZoomTool/ToolBar/ZoomOut", false);
        // Values that are no numbers: the panel's defaults.
        VLApplication::SetUserValue("ZoomTool/Panel/Factor", QVariant());
        VLApplication::SetUserValue("ZoomTool/Panel/GridType", QVariant());
        Load({{"Zoom tool", []() -> VLGeneralTool* { return new VLZoomTool; }}});
        for (VLGeneralTool* tool : workshop->GetTools())
            if (auto* found = qobject_cast<VLZoomTool*>(tool))
                zoom = found;
        ASSERT_TRUE(zoom);
        bar = zoom->GetZoomBar();
        ASSERT_TRUE(bar);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(200, 150));
        ASSERT_TRUE(document->InsertLayerWithImage("Picture", VLImageRGBA32(200, 150), QPoint(0, 0), 0, 1.0, 1));
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(300, 240);
        view->SetFactor(1.0, QPointF(0, 0));
        ASSERT_TRUE(Activate(zoom));
    }

    void Click(Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, view->mapFromScene(QPointF(50, 40)));
    }

    void Key(int key, bool press)
    {
        KestAppKeyHook::instance();
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    // A mouse event at a scene point, as the window system sends it.
    void Send(QEvent::Type type, const QPointF& scene, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint at = view->mapFromScene(scene);
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }

    // A left drag through a point to its end, released there.
    void Drag(const QPointF& from, const QPointF& via, const QPointF& to)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseMove, via, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // A second document, 2400 x 1800 pixels of one colour, in front: its
    // view at zoom 1 on the middle of the canvas (at ratio 2 as at ratio 1
    // there is canvas on every side of what the tests zoom to).
    void OpenLargeDocument(const QSize& viewportSize = QSize())
    {
        large = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        large->SetDocumentSize(QSize(2400, 1800));
        VLImageRGBA32 image(2400, 1800);
        image.Fill(KTRGBA32i(200, 40, 40, 255));
        ASSERT_TRUE(large->InsertLayerWithImage("Picture", image, QPoint(0, 0), 0, 1.0, 1));
        std::atomic<bool> cancelled{false};
        large->RebuildComposition(cancelled);
        ASSERT_TRUE(main->AddDocument(large, QString(), QByteArray()));
        view = WindowOf(large)->GetView();
        if (viewportSize.isValid())
            ResizeViewport(viewportSize);
        view->SetFactor(1.0, QPointF(0, 0));
        view->centerOn(QPointF(400, 300));
    }

    // The view of a hidden window lays its viewport out when it is shown:
    // the resize event it would get then is sent here.
    void ResizeViewport(const QSize& size)
    {
        const QSize old = view->size();
        view->resize(size + (view->size() - view->viewport()->size()));
        QResizeEvent resized(view->size(), old);
        QCoreApplication::sendEvent(view, &resized);
        ASSERT_EQ(view->viewport()->size(), size);
    }

    // The outlines on the canvas (those of one rectangle, when given).
    int BandItems(const QRectF& outline = QRectF()) const
    {
        int count = 0;
        for (QGraphicsItem* item : view->scene()->items()) {
            if (item->type() == PathStrokeItem::Type &&
                (outline.isNull() || static_cast<PathStrokeItem*>(item)->path().boundingRect() == outline))
                ++count;
        }
        return count;
    }

    QPointF VisibleTopLeft() const { return view->mapToScene(QPoint(0, 0)); }

    CameraView* Magnifier() const
    {
        return zoom->GetZoomPanel() ? zoom->GetZoomPanel()->findChild<CameraView*>(QStringLiteral("m_pCamera"))
                                    : nullptr;
    }

    VLZoomTool* zoom = nullptr;
    VLZoomToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    KTDocumentInterface* large = nullptr;
    VLDocumentView* view = nullptr;
};

// Lets the magnifier's picture tasks end and their results arrive.
void SettleMagnifier()
{
    for (int round = 0; round < 8; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST_F(ZoomToolTest, ClicksZoomByTwoInTheBarsModeAndStopAtTheLimits)
{
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 2.0);
    bar->SetZoomOut(true);
    Click();
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.5);
    Click(Qt::RightButton);
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.5);

    view->SetFactor(0.05, QPointF(0, 0));
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.05);
    bar->SetZoomIn(true);
    view->SetFactor(40.0, QPointF(0, 0));
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 40.0);
}

TEST_F(ZoomToolTest, AltFlipsTheModeWhileHeldAndAMissedReleaseIsMadeGood)
{
    Key(Qt::Key_Alt, true);
    EXPECT_TRUE(bar->IsZoomOut());
    Key(Qt::Key_Alt, false);
    EXPECT_TRUE(bar->IsZoomIn());

    Key(Qt::Key_Alt, true);
    // The release reaches the hook but not the tool.
    zoom->blockSignals(true);
    KestAppKeyHook::instance()->blockSignals(true);
    Key(Qt::Key_Alt, false);
    KestAppKeyHook::instance()->blockSignals(false);
    zoom->blockSignals(false);
    ASSERT_TRUE(bar->IsZoomOut());
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.5);
    EXPECT_TRUE(bar->IsZoomIn());
    EXPECT_FALSE(zoom->IsAltHeld());
}

TEST_F(ZoomToolTest, ActualPixelsAndFitScreenFollowTheView)
{
    view->SetFactor(3.0, QPointF(0, 0));
    zoom->OnActualPixels();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    const auto buttons = bar->findChildren<QToolButton*>();
    int enabled = 0;
    for (QToolButton* button : buttons)
        enabled += button->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 4);
    zoom->OnViewDetached(view);
    enabled = 0;
    for (QToolButton* button : buttons)
        enabled += button->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 2);
}

// The View menu's entries are the tool's: the percentages
// set the factor however far away it is, the window key Ctrl+Alt+0 shows
// actual pixels, and every entry is off while no document window is.
TEST_F(ZoomToolTest, TheViewMenuEntriesSetTheZoomOfTheDocumentInFront)
{
    const auto entry = [](int order) { return VLMenuManager::GetAction(VLMenuManager::ViewMenu, order); };
    ASSERT_TRUE(entry(0) && entry(12));
    EXPECT_EQ(entry(0)->text(), "Zoom in");
    EXPECT_EQ(entry(1)->text(), "Zoom out");
    EXPECT_TRUE(entry(2)->isSeparator());
    EXPECT_EQ(entry(10)->text(), "1000%");
    EXPECT_TRUE(entry(11)->isSeparator());
    EXPECT_EQ(entry(12)->shortcut(), QKeySequence("Ctrl+0"));
    QAction* actual = nullptr;
    for (QAction* action : main->actions())
        actual = action->shortcut() == QKeySequence("Ctrl+Alt+0") ? action : actual;
    ASSERT_TRUE(actual);

    view->SetFactor(30.0, QPointF(0, 0));
    entry(3)->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.25);
    entry(5)->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    entry(0)->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 2.0);
    actual->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    EXPECT_TRUE(entry(5)->isEnabled());

    ASSERT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int order : {0, 1, 3, 5, 10, 12})
        EXPECT_FALSE(entry(order)->isEnabled()) << order;
    EXPECT_FALSE(actual->isEnabled());
    actual->trigger();
}

TEST(ZoomToolRectangle, TheFactorIsHowOftenTheRectangleFitsTheVisibleScene)
{
    struct Case
    {
        const char* name;
        QRectF rectangle;
        QSizeF visible;
        double factor;
    };
    const Case cases[] = {
        {"both sides fit alike", QRectF(10, 10, 60, 48), QSizeF(300, 240), 5.0},
        {"the width decides", QRectF(0, 0, 100, 30), QSizeF(300, 240), 3.0},
        {"the height decides", QRectF(5, 5, 30, 100), QSizeF(500, 200), 2.0},
        {"drawn backwards", QRectF(150, 120, -100, -30), QSizeF(300, 240), 3.0},
        {"a flat rectangle counts its width", QRectF(20, 20, 12, 0), QSizeF(300, 240), 25.0},
        {"an upright line its height", QRectF(20, 20, 0, -40), QSizeF(300, 240), 6.0},
        {"larger than the view zooms out", QRectF(0, 0, 600, 300), QSizeF(300, 240), 0.5},
        {"fractional scene units at zoom 4", QRectF(1.25, 2.5, 2.5, 1.5), QSizeF(75, 60), 30.0},
        {"no side: a click", QRectF(30, 30, 0, 0), QSizeF(300, 240), 0.0},
        {"no visible scene", QRectF(0, 0, 10, 10), QSizeF(0, 0), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(VLZoomTool::RectangleFactor(c.rectangle, c.visible), c.factor) << c.name;
}

// Drags in the real view, as the user draws them: the rectangle fills the
// view as far as both sides allow and stands in its middle; in zoom-out mode
// too; the view's limit holds; a drag that came back to its start zooms as a
// click there. The same numbers hold at pixel ratio 2 (the next test runs
// this one in a program scaled by 2), where the magnifier looks at twice the
// scene point in document pixels.
TEST_F(ZoomToolTest, ADraggedRectangleFillsTheViewAndStandsInItsMiddle)
{
    const int ratio = VLGuiTest::InScaledChild() ? 2 : 1;
    struct Case
    {
        const char* name;
        QSize viewport;
        double startZoom;
        bool zoomOut;
        // From the visible top left, in scene units.
        QPointF from, via, to;
        double zoom;
        bool centred;
    };
    const Case cases[] = {
        {"both sides fit alike", {300, 240}, 1, false, {40, 30}, {70, 50}, {100, 78}, 5.0, true},
        {"drawn backwards, the width decides", {300, 240}, 1, false, {150, 120}, {90, 100}, {50, 90}, 3.0, true},
        {"a wide view, the height decides", {500, 200}, 1, false, {100, 20}, {110, 60}, {130, 120}, 2.0, true},
        {"a flat rectangle", {300, 240}, 1, false, {100, 100}, {106, 100}, {112, 100}, 25.0, true},
        {"in zoom-out mode it still fits", {300, 240}, 1, true, {40, 30}, {70, 50}, {100, 78}, 5.0, true},
        {"stops at the view's limit", {300, 240}, 4, false, {20, 20}, {22, 21}, {23, 22}, 40.0, true},
        {"back at its start: a click there", {300, 240}, 1, false, {100, 100}, {140, 100}, {100, 100}, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLargeDocument(c.viewport);
        ASSERT_EQ(view->GetPixelRatio(), ratio);
        view->SetFactor(c.startZoom, view->mapToScene(view->viewport()->rect().center()));
        if (c.zoomOut)
            bar->SetZoomOut(true);
        else
            bar->SetZoomIn(true);
        const QPointF origin = VisibleTopLeft();
        const QPointF from = origin + c.from, to = origin + c.to;
        // The view puts events on whole viewport pixels: the rectangle is
        // the one between the points it delivers.
        const QPointF start = view->mapToScene(view->mapFromScene(from));
        const QPointF end = view->mapToScene(view->mapFromScene(to));
        const QPointF startOnScreen = view->mapFromScene(start);
        const QPoint pointer = view->mapFromScene(to);
        Drag(from, origin + c.via, to);
        EXPECT_NEAR(view->GetScale(), c.zoom, 1e-9);
        EXPECT_EQ(zoom->GetGesture(), VLZoomTool::NoGesture);
        EXPECT_TRUE(zoom->GetRubberBand().isNull());
        EXPECT_EQ(BandItems(), 0) << "the rubber band went with the release";
        if (c.centred) {
            const QPointF middle = view->mapFromScene(QRectF(start, end).center());
            EXPECT_NEAR(middle.x(), c.viewport.width() / 2.0, 1.0);
            EXPECT_NEAR(middle.y(), c.viewport.height() / 2.0, 1.0);
        } else {
            const QPointF stayed = view->mapFromScene(start);
            EXPECT_NEAR(stayed.x(), startOnScreen.x(), 1.0);
            EXPECT_NEAR(stayed.y(), startOnScreen.y(), 1.0);
        }
        // The view moves the scene under the pointer: the magnifier looks at
        // the pixel now under it.
        ASSERT_TRUE(Magnifier());
        EXPECT_EQ(Magnifier()->GetLookPoint(), VLColorPickerTool::PixelOf(view->mapToScene(pointer) * ratio));
        ASSERT_TRUE(main->GetDocumentArea()->CloseDocument(WindowOf(large)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ZoomToolTest, ARectangleAtPixelRatioTwoInAProgramScaledByTwo)
{
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    const VLGuiTest::ChildRun run =
        VLGuiTest::RunScaledByTwo(QStringLiteral("ZoomToolTest.ADraggedRectangleFillsTheViewAndStandsInItsMiddle"),
                                  120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.constData();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.constData();
}

// While the rectangle is drawn: a short wobble is still a click; the band
// is on the canvas and no other tool may take over; Escape drops it, its
// release zooms nothing and the next click zooms again; a held Alt does not
// flip the mode mid-rectangle.
TEST_F(ZoomToolTest, TheRectangleStartsPastTheDragDistanceAndEscapeDropsIt)
{
    OpenLargeDocument(QSize(300, 240));
    const QPointF origin = VisibleTopLeft();
    const double wobble = (QApplication::startDragDistance() - 1) / 2.0;
    Send(QEvent::MouseButtonPress, origin + QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, origin + QPointF(100 + wobble, 100 - wobble), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(zoom->GetGesture(), VLZoomTool::NoGesture);
    const QPointF releasedAt = origin + QPointF(100 + wobble, 100 - wobble);
    const QPoint onScreen = view->mapFromScene(releasedAt);
    Send(QEvent::MouseButtonRelease, releasedAt, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view->GetScale(), 2.0) << "a click zooms by 2";
    EXPECT_LE((QPointF(view->mapFromScene(releasedAt)) - QPointF(onScreen)).manhattanLength(), 2.0)
        << "about the released point";

    const QPointF at = VisibleTopLeft() + QPointF(40, 40);
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, at + QPointF(30, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(zoom->GetGesture(), VLZoomTool::Rectangle);
    EXPECT_FALSE(zoom->GetRubberBand().isEmpty());
    ASSERT_EQ(BandItems(), 1);
    EXPECT_EQ(BandItems(zoom->GetRubberBand()), 1) << "the band shows the rectangle";
    EXPECT_FALSE(zoom->IsAllowChange());
    Key(Qt::Key_Alt, true);
    EXPECT_TRUE(bar->IsZoomIn()) << "no flip while a rectangle is drawn";
    Key(Qt::Key_Alt, false);

    Key(Qt::Key_Escape, true);
    Key(Qt::Key_Escape, false);
    EXPECT_EQ(zoom->GetGesture(), VLZoomTool::Cancelled);
    EXPECT_EQ(BandItems(), 0);
    EXPECT_FALSE(zoom->IsAllowChange()) << "until the release";
    Send(QEvent::MouseMove, at + QPointF(60, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(BandItems(), 0) << "a cancelled rectangle stays gone";
    Send(QEvent::MouseButtonRelease, at + QPointF(60, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view->GetScale(), 2.0) << "a cancelled rectangle zooms nothing";
    EXPECT_EQ(zoom->GetGesture(), VLZoomTool::NoGesture);
    EXPECT_TRUE(zoom->IsAllowChange());
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view->GetScale(), 4.0);

    // Closing the document in the middle of a rectangle ends it.
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, at + QPointF(30, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(zoom->GetGesture(), VLZoomTool::Rectangle);
    ASSERT_TRUE(main->GetDocumentArea()->CloseDocument(WindowOf(large)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(zoom->GetGesture(), VLZoomTool::NoGesture);
    EXPECT_TRUE(zoom->IsAllowChange());
}

// The magnifier is the tool's panel: shown while the tool is active, with
// the magnification and grid of the user values (4 and none at first),
// stored back; it shows the document in front around the pixel under the
// pointer, follows the document window that comes to the front and shows
// nothing once the last one has closed.
TEST_F(ZoomToolTest, TheMagnifierPanelFollowsTheDocumentInFrontAndKeepsItsSettings)
{
    VLZoomPanel* panel = zoom->GetZoomPanel();
    ASSERT_TRUE(panel && Magnifier());
    EXPECT_EQ(VLToolWidgetManager::CurrentUID(), "Zoom tool");
    EXPECT_EQ(panel->windowTitle(), "Zoom tool");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->GetZoomValue(), 4);
    EXPECT_EQ(panel->GetGridType(), 0);

    panel->SetZoomValue(9);
    panel->SetGridType(CameraView::GridDarken);
    zoom->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue("ZoomTool/Panel/Factor").toInt(), 9);
    EXPECT_EQ(VLApplication::GetUserValue("ZoomTool/Panel/GridType").toInt(), 3);
    struct Stored
    {
        QVariant factor, grid;
        int zoomValue, gridType;
    };
    const Stored stored[] = {
        {6, 1, 6, 1},
        {"x", "grid", 4, 0},
        {0, -1, 1, 0},
        {99, 4, 32, 0},
    };
    for (const Stored& values : stored) {
        VLApplication::SetUserValue("ZoomTool/Panel/Factor", values.factor);
        VLApplication::SetUserValue("ZoomTool/Panel/GridType", values.grid);
        zoom->LoadSettings();
        EXPECT_EQ(panel->GetZoomValue(), values.zoomValue) << values.factor.toString().toStdString();
        EXPECT_EQ(panel->GetGridType(), values.gridType) << values.grid.toString().toStdString();
        EXPECT_DOUBLE_EQ(Magnifier()->GetScaleFactor(), values.zoomValue);
        EXPECT_EQ(int(Magnifier()->GetGridType()), values.gridType);
    }

    // A red document in front: the magnifier shows red about the pointer.
    top->show();
    QWidget* dock = top->findChild<QWidget*>(QStringLiteral("ToolPropertiesDock"));
    ASSERT_TRUE(dock);
    dock->show();
    OpenLargeDocument();
    const QPoint pointer(120, 80);
    Send(QEvent::MouseMove, view->mapToScene(pointer), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Magnifier()->GetLookPoint(), VLColorPickerTool::PixelOf(view->mapToScene(pointer) * view->GetPixelRatio()));
    ASSERT_TRUE(Magnifier()->isVisible());
    EXPECT_GE(Magnifier()->height(), 120) << "the dock leaves the magnifier its height";
    SettleMagnifier();
    QImage picture = Magnifier()->GetResultImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 3, picture.height() / 3)), QColor(200, 40, 40));

    // The first document comes back to the front: its middle is looked at.
    main->ShowDocument(document);
    view = WindowOf(document)->GetView();
    EXPECT_EQ(Magnifier()->GetLookPoint(),
              VLColorPickerTool::PixelOf(view->mapToScene(view->viewport()->rect()).boundingRect().center() *
                                         view->GetPixelRatio()));

    ASSERT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SettleMagnifier();
    EXPECT_TRUE(Magnifier()->GetResultImage().isNull()) << "no document, nothing to show";
    EXPECT_FALSE(panel->isHidden()) << "the panel stays while the tool does";
    top->hide();
}

} // namespace
