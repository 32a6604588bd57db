// The document view: zoom limits and anchoring, fitting, the scene
// rectangle and coordinates, binding and unbinding documents, the end of a
// document's life with its view, and the real viewport's picture under the
// view's coordinates.

#include "KTPathSelectionModel.h"
#include "VLTestSupport.h"
#include "LayersWidget.h"
#include "VLDocumentTestSupport.h"

#include <GuideItem.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentModel.h>
#include <KTDocumentUtilizer.h>
#include <KTPathsListModel.h>
#include <KTDialog.h>
#include <KestUndoStack.h>

#include <QBackingStore>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

using namespace VLGuiTest;

namespace {

class DocumentViewTest : public DocumentFixture
{
protected:
    // A view of the viewport size bound to a fresh document of the canvas
    // size.
    void Bind(QSize canvas, QSize viewportSize = QSize(400, 300))
    {
        view = NewView(viewportSize);
        document = NewDocument(canvas);
        view->SetDocument(document);
    }
    void TearDown() override
    {
        view.reset();
        DocumentFixture::TearDown();
    }

    std::unique_ptr<VLDocumentView> view;
    KTDocumentInterface* document = nullptr;
};

TEST_F(DocumentViewTest, ZoomStaysWithinItsLimitsAndAnnouncesOnlyChanges)
{
    Bind(QSize(100, 100));
    struct Case
    {
        const char* name;
        double start;
        double factor;
        double expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"factor 1", 1, 1, 1},
        {"factor 0", 1, 0, 1},
        {"below the floor", 0.05, 0.5, 0.05},
        {"above the ceiling", 30, 2, 40},
        {"a negative factor", 1, -1, 0.05},
        {"not a number", 1, nan, 1},
        {"infinite", 1, INFINITY, 1},
        {"within", 2, 1.5, 3},
    };
    for (const Case& c : cases) {
        view->SetFactor(c.start, QPointF(10, 10));
        ASSERT_DOUBLE_EQ(view->GetScale(), c.start) << c.name;
        QSignalSpy changed(view.get(), &VLDocumentView::ScaleChanged);
        view->Scale(c.factor, QPointF(10, 10));
        EXPECT_DOUBLE_EQ(view->GetScale(), c.expected) << c.name;
        if (c.expected == c.start) {
            EXPECT_EQ(changed.count(), 0) << c.name;
        } else {
            ASSERT_EQ(changed.count(), 1) << c.name;
            EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), c.expected) << c.name;
        }
    }

    view->SetFactor(1, QPointF());
    QSignalSpy changed(view.get(), &VLDocumentView::ScaleChanged);
    view->ActualPixels();
    EXPECT_EQ(changed.count(), 0);
    view->SetFactor(2.5, QPointF());
    view->ActualPixels();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(changed.at(1).at(0).toDouble(), 1.0);
}

TEST_F(DocumentViewTest, AChosenZoomIsTakenExactly)
{
    // A fitted zoom of 0.79 (a 500 x 300 canvas in a 400 x 300 viewport)
    // and others whose quotient with the chosen zoom does not multiply back
    // exactly: 100 % must be actual pixels, not a hair below.
    Bind(QSize(500, 300));
    view->FitSizeToViewPort();
    ASSERT_DOUBLE_EQ(view->GetScale(), 0.79);
    const double starts[] = {0.79, 1.0 / 3, 0.7, 0.333};
    const double chosen[] = {0.25, 0.5, 1, 2, 4, 6, 8, 10};
    for (double start : starts) {
        for (double zoom : chosen) {
            view->SetFactor(start, QPointF(100, 100));
            view->SetFactor(zoom, QPointF(100, 100));
            EXPECT_EQ(view->GetScale(), zoom) << start << " to " << zoom;
        }
    }
}

TEST_F(DocumentViewTest, ZoomWithoutDocumentDoesNothing)
{
    view = NewView(QSize(200, 200));
    QSignalSpy changed(view.get(), &VLDocumentView::ScaleChanged);
    view->Scale(2, QPointF());
    view->FitSizeToViewPort();
    view->MoveViewportTo(QPointF(5, 5));
    EXPECT_EQ(view->GetScale(), 1.0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(view->GetHistory(), nullptr);
    EXPECT_EQ(view->GetLayerSelection(), nullptr);
}

TEST_F(DocumentViewTest, FitSizeToViewPortFitsWithAMarginAndCentres)
{
    Bind(QSize(4000, 3000), QSize(805, 605));
    QSignalSpy changed(view.get(), &VLDocumentView::ScaleChanged);
    view->FitSizeToViewPort();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.2);
    ASSERT_EQ(changed.count(), 1);
    // The canvas (800 x 600 on screen) sits in the middle of the viewport.
    const QPointF centre = view->ConvertCoordinates(QPointF(402.5, 302.5));
    EXPECT_NEAR(centre.x(), 2000, 1 / 0.2);
    EXPECT_NEAR(centre.y(), 1500, 1 / 0.2);
    view->FitSizeToViewPort();
    EXPECT_EQ(changed.count(), 1) << "arriving at the current zoom is silent";

    view.reset();
    Bind(QSize(10, 10), QSize(805, 605));
    view->FitSizeToViewPort();
    EXPECT_DOUBLE_EQ(view->GetScale(), 40.0);
}

