// The colour picker in a real document window: clicks through the viewport
// set the foreground colour, the sampling positions and averages, the
// opacity read-outs, the delivery by modifiers and Alt over the brush.
#include "VLWorkshopFixtures.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLWorkshop.h"
#include "KestAppKeyHook.h"
#include "MainWindow.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLBrushTool.h"
#include "VLColorPickerTool.h"
#include "VLColorPickerToolbar.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLToolWidgetManager.h"
#include "VLZoomPanel.h"
#include "CameraView.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <atomic>

namespace {

// Fixture for the picker tests. SetUp loads the picker, and the brush when withBrush is set, puts
// a document with known pixels into a real window, activates one tool and leaves both colours
// white. Tests then send mouse events to the viewport or call PickAt and SampleAt directly, and
// read the outcome from VLApplication's colours and from the toolbar's labels. No test needs to
// find the tools itself.
class ColorPickerTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // Written before Load creates the tools, so that a tool reads these values and not what an
        // earlier test left behind. Size 0 is the point sample, which the menu test expects to
        // find checked at the start.
        VLApplication::SetUserValue("ColorPickerTool/Active", false);
        VLApplication::SetUserValue("ColorPickerTool/Size", 0);
        VLApplication::SetUserValue("ColorPickerTool/Mode", 1);
        std::vector<VLGeneralToolRow> rows = {{"Color picker", []() -> VLGeneralTool* { return new VLColorPickerTool; }}};
        // withBrush is read here, so a derived fixture must set it before SetUp runs. Setting it
        // in a test body would be too late, and brush would stay null.
        if (withBrush)
            rows.push_back({"Brush Tool", []() -> VLGeneralTool* { return new VLBrushTool; }});
        Load(rows);
        for (VLGeneralTool* tool : workshop->GetTools()) {
            if (auto* found = qobject_cast<VLColorPickerTool*>(tool))
                picker = found;
            if (auto* found = qobject_cast<VLBrushTool*>(tool))
                brush = found;
        }
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use picker and
        // bar without checking for null.
        ASSERT_TRUE(picker);
        bar = picker->GetPickerBar();
        ASSERT_TRUE(bar);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(40, 30));
        // Transparent but for red columns 0 to 2, a blue pixel at (39, 29) and a
        // half-opaque green one at (20, 10), an alpha-1 grey at (21, 10).
        VLImageRGBA32 image(40, 30);
        // The fill covers the whole image, so it has to come before the single pixels are set.
        image.Fill(KTRGBA32i(0, 0, 0, 0));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 3; ++x)
                image.SetPixel(x, y, KTRGBA32i(200, 10, 10, 255));
        image.SetPixel(39, 29, KTRGBA32i(10, 10, 220, 255));
        image.SetPixel(20, 10, KTRGBA32i(10, 180, 10, 128));
        image.SetPixel(21, 10, KTRGBA32i(90, 90, 90, 1));
        // Inserted at index 1, the index the magnifier test expects for the current layer. For all
        // layers it expects index 0.
        ASSERT_TRUE(document->InsertLayerWithImage("Picture", image, QPoint(0, 0), 0, 1.0, 1));
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(200, 160);
        // At factor 1 one view pixel covers one document pixel, and the 200 by 160 view has room
        // for the whole 40 by 30 canvas, so clicks can reach every pixel without scrolling.
        view->SetFactor(1.0, QPointF(0, 0));
        // The cast gives both branches of the conditional a common type. Pointers to the two tool
        // classes do not convert to each other.
        ASSERT_TRUE(Activate(withBrush ? static_cast<VLUserInteractionTool*>(brush) : picker));
        // White occurs nowhere in the picture, so any delivered sample shows as a change. It is
        // set after the activation, so nothing done while switching tools can alter the starting
        // colours.
        VLApplication::SetForeground(Qt::white);
        VLApplication::SetBackground(Qt::white);
    }

    void Key(int key, bool press)
    {
        // Called only for its effect, as the result is dropped: the hook has to be there before
        // the key event goes out.
        KestAppKeyHook::instance();
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and a test can
        // check the tool's state right after Key.
        QCoreApplication::sendEvent(view, &event);
    }

    QString Text(const char* name) const
    {
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String(name))
                return label->text();
        // A missing label gives a text that is not empty, so the tests that expect an empty
        // read-out fail on a renamed label instead of passing by accident.
        return QStringLiteral("<none>");
    }

    // The pointer moved over the viewport, no button held.
    void Hover(const QPointF& scene)
    {
        // mapFromScene rounds to whole view pixels, so the tool may see a slightly different scene
        // point from the one asked for. Seen repeats this rounding for the expected value.
        const QPoint at = view->mapFromScene(scene);
        QMouseEvent event(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }

    // The pixel the tool samples for a pointer sent at that scene point.
    QPoint Seen(const QPointF& scene) const
    {
        // Goes to view coordinates and back, as a sent event does, and then applies the tool's own
        // PixelOf. Comparing with the plain scene point could be off by a pixel.
        return VLColorPickerTool::PixelOf(view->mapToScene(view->mapFromScene(scene)));
    }

    // Looks the camera up by object name. The result is null both without a magnifier and without
    // a child of that name, so tests assert it before they read from it.
    CameraView* Magnifier() const
    {
        return picker->GetMagnifier() ? picker->GetMagnifier()->findChild<CameraView*>(QStringLiteral("m_pCamera"))
                                      : nullptr;
    }

    bool withBrush = false;
    VLColorPickerTool* picker = nullptr;
    // Stays null unless withBrush was set before SetUp.
    VLBrushTool* brush = nullptr;
    VLColorPickerToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

TEST_F(ColorPickerTest, AClickOnTheCanvasSetsTheForegroundColour)
{
    // Column 0 lies in the red stripe. The background is checked as well, to show that a plain
    // click changes one colour only.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(0.5, 5.5)));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));
    // The right button picks nothing.
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->mapFromScene(QPointF(39.5, 29.5)));
    // The right click went to the blue pixel at (39, 29), so a pick by that button would have
    // replaced the red.
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
}

