// The brush tool base on a real document, window and undo stack, painted
// through the real tool routing with the test tool: where a stroke may
// begin, what a stroke holds and gives back, one history row per stroke,
// masks and selections, the main brush plug-in's paths, the eraser end, the
// airbrush, activations, and strokes that cannot begin.

#include "VLBrushToolTestSupport.h"
#include "VLHistoryWaits.h"

#include "IBrushAirbrush.h"
#include "IBrushFactory.h"
#include "IBrushShapeDynamics.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTInputLine.h"
#include "KTDialog.h"
#include "KTKernelTesting.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "LayersWidget.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLBrushPlugin.h"
#include "VLBrushSettings.h"
#include "VLBrushToolManager.h"
#include "VLBrushToolbar.h"
#include "BrushGeneralPreviewList.h"
#include "BrushGraphicsItem.h"
#include "BrushPreview.h"
#include "BrushView.h"
#include "SelectBrushWidget.h"
#include "VLBrushPanel.h"
#include "VLBrushTipShape.h"
#include "VLSmallBrushSettings.h"
#include <QSpinBox>
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLToolGroupManager.h"
#include "VLWorkshop.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace VLBrushToolTest;

namespace {

constexpr quint32 White = 0xFFFFFFFFu;
constexpr quint32 Black = 0xFF000000u;

int Alpha(quint32 pixel)
{
    return int(pixel >> 24);
}
int Red(quint32 pixel)
{
    return int((pixel >> 16) & 0xFF);
}

class BrushToolBaseTest : public BrushToolTest
{
protected:
    void SetUp() override
    {
        BrushToolTest::SetUp();
        ASSERT_NE(tool, nullptr);
        WhiteDocument(QSize(200, 150));
        GivePresets({MakePreset(10)});
        ASSERT_TRUE(Activate(tool));
    }

    KestUndoStack* History() const { return View()->GetHistory(); }
    KTDocumentModel* Model() const { return View()->GetModel(); }
    // The tool's bar at full opacity, so a stroke's pixels are the colour.
    void FullOpacity()
    {
        auto* bar = qobject_cast<VLBrushToolbar*>(tool->GetBrushToolBar());
        ASSERT_NE(bar, nullptr);
        bar->SetOpacity(100);
    }
    // A case of its own: a fresh white picture with the tool active at full
    // opacity.
    void FreshCase()
    {
        WhiteDocument(QSize(200, 150));
        ASSERT_TRUE(Activate(tool));
        FullOpacity();
    }
    void SelectRow(int row)
    {
        View()->GetLayerSelection()->select(Model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Nothing the stroke held is still held.
    void ExpectNothingHeld()
    {
        EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Idle);
        EXPECT_FALSE(document->GetLockState());
        EXPECT_FALSE(document->IsInteractiveEdit());
        EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled());
        if (LayersWidget* layers = LayersWidget::GetInstance()) {
            EXPECT_FALSE(layers->IsStylizationBlocked());
        }
        EXPECT_TRUE(tool->IsAllowChange());
        EXPECT_FALSE(History()->IsBusy());
    }
};

TEST_F(BrushToolBaseTest, CanPaintNeedsOneUnlockedRasterLayerOrAMaskAsTheTarget)
{
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), 2));
    struct Case
    {
        const char* what;
        int row;      // -1: no single layer
        uint locks;   // of layer 1
        bool mask;    // the text layer's mask is the target
        bool expected;
    };
    const Case cases[] = {
        {"raster", 0, 0, false, true},
        {"no single layer", -1, 0, false, false},
        {"image pixels locked", 0, KTDocumentInterface::FlagLockImagePixels, false, false},
        {"all locked", 0, KTDocumentInterface::FlagLockAll, false, false},
        {"transparency locked", 0, KTDocumentInterface::FlagLockTransparentPixels, false, true},
        {"text layer", 1, 0, false, false},
        {"text layer, its mask", 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document->SetLayerLocks(1, c.locks);
        // The model's row r is layer index r + 1.
        if (c.row < 0)
            View()->GetLayerSelection()->clearSelection();
        else
            SelectRow(c.row);
        if (c.mask) {
            VLImageRGBA32 mask(200, 150);
            mask.Fill(KTRGBA32i(White));
            ASSERT_TRUE(document->HasLayerMask(2) || document->CreateLayerMask(2, mask, false));
            Model()->SetMaskSelected(1, true);
        }
        EXPECT_EQ(tool->CanPaint(QPointF(10, 10)), c.expected);
        document->SetLayerLocks(1, 0);
    }
}