// Fit on screen shows the whole canvas, centred, with no range left to
// scroll, for photos and strips of every shape in viewports of every shape.
// The scaled runs below repeat it at the device pixel ratios 1.25, 1.5 and 2.
TEST_F(DocumentViewTest, AFittedCanvasShowsWholeWithoutScrollBars)
{
    const QSize canvases[] = {{2560, 1600}, {1600, 2560}, {4000, 3000}, {6000, 4000}, {1001, 999},
                              {801, 601},   {4000, 40},   {40, 4000},   {7, 5}};
    const QSize viewports[] = {{1364, 854}, {1384, 874}, {805, 605}, {800, 600}, {333, 211}, {601, 999}};
    for (const QSize canvas : canvases) {
        Bind(canvas, viewports[0]);
        const double ratio = view->GetPixelRatio();
        for (const QSize port : viewports) {
            SCOPED_TRACE(testing::Message() << canvas.width() << "x" << canvas.height() << " in " << port.width()
                                            << "x" << port.height() << " at ratio " << ratio);
            view->resize(port);
            ASSERT_EQ(view->viewport()->size(), port);
            view->FitSizeToViewPort();
            const double s = view->GetScale();
            // On screen the canvas is its size times the zoom over the ratio;
            // one side takes the viewport less the margin, unless the zoom
            // reached its ceiling.
            const double w = canvas.width() * s / ratio, h = canvas.height() * s / ratio;
            EXPECT_LE(w, port.width() - 5 + 1e-6);
            EXPECT_LE(h, port.height() - 5 + 1e-6);
            if (s < 40) {
                EXPECT_TRUE(w >= port.width() - 5 - 1e-6 || h >= port.height() - 5 - 1e-6) << w << " x " << h;
            }
            EXPECT_EQ(view->horizontalScrollBar()->minimum(), view->horizontalScrollBar()->maximum());
            EXPECT_EQ(view->verticalScrollBar()->minimum(), view->verticalScrollBar()->maximum());
            // The corners of the viewport show the space around the canvas.
            const QPointF first = view->ConvertCoordinates(QPointF(0, 0)) * ratio;
            const QPointF last = view->ConvertCoordinates(QPointF(port.width(), port.height())) * ratio;
            EXPECT_LE(first.x(), 0);
            EXPECT_LE(first.y(), 0);
            EXPECT_GE(last.x(), canvas.width());
            EXPECT_GE(last.y(), canvas.height());
        }
        view.reset();
    }
}

TEST(DocumentViewHighDensity, AFittedCanvasShowsWholeAtEveryPixelRatio)
{
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    VLGuiTest::ExpectPassesWhenScaled(QStringLiteral("DocumentViewTest.AFittedCanvasShowsWholeWithoutScrollBars"));
}

TEST_F(DocumentViewTest, AnchoredZoomKeepsThePointUnderItsPixel)
{
    Bind(QSize(6000, 4000), QSize(400, 300));
    struct Case
    {
        double factor;
        QPointF pixel;
    };
    // Far from the canvas edges, where the scroll range would clamp.
    const Case cases[] = {{2, {100, 80}}, {1.05, {399, 0}}, {0.5, {10, 290}}, {3, {200, 150}}, {0.2, {50, 50}}};
    for (const Case& c : cases) {
        view->centerOn(3000, 2000);
        const QPointF anchor = view->ConvertCoordinates(c.pixel);
        view->Scale(c.factor, anchor);
        const QPointF back = view->ConvertCoordinates(c.pixel);
        // Within the rounding of the scroll value, one viewport pixel.
        EXPECT_NEAR(back.x(), anchor.x(), 1 / view->GetScale()) << c.factor;
        EXPECT_NEAR(back.y(), anchor.y(), 1 / view->GetScale()) << c.factor;
        EXPECT_TRUE(view->IsToolEnabled());
    }
}