TEST_F(ColorPickerTest, PositionsJustLeftOfTheCanvasSampleColumnZeroOrNothing)
{
    // A plain floor would give -1 here and -2 on the next line. A coordinate a hair left of the
    // canvas has to count as column 0, while one a whole pixel further out must stay negative and
    // so outside.
    EXPECT_EQ(VLColorPickerTool::PixelOf(-0.0005), 0);
    EXPECT_EQ(VLColorPickerTool::PixelOf(-1.0005), -1);
    EXPECT_EQ(VLColorPickerTool::PixelOf(3.9), 3);
    picker->PickAt(QPointF(-0.0005, 3.0));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
    EXPECT_EQ(Text("m_pR"), QStringLiteral("200"));
    // Back to white, so that the red of the first pick cannot be mistaken for a result of the
    // second.
    VLApplication::SetForeground(Qt::white);
    picker->PickAt(QPointF(-1.0005, 3.0));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::white));
    // The label held "200" after the first pick, so an empty text shows that a miss clears the old
    // read-out and does not just skip the update.
    EXPECT_TRUE(Text("m_pR").isEmpty());
    EXPECT_TRUE(Text("m_pXPos").isEmpty());
}

TEST_F(ColorPickerTest, AnAverageNearACornerCountsOnlyOpaquePixelsInside)
{
    bar->SetSize(VLColorPickerTool::Average7);
    // The 7x7 window around pixel (38, 28) spans columns 35 to 41 and rows 25 to 31. Only 5 by 5
    // of it lies on the canvas, and of those 25 pixels only the blue one at (39, 29) has any
    // alpha. Counting the transparent ones would darken the colour or lower its alpha.
    const VLColorPickerTool::Sample sample = picker->SampleAt(QPointF(38.2, 28.7));
    ASSERT_TRUE(sample.color.isValid());
    EXPECT_EQ(sample.color, QColor(10, 10, 220, 255));
}

TEST_F(ColorPickerTest, OpacityReadOutsAndWhatIsDelivered)
{
    struct Case
    {
        QPointF at;
        QString opacity;
        bool delivered;
    };
    // Alpha 128 of 255 is 50.2 percent and alpha 1 is 0.4 percent, shown as 0%. The second case is
    // still delivered, so delivery depends on the alpha being above zero, not on the text. A fully
    // transparent pixel gives an empty text and no delivery.
    const Case cases[] = {
        {QPointF(20.5, 10.5), QStringLiteral("50%"), true},
        {QPointF(21.5, 10.5), QStringLiteral("0%"), true},
        {QPointF(30.5, 20.5), QString(), false},
    };
    for (const Case& c : cases) {
        VLApplication::SetForeground(Qt::white);
        picker->PickAt(c.at);
        EXPECT_EQ(Text("m_pOpacity"), c.opacity) << c.at.x();
        EXPECT_EQ(VLApplication::GetForeground() != QColor(Qt::white), c.delivered) << c.at.x();
        // The foreground is opaque even after the half-opaque green was picked: the pixel's alpha
        // goes to the read-out, not into the colour.
        EXPECT_EQ(VLApplication::GetForeground().alpha(), 255);
    }
    EXPECT_EQ(VLColorPickerTool::OpacityText(255), QStringLiteral("100%"));
}