TEST_F(BrushToolBaseTest, AStrokeIsOneHistoryRowThatUndoesAndRedoesAndGivesBackWhatItHeld)
{
    QSignalSpy locked(document, &KTDocumentInterface::Locked);
    QSignalSpy unlocked(document, &KTDocumentInterface::Unlocked);
    QSignalSpy about(document, &KTDocumentInterface::AboutRequesAdditionalLayer);
    const int rows = History()->count();

    Press(QPointF(40, 60));
    EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Painting);
    EXPECT_TRUE(document->GetLockState());
    EXPECT_TRUE(document->IsInteractiveEdit());
    EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled()) << "the program's keys stay on";
    EXPECT_FALSE(tool->IsAllowChange()) << "the tool stays while the pen paints";
    EXPECT_EQ(about.size(), 1);
    MoveTo(QPointF(100, 60));
    MoveTo(QPointF(160, 60));
    ASSERT_TRUE(Release(QPointF(160, 60)));

    ExpectNothingHeld();
    EXPECT_EQ(locked.size(), 1);
    EXPECT_EQ(unlocked.size(), 1);
    EXPECT_EQ(tool->steps, QStringList({"prepare", "completed"}));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Test stroke"));
    // The technical layer went with the commit.
    EXPECT_EQ(document->GetAdditionalLayerImage(1), nullptr);

    EXPECT_EQ(Pixel(100, 60), Black);
    EXPECT_EQ(Pixel(100, 90), White);
    EXPECT_EQ(Pixel(20, 60), White);
    History()->undo();
    EXPECT_EQ(Pixel(100, 60), White);
    History()->redo();
    EXPECT_EQ(Pixel(100, 60), Black);
}

TEST_F(BrushToolBaseTest, AMaskStrokeChangesOnlyTheMask)
{
    VLImageRGBA32 mask(200, 150);
    mask.Fill(KTRGBA32i(White));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    Model()->SetMaskSelected(0, true);
    ASSERT_TRUE(tool->IsMaskSelected());
    const VLImageRGBA32 before = Layer(1);
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(40, 60), QPointF(160, 60)}));
    ExpectNothingHeld();
    ASSERT_EQ(History()->count(), rows + 1);
    const VLImageRGBA32 after = Layer(1);
    EXPECT_EQ(after.GetPixel(100, 60).value, before.GetPixel(100, 60).value);
    const VLImageRGBA32* painted = document->GetLayerMask(1);
    ASSERT_NE(painted, nullptr);
    const QRect maskRect = document->GetMaskRect(1);
    // A mask reveals by its alpha; black hides.
    EXPECT_EQ(Alpha(painted->GetPixel(100 - maskRect.left(), 60 - maskRect.top()).value), 0);
    EXPECT_EQ(Alpha(painted->GetPixel(100 - maskRect.left(), 100 - maskRect.top()).value), 255);
    History()->undo();
    EXPECT_EQ(Alpha(document->GetLayerMask(1)->GetPixel(100 - maskRect.left(), 60 - maskRect.top()).value), 255);
}

TEST_F(BrushToolBaseTest, ASelectionKeepsEveryChangeInsideIt)
{
    VLImageRGBA32 selection(200, 150);
    for (int y = 40; y < 80; ++y)
        for (int x = 80; x < 120; ++x)
            selection.SetPixel(x, y, KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(selection, QPoint(0, 0));
    ASSERT_TRUE(document->HasSelection());
    ASSERT_TRUE(Stroke({QPointF(20, 60), QPointF(180, 60)}));
    ExpectNothingHeld();
    EXPECT_EQ(Pixel(100, 60), Black);
    EXPECT_EQ(Pixel(60, 60), White);
    EXPECT_EQ(Pixel(150, 60), White);
}

// The picture shown after the stroke is the document's: the paint outside
// the selection is neither in the layer nor in the composite (the layers
// panel redraws the layer's row while the stroke runs).
TEST_F(BrushToolBaseTest, AfterAStrokeInASelectionTheCompositeShowsOnlyThePaintInside)
{
    // A marquee's mask covers the selection's bounds only, at their place.
    VLImageRGBA32 selection(40, 40);
    selection.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(selection, QPoint(80, 40));
    ASSERT_TRUE(Stroke({QPointF(20, 60), QPointF(100, 60)}));
    ExpectNothingHeld();
    ASSERT_EQ(Pixel(100, 60), Black);
    ASSERT_EQ(Pixel(40, 60), White);
    const VLImageRGBA32 composite = SettledComposite();
    ASSERT_FALSE(composite.IsEmpty());
    EXPECT_EQ(composite.GetPixel(100, 60).value, Black);
    EXPECT_EQ(composite.GetPixel(40, 60).value, White);
    EXPECT_EQ(composite.GetPixel(70, 60).value, White);
}

TEST_F(BrushToolBaseTest, TheMainBrushPlugInPaintsAPathAsOneStep)
{
    VLBrushPlugin* main = VLBrushToolManager::GetInstance()->GetMainBrushPlugin();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetPluginTranslatableName(), QStringLiteral("Test brush"));
    const int rows = History()->count();
    QPainterPath path(QPointF(30, 30));
    path.lineTo(QPointF(170, 30));
    ASSERT_TRUE(main->PaintPath(path));
    ASSERT_TRUE(WaitForCommit());
    ExpectNothingHeld();
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(Pixel(100, 30), Black);
}