// A quarter of the viewport lies around the canvas along each axis where
// the canvas is larger than the viewport; where it fits nothing scrolls.
// Either way the toolkit maps scene points (and paints the scene items)
// where the view's own position puts the picture.
TEST_F(DocumentViewTest, SceneRectangleKeepsAQuarterViewportAroundTheCanvasWhereItOverhangs)
{
    Bind(QSize(301, 201), QSize(400, 301));
    struct Case
    {
        double zoom;
        bool across, down; // overhangs
    };
    const Case cases[] = {{1.0, false, false}, {2.0, true, true},   {0.5, false, false}, {1.4, true, false},
                          {1.5, true, true},   {400.0 / 301, false, false}, {0.777, false, false}, {1.3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        view->SetFactor(c.zoom, QPointF());
        const double s = view->GetScale();
        const QRectF scene = view->GetActualSceneRect();
        EXPECT_EQ(view->sceneRect(), scene);
        EXPECT_EQ(view->transform(), QTransform::fromScale(s, s));
        if (c.across) {
            EXPECT_DOUBLE_EQ(scene.left(), -400 / (4 * s));
            EXPECT_DOUBLE_EQ(scene.width(), 400 / (2 * s) + 301);
        }
        if (c.down) {
            EXPECT_DOUBLE_EQ(scene.top(), -301 / (4 * s));
            EXPECT_DOUBLE_EQ(scene.height(), 301 / (2 * s) + 201);
        }
        EXPECT_EQ(view->horizontalScrollBar()->minimum() != view->horizontalScrollBar()->maximum(), c.across);
        EXPECT_EQ(view->verticalScrollBar()->minimum() != view->verticalScrollBar()->maximum(), c.down);
        // The pixel the toolkit puts the canvas corner on shows it.
        const QPoint corner = view->mapFromScene(QPointF(0, 0));
        EXPECT_EQ(view->ConvertCoordinates(QPointF(corner)), QPointF(0, 0));
        EXPECT_EQ(view->mapToScene(corner), QPointF(0, 0));
    }
}

TEST_F(DocumentViewTest, SmallCanvasIsCentredAndStaysCentredOnResize)
{
    Bind(QSize(60, 40), QSize(400, 300));
    // X = trunc(60) / 2 - 400 / 2: the canvas corner lies at (170, 130).
    EXPECT_EQ(view->ConvertCoordinates(QPointF(170, 130)), QPointF(0, 0));
    EXPECT_EQ(view->mapFromScene(QPointF(0, 0)), QPoint(170, 130));
    view->resize(500, 320);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->ConvertCoordinates(QPointF(220, 140)), QPointF(0, 0));
    EXPECT_EQ(view->mapFromScene(QPointF(0, 0)), QPoint(220, 140));
}

TEST_F(DocumentViewTest, RatioRoundTruncatesToTheDevicePixelGrid)
{
    view = NewView(QSize(100, 100));
    if (view->GetPixelRatio() == 2) {
        // The run under a scale factor of 2 (see the test below).
        EXPECT_EQ(view->RatioRound(QPointF(10.7, -3.2)), QPointF(10.5, -3.0));
        EXPECT_EQ(view->RatioRound(QRectF(QPointF(0.3, 0.8), QPointF(5.7, 6.2))), QRectF(QPointF(0, 0.5), QPointF(5.5, 6)));
        EXPECT_DOUBLE_EQ(view->RatioRound(-1.74), -1.5);
        // Scene units are document pixels over 2: a 400 x 300 canvas is a
        // 200 x 150 scene at zoom 1.
        KTDocumentInterface* doc = NewDocument(QSize(400, 300));
        view->SetDocument(doc);
        EXPECT_DOUBLE_EQ(view->GetActualSceneRect().width(), 100 / 2.0 + 200);
        return;
    }
    ASSERT_EQ(view->GetPixelRatio(), 1);
    EXPECT_EQ(view->RatioRound(QPointF(10.7, -3.2)), QPointF(10, -3));
    EXPECT_EQ(view->RatioRound(QRectF(QPointF(0.3, 0.8), QPointF(5.7, 6.2))), QRectF(QPointF(0, 0), QPointF(5, 6)));
    EXPECT_DOUBLE_EQ(view->RatioRound(-1.74), -1.0);
}

// The same program under a scale factor of 2 runs the test above with a
// pixel ratio of 2: the ratio is fixed when the application starts.
TEST(DocumentViewHighDensity, RatioTwoInAProgramScaledByTwo)
{
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    const VLGuiTest::ChildRun run =
        VLGuiTest::RunScaledByTwo(QStringLiteral("DocumentViewTest.RatioRoundTruncatesToTheDevicePixelGrid:"
                                                 "DocumentViewTest.TheWindowAfterScrollsShowsWhatAFullPaintShows"),
                                  60000);
    ASSERT_TRUE(run.finished);
    const QByteArray& output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.constData();
}