TEST_F(ColorPickerTest, AltSetsTheBackgroundWhenThePickerWasChosen)
{
    // Alt is sent as a key and also given as the click's modifier, because the synthetic click
    // does not take its modifiers from the earlier key event. With the picker chosen by the user,
    // Alt redirects the pick to the background. AltOverTheBrushPicksTheForegroundUntilLetGo covers
    // the other meaning.
    Key(Qt::Key_Alt, true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, view->mapFromScene(QPointF(0.5, 5.5)));
    Key(Qt::Key_Alt, false);
    EXPECT_EQ(VLApplication::GetBackground(), QColor(200, 10, 10));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::white));
}

TEST_F(ColorPickerTest, TheDockMagnifiesTheSampledSourceAtTheSampledPixel)
{
    EXPECT_EQ(picker->GetID(), QStringLiteral("{B0000000-0000-0000-0000-000000000014}"));
    ASSERT_NE(Magnifier(), nullptr);
    EXPECT_EQ(VLToolWidgetManager::CurrentUID(), QStringLiteral("Color picker"));
    EXPECT_EQ(picker->GetMagnifier()->GetZoomValue(), 2);
    EXPECT_EQ(Magnifier()->GetDocument(), document);
    EXPECT_EQ(Magnifier()->GetLayerIndex(), 0u);
    Hover(QPointF(20.5, 10.5));
    EXPECT_EQ(Magnifier()->GetLookPoint(), Seen(QPointF(20.5, 10.5)));

    // The current layer: the magnifier shows that layer, and nothing while
    // no single layer is current.
    bar->SetMode(VLColorPickerTool::CurrentLayer);
    ASSERT_EQ(picker->GetCurrentLayerIndex(), 1);
    EXPECT_EQ(Magnifier()->GetDocument(), document);
    EXPECT_EQ(Magnifier()->GetLayerIndex(), 1u);
    // Without a selected layer the current-layer mode has no source, so the magnifier must let go
    // of the document. Returning to all layers below brings it back although still no layer is
    // selected.
    view->GetLayerSelection()->clearSelection();
    EXPECT_EQ(Magnifier()->GetDocument(), nullptr);
    bar->SetMode(VLColorPickerTool::AllLayers);
    EXPECT_EQ(Magnifier()->GetDocument(), document);
    EXPECT_EQ(Magnifier()->GetLayerIndex(), 0u);
}

TEST_F(ColorPickerTest, TheRightClickMenuAndTheBarShowOneSampleSize)
{
    QMenu* menu = picker->GetSampleMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*>& actions = picker->GetSampleActions();
    // Asserted, because the at() calls below need four entries. The tests also rely on the sample
    // size values being the positions in this list.
    ASSERT_EQ(actions.size(), 4);
    const QStringList texts = {"Point sample", "3x3 average", "5x5 average", "7x7 average"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(actions.at(i)->text(), texts.at(i));
        EXPECT_TRUE(actions.at(i)->isCheckable());
    }
    EXPECT_TRUE(actions.at(VLColorPickerTool::PointSample)->isChecked());

    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->mapFromScene(QPointF(10.5, 10.5)));
    // Visible as soon as the click returns, so the menu has to open without blocking. A menu run
    // in its own event loop would hold the test at the click.
    EXPECT_TRUE(menu->isVisible());
    actions.at(VLColorPickerTool::Average5)->trigger();
    // Triggering an action from code does not close the menu, so it is hidden by hand.
    menu->hide();
    EXPECT_EQ(bar->GetSize(), int(VLColorPickerTool::Average5));
    EXPECT_FALSE(actions.at(VLColorPickerTool::PointSample)->isChecked());

    // The other direction, from the bar to the menu. Both sizes differ from the one set before
    // them, so each pass has to move the check mark, and the inner loop proves that exactly one
    // action carries it.
    for (int size : {int(VLColorPickerTool::Average7), int(VLColorPickerTool::PointSample)}) {
        bar->SetSize(size);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(actions.at(i)->isChecked(), i == size) << size << " " << i;
    }
}