TEST_F(BrushToolBaseTest, WithoutAPresetNothingIsPaintedAndTheLogSaysSo)
{
    LogCapture log;
    tool->GetBrushToolBar()->SetCurrentBrushIndex(5);
    const int rows = History()->count();
    Press(QPointF(40, 60));
    EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Idle);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(40, 60)));
    EXPECT_TRUE(log.Has(QStringLiteral("EMPTY CURRENT BRUSH")));
    ExpectNothingHeld();
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(Pixel(40, 60), White);
}

TEST_F(BrushToolBaseTest, ThePensEraserEndErasesAtTheBarsOpacityThenTheTipPaintsAgain)
{
    ASSERT_TRUE(Stroke({QPointF(20, 60), QPointF(180, 60)}));
    ASSERT_EQ(Pixel(100, 60), Black);
    const int made = tool->created;
    FullOpacity();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(PenStroke({QPointF(100, 20), QPointF(100, 100)}, {1.0, 1.0}, true));
    ExpectNothingHeld();
    EXPECT_EQ(Alpha(Pixel(100, 60)), 0);
    EXPECT_EQ(Alpha(Pixel(100, 40)), 0);
    EXPECT_EQ(Pixel(40, 60), Black);
    // The pen's tip (or the mouse) paints with the tool's own function again.
    ASSERT_TRUE(Stroke({QPointF(60, 100), QPointF(140, 100)}));
    EXPECT_EQ(tool->created, made + 1);
    EXPECT_EQ(Pixel(100, 100), Black);
}

// The pen's eraser end when the system cannot make its painter's thread
// (the address space used up): the stroke says so, holds and paints
// nothing; once a thread can be made, the eraser end and the tip paint.
TEST_F(BrushToolBaseTest, AStrokeWhosePainterThreadCannotBeMadeIsToldAndChangesNothing)
{
    ASSERT_TRUE(Stroke({QPointF(20, 60), QPointF(180, 60)}));
    ASSERT_EQ(Pixel(100, 60), Black);
    FullOpacity();
    if (HasFatalFailure())
        return;
    const int rows = History()->count();
    KTKernelTesting::Reset();
    VLBrushPainter::SetThreadStartForTesting([](QThread*) {});
    const bool ended = PenStroke({QPointF(100, 20), QPointF(100, 100)}, {1.0, 1.0}, true);
    VLBrushPainter::SetThreadStartForTesting(nullptr);
    ASSERT_TRUE(ended);
    ExpectNothingHeld();
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(Pixel(100, 60), Black);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().first().text,
              QStringLiteral("Not enough memory to continue. Please close some files."));

    ASSERT_TRUE(PenStroke({QPointF(100, 20), QPointF(100, 100)}, {1.0, 1.0}, true));
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(Alpha(Pixel(100, 60)), 0);
    ASSERT_TRUE(Stroke({QPointF(60, 100), QPointF(140, 100)}));
    EXPECT_EQ(Pixel(100, 100), Black);
}

TEST_F(BrushToolBaseTest, TheEraserEndPaintsTheBackgroundWhereTransparencyIsLocked)
{
    document->SetLayerLocks(1, KTDocumentInterface::FlagLockTransparentPixels);
    const QColor old = VLApplication::GetBackground();
    VLApplication::SetBackground(QColor(0, 0, 255));
    ASSERT_TRUE(PenStroke({QPointF(100, 20), QPointF(100, 100)}, {1.0, 1.0}, true));
    VLApplication::SetBackground(old);
    EXPECT_EQ(Pixel(100, 60), 0xFF0000FFu);
}