TEST_F(DocumentViewTest, BindingMakesHistoryAndSelectionsPerDocument)
{
    Bind(QSize(120, 80));
    ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("one"), VLImageRGBA32(120, 80)));
    KTDocumentInterface* second = NewDocument(QSize(64, 64));
    ASSERT_TRUE(second->AddLayerFromImage(QStringLiteral("a"), VLImageRGBA32(64, 64)));
    ASSERT_TRUE(second->AddLayerFromImage(QStringLiteral("b"), VLImageRGBA32(64, 64)));

    QSignalSpy changed(view.get(), &VLDocumentView::DocumentChanged);
    QSignalSpy guides(view.get(), &VLDocumentView::CheckDocumentGuides);
    view->SetFactor(3, QPointF());
    view->SetDocument(second);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(guides.count(), 1);
    EXPECT_EQ(view->GetScale(), 1.0) << "a new document starts at actual pixels";
    EXPECT_EQ(view->GetModel()->GetDocument(), second);
    ASSERT_NE(view->GetHistory(), nullptr);
    ASSERT_NE(view->GetLayerSelection(), nullptr);
    // Row 0 (the top layer) is selected and current.
    EXPECT_EQ(view->GetLayerSelection()->currentIndex().row(), 0);
    EXPECT_EQ(view->GetLayerSelection()->selectedRows().size(), 1);
    EXPECT_TRUE(view->GetModel()->GetLayerSelected(0));
    ASSERT_NE(view->GetPathSelection(), nullptr);
    EXPECT_EQ(view->GetPathSelection()->model(), second->GetPathListModel());

    view->SetDocument(second);
    EXPECT_EQ(changed.count(), 1) << "the same document binds once";

    // The first document going away leaves the second's history alone.
    KestUndoStack* history = view->GetHistory();
    QItemSelectionModel* selection = view->GetLayerSelection();
    KTDocumentFactory::Instance()->Release(document);
    document = nullptr;
    EXPECT_EQ(view->GetHistory(), history);
    EXPECT_EQ(view->GetLayerSelection(), selection);

    // The bound document going away takes them with it.
    QPointer<KestUndoStack> gone = history;
    KTDocumentFactory::Instance()->Release(second);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(view->GetHistory(), nullptr);
    EXPECT_EQ(view->GetLayerSelection(), nullptr);
    EXPECT_EQ(view->GetPathSelection(), nullptr);
}

TEST_F(DocumentViewTest, RebindingAtActualPixelsLaysOutTheNewCanvas)
{
    Bind(QSize(100, 100), QSize(400, 300));
    view->SetDocument(NewDocument(QSize(4000, 3000)));
    // The zoom stayed 1, yet the scene and the scroll range are the new
    // canvas's.
    EXPECT_EQ(view->GetActualSceneRect(), QRectF(-100, -75, 200 + 4000, 150 + 3000));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), -100 + 4200 - 400);
    EXPECT_EQ(view->ConvertCoordinates(QPointF(0, 0)),
              QPointF(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()));
}

TEST_F(DocumentViewTest, DestroyingTheViewEndsItsDocument)
{
    // Without a disposer the document is released at once.
    Bind(QSize(50, 50));
    QPointer<KTDocumentInterface> first = document;
    view.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(KTDocumentFactory::Instance()->CreatedDocuments().contains(document));

    // With one it goes to the disposer, which releases it on its own time.
    KTDocumentUtilizer::InitInstance();
    Bind(QSize(50, 50));
    QPointer<KTDocumentInterface> second = document;
    view.reset();
    EXPECT_EQ(KTDocumentUtilizer::Instance()->GetPendingCount(), 1);
    KTDocumentUtilizer::ReleaseInstance();
    EXPECT_TRUE(second.isNull());
}

