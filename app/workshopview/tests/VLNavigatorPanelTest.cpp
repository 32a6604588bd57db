#include "KTRenderTaskHook.h"
#include "VLGuiTestHelpers.h"
#include "VLNavigatorPanel.h"
#include "WorkshopTestSupport.h"

#include <CameraView.h>
#include <HistogramWidget.h>
#include <NavigatorWidget.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <atomic>
#include <map>
#include <memory>

using namespace VLWorkshopTest;

namespace {

// Render tasks started per display widget.
class NavigatorRenderCount
{
public:
    NavigatorRenderCount()
    {
        KTRenderTaskHook::Set([this](const QWidget* owner) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_counts[owner];
        });
    }
    ~NavigatorRenderCount() { KTRenderTaskHook::Set(KTRenderTaskHook::Hook()); }
    int Of(const QWidget* widget)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts[widget];
    }

private:
    std::mutex m_mutex;
    std::map<const QWidget*, int> m_counts;
};

inline void SettleRenders()
{
    for (int round = 0; round < 8; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class NavigatorPanelTest : public DocumentFixture
{
public:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        panel = std::make_unique<VLNavigatorPanel>();
        panel->resize(320, 300);
        panel->show();
        box = panel->findChild<QDoubleSpinBox*>(QStringLiteral("m_pZoomSpn"));
        slider = panel->findChild<QSlider*>(QStringLiteral("m_pZoomSldr"));
        navigator = panel->findChild<NavigatorWidget*>(QStringLiteral("m_pNavigator"));
        ASSERT_TRUE(box && slider && navigator);
    }
    void TearDown() override
    {
        SettleRenders();
        panel.reset();
        DocumentFixture::TearDown();
    }
    // A shown view of a 1000 x 800 document, 300 x 200 on screen.
    VLDocumentView* ShownView()
    {
        VLDocumentView* view = NewView(QSize(1000, 800));
        view->setFrameShape(QFrame::NoFrame);
        view->resize(300, 200);
        view->show();
        view->SetFactor(1.0, QPointF(500, 400));
        SettleEvents();
        return view;
    }
    QToolButton* Button(const char* name) const { return panel->findChild<QToolButton*>(QLatin1String(name)); }

    std::unique_ptr<VLNavigatorPanel> panel;
    QDoubleSpinBox* box = nullptr;
    QSlider* slider = nullptr;
    NavigatorWidget* navigator = nullptr;
};

// Following a view takes its zoom as a whole percentage and zooms the view
// onto it about its centre; a whole zoom stays as it was.
TEST_F(NavigatorPanelTest, FollowingAViewRoundsItsZoomToAWholePercent)
{
    struct Case
    {
        double zoom;
        double box;
        double zoomAfter;
    };
    const Case cases[] = {{1.0 / 3.0, 33, 0.33}, {1.0, 100, 1.0}, {2.5, 250, 2.5}};
    for (const Case& c : cases) {
        VLDocumentView* view = ShownView();
        view->SetFactor(c.zoom, QPointF(500, 400));
        const QPointF centre = view->mapToScene(view->viewport()->rect().center());
        box->setValue(100);
        panel->SetSourceView(view);
        EXPECT_EQ(box->value(), c.box) << c.zoom;
        EXPECT_NEAR(view->GetScale(), c.zoomAfter, 1e-9) << c.zoom;
        const QPointF after = view->mapToScene(view->viewport()->rect().center());
        EXPECT_NEAR(after.x(), centre.x(), 2.0 / c.zoomAfter) << c.zoom;
        EXPECT_NEAR(after.y(), centre.y(), 2.0 / c.zoomAfter) << c.zoom;
        EXPECT_EQ(slider->value(), int(c.box * 100)) << c.zoom;
    }
}

TEST_F(NavigatorPanelTest, ZoomButtonsStepThroughThePresets)
{
    struct Case
    {
        double from;
        const char* button;
        double to;
    };
    const Case cases[] = {
        {100, "m_pZoomIn", 200}, {4000, "m_pZoomIn", 4000}, {33, "m_pZoomIn", 50},
        {5, "m_pZoomOut", 5},    {150, "m_pZoomOut", 100},  {4000, "m_pZoomOut", 3200},
    };
    VLDocumentView* view = ShownView();
    panel->SetSourceView(view);
    for (const Case& c : cases) {
        box->setValue(c.from);
        Button(c.button)->click();
        EXPECT_EQ(box->value(), c.to) << c.from << " " << c.button;
        EXPECT_NEAR(view->GetScale(), c.to / 100.0, 1e-9) << c.from << " " << c.button;
    }
}

// The slider zooms the view through the box, and the view's answer leaves
// both where they are: one change each, no loop.
TEST_F(NavigatorPanelTest, SliderZoomsTheViewWithoutFeedback)
{
    VLDocumentView* view = ShownView();
    panel->SetSourceView(view);
    for (int value : {3333, 25000, 500, 10000}) {
        QSignalSpy sliderChanges(slider, &QSlider::valueChanged);
        QSignalSpy boxChanges(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
        QSignalSpy scales(view, &VLDocumentView::ScaleChanged);
        slider->setValue(value);
        SettleEvents();
        EXPECT_EQ(box->value(), value / 100.0) << value;
        EXPECT_NEAR(view->GetScale(), value / 10000.0, 1e-9) << value;
        EXPECT_EQ(slider->value(), value) << value;
        EXPECT_EQ(sliderChanges.count(), 1) << value;
        EXPECT_EQ(boxChanges.count(), 1) << value;
        EXPECT_GE(scales.count(), 1) << value;
    }
    // The view zoomed on its own moves the controls without zooming again.
    QSignalSpy scales(view, &VLDocumentView::ScaleChanged);
    view->SetFactor(0.5, QPointF(500, 400));
    const int asked = scales.count();
    SettleEvents();
    EXPECT_EQ(slider->value(), 5000);
    EXPECT_EQ(box->value(), 50);
    EXPECT_EQ(scales.count(), asked);
}

// Dragging the frame scrolls the view once; scrolling the view moves the
// frame.
TEST_F(NavigatorPanelTest, FrameAndViewFollowEachOther)
{
    VLDocumentView* view = ShownView();
    panel->SetSourceView(view);
    SettleRenders();
    const QRectF before = view->mapToScene(view->viewport()->rect()).boundingRect();
    QSignalSpy areas(view, &VLDocumentView::SceneAreaChanged);
    QSignalSpy frames(navigator, &NavigatorWidget::ViewRectPosChanged);
    const double ratio = view->devicePixelRatioF();
    emit navigator->ViewRectPosChanged(QRectF(QPointF(100, 150) * ratio, before.size() * ratio));
    const QRectF moved = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_NEAR(moved.left(), 100, 1.0);
    EXPECT_NEAR(moved.top(), 150, 1.0);
    EXPECT_EQ(frames.count(), 1) << "the panel hands no frame back";

    const QRectF frameBefore = navigator->GetFrame();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 200);
    SettleEvents();
    EXPECT_GT(navigator->GetFrame().left(), frameBefore.left());
    EXPECT_EQ(frames.count(), 1);
}

// A composition change during a stroke rebuilds none of the displays; a
// style change rebuilds them all. Each display renders while its tab shows.
TEST_F(NavigatorPanelTest, StrokesRebuildNothingAndStylesRebuildAll)
{
    VLDocumentView* view = ShownView();
    KTDocumentInterface* document = DocumentOf(view);
    panel->SetSourceView(view);
    auto* tabs = panel->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"));
    const QWidget* displays[] = {navigator, panel->findChild<CameraView*>(QStringLiteral("m_pZoom")),
                                 panel->findChild<HistogramWidget*>(QStringLiteral("m_pHistogram"))};
    for (int tab = 0; tab < 3; ++tab) {
        tabs->setCurrentIndex(tab);
        SettleRenders();
        NavigatorRenderCount renders;
        document->BeginInteractiveEdit();
        emit document->CompositionChanged(QRect(0, 0, 10, 10));
        SettleRenders();
        EXPECT_EQ(renders.Of(displays[tab]), 0) << tab;
        emit view->StyleChanged();
        SettleRenders();
        EXPECT_GE(renders.Of(displays[tab]), 1) << tab;
        document->EndInteractiveEdit();
        const int afterStyle = renders.Of(displays[tab]);
        emit document->CompositionChanged(QRect(0, 0, 10, 10));
        SettleRenders();
        EXPECT_GT(renders.Of(displays[tab]), afterStyle) << tab;
    }
}

TEST_F(NavigatorPanelTest, ChannelChoicesAndReadOuts)
{
    auto* channel = panel->findChild<QComboBox*>(QStringLiteral("m_pChannel"));
    auto* histogram = panel->findChild<HistogramWidget*>(QStringLiteral("m_pHistogram"));
    const HistogramWidget::ColorChannel masks[] = {
        HistogramWidget::ShowRGB,      HistogramWidget::ShowLuminance, HistogramWidget::ShowRed,
        HistogramWidget::ShowGreen,    HistogramWidget::ShowBlue,      HistogramWidget::ShowRedGreen,
        HistogramWidget::ShowRedBlue,  HistogramWidget::ShowGreenBlue,
    };
    ASSERT_EQ(channel->count(), 8);
    for (int index = 7; index >= 0; --index) {
        channel->setCurrentIndex(index);
        EXPECT_EQ(histogram->GetChannel(), masks[index]) << channel->itemText(index).toStdString();
    }
    const auto text = [this](const char* name) {
        return panel->findChild<QLabel*>(QLatin1String(name))->text();
    };
    emit histogram->CurrentLevelRangeChanged(3, 250);
    emit histogram->CountChanged(4800);
    emit histogram->StatsChanged(17, 42);
    EXPECT_EQ(text("m_pRange"), QStringLiteral("3 to 250"));
    EXPECT_EQ(text("m_pPixels"), QStringLiteral("4800"));
    EXPECT_EQ(text("m_pLevel"), QStringLiteral("17"));
    EXPECT_EQ(text("m_pCount"), QStringLiteral("42"));
    emit histogram->StatsNoInfo();
    EXPECT_TRUE(text("m_pLevel").isEmpty());
    EXPECT_TRUE(text("m_pCount").isEmpty());
    EXPECT_EQ(text("m_pPixels"), QStringLiteral("4800"));
}

// Without a view the displays are empty and zoom edits only move the
// controls; the magnifier follows the pointer rounded to whole pixels.
TEST_F(NavigatorPanelTest, NoViewClearsTheDisplays)
{
    VLDocumentView* view = ShownView();
    panel->SetSourceView(view);
    SettleRenders();
    auto* magnifier = panel->findChild<CameraView*>(QStringLiteral("m_pZoom"));
    panel->OnMouseMove(QPointF(10.6, 20.4), Qt::LeftButton);
    EXPECT_EQ(magnifier->GetLookPoint(), QPoint(11, 20));
    ASSERT_FALSE(navigator->GetThumbnail().isNull());

    panel->SetSourceView(nullptr);
    SettleRenders();
    EXPECT_TRUE(navigator->GetThumbnail().isNull());
    const double zoom = view->GetScale();
    box->setValue(400);
    EXPECT_EQ(slider->value(), 40000);
    EXPECT_EQ(view->GetScale(), zoom);

    // A view deleted while followed leaves nothing to disconnect from.
    // Told first, as the main window does, the view may then go.
    panel->SetSourceView(view);
    panel->SetSourceView(nullptr);
    views.clear();
    box->setValue(200);
    EXPECT_EQ(slider->value(), 20000);
}

// The main window hands in the pointer's scene point over the view; the
// magnifier looks at the document pixel there, twice the scene point at
// pixel ratio 2 (the next test runs this one in a program scaled by 2).
TEST_F(NavigatorPanelTest, TheMagnifierLooksAtTheDocumentPixelUnderThePointer)
{
    const int ratio = VLGuiTest::InScaledChild() ? 2 : 1;
    VLDocumentView* view = ShownView();
    ASSERT_EQ(view->GetPixelRatio(), ratio);
    panel->SetSourceView(view);
    auto* magnifier = panel->findChild<CameraView*>(QStringLiteral("m_pZoom"));
    ASSERT_NE(magnifier, nullptr);
    // The view rounds a point to its device pixels before it goes out.
    for (const QPointF& scene : {QPointF(0, 0), QPointF(120, 45), view->RatioRound(QPointF(333.7, 250.2))}) {
        panel->OnMouseMove(scene, Qt::NoButton);
        EXPECT_EQ(magnifier->GetLookPoint(), (scene * ratio).toPoint()) << scene.x() << ", " << scene.y();
    }
    panel->SetSourceView(nullptr);
    SettleRenders();
}

TEST_F(NavigatorPanelTest, TheMagnifierLooksAtDocumentPixelsInAProgramScaledByTwo)
{
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    const VLGuiTest::ChildRun run = VLGuiTest::RunScaledByTwo(
        QStringLiteral("NavigatorPanelTest.TheMagnifierLooksAtTheDocumentPixelUnderThePointer"), 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.constData();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.constData();
}

// A followed view may go without telling the panel first, with its
// displays still rendering its document: the panel lets it go before the
// document does, and the displays empty. Each tab renders its own display;
// a second view followed meanwhile stays followed until it goes too.
TEST_F(NavigatorPanelTest, AViewDeletedUnannouncedLeavesThePanelEmpty)
{
    auto* tabs = panel->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"));
    const auto remove = [this](VLDocumentView* view) {
        for (auto it = views.begin(); it != views.end(); ++it)
            if (it->get() == view) {
                views.erase(it);
                return;
            }
    };
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        tabs->setCurrentIndex(round % 3);
        VLDocumentView* first = ShownView();
        panel->SetSourceView(first);
        if (round % 2) {
            // The other order: a second view is followed, the first goes.
            VLDocumentView* second = ShownView();
            panel->SetSourceView(second);
            remove(first);
            SettleRenders();
            box->setValue(200);
            EXPECT_DOUBLE_EQ(second->GetScale(), 2.0) << "still followed";
            first = second;
        }
        emit DocumentOf(first)->CompositionChanged(QRect(0, 0, 1000, 800));
        remove(first);
        SettleRenders();
        EXPECT_TRUE(navigator->GetThumbnail().isNull());
        box->setValue(300);
        EXPECT_EQ(slider->value(), 30000);
        panel->SetSourceView(nullptr);
    }
}

} // namespace

namespace {

// A panel that goes with the view it follows among its own children (its
// displays are gone by the time the view leaves) hears nothing from it.
TEST_F(NavigatorPanelTest, APanelGoingWithAFollowedChildViewHearsNothingFromIt)
{
    VLDocumentView* view = ShownView();
    for (auto& held : views)
        if (held.get() == view)
            (void)held.release();
    view->setParent(panel.get());
    panel->SetSourceView(view);
    SettleRenders();
    QPointer<VLDocumentView> watched(view);
    panel.reset();
    EXPECT_TRUE(watched.isNull());
}

} // namespace