TEST_F(BrushToolBaseTest, ARestingAirbrushAddsOneDabPerTickAndAFullOneRunsNoTimer)
{
    auto* bar = qobject_cast<VLBrushToolbar*>(tool->GetBrushToolBar());
    ASSERT_NE(bar, nullptr);
    // Light dabs, so each one shows: 10 % flow, airbrush at 50 %: 0.05 a dab.
    IBrush* preset = tool->GetPresets().first();
    auto* air = dynamic_cast<IBrushAirbrush*>(preset);
    ASSERT_NE(air, nullptr);
    air->SetEnabled(true);
    air->SetIntensity(100);
    Press(QPointF(50, 50));
    EXPECT_FALSE(tool->IsAirbrushRunning());
    ASSERT_TRUE(Release(QPointF(50, 50)));
    const int full = Red(Pixel(50, 50));

    air->SetIntensity(50);
    Press(QPointF(120, 50));
    EXPECT_TRUE(tool->IsAirbrushRunning());
    ASSERT_TRUE(Release(QPointF(120, 50)));
    const int one = Red(Pixel(120, 50));

    Press(QPointF(150, 100));
    for (int tick = 0; tick < 10; ++tick)
        tool->AirbrushTick();
    ASSERT_TRUE(Release(QPointF(150, 100)));
    const int eleven = Red(Pixel(150, 100));
    EXPECT_EQ(full, 0);
    // One dab at half the flow, then eleven: 255 (1 - a)^n.
    EXPECT_NEAR(one, 128, 2);
    EXPECT_NEAR(eleven, 0, 2);
    EXPECT_FALSE(tool->IsAirbrushRunning());
}

TEST_F(BrushToolBaseTest, ThreeActivationsLeaveEveryLinkAndShortcutOnce)
{
    VLBrushToolbarWidget* bar = tool->GetBrushToolBar();
    VLBrushSettings* panel = bar->GetBrushes();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Activate(Tool(QStringLiteral("Other"))));
        EXPECT_FALSE(bar->HasShortcuts());
        ASSERT_TRUE(Activate(tool));
        EXPECT_TRUE(bar->HasShortcuts());
    }
    QList<IBrush*> presets = tool->GetPresets();
    presets << MakePreset(30);
    tool->SetPresets(presets);
    QSignalSpy changed(panel, &VLBrushSettings::CurrentBrushChanged);
    panel->SetCurrentBrush(presets.at(1));
    EXPECT_EQ(bar->GetCurrentBrushIndex(), 1);
    panel->SetCurrentBrush(presets.at(0));
    EXPECT_EQ(bar->GetCurrentBrushIndex(), 0);
}

// The picker, the bar's compact popup and the dock's preview, each read
// after a change made in another place: what activation links.
class BrushToolLinksTest : public BrushToolBaseTest
{
protected:
    void SetUp() override
    {
        BrushToolBaseTest::SetUp();
        small = MakePreset(10, 100);
        soft = MakePreset(30, 40);
        GivePresets({small, soft});
        ASSERT_TRUE(Activate(Tool(QStringLiteral("Other"))));
        ASSERT_TRUE(Activate(tool));
        panel = tool->GetBrushToolBar()->GetBrushes();
        popup = tool->GetBrushToolBar()->GetSmallBrushSettings();
        picker = tool->GetBrushPicker();
        dock = qobject_cast<VLBrushPanel*>(tool->GetBrushPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(dock, nullptr);
    }
    int Spin(QWidget* owner, const char* name) const
    {
        auto* spin = owner->findChild<QSpinBox*>(QLatin1String(name));
        return spin ? spin->value() : -1;
    }
    bool SpinEnabled(QWidget* owner, const char* name) const
    {
        auto* spin = owner->findChild<QSpinBox*>(QLatin1String(name));
        return spin && spin->isEnabled();
    }
    IBrush* PopupCurrent() const
    {
        auto* item = dynamic_cast<BrushItem*>(popup->BrushesList()->Current());
        return item && item->isSelected() ? item->Brush() : nullptr;
    }
    bool GridMarks(IBrush* brush) const
    {
        auto* page = panel->findChild<VLBrushTipShape*>();
        BrushGraphicsItem* item = page ? page->GetBrushView()->GetItem(brush) : nullptr;
        return item && item->isSelected();
    }
    int DockSize() const
    {
        const IBrush* shown = dock->GetPreview()->ShownBrush();
        return shown ? shown->GetSize() : -1;
    }
    VLBrushToolbar* Bar() const { return static_cast<VLBrushToolbar*>(tool->GetBrushToolBar()); }

    IBrush* small = nullptr;
    IBrush* soft = nullptr;
    VLBrushSettings* panel = nullptr;
    VLSmallBrushSettings* popup = nullptr;
    SelectBrushWidget* picker = nullptr;
    VLBrushPanel* dock = nullptr;
};

TEST_F(BrushToolLinksTest, ActivationFillsEveryListAndMarksTheCurrentBrush)
{
    EXPECT_EQ(popup->BrushesList()->Count(), 2);
    EXPECT_NE(popup->BrushesList()->ItemOf(soft), nullptr);
    EXPECT_EQ(PopupCurrent(), small);
    EXPECT_EQ(picker->View()->BrushCount(), 2);
    EXPECT_EQ(picker->CurrentBrush(), small);
    EXPECT_TRUE(SpinEnabled(picker, "m_pSizeSpin"));
    EXPECT_TRUE(SpinEnabled(picker, "m_pHardnessSpin"));
    EXPECT_EQ(Spin(picker, "m_pSizeSpin"), 10);
    EXPECT_EQ(DockSize(), 10);
    EXPECT_TRUE(GridMarks(small));

    // The same tool again: the panel's brush is already current, so no
    // signal marks it; every list is refilled and still marks it.
    ASSERT_TRUE(Activate(tool));
    EXPECT_EQ(panel->GetCurrentBrush(), small);
    EXPECT_TRUE(GridMarks(small));
    EXPECT_EQ(PopupCurrent(), small);
    EXPECT_EQ(picker->CurrentBrush(), small);
    EXPECT_EQ(DockSize(), 10);

    // The right click on the canvas opens the picker with that brush.
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, ViewportPoint(QPointF(50, 50)));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->CurrentBrush(), small);
    picker->hide();
}