TEST_F(DocumentViewTest, GuideSignalsOfTheDocumentAreRelayed)
{
    Bind(QSize(50, 50));
    QSignalSpy removed(view.get(), &VLDocumentView::EmitRemoveGuides);
    QSignalSpy moved(view.get(), &VLDocumentView::EmitMoveGuides);
    QSignalSpy locked(view.get(), &VLDocumentView::EmitLockGuides);
    QSignalSpy unlocked(view.get(), &VLDocumentView::EmitUnlockGuides);
    int inserted = 0;
    QObject::connect(view.get(), &VLDocumentView::EmitInsertGuides, [&inserted](QMap<int, GuideItem>& g) { inserted += g.size(); });
    QMap<int, GuideItem> map;
    map.insert(4, GuideItem());
    emit document->EmitInsertGuides(map);
    emit document->EmitClearGuides({1, 2});
    emit document->EmitMoveGuides({3}, {QLineF(1, 2, 3, 4)});
    emit document->EmitLockGuides();
    emit document->EmitUnlockGuides();
    EXPECT_EQ(inserted, 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QList<int>>(), QList<int>({1, 2}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).value<QList<QLineF>>(), QList<QLineF>({QLineF(1, 2, 3, 4)}));
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(unlocked.count(), 1);

    // After rebinding the old document speaks to nobody.
    view->SetDocument(NewDocument(QSize(10, 10)));
    emit document->EmitClearGuides({7});
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(DocumentViewTest, BlockOperationsReachTheLayersPanelWhenThereIsOne)
{
    view = NewView(QSize(100, 100));
    QSignalSpy layers(view.get(), &VLDocumentView::BlockLayerOrder);
    QSignalSpy paths(view.get(), &VLDocumentView::BlockPathOrder);
    view->BlockLayerOrderOperations(true); // no panel: only the signal
    EXPECT_EQ(layers.count(), 1);
    {
        LayersWidget::InitInstance(nullptr);
        LayersWidget* panel = LayersWidget::GetInstance();
        ASSERT_NE(panel, nullptr);
        view->BlockLayerOrderOperations(true);
        view->BlockPathOrderOperations(true);
        view->BlockStylizationView(true);
        EXPECT_TRUE(panel->IsLayerOrderBlocked());
        EXPECT_TRUE(panel->IsPathOrderBlocked());
        EXPECT_TRUE(panel->IsStylizationBlocked());
        view->BlockPathOrderOperations(false);
        EXPECT_FALSE(panel->IsPathOrderBlocked());
        LayersWidget::ReleaseInstance();
    }
    EXPECT_EQ(LayersWidget::GetInstance(), nullptr);
    EXPECT_EQ(paths.count(), 2);
    ASSERT_EQ(layers.count(), 2);
    EXPECT_TRUE(layers.at(1).at(0).toBool());
}

// Through the real document, composition and viewport: the red square lies
// exactly where the view's coordinates put it, the canvas around it shows
// the checkerboard, and nothing of the canvas shows outside it.
TEST_F(DocumentViewTest, ThePaintedScreenMatchesTheViewCoordinates)
{
    view = NewView(QSize(320, 240));
    document = NewDocument(QSize(400, 300), true);
    VLImageRGBA32 layer(400, 300);
    for (int y = 100; y < 110; ++y)
        for (int x = 100; x < 110; ++x)
            layer.SetPixel(x, y, KTRGBA32i(0xFFFF0000u));
    ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("square"), layer));
    view->SetDocument(document);
    const QColor background = view->viewport()->palette().color(QPalette::Base);

    for (double zoom : {0.25, 1.0, 3.0}) {
        view->SetFactor(zoom, QPointF(105, 105));
        // Where the view's converter puts the square, pixel by pixel: red
        // where the pixel centre lies in the square, not red outside it (at
        // 25 % a pixel averages 4 x 4 document pixels, so the edges may
        // mix).
        const double margin = zoom >= 1 ? 0 : 1 / zoom;
        const QRectF square(100, 100, 10, 10);
        const QRect band =
            QRect(view->mapFromScene(QPointF(100, 100)), view->mapFromScene(QPointF(110, 110))).adjusted(-4, -4, 4, 4);
        QString mismatch;
        auto matches = [&](const QImage& shot) {
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x) {
                    const QPointF scene = view->ConvertCoordinates(QPointF(x + 0.5, y + 0.5));
                    const bool red = shot.pixelColor(x, y) == QColor(Qt::red);
                    if ((square.adjusted(margin, margin, -margin, -margin).contains(scene) && !red) ||
                        (!square.adjusted(-margin, -margin, margin, margin).contains(scene) && red)) {
                        mismatch = QStringLiteral("at %1,%2").arg(x).arg(y);
                        return false;
                    }
                }
            return shot.pixelColor(view->mapFromScene(QPointF(105, 105))) == QColor(Qt::red);
        };
        ASSERT_TRUE(WaitForScreen(view.get(), matches)) << zoom << " " << qPrintable(mismatch);

        const QImage shot = view->viewport()->grab().toImage();
        const QColor canvas = shot.pixelColor(view->mapFromScene(QPointF(100 - 4 / zoom - 1, 105)));
        EXPECT_TRUE(canvas == QColor(Qt::white) || canvas == QColor(Qt::gray)) << zoom << " " << qPrintable(canvas.name());
        const QPoint off = view->mapFromScene(QPointF(-2 / zoom - 1, 105));
        if (view->viewport()->rect().contains(off)) {
            EXPECT_EQ(shot.pixelColor(off), background) << zoom;
        }
    }
}