TEST_F(ColorPickerTest, AStyleStateChangeSamplesAgainUnderAStillPointer)
{
    Hover(QPointF(10.5, 5.5));
    // Hover only sends an event and leaves the system cursor where it was. The cursor is put at
    // the same spot for the new sample, and the ASSERT below stops the test where the platform
    // does not let it be moved.
    QCursor::setPos(view->viewport()->mapToGlobal(view->mapFromScene(QPointF(10.5, 5.5))));
    ASSERT_EQ(view->viewport()->mapFromGlobal(QCursor::pos()), view->mapFromScene(QPointF(10.5, 5.5)));
    // Pixel (10, 5) is transparent in the picture, so the read-out starts empty and any later text
    // must come from the cover.
    EXPECT_TRUE(Text("m_pR").isEmpty());
    // The pixel changes under the pointer without a pointer event.
    VLImageRGBA32 image(40, 30);
    image.Fill(KTRGBA32i(30, 60, 90, 255));
    ASSERT_TRUE(document->InsertLayerWithImage("Cover", image, QPoint(0, 0), 0, 1.0, 2));
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    // Rebuilding the composition alone does not sample again. The signal emitted next is what
    // does.
    EXPECT_TRUE(Text("m_pR").isEmpty());
    emit document->StyleStateChanged(true);
    EXPECT_EQ(Text("m_pR"), QStringLiteral("30"));
    EXPECT_EQ(Text("m_pB"), QStringLiteral("90"));
    EXPECT_EQ(Magnifier()->GetLookPoint(), Seen(QPointF(10.5, 5.5)));
}

class ColorPickerFromBrushTest : public ColorPickerTest
{
protected:
    // Set in the constructor because the test framework calls SetUp after construction, and SetUp
    // decides by this flag which tools to load and activate.
    ColorPickerFromBrushTest() { withBrush = true; }
};

TEST_F(ColorPickerFromBrushTest, AltOverTheBrushPicksTheForegroundUntilLetGo)
{
    ASSERT_TRUE(brush);
    ASSERT_TRUE(brush->IsActive());
    Key(Qt::Key_Alt, true);
    // Holding Alt lends the canvas to the picker. The click then sets the foreground, unlike Alt
    // with a picker the user chose, and the release hands the canvas back to the brush.
    EXPECT_TRUE(picker->IsActive());
    EXPECT_FALSE(brush->IsActive());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, view->mapFromScene(QPointF(0.5, 5.5)));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));
    Key(Qt::Key_Alt, false);
    EXPECT_FALSE(picker->IsActive());
    EXPECT_TRUE(brush->IsActive());
}

TEST_F(ColorPickerFromBrushTest, ThePickerReportsItsUseAsPickerAndLeavesTheMagnifierEmptyWhenLeft)
{
    auto service = std::make_shared<RecordingUsageService>();
    VLStatisticsService::Install(service);
    workshop->OnUIReady();
    ASSERT_TRUE(Activate(picker));
    const QJsonObject expected{{"event", "tool_color_picker"}, {"properties", QJsonObject{{"type", "Picker"}}}};
    EXPECT_EQ(service->Next(), expected);
    // Detaches the recorder, so that events from the rest of this test and from later ones do not
    // reach it.
    VLStatisticsService::Install(nullptr);
    ASSERT_NE(Magnifier(), nullptr);
    EXPECT_EQ(Magnifier()->GetDocument(), document);
    // Leaving the picker must drop the magnifier's document, or the dock would go on showing a
    // source that no tool samples.
    ASSERT_TRUE(Activate(brush));
    EXPECT_EQ(Magnifier()->GetDocument(), nullptr);
}

TEST_F(ColorPickerTest, ModifiersChooseWhereTheColourGoes)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        QColor foreground;
        QColor background;
    };
    const QColor red(200, 10, 10);
    // Only no modifier and Alt alone deliver. Control, or Alt together with Shift, changes neither
    // colour, so testing just whether Alt is among the modifiers would break the last row.
    const Case cases[] = {
        {Qt::NoModifier, red, Qt::white},
        {Qt::AltModifier, Qt::white, red},
        {Qt::ControlModifier, Qt::white, Qt::white},
        {Qt::AltModifier | Qt::ShiftModifier, Qt::white, Qt::white},
    };
    for (const Case& c : cases) {
        // Both colours are reset for each row, since a row that delivers nothing could otherwise
        // inherit the red of the row before.
        VLApplication::SetForeground(Qt::white);
        VLApplication::SetBackground(Qt::white);
        picker->PickAt(QPointF(1.5, 3.5), c.modifiers);
        EXPECT_EQ(VLApplication::GetForeground(), c.foreground) << int(c.modifiers);
        EXPECT_EQ(VLApplication::GetBackground(), c.background) << int(c.modifiers);
    }
}

} // namespace