TEST_F(BrushToolLinksTest, ASizeSetInThePickerReachesTheBarThePopupAndTheDock)
{
    auto* spin = picker->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpin"));
    ASSERT_NE(spin, nullptr);
    spin->setValue(44);
    EXPECT_EQ(small->GetSize(), 44);
    EXPECT_EQ(Bar()->GetSize(), 44);
    EXPECT_EQ(Spin(popup, "m_pSizeSpn"), 44);
    EXPECT_EQ(DockSize(), 44);
}

TEST_F(BrushToolLinksTest, AChangeInThePanelReachesThePickerAndTheDock)
{
    panel->SetSize(25);
    EXPECT_EQ(small->GetSize(), 25);
    EXPECT_EQ(Spin(picker, "m_pSizeSpin"), 25);
    EXPECT_EQ(DockSize(), 25);
    panel->SetHardness(60);
    EXPECT_EQ(Spin(picker, "m_pHardnessSpin"), 60);
    EXPECT_EQ(Spin(popup, "m_pHardnessSpn"), 60);
}

TEST_F(BrushToolLinksTest, APickInOnePlaceIsMarkedInTheOthers)
{
    // A click in the popup's list.
    emit popup->BrushesList()->SelectBrush(soft);
    EXPECT_EQ(panel->GetCurrentBrush(), soft);
    EXPECT_EQ(tool->GetBrushToolBar()->GetCurrentBrushIndex(), 1);
    EXPECT_EQ(picker->CurrentBrush(), soft);
    EXPECT_EQ(Spin(picker, "m_pHardnessSpin"), 40);
    EXPECT_EQ(DockSize(), 30);
    EXPECT_EQ(PopupCurrent(), soft);

    // A pick in the picker's grid.
    picker->View()->SelectBrush(small);
    EXPECT_EQ(panel->GetCurrentBrush(), small);
    EXPECT_EQ(tool->GetBrushToolBar()->GetCurrentBrushIndex(), 0);
    EXPECT_EQ(PopupCurrent(), small);
    EXPECT_EQ(DockSize(), 10);

    // Another tool's activation cuts every link: the picker no longer follows.
    ASSERT_TRUE(Activate(Tool(QStringLiteral("Other"))));
    panel->SetCurrentBrush(soft);
    EXPECT_EQ(picker->CurrentBrush(), small);
}

TEST_F(BrushToolBaseTest, ARefusedTechnicalLayerOrAThrowLeaveTheDocumentUnlockedAndShortcutsOn)
{
    LogCapture log;
    const int rows = History()->count();
    // A refused technical layer: a layer the document does not have.
    tool->onPrepare = [this]() {
        tool->Function()->SetLayerIndex(40);
        return true;
    };
    Press(QPointF(50, 50));
    EXPECT_TRUE(log.Has(QStringLiteral("The document refused the stroke's technical layer.")));
    ExpectNothingHeld();
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(50, 50)));

    tool->onPrepare = []() -> bool { throw std::runtime_error("the paint function failed"); };
    Press(QPointF(50, 50));
    EXPECT_TRUE(log.Has(QStringLiteral("the paint function failed")));
    ExpectNothingHeld();
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(50, 50)));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(Pixel(50, 50), White);

    // The next stroke paints.
    tool->onPrepare = nullptr;
    ASSERT_TRUE(Stroke({QPointF(50, 50), QPointF(90, 50)}));
    EXPECT_EQ(History()->count(), rows + 1);
}