// While a zoom's screen is on its way, a paint the window's own picture
// cannot stand for (a grab, a render into another picture, the part of the
// window a widget that covered the view leaves, the window behind a modal
// dialog) shows the canvas: the screen at hand scaled to the new zoom, the
// view's background where it holds nothing, never pixels left unpainted.
class DocumentViewPendingZoomTest : public DocumentViewTest
{
protected:
    // A 400 x 300 canvas, red left of x = 200 and blue right of it, shown
    // at `from` in a 320 x 240 viewport inside a window of its own, with
    // the screen for that zoom on show.
    void ShowHalves(double from)
    {
        view.reset();
        window = std::make_unique<QWidget>();
        window->resize(320, 240);
        view = NewView(QSize(320, 240));
        view->setParent(window.get());
        view->move(0, 0);
        view->show();
        window->show();
        document = NewDocument(QSize(400, 300), true);
        VLImageRGBA32 layer(400, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                layer.SetPixel(x, y, KTRGBA32i(x < 200 ? 0xFFFF0000u : 0xFF0000FFu));
        ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("halves"), layer));
        view->SetDocument(document);
        view->SetFactor(from, kAnchor);
        ASSERT_TRUE(WaitUntilQuiet(document, [&] {
            bool placed = false;
            view->GetViewport()->ScreenPosition(&placed);
            return placed && !view->GetViewport()->Screen().isNull();
        }));
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const QString first = Mismatch(Store());
        ASSERT_TRUE(first.isEmpty()) << "the first screen: " << qPrintable(first);
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        DocumentViewTest::TearDown();
    }

    // Zooms to `to` about the anchor; the new screen is not made yet.
    void ZoomWithoutItsScreen(double to)
    {
        view->SetFactor(to, kAnchor);
        bool placed = true;
        view->GetViewport()->ScreenPosition(&placed);
        ASSERT_FALSE(placed) << "the new zoom's screen came at once";
    }

    // The viewport's part of the window's backing store.
    QImage Store() const
    {
        QPaintDevice* store = view->backingStore()->paintDevice();
        EXPECT_EQ(store->devType(), int(QInternal::Image));
        const QImage shown = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
        return shown.copy(QRect(view->viewport()->mapTo(window.get(), QPoint(0, 0)), view->viewport()->size()));
    }

    // Empty when every pixel of the viewport's picture shows the canvas
    // under it (red, blue) at the view's present zoom, or the background
    // (all the old screen may not cover); a pixel or two from an edge may
    // be either. The canvas around the anchor must show.
    QString Mismatch(const QImage& shot) const
    {
        const QColor background = view->viewport()->palette().color(QPalette::Base);
        if (shot.size() != view->viewport()->size())
            return QStringLiteral("a picture of %1 x %2").arg(shot.width()).arg(shot.height());
        const double slack = 2 / view->GetScale();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QPointF scene = view->ConvertCoordinates(QPointF(x + 0.5, y + 0.5));
                const QColor seen = shot.pixelColor(x, y);
                const bool red = seen == QColor(Qt::red), blue = seen == QColor(Qt::blue),
                           back = seen == background;
                const bool inside = QRectF(0, 0, 400, 300).contains(scene);
                const bool edge = std::abs(scene.x() - 200) < slack ||
                                  (!QRectF(slack, slack, 400 - 2 * slack, 300 - 2 * slack).contains(scene) &&
                                   QRectF(-slack, -slack, 400 + 2 * slack, 300 + 2 * slack).contains(scene));
                const bool right = edge ? red || blue || back
                                        : back || (inside && (scene.x() < 200 ? red : blue));
                if (!right)
                    return QStringLiteral("at %1,%2 (scene %3,%4): %5")
                        .arg(x)
                        .arg(y)
                        .arg(scene.x())
                        .arg(scene.y())
                        .arg(seen.name(QColor::HexArgb));
            }
        for (const QPointF& probe : {kAnchor - QPointF(10, 0), QPointF(210, kAnchor.y())}) {
            const QColor seen = shot.pixelColor(view->mapFromScene(probe));
            if (seen != QColor(probe.x() < 200 ? Qt::red : Qt::blue))
                return QStringLiteral("the canvas beside the anchor shows %1").arg(seen.name(QColor::HexArgb));
        }
        return QString();
    }

    // Off the halves' border, so that the border moves with a zoom.
    const QPointF kAnchor{170, 150};
    std::unique_ptr<QWidget> window;
};

// Holds every thread of the global pool until it goes, so that a zoom's
// screen stays unmade while events run.
struct PoolHold
{
    QSemaphore started;
    QSemaphore gate;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    PoolHold()
    {
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([this] {
                started.release();
                gate.acquire();
            });
        started.acquire(threads);
    }
    ~PoolHold()
    {
        gate.release(threads);
        QThreadPool::globalInstance()->waitForDone();
    }
};

TEST_F(DocumentViewPendingZoomTest, APictureTakenOfTheViewShowsTheCanvasAtTheNewZoom)
{
    struct Case
    {
        const char* name;
        double from;
        double to;
        bool grab; // else rendered into a picture filled with another colour first
    };
    const Case cases[] = {
        {"grabbed, zooming in", 1, 2, true},
        {"rendered, zooming in", 1, 2, false},
        {"grabbed, zooming out", 2, 0.5, true},
        {"rendered, zooming out", 2, 0.5, false},
        {"rendered, zooming in from a fitted canvas", 0.5, 3, false},
    };
    for (const Case& c : cases) {
        ShowHalves(c.from);
        ZoomWithoutItsScreen(c.to);
        QImage shot;
        if (c.grab) {
            shot = view->viewport()->grab().toImage();
        } else {
            shot = QImage(view->viewport()->size(), QImage::Format_RGB32);
            shot.fill(Qt::magenta);
            view->viewport()->render(&shot);
        }
        const QString wrong = Mismatch(shot.convertToFormat(QImage::Format_RGB32));
        EXPECT_TRUE(wrong.isEmpty()) << c.name << ": " << qPrintable(wrong);
        // The window itself keeps the picture it shows until the screen
        // comes, then shows the new zoom.
        ASSERT_TRUE(WaitForScreen(view.get(), [&](const QImage& grabbed) {
            bool placed = false;
            view->GetViewport()->ScreenPosition(&placed);
            return placed && Mismatch(grabbed.convertToFormat(QImage::Format_RGB32)).isEmpty();
        })) << c.name;
    }
}