TEST_F(BrushToolBaseTest, AWindowClosedMidStrokeLosesNothingAndHoldsNothing)
{
    Press(QPointF(40, 60));
    MoveTo(QPointF(120, 60));
    ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Painting);
    main->GetDocumentArea()->CloseDocument(WindowOf(document));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (WindowOf(document)) {
        // The locked document's window stays while the stroke runs.
        ASSERT_TRUE(Release(QPointF(120, 60)));
        ExpectNothingHeld();
        EXPECT_EQ(Pixel(80, 60), Black);
    } else {
        EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Idle);
        EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled());
    }
}

TEST_F(BrushToolBaseTest, TheToolGoesMidStrokeWithoutHarm)
{
    Press(QPointF(40, 60));
    MoveTo(QPointF(120, 60));
    ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Painting);
    Unload();
    tool = nullptr;
    EXPECT_FALSE(document->GetLockState());
    EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled());
}

// A stroke whose release went where the tool never saw it (a window that
// came up over the canvas took the pointer) is not left open: the next move
// without the button, or the next press, ends it at its last point and it is
// recorded; the press then begins a stroke of its own.
TEST_F(BrushToolBaseTest, AStrokeWhoseReleaseWasLostEndsAtTheNextMoveOrPress)
{
    struct Case
    {
        const char* what;
        bool press;
    };
    for (const Case& c : {Case{"a move without the button", false}, Case{"a press", true}}) {
        SCOPED_TRACE(c.what);
        FreshCase();
        if (HasFatalFailure())
            return;
        const int rows = History()->count();
        Press(QPointF(20, 60));
        MoveTo(QPointF(180, 60));
        ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Painting);
        if (c.press) {
            Press(QPointF(20, 100));
            EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Painting) << "the press's own stroke";
            MoveTo(QPointF(180, 100));
            ASSERT_TRUE(Release(QPointF(180, 100)));
        } else {
            const QPoint at = ViewportPoint(QPointF(100, 120));
            QMouseEvent hover(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(Viewport(), &hover);
            EXPECT_NE(tool->GetPaintState(), VLBrushToolGeneral::Painting);
            ASSERT_TRUE(WaitForCommit());
        }
        ExpectNothingHeld();
        EXPECT_EQ(History()->count(), rows + (c.press ? 2 : 1));
        EXPECT_EQ(Pixel(100, 60), Black) << "the stroke, up to its last point";
        EXPECT_EQ(Pixel(100, 120), White) << "nothing to where the pointer came back";
        EXPECT_EQ(Pixel(100, 100), c.press ? Black : White);
    }
}

// What comes at once after a stroke's release, while the stroke still
// finishes (nothing waits between them): the stroke is recorded first, then
// what came is carried out.
TEST_F(BrushToolBaseTest, WhatComesWhileAStrokeFinishesIsCarriedOutOnceTheStrokeIsRecorded)
{
    struct Case
    {
        const char* what;
        std::function<void()> send;
        int steps; // the history's new rows, the stroke's among them
        std::function<void()> check;
    };
    SelectBrushWidget* picker = tool->GetBrushPicker();
    ASSERT_NE(picker, nullptr);
    const Case cases[] = {
        {"the pen's eraser end",
         [this] { EXPECT_TRUE(PenStroke({QPointF(100, 20), QPointF(100, 100)}, {1.0, 1.0}, true)); }, 2,
         [this] { EXPECT_EQ(Alpha(Pixel(100, 60)), 0); }},
        {"a path to paint",
         [this] {
             QPainterPath path(QPointF(30, 100));
             path.lineTo(QPointF(170, 100));
             EXPECT_TRUE(tool->PaintPath(path));
         },
         2, [this] { EXPECT_EQ(Pixel(100, 100), Black); }},
        {"another tool", [this] { EXPECT_TRUE(Activate(Tool(QStringLiteral("Other")))); }, 1,
         [this] { EXPECT_FALSE(tool->IsActive()); }},
        {"a right click", [this] { QTest::mouseClick(Viewport(), Qt::RightButton, {}, ViewportPoint(QPointF(50, 90))); },
         1, [picker] { EXPECT_TRUE(picker->isVisible()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshCase();
        if (HasFatalFailure())
            return;
        const int rows = History()->count();
        Press(QPointF(20, 60));
        MoveTo(QPointF(180, 60));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(180, 60)));
        ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Finishing);
        c.send();
        ASSERT_TRUE(WaitForCommit());
        EXPECT_EQ(History()->count(), rows + c.steps);
        EXPECT_EQ(Pixel(40, 60), Black) << "the stroke";
        c.check();
        picker->hide();
        ExpectNothingHeld();
    }
}

// Back-to-back rounds, each a stroke begun while the one before still
// finishes, then undo, redo and undo asked for at once (as Edit > Undo and
// its keys ask for them), end as made: each round is one undo, so the first
// stroke stays, and a redo brings back the last round's stroke. Each press
// comes while the steps of the round before still wait for its stroke: it
// waits behind them instead of being refused while they wait.
TEST_F(BrushToolBaseTest, BackToBackRoundsOfAStrokeAndUndoRedoUndoKeepTheFirstStroke)
{
    FreshCase();
    if (HasFatalFailure())
        return;
    const auto stroke = [this](int y) {
        Press(QPointF(20, y));
        MoveTo(QPointF(180, y));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(180, y)));
    };
    stroke(20);
    ASSERT_TRUE(WaitForCommit());
    const int first = History()->index();
    const int rounds[] = {60, 90, 120};
    for (int y : rounds) {
        SCOPED_TRACE(y);
        stroke(y);
        ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Finishing);
        History()->undo();
        History()->redo();
        History()->undo();
    }
    ASSERT_TRUE(WaitForLine());
    EXPECT_EQ(History()->index(), first);
    EXPECT_EQ(Pixel(100, 20), Black) << "the first stroke";
    for (int y : rounds)
        EXPECT_EQ(Pixel(100, y), White) << y;
    History()->redo();
    EXPECT_EQ(Pixel(100, 120), Black) << "the last round's stroke";
    EXPECT_EQ(Pixel(100, 60), White);
    ExpectNothingHeld();
}

// A press while a stroke is recorded waits behind the commands that waited
// for that stroke, and nothing of them is carried out inside it; one of
// them that asks a question (a close) takes the press with it, as the
// question would have: no stroke begins.
TEST_F(BrushToolBaseTest, APressTakenByTheQuestionOfACommandThatWaitedForTheStrokeBeginsNothing)
{
    FreshCase();
    if (HasFatalFailure())
        return;
    const int rows = History()->count();
    Press(QPointF(20, 20));
    MoveTo(QPointF(180, 20));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(180, 20)));
    ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Finishing);
    QObject window;
    bool asked = false;
    KTInputLine::Submit(&window, [&] {
        asked = true;
        KTDialog::NoteKeyTakingRun();
    });
    EXPECT_FALSE(asked) << "waits for the stroke";
    Press(QPointF(20, 90));
    EXPECT_FALSE(asked) << "nothing carried out inside the press";
    MoveTo(QPointF(180, 90));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(180, 90)));
    ASSERT_TRUE(WaitForLine());
    EXPECT_TRUE(asked);
    EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Idle) << "the question took the press";
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(Pixel(100, 20), Black);
    EXPECT_EQ(Pixel(100, 90), White);
    ExpectNothingHeld();
}

// A stroke begun at once after the release of one that still finishes, with
// the pen's other end, or as a path or with the mouse after an eraser
// stroke, paints through a painter's worker of its own: the finishing stroke
// is recorded first, then the new one once its own pixels are in (its row
// takes them back and brings them again), and a mouse stroke after them as
// well.
TEST_F(BrushToolBaseTest, AStrokeThatReplacesTheFinishingStrokesWorkerIsRecordedWithItsPixels)
{
    struct Case
    {
        const char* what;
        bool firstErases;                  // the pen's end of the finishing stroke
        std::function<void()> second;      // sent at once after that release
        std::function<bool()> secondShows; // the second stroke's pixels at (100, 90)
    };
    const QList<QPointF> down = {QPointF(100, 20), QPointF(100, 100)};
    auto erased = [this] { return Alpha(Pixel(100, 90)) == 0; };
    auto painted = [this] { return Pixel(100, 90) == Black; };
    const Case cases[] = {
        {"the eraser end right after a tip stroke", false, [&] { SendPenStroke(down, {1.0, 1.0}, true); }, erased},
        {"the tip right after an eraser stroke", true, [&] { SendPenStroke(down, {1.0, 1.0}, false); }, painted},
        {"a path to paint right after an eraser stroke", true,
         [this] {
             QPainterPath path(QPointF(100, 20));
             path.lineTo(QPointF(100, 100));
             EXPECT_TRUE(tool->PaintPath(path));
         },
         painted},
        {"the mouse right after an eraser stroke", true,
         [&] {
             Press(down.first());
             MoveTo(down.last());
             QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(down.last()));
         },
         painted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshCase();
        if (HasFatalFailure())
            return;
        auto firstShows = [&] { return c.firstErases ? Alpha(Pixel(40, 60)) == 0 : Pixel(40, 60) == Black; };
        const int rows = History()->count();
        SendPenStroke({QPointF(20, 60), QPointF(180, 60)}, {1.0, 1.0}, c.firstErases);
        ASSERT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Finishing);
        c.second();
        ASSERT_TRUE(WaitForCommit());
        EXPECT_EQ(History()->count(), rows + 2);
        EXPECT_TRUE(firstShows()) << "the finishing stroke";
        EXPECT_TRUE(c.secondShows()) << "the second stroke in the layer";
        History()->undo();
        EXPECT_EQ(Pixel(100, 90), White) << "the second stroke's row takes it back";
        EXPECT_TRUE(firstShows());
        History()->redo();
        EXPECT_TRUE(c.secondShows()) << "the second stroke's row brings it again";

        ASSERT_TRUE(Stroke({QPointF(20, 130), QPointF(180, 130)}));
        EXPECT_EQ(History()->count(), rows + 3);
        EXPECT_EQ(Pixel(40, 130), Black) << "the mouse stroke in the layer";
        History()->undo();
        EXPECT_EQ(Pixel(40, 130), White) << "the mouse stroke's row takes it back";
        History()->redo();
        EXPECT_EQ(Pixel(40, 130), Black) << "the mouse stroke's row brings it again";
        ExpectNothingHeld();
    }
}