TEST_F(DocumentViewPendingZoomTest, WhatACoveringWidgetOrADialogLeavesShowsTheCanvas)
{
    ShowHalves(1);
    // A widget of the same window over the view's left half, painted.
    QWidget cover(window.get());
    cover.setAutoFillBackground(true);
    QPalette green = cover.palette();
    green.setColor(QPalette::Window, Qt::green);
    cover.setPalette(green);
    cover.setGeometry(0, 0, 160, 240);
    cover.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(Store().pixelColor(20, 20), QColor(Qt::green));
    {
        PoolHold hold;
        const QImage before = Store();
        ZoomWithoutItsScreen(2);
        // The view's own repaint for the zoom: the window keeps its picture.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QImage kept = Store();
        EXPECT_EQ(kept, before) << "the window keeps its picture while the zoom's screen is made";
        // The cover goes while the screen is still to come: what it leaves
        // is the canvas, not the cover's pixels, and the rest shows the
        // same zoom as that part.
        cover.hide();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QString left = Mismatch(Store());
        EXPECT_TRUE(left.isEmpty()) << "where the cover was: " << qPrintable(left);

        // A modal dialog over the window meanwhile: the window behind it
        // and a picture of it both show the canvas.
        KTDialog dialog(window.get());
        dialog.resize(120, 80);
        QString behind, taken;
        QTimer::singleShot(0, &dialog, [&] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            behind = Mismatch(Store());
            QImage shot(window->size(), QImage::Format_RGB32);
            shot.fill(Qt::magenta);
            window->render(&shot);
            taken = Mismatch(shot.copy(QRect(view->viewport()->mapTo(window.get(), QPoint(0, 0)), view->viewport()->size())));
            dialog.Reject();
        });
        dialog.Exec();
        EXPECT_TRUE(behind.isEmpty()) << "the window behind the dialog: " << qPrintable(behind);
        EXPECT_TRUE(taken.isEmpty()) << "a picture of the window behind the dialog: " << qPrintable(taken);
    }
    ASSERT_TRUE(WaitForScreen(view.get(), [&](const QImage&) {
        bool placed = false;
        view->GetViewport()->ScreenPosition(&placed);
        return placed;
    }));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const QString last = Mismatch(Store());
    EXPECT_TRUE(last.isEmpty()) << "the new zoom's screen: " << qPrintable(last);
}

TEST_F(DocumentViewPendingZoomTest, TheNewZoomShowsBehindAModalDialogOpenedWhileItsScreenIsMade)
{
    ShowHalves(1);
    ZoomWithoutItsScreen(2);
    KTDialog dialog(window.get());
    dialog.resize(120, 80);
    QString behind = QStringLiteral("never looked");
    QTimer::singleShot(0, &dialog, [&] {
        // The screen comes through the dialog's own round of events.
        const bool came = WaitUntilQuiet(document, [&] {
            bool placed = false;
            view->GetViewport()->ScreenPosition(&placed);
            return placed;
        });
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        behind = came ? Mismatch(Store()) : QStringLiteral("no screen came");
        dialog.Reject();
    });
    dialog.Exec();
    EXPECT_TRUE(behind.isEmpty()) << qPrintable(behind);
}

TEST_F(DocumentViewPendingZoomTest, AViewShownAgainAfterAZoomWhileHiddenShowsTheCanvas)
{
    ShowHalves(1);
    // Another page of the window in the view's place meanwhile, as a tab
    // shows another document.
    QWidget page(window.get());
    page.setAutoFillBackground(true);
    QPalette green = page.palette();
    green.setColor(QPalette::Window, Qt::green);
    page.setPalette(green);
    page.setGeometry(0, 0, 320, 240);
    PoolHold hold;
    view->hide();
    page.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(Store().pixelColor(20, 20), QColor(Qt::green));
    ZoomWithoutItsScreen(2);
    page.hide();
    view->show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QString shown = Mismatch(Store());
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown);
}