// A press while the view's history waits for other work (a hold, as a long
// operation takes it, with an undo waiting behind it) begins nothing then,
// and the canvas shows the busy cursor meanwhile: begun, the stroke would be
// what that earlier undo takes back. It waits behind the undo: once the work
// is done the undo takes back the step before, then the press paints its
// stroke, and the brush cursor is back.
TEST_F(BrushToolBaseTest, APressWhileTheHistoryWaitsPaintsAfterTheStepsBeforeIt)
{
    ASSERT_TRUE(Stroke({QPointF(20, 60), QPointF(180, 60)}));
    const int row = History()->index();
    const Qt::CursorShape brushCursor = Viewport()->cursor().shape();
    ASSERT_NE(brushCursor, Qt::BusyCursor);
    {
        KestHistoryHold work(History());
        EXPECT_EQ(Viewport()->cursor().shape(), Qt::BusyCursor);
        History()->undo();
        Press(QPointF(100, 20));
        EXPECT_EQ(tool->GetPaintState(), VLBrushToolGeneral::Idle);
        MoveTo(QPointF(100, 100));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(100, 100)));
        EXPECT_EQ(Pixel(100, 40), White);
    }
    ASSERT_TRUE(WaitForLine());
    EXPECT_EQ(History()->index(), row) << "the undo, then the press's stroke";
    EXPECT_EQ(Pixel(40, 60), White) << "the step before taken back";
    EXPECT_EQ(Pixel(100, 40), Black) << "the stroke painted after it";
    EXPECT_EQ(Viewport()->cursor().shape(), brushCursor);
    ExpectNothingHeld();
}

// End to end: a white document in a real window, strokes as a user paints.
TEST_F(BrushToolBaseTest, ASelfCrossingStrokeAtHalfOpacityComposesOnce)
{
    auto* bar = qobject_cast<VLBrushToolbar*>(tool->GetBrushToolBar());
    bar->SetOpacity(50);
    ASSERT_TRUE(Stroke({QPointF(40, 75), QPointF(160, 75), QPointF(100, 20), QPointF(100, 130)}));
    // Where the stroke crosses itself it is no darker than elsewhere.
    EXPECT_NEAR(Red(Pixel(100, 75)), 128, 2);
    EXPECT_NEAR(Red(Pixel(60, 75)), 128, 2);
    EXPECT_EQ(Pixel(60, 120), White);
}

TEST_F(BrushToolBaseTest, APressureRampWithSizeControlWidensTheStroke)
{
    IBrush* preset = MakePreset(20);
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(preset);
    ASSERT_NE(shape, nullptr);
    shape->SetEnabled(true);
    shape->SetSizeControl(1); // pen pressure
    GivePresets({preset});
    QList<QPointF> points;
    QList<double> pressures;
    for (int i = 0; i <= 14; ++i) {
        points << QPointF(30 + 10 * i, 75);
        pressures << 0.1 + 0.9 * i / 14.0;
    }
    ASSERT_TRUE(PenStroke(points, pressures, false));
    // The painted height of a column: light pressure thin, full pressure wide.
    auto height = [this](int x) {
        int painted = 0;
        for (int y = 55; y <= 95; ++y)
            painted += Red(Pixel(x, y)) < 128;
        return painted;
    };
    EXPECT_LE(height(40), 6);
    EXPECT_GE(height(160), 16);
    EXPECT_LT(height(40), height(100));
    EXPECT_LT(height(100), height(160));
}

} // namespace