// A new screen after a scroll repaints only what it changed where the view
// shows it; the window must still show what a full paint shows, after
// small and large scrolls both ways, over opaque and transparent canvas
// and past the canvas edge, and after a change of the document.
TEST_F(DocumentViewTest, TheWindowAfterScrollsShowsWhatAFullPaintShows)
{
    view = NewView(QSize(320, 240));
    document = NewDocument(QSize(1200, 900), true);
    VLImageRGBA32 layer(1200, 900);
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 1200; ++x) {
            const bool hole = x >= 500 && x < 560 && y >= 300 && y < 420;
            layer.SetPixel(x, y, KTRGBA32i(hole ? 0u : 0xFF000000u | quint32(x * 7 % 251) << 16 | quint32(y * 5 % 253) << 8 |
                                                           quint32((x ^ y) & 0xFF)));
        }
    QSignalSpy composed(document, &KTDocumentInterface::CompositionChanged);
    ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("pattern"), layer));
    view->SetDocument(document);
    // The blending thread composes the layer once.
    ASSERT_TRUE(!composed.isEmpty() || composed.wait(VLTest::Scaled(kTimeout)));
    // Then nothing is left for it: each round lets the blending thread
    // handle everything asked of it before (its answer to a stylization
    // release comes after the busy reports of the passes that started) and
    // waits for a running pass to report its end.
    for (int round = 0;; ++round) {
        ASSERT_LT(round, 100) << "the blending thread never settled";
        QSignalSpy released(document, &KTDocumentInterface::StylizationBlocked);
        QSignalSpy blending(document, &KTDocumentInterface::InBlending);
        QSignalSpy stylizing(document, &KTDocumentInterface::Stylizing);
        document->BlockStylization(false);
        ASSERT_TRUE(released.wait(VLTest::Scaled(kTimeout)));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        if (!document->IsInBlending() && !document->IsStylizing())
            break;
        QSignalSpy& busy = document->IsInBlending() ? blending : stylizing;
        ASSERT_TRUE(busy.wait(VLTest::Scaled(kTimeout)));
    }
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();

    // Runs until the screen on show was made for the view's own place and
    // nothing is left to do, then compares the window's pixels with a full
    // paint of the viewport.
    auto settledAndWhole = [&](const char* name) {
        ASSERT_TRUE(WaitUntilQuiet(document, [&] {
            bool placed = false;
            return view->GetViewport()->ScreenPosition(&placed) == QPoint() && placed;
        })) << name;
        // A repaint asked for while events were being delivered comes with
        // the next delivery.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // What the window holds: its backing store, in device pixels (a
        // program scaled by two holds twice as many each way).
        QPaintDevice* store = view->backingStore()->paintDevice();
        ASSERT_EQ(store->devType(), int(QInternal::Image));
        const QImage shown = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
        const QImage painted = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = view->devicePixelRatioF();
        const QRect area(view->viewport()->mapTo(view.get(), QPoint(0, 0)) * ratio, view->viewport()->size() * ratio);
        EXPECT_EQ(shown.copy(area), painted) << name;
    };
    settledAndWhole("first screen");
    const QList<QPair<const char*, QPoint>> scrolls = {
        {"right", {37, 0}},  {"down", {0, 51}},      {"both", {-20, -13}}, {"onto the hole", {300, 180}},
        {"a screen", {320, 0}}, {"past the edge", {-2000, -2000}}, {"back", {15, 9}},
    };
    for (const auto& scroll : scrolls) {
        h->setValue(h->value() + scroll.second.x());
        v->setValue(v->value() + scroll.second.y());
        settledAndWhole(scroll.first);
    }
    // Two scrolls before the first one's screen is shown.
    h->setValue(h->value() + 25);
    QCoreApplication::processEvents();
    h->setValue(h->value() + 25);
    settledAndWhole("two quick scrolls");

    // An edit of a small rectangle in view: only it is rendered anew.
    const QImage beforeEdit = view->viewport()->grab().toImage();
    const QPoint centre = view->ConvertCoordinates(QPointF(view->viewport()->rect().center())).toPoint();
    const QRect edited = QRect(centre - QPoint(25, 10), QSize(50, 20)).intersected(QRect(0, 0, 1200, 900));
    ASSERT_FALSE(edited.isEmpty());
    {
        KTDocumentLayerLockerForWrite lock(document, 1);
        VLImageRGBA32* image = document->GetLayerImage(1);
        ASSERT_NE(image, nullptr);
        for (int y = edited.top(); y <= edited.bottom(); ++y)
            for (int x = edited.left(); x <= edited.right(); ++x)
                image->SetPixel(x, y, KTRGBA32i(0xFF00FF00u));
    }
    composed.clear();
    document->BlendRect(edited);
    ASSERT_TRUE(composed.wait(VLTest::Scaled(kTimeout)));
    settledAndWhole("an edit");
    EXPECT_NE(view->viewport()->grab().toImage(), beforeEdit) << "the edit lies in view";

    // Zooms: the window keeps its picture while a zoom's screen is made and
    // shows all of the new one when it comes.
    for (double zoom : {2.0, 0.5, 1.0}) {
        view->SetFactor(zoom, QPointF(600, 450));
        settledAndWhole(zoom == 2.0 ? "zoom in" : zoom == 0.5 ? "zoom out" : "zoom back");
    }

    // A selection's outline repaints only where it is drawn: its steps, a
    // scroll under it and its removal.
    const QPoint middle = view->ConvertCoordinates(QPointF(view->viewport()->rect().center())).toPoint();
    VLImageRGBA32 selection(1200, 900);
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 1200; ++x)
            selection.SetPixel(x, y, KTRGBA32i(QRect(middle - QPoint(40, 30), QSize(80, 60)).contains(x, y) ? 0xFF000000u : 0u));
    view->EnableSelectionAnts(true);
    document->SetSelectionMask(selection, QPoint(0, 0));
    settledAndWhole("a selection");
    QSignalSpy screens(view->GetViewport(), &KTViewport::ScreenChanged);
    for (int step = 0; step < 2; ++step) {
        screens.clear();
        ASSERT_TRUE(screens.wait(VLTest::Scaled(kTimeout))) << "the ants move";
        settledAndWhole("a step of the ants");
    }
    h->setValue(h->value() + 30);
    v->setValue(v->value() - 20);
    settledAndWhole("a scroll under the outline");
    document->ClearSelection();
    settledAndWhole("the selection gone");
}

} // namespace
