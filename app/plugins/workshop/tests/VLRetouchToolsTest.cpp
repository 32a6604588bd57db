// The retouch tools of the tool box (brush, eraser, blur) as a user meets
// them: activated by their keys, painted through the viewport of a real
// document window, one history row per stroke; blend modes against their
// formulas, masks, locks, the pen's eraser end and the stored values.

#include <QFile>
#include <QFileInfo>
#include "VLUID.h"
#include "IBrush.h"
#include "KTBrushPresetStore.h"
#include "VLBrushToolTestSupport.h"
#include "VLHistoryWaits.h"

#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTInputLine.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "MdiTabBar.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "LayersWidget.h"
#include "KTLayersListView.h"
#include "KestUndoStack.h"
#include "VLActivateAction.h"
#include "VLToolGroupManager.h"
#include "VLApplication.h"
#include "VLBlurTool.h"
#include "VLBlurToolbar.h"
#include "VLBrushTool.h"
#include "VLBrushToolbar.h"
#include "VLBurnTool.h"
#include "VLColorWidget.h"
#include "VLDodgeBurn.h"
#include "VLDodgeTool.h"
#include "VLDodgeToolbar.h"
#include "VLDocumentView.h"
#include "VLEraserTool.h"
#include "VLEraserToolbar.h"
#include "VLFailingAllocations.h"
#include "VLHealingBrushTool.h"
#include "VLHealingBrushToolbar.h"
#include "VLLiquifyRow.h"
#include "VLLiquifyTool.h"
#include "VLLiquifyToolbar.h"
#include "VLMemInfo.h"
#include "VLDocumentWidget.h"
#include "IBrushColorDynamics.h"
#include "IBrushFactory.h"
#include "IBrushTexture.h"
#include "VLBrushPlugin.h"
#include "VLBrushToolManager.h"
#include <QPainterPath>
#include "VLSpotHealingTool.h"
#include "VLStampTool.h"
#include "VLStampToolbar.h"
#include "VLUsageEventLog.h"
#include "VLWorkshop.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QShortcut>
#include <QItemSelectionModel>

#include <opencv2/imgproc.hpp>
#include <QTest>

#include <algorithm>

using namespace VLBrushToolTest;

// The toolkit's own delivery of a key's shortcut override, as its tests
// use it: true when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers, const QString& text, bool autorep,
                                               ushort count);

namespace retouch_tools_test {

constexpr quint32 White = 0xFFFFFFFFu;

int Channel(quint32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

class RetouchToolTest : public BrushToolTest
{
protected:
    std::vector<VLGeneralToolRow> ToolRows() const override
    {
        return {{"Brush Tool", []() -> VLGeneralTool* { return new VLBrushTool; }},
                {"Eraser Tool", []() -> VLGeneralTool* { return new VLEraserTool; }},
                {"Blur Tool", []() -> VLGeneralTool* { return new VLBlurTool; }},
                {"Dodge Tool", []() -> VLGeneralTool* { return new VLDodgeTool; }},
                {"Burn Tool", []() -> VLGeneralTool* { return new VLBurnTool; }},
                {"Spot Healing Tool", []() -> VLGeneralTool* { return new VLSpotHealingTool; }},
                {"Liquify Tool", []() -> VLGeneralTool* { return new VLLiquifyTool; }}};
    }

    void SetUp() override
    {
        VLApplication::SetUserValue(QStringLiteral("BrushTool/Active"), 0);
        VLApplication::SetUserValue(QStringLiteral("BrushTool/mode"), 0);
        VLApplication::SetUserValue(QStringLiteral("EraserTool/Active"), 0);
        VLApplication::SetUserValue(QStringLiteral("BlurTool/Active"), 0);
        VLApplication::SetUserValue(QStringLiteral("BlurTool/mode"), 0);
        for (const char* key : {"LiquifyTool/Active", "LiquifyTool/pressure", "DodgeTool/Active", "DodgeTool/range", "DodgeTool/exposure", "BurnTool/Active",
                                "BurnTool/range", "BurnTool/exposure"})
            VLApplication::SetUserValue(QLatin1String(key), QVariant());
        BrushToolTest::SetUp();
        for (VLGeneralTool* general : workshop->GetTools()) {
            if (auto* found = qobject_cast<VLBrushTool*>(general))
                brush = found;
            if (auto* found = qobject_cast<VLEraserTool*>(general))
                eraser = found;
            if (auto* found = qobject_cast<VLBlurTool*>(general))
                blur = found;
            if (auto* found = qobject_cast<VLSpotHealingTool*>(general))
                healing = found;
            if (auto* found = qobject_cast<VLLiquifyTool*>(general))
                liquify = found;
            if (auto* found = qobject_cast<VLBurnTool*>(general))
                burn = found;
            else if (auto* found = qobject_cast<VLDodgeTool*>(general))
                dodge = found;
        }
        ASSERT_NE(dodge, nullptr);
        ASSERT_NE(healing, nullptr);
        ASSERT_NE(liquify, nullptr);
        ASSERT_NE(burn, nullptr);
        ASSERT_NE(blur, nullptr);
        ASSERT_NE(brush, nullptr);
        ASSERT_NE(eraser, nullptr);
        foreground = VLApplication::GetForeground();
        background = VLApplication::GetBackground();
        maskForeground = VLApplication::GetMaskForeground();
        maskBackground = VLApplication::GetMaskBackground();
        VLApplication::SetForeground(Qt::black);
        VLApplication::SetBackground(Qt::white);
    }
    void TearDown() override
    {
        VLApplication::SetForeground(foreground);
        VLApplication::SetBackground(background);
        VLApplication::SetMaskForeground(maskForeground);
        VLApplication::SetMaskBackground(maskBackground);
        BrushToolTest::TearDown();
    }

    // The tool the key selects becomes the one the strokes wait for; it
    // paints with one hard round preset of the size.
    void Choose(Qt::Key key, VLBrushToolGeneral* expected, int size = 10)
    {
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(key));
        ASSERT_TRUE(expected->IsActive());
        expected->SetPresets({MakePreset(size)});
        expected->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = expected;
    }
    KestUndoStack* History() const { return View()->GetHistory(); }
    KTDocumentModel* Model() const { return View()->GetModel(); }
    void FillLayer(quint32 colour)
    {
        VLImageRGBA32 image(document->GetDocumentSize().width(), document->GetDocumentSize().height());
        image.Fill(KTRGBA32i(colour));
        document->SetLayerImage(1, image);
    }

    VLBrushTool* brush = nullptr;
    VLEraserTool* eraser = nullptr;
    VLBlurTool* blur = nullptr;
    VLDodgeTool* dodge = nullptr;
    VLBurnTool* burn = nullptr;
    VLSpotHealingTool* healing = nullptr;
    VLLiquifyTool* liquify = nullptr;
    QColor foreground;
    QColor background;
    QColor maskForeground;
    QColor maskBackground;
};

TEST_F(RetouchToolTest, BrushStrokeIsOneUndoableRowWithTheToolsTextAndIcon)
{
    WhiteDocument(QSize(256, 256));
    Choose(Qt::Key_B, brush);
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(50, 50), QPointF(100, 50), QPointF(150, 50)}));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Brush tool"));
    auto* command = dynamic_cast<const KestCommand*>(History()->command(History()->index() - 1));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetIcon(), QStringLiteral("VLBrushTool:brush"));
    // Inside the 10 px line black, a pixel beyond its half width white.
    for (int x : {50, 75, 100, 125, 150})
        EXPECT_EQ(Pixel(x, 50), 0xFF000000u) << x;
    EXPECT_EQ(Pixel(100, 58), White);
    EXPECT_EQ(Pixel(40, 50), White);
    EXPECT_EQ(Pixel(160, 50), White);
    History()->undo();
    for (int x : {50, 100, 150})
        EXPECT_EQ(Pixel(x, 50), White);
    History()->redo();
    EXPECT_EQ(Pixel(100, 50), 0xFF000000u);
}

// The W3C separable blend formulas on one channel (s the stroke, d the
// layer), the bar's index and its expected result.
struct BlendCase
{
    int index;
    int operation;
    int (*formula)(int s, int d);
};

int Multiply(int s, int d)
{
    return (s * d + 127) / 255;
}
int ColorBurn(int s, int d)
{
    if (d == 255)
        return 255;
    if (s == 0)
        return 0;
    return 255 - std::min(255, (255 - d) * 255 / s);
}
int Addition(int s, int d)
{
    return std::min(255, s + d);
}

TEST_F(RetouchToolTest, BlendModesOfGreyOverOrangeFollowTheirFormulas)
{
    EXPECT_EQ(VLBrushBlendOperation(-1), 255);
    EXPECT_EQ(VLBrushBlendOperation(13), 255);
    const BlendCase cases[] = {{1, 13, Multiply}, {11, 19, ColorBurn}, {12, 12, Addition}};
    const QColor grey(128, 128, 128);
    const quint32 orange = 0xFFFF8C00u;
    for (const BlendCase& blend : cases) {
        SCOPED_TRACE(blend.index);
        EXPECT_EQ(VLBrushBlendOperation(blend.index), blend.operation);
        WhiteDocument(QSize(100, 100));
        FillLayer(orange);
        Choose(Qt::Key_B, brush, 20);
        VLApplication::SetForeground(grey);
        qobject_cast<VLBrushToolbar*>(brush->GetBrushToolBar())->SetBlendMode(blend.index);
        ASSERT_TRUE(Stroke({QPointF(50, 50), QPointF(51, 50)}));
        const quint32 pixel = Pixel(50, 50);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(Channel(pixel, shift), blend.formula(128, Channel(orange, shift)), 2) << shift;
        EXPECT_EQ(Channel(pixel, 24), 255);
    }
}

TEST_F(RetouchToolTest, TextureWithoutItsColourIgnoresColourDynamicsAndTheTableGivesTheModes)
{
    WhiteDocument(QSize(100, 100));
    Choose(Qt::Key_B, brush, 20);
    IBrush* preset = brush->GetPresets().first();
    QImage pattern(8, 8, QImage::Format_ARGB32);
    pattern.fill(Qt::gray);
    auto* texture = dynamic_cast<IBrushTexture*>(preset);
    auto* dynamics = dynamic_cast<IBrushColorDynamics*>(preset);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(dynamics, nullptr);
    dynamics->SetEnabled(true);
    dynamics->SetUseGradient(true);
    // Texture off: the gradient steps.
    ASSERT_TRUE(brush->PreparePaintFunction(QPointF()));
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetTextureMode(), 0);
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetColorDynamicsMode(), 2);
    // The bare pattern: no colour dynamics whatever the part says.
    texture->SetPatternImage(pattern);
    texture->SetEnabled(true);
    texture->SetUseColor(false);
    ASSERT_TRUE(brush->PreparePaintFunction(QPointF()));
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetTextureMode(), 1);
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetColorDynamicsMode(), 0);
    texture->SetUseColor(true);
    ASSERT_TRUE(brush->PreparePaintFunction(QPointF()));
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetTextureMode(), 2);
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetColorDynamicsMode(), 2);
    // The blend table reaches the paint function.
    qobject_cast<VLBrushToolbar*>(brush->GetBrushToolBar())->SetBlendMode(3);
    ASSERT_TRUE(brush->PreparePaintFunction(QPointF()));
    EXPECT_EQ(brush->GetBrushPaintFunction()->GetBlendMode(), 15);
}

TEST_F(RetouchToolTest, ThePathsPanelStrokesWithTheBrushToolAsOneStep)
{
    WhiteDocument(QSize(200, 100));
    Choose(Qt::Key_B, brush);
    VLBrushPlugin* mainBrush = VLBrushToolManager::GetInstance()->GetMainBrushPlugin();
    ASSERT_NE(mainBrush, nullptr);
    EXPECT_EQ(mainBrush->GetPluginTranslatableName(), QStringLiteral("Brush tool"));
    const int rows = History()->count();
    QPainterPath path(QPointF(30, 50));
    path.lineTo(QPointF(170, 50));
    ASSERT_TRUE(mainBrush->PaintPath(path));
    ASSERT_TRUE(WaitForCommit());
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Brush tool"));
    EXPECT_EQ(Pixel(100, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(100, 70), White);
}

TEST_F(RetouchToolTest, WithTheMaskSelectedOnlyTheMaskTakesTheMaskForeground)
{
    WhiteDocument(QSize(200, 150));
    VLImageRGBA32 hidden(200, 150);
    hidden.Fill(KTRGBA32i(0u));
    ASSERT_TRUE(document->CreateLayerMask(1, hidden, false));
    Model()->SetMaskSelected(0, true);
    Choose(Qt::Key_B, brush);
    ASSERT_TRUE(Stroke({QPointF(40, 60), QPointF(160, 60)}));
    EXPECT_EQ(Pixel(100, 60), White);
    const VLImageRGBA32* mask = document->GetLayerMask(1);
    ASSERT_NE(mask, nullptr);
    const QRect place = document->GetMaskRect(1);
    EXPECT_EQ(Channel(mask->GetPixel(100 - place.left(), 60 - place.top()).value, 24), 255);
    EXPECT_EQ(Channel(mask->GetPixel(100 - place.left(), 100 - place.top()).value, 24), 0);
}

// On a mask as on the layer a half-selected pixel takes half the stroke:
// a white stroke on a Hide-all mask reveals about half, undone and redone.
TEST_F(RetouchToolTest, AMaskStrokeThroughAHalfSelectionRevealsAboutHalf)
{
    WhiteDocument(QSize(200, 150));
    VLImageRGBA32 hidden(200, 150);
    hidden.Fill(KTRGBA32i(0u));
    ASSERT_TRUE(document->CreateLayerMask(1, hidden, false));
    Model()->SetMaskSelected(0, true);
    VLApplication::SetMaskForeground(Qt::white);
    VLImageRGBA32 selection(200, 150);
    selection.Fill(KTRGBA32i(0x80FFFFFFu));
    document->SetSelectionMask(selection, QPoint(0, 0));
    Choose(Qt::Key_B, brush);
    ASSERT_TRUE(Stroke({QPointF(40, 60), QPointF(160, 60)}));
    const QRect place = document->GetMaskRect(1);
    const auto level = [&](int x, int y) {
        return Channel(document->GetLayerMask(1)->GetPixel(x - place.left(), y - place.top()).value, 24);
    };
    EXPECT_NEAR(level(100, 60), 128, 2);
    EXPECT_EQ(level(100, 100), 0);
    History()->undo();
    EXPECT_EQ(level(100, 60), 0);
    History()->redo();
    EXPECT_NEAR(level(100, 60), 128, 2);
}

// While the mask is the edit target the colour panel holds the mask's
// colours as grey levels, and the brush paints with them: on a Hide-all
// mask white reveals, 50 % grey reveals about half and black hides again;
// back on the layer the panel shows the paint colours, which the mask
// colours left alone.
TEST_F(RetouchToolTest, TheColourPanelSetsTheMasksGreyLevelsWhileTheMaskIsTheTarget)
{
    auto* panel = main->findChild<VLColorWidget*>(QStringLiteral("ColorWidget"));
    ASSERT_NE(panel, nullptr);
    WhiteDocument(QSize(200, 150));
    VLImageRGBA32 hidden(200, 150);
    hidden.Fill(KTRGBA32i(0u));
    ASSERT_TRUE(document->CreateLayerMask(1, hidden, false));
    Model()->SetMaskSelected(0, true);
    Choose(Qt::Key_B, brush);
    const QRect place = document->GetMaskRect(1);
    const auto level = [&](int x, int y) {
        return Channel(document->GetLayerMask(1)->GetPixel(x - place.left(), y - place.top()).value, 24);
    };

    panel->SetForeground(Qt::white);
    ASSERT_TRUE(Stroke({QPointF(40, 30), QPointF(160, 30)}));
    EXPECT_EQ(level(60, 30), 255);
    panel->SetForeground(QColor(128, 128, 128));
    ASSERT_TRUE(Stroke({QPointF(40, 70), QPointF(160, 70)}));
    EXPECT_NEAR(level(60, 70), 128, 2);
    panel->SetForeground(Qt::black);
    ASSERT_TRUE(Stroke({QPointF(100, 10), QPointF(100, 50)}));
    EXPECT_EQ(level(100, 30), 0) << "black hides";
    EXPECT_EQ(level(60, 30), 255);
    EXPECT_EQ(Pixel(60, 30), White) << "the layer's pixels stay";

    // A colour becomes its grey level, in the panel and for the mask.
    panel->SetForeground(QColor(255, 0, 0));
    EXPECT_EQ(VLApplication::GetMaskForeground(), QColor(qGray(255, 0, 0), qGray(255, 0, 0), qGray(255, 0, 0)));
    EXPECT_EQ(panel->GetForeground(), VLApplication::GetMaskForeground());
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::black)) << "the paint colour stays";

    Model()->SetMaskSelected(0, false);
    Model()->SetLayerSelected(0, true);
    EXPECT_EQ(panel->GetForeground(), QColor(Qt::black));
    EXPECT_EQ(panel->GetBackground(), QColor(Qt::white));
    panel->SetForeground(QColor(0, 0, 255));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(0, 0, 255));
    ASSERT_TRUE(Stroke({QPointF(40, 110), QPointF(160, 110)}));
    EXPECT_EQ(Pixel(100, 110), 0xFF0000FFu);
    EXPECT_EQ(level(100, 110), 0) << "a stroke on the layer leaves the mask";

    Model()->SetLayerSelected(0, false);
    Model()->SetMaskSelected(0, true);
    EXPECT_EQ(panel->GetForeground(), VLApplication::GetMaskForeground());
}

// The panel's swap and default parts work on the mask colours while the
// mask is the target: the defaults are white over black there, a reveal.
TEST_F(RetouchToolTest, SwapAndDefaultsOfTheColourPanelWorkOnTheMaskColours)
{
    auto* panel = main->findChild<VLColorWidget*>(QStringLiteral("ColorWidget"));
    ASSERT_NE(panel, nullptr);
    QWidget* swatches = panel->findChild<QWidget*>(QStringLiteral("VLColorSwatches"));
    ASSERT_NE(swatches, nullptr);
    const QPoint swap(48, 8);
    const QPoint defaults(8, 48);
    WhiteDocument(QSize(200, 150));
    VLImageRGBA32 shown(200, 150);
    shown.Fill(KTRGBA32i(0xFF000000u));
    ASSERT_TRUE(document->CreateLayerMask(1, shown, true));
    Model()->SetMaskSelected(0, true);
    VLApplication::SetMaskForeground(QColor(40, 40, 40));
    VLApplication::SetMaskBackground(QColor(200, 200, 200));
    EXPECT_EQ(panel->GetForeground(), QColor(40, 40, 40));
    EXPECT_EQ(panel->GetBackground(), QColor(200, 200, 200));

    QTest::mouseClick(swatches, Qt::LeftButton, {}, swap);
    EXPECT_EQ(VLApplication::GetMaskForeground(), QColor(200, 200, 200));
    EXPECT_EQ(VLApplication::GetMaskBackground(), QColor(40, 40, 40));
    QTest::mouseClick(swatches, Qt::LeftButton, {}, defaults);
    EXPECT_EQ(VLApplication::GetMaskForeground(), QColor(Qt::white));
    EXPECT_EQ(VLApplication::GetMaskBackground(), QColor(Qt::black));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::black)) << "the paint colours stay";
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));

    // On the layer the defaults are the paint defaults again.
    Model()->SetMaskSelected(0, false);
    Model()->SetLayerSelected(0, true);
    VLApplication::SetForeground(QColor(10, 20, 30));
    QTest::mouseClick(swatches, Qt::LeftButton, {}, swap);
    EXPECT_EQ(VLApplication::GetBackground(), QColor(10, 20, 30));
    QTest::mouseClick(swatches, Qt::LeftButton, {}, defaults);
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::black));
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));
    EXPECT_EQ(VLApplication::GetMaskForeground(), QColor(Qt::white));
}

TEST_F(RetouchToolTest, ALayerLockedForPaintingRefusesThePressAndAddsNoRow)
{
    WhiteDocument(QSize(200, 150));
    Choose(Qt::Key_B, brush);
    document->SetLayerLocks(1, KTDocumentInterface::FlagLockImagePixels);
    const int rows = History()->count();
    Press(QPointF(100, 60));
    EXPECT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Idle);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(100, 60)));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(Pixel(100, 60), White);
}

TEST_F(RetouchToolTest, TheEraserTakesPixelsAwayOrPaintsTheBackgroundOrTheMaskBackground)
{
    WhiteDocument(QSize(200, 150));
    Choose(Qt::Key_E, eraser);
    ASSERT_TRUE(Stroke({QPointF(100, 30), QPointF(101, 30)}));
    EXPECT_EQ(History()->undoText(), QStringLiteral("Eraser tool"));
    EXPECT_EQ(Channel(Pixel(100, 30), 24), 0);
    EXPECT_EQ(Pixel(100, 60), White);

    // Transparent pixels locked: the alpha stays and the background shows.
    FillLayer(0xFF000000u);
    document->SetLayerLocks(1, KTDocumentInterface::FlagLockTransparentPixels);
    ASSERT_TRUE(Stroke({QPointF(100, 60), QPointF(101, 60)}));
    EXPECT_EQ(Pixel(100, 60), White);

    // A mask takes the mask background whatever the layer's locks.
    VLImageRGBA32 shown(200, 150);
    shown.Fill(KTRGBA32i(White));
    ASSERT_TRUE(document->CreateLayerMask(1, shown, false));
    Model()->SetMaskSelected(0, true);
    ASSERT_TRUE(Stroke({QPointF(100, 100), QPointF(101, 100)}));
    const QRect place = document->GetMaskRect(1);
    const quint32 masked = document->GetLayerMask(1)->GetPixel(100 - place.left(), 100 - place.top()).value;
    // The mask background (black) hides.
    EXPECT_EQ(Channel(masked, 24), 0);
}

TEST_F(RetouchToolTest, ThePensEraserEndIsTheErasersStrokeWhileTheEraserIsActive)
{
    WhiteDocument(QSize(200, 150));
    Choose(Qt::Key_E, eraser);
    qobject_cast<VLEraserToolbar*>(eraser->GetBrushToolBar())->SetOpacity(50);
    const int rows = History()->count();
    ASSERT_TRUE(PenStroke({QPointF(100, 20), QPointF(100, 100)}, {1.0, 1.0}, true));
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Eraser tool"));
    EXPECT_NEAR(Channel(Pixel(100, 60), 24), 128, 2);
}

TEST_F(RetouchToolTest, BlurStrengthFollowsTheBarAndAStrokeMatchesABoxBlurOfTheDocumentedReach)
{
    EXPECT_EQ(VLBlurTool::StrengthOf(100), 255);
    EXPECT_EQ(VLBlurTool::StrengthOf(1), 2);
    EXPECT_EQ(VLBlurTool::StrengthOf(0), 0);
    EXPECT_EQ(VLBlurPaintFunction::KernelReach(0), 0);
    EXPECT_EQ(VLBlurPaintFunction::KernelReach(2), 1);
    EXPECT_EQ(VLBlurPaintFunction::KernelReach(255), 5);

    // A one-pixel checkerboard of black and white.
    const int side = 120;
    WhiteDocument(QSize(side, side));
    VLImageRGBA32 board(side, side);
    cv::Mat reference(side, side, CV_8UC1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool white = (x + y) % 2 == 0;
            board.SetPixel(x, y, KTRGBA32i(white ? White : 0xFF000000u));
            reference.at<quint8>(y, x) = white ? 255 : 0;
        }
    document->SetLayerImage(1, board);
    Choose(Qt::Key_Y, blur, 40);
    auto* bar = qobject_cast<VLBlurToolbar*>(blur->GetBrushToolBar());
    ASSERT_NE(bar, nullptr);
    bar->SetOpacity(50);
    const int reach = VLBlurPaintFunction::KernelReach(VLBlurTool::StrengthOf(50));
    cv::Mat blurred;
    cv::blur(reference, blurred, cv::Size(2 * reach + 1, 2 * reach + 1));
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Blur tool"));
    int worst = 0;
    for (int y = 50; y <= 70; ++y)
        for (int x = 50; x <= 70; ++x)
            for (int shift : {16, 8, 0})
                worst = std::max(worst, std::abs(Channel(Pixel(x, y), shift) - int(blurred.at<quint8>(y, x))));
    EXPECT_LE(worst, 1);
    // Beyond the dab the board stays.
    EXPECT_EQ(Pixel(10, 10), White);
    EXPECT_EQ(Pixel(11, 10), 0xFF000000u);
    History()->undo();
    EXPECT_EQ(Pixel(60, 60), White);
    EXPECT_EQ(Pixel(61, 60), 0xFF000000u);
}

// The documented corrections, evaluated here on their own.
int Toned(bool burnt, int range, double exposure, int level)
{
    const double v = level / 255.0;
    const double weight = range == 0 ? (1 - v) * (1 - v) : range == 1 ? 4 * v * (1 - v) : v * v;
    const double out = burnt ? v - exposure * weight * v : v + exposure * weight * (1 - v);
    return int(std::lround(std::clamp(out, 0.0, 1.0) * 255.0));
}

TEST_F(RetouchToolTest, DodgeAndBurnOfAGreyRampFollowTheDocumentedCorrectionAtEveryRange)
{
    // The bars at a first start.
    for (VLDodgeTool* tool : {dodge, static_cast<VLDodgeTool*>(burn)}) {
        auto* bar = qobject_cast<VLDodgeToolbar*>(tool->GetBrushToolBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetRange(), 2);
        EXPECT_EQ(bar->GetExposure(), 50);
    }
    EXPECT_EQ(burn->GetBrushToolBar()->windowTitle(), QStringLiteral("Burn brush toolbar"));
    const int side = 256;
    for (bool burnt : {false, true})
        for (int range : {0, 1, 2}) {
            SCOPED_TRACE(QStringLiteral("burn %1 range %2").arg(burnt).arg(range).toStdString());
            WhiteDocument(QSize(side, 60));
            VLImageRGBA32 ramp(side, 60);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < side; ++x)
                    ramp.SetPixel(x, y, KTRGBA32i(x, x, x));
            document->SetLayerImage(1, ramp);
            if (burnt) {
                ASSERT_TRUE(Activate(burn));
            } else {
                KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_O));
                ASSERT_TRUE(dodge->IsActive());
            }
            VLDodgeTool* tool = burnt ? burn : dodge;
            tool->SetPresets({MakePreset(30)});
            tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
            painting = tool;
            auto* bar = qobject_cast<VLDodgeToolbar*>(tool->GetBrushToolBar());
            bar->SetRange(range);
            bar->SetExposure(80);
            ASSERT_TRUE(Stroke({QPointF(5, 30), QPointF(128, 30), QPointF(250, 30)}));
            EXPECT_EQ(History()->undoText(), burnt ? QStringLiteral("Burn tool") : QStringLiteral("Dodge tool"));
            int worst = 0;
            for (int x = 10; x < 246; ++x)
                worst = std::max(worst, std::abs(Channel(Pixel(x, 30), 8) - Toned(burnt, range, 0.8, x)));
            EXPECT_LE(worst, 1);
            EXPECT_EQ(Channel(Pixel(128, 2), 8), 128);
        }
}

// A second stroke over the first corrects what the first left: each
// stroke starts from the layer as it is then, not from the pixels a stroke
// before it corrected.
TEST_F(RetouchToolTest, DodgeAndBurnStrokeOverAnEarlierOneCorrectsItsResult)
{
    const int side = 256;
    for (bool burnt : {false, true}) {
        SCOPED_TRACE(burnt ? "burn" : "dodge");
        WhiteDocument(QSize(side, 60));
        VLImageRGBA32 ramp(side, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < side; ++x)
                ramp.SetPixel(x, y, KTRGBA32i(x, x, x));
        document->SetLayerImage(1, ramp);
        VLDodgeTool* tool = burnt ? burn : dodge;
        ASSERT_TRUE(Activate(tool));
        tool->SetPresets({MakePreset(30, 100)});
        tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = tool;
        auto* bar = qobject_cast<VLDodgeToolbar*>(tool->GetBrushToolBar());
        bar->SetRange(1);
        bar->SetExposure(80);
        const QList<QPointF> path = {QPointF(5, 30), QPointF(128, 30), QPointF(250, 30)};
        ASSERT_TRUE(Stroke(path));
        // The corrected pixels a stroke keeps go once it is recorded.
        ASSERT_TRUE(tool->GetDodgePaintFunction());
        EXPECT_EQ(tool->GetDodgePaintFunction()->KeptBytes(), 0u);
        std::vector<int> first;
        for (int x = 40; x < 216; ++x)
            first.push_back(Channel(Pixel(x, 30), 8));
        ASSERT_TRUE(Stroke(path));
        int worst = 0;
        for (int x = 40; x < 216; ++x)
            worst = std::max(worst, std::abs(Channel(Pixel(x, 30), 8) - Toned(burnt, 1, 0.8, first[std::size_t(x - 40)])));
        EXPECT_LE(worst, 1);
    }
}

// Stroke pixels pinned: a table of dodge and burn strokes (every range,
// low and full exposures, soft and hard dabs, with and without a graded
// selection) over a noise picture, each layer's pixels hashed and held to
// the hash the strokes gave when the table was recorded, so any rework of
// how dabs reach the layer keeps every bit.
quint64 PixelHash(const VLImageRGBA32& image)
{
    quint64 hash = 14695981039346656037ull;
    for (int y = 0; y < image.Size().height(); ++y)
        for (int x = 0; x < image.Size().width(); ++x) {
            hash ^= image.GetPixel(x, y).value;
            hash *= 1099511628211ull;
        }
    return hash;
}

struct ToneStrokeCase
{
    bool burnt;
    int range;
    int exposure;
    int hardness;
    bool selection;
    quint64 hash;
};

TEST_F(RetouchToolTest, DodgeAndBurnStrokesKeepTheirRecordedPixels)
{
    const ToneStrokeCase cases[] = {
        {false, 0, 50, 40, false, 0x926c7632a70f391cull},   {false, 1, 50, 40, false, 0x43dde4c5d8a4f275ull},
        {false, 2, 50, 40, false, 0xe61a4b37e8b6fb01ull},   {false, 1, 100, 100, false, 0xe4b779a0e7c12d7cull},
        {false, 1, 7, 40, true, 0x198b996c8a8a8ac7ull},     {false, 2, 100, 40, true, 0x2358c0f851797987ull},
        {true, 0, 50, 40, false, 0xecc129053f7203ull},    {true, 1, 50, 40, false, 0x8ae5f3e9f27878b4ull},
        {true, 2, 50, 40, false, 0xe6031e3fad8736caull},    {true, 0, 100, 100, false, 0x2a6f3c43ae2d6352ull},
        {true, 1, 33, 40, true, 0x5db6723310ff39caull},     {true, 0, 100, 100, true, 0xb0f8b4a266da3b49ull},
    };
    const int width = 160, height = 90;
    VLImageRGBA32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const quint32 n = (quint32(x) * 2654435761u) ^ (quint32(y) * 40503u + 0x9E3779B9u);
            picture.SetPixel(x, y, KTRGBA32i(0xFF000000u | ((n * 2246822519u) >> 8 & 0xFFFFFFu)));
        }
    // Selected fully on the left, not at all on the right, graded between.
    VLImageRGBA32 selection(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int level = std::clamp((110 - x) * 255 / 60, 0, 255);
            selection.SetPixel(x, y, KTRGBA32i(quint32(level) * 0x01010101u));
        }
    for (const ToneStrokeCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("burn %1 range %2 exposure %3 hardness %4 selection %5")
                         .arg(c.burnt)
                         .arg(c.range)
                         .arg(c.exposure)
                         .arg(c.hardness)
                         .arg(c.selection)
                         .toStdString());
        WhiteDocument(QSize(width, height));
        document->SetLayerImage(1, picture);
        if (c.selection)
            document->SetSelectionMask(selection, QPoint(0, 0));
        VLDodgeTool* tool = c.burnt ? burn : dodge;
        ASSERT_TRUE(Activate(tool));
        tool->SetPresets({MakePreset(24, c.hardness)});
        tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = tool;
        auto* bar = qobject_cast<VLDodgeToolbar*>(tool->GetBrushToolBar());
        bar->SetRange(c.range);
        bar->SetExposure(c.exposure);
        // A stroke that doubles back over itself, so dabs meet dabs.
        ASSERT_TRUE(Stroke({QPointF(10, 20), QPointF(150, 45), QPointF(20, 70), QPointF(80, 10)}));
        if (c.selection)
            EXPECT_EQ(Pixel(150, 45), picture.GetPixel(150, 45).value);
        else
            EXPECT_NE(Pixel(150, 45), picture.GetPixel(150, 45).value);
        const quint64 hash = PixelHash(Layer(1));
        EXPECT_EQ(hash, c.hash) << "0x" << std::hex << hash;
    }
}

// Pixels of a and b that differ, and the largest difference of a channel.
std::pair<int, int> Differences(const VLImageRGBA32& a, const VLImageRGBA32& b)
{
    if (a.Size() != b.Size())
        return {-1, -1};
    int count = 0;
    int worst = 0;
    for (int y = 0; y < a.Size().height(); ++y)
        for (int x = 0; x < a.Size().width(); ++x) {
            const quint32 p = a.GetPixel(x, y).value, q = b.GetPixel(x, y).value;
            if (p == q)
                continue;
            ++count;
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(Channel(p, shift) - Channel(q, shift)));
        }
    return {count, worst};
}

// An opaque pattern in which neighbouring pixels differ in every channel.
quint32 PatternPixel(int x, int y)
{
    return 0xFF000000u | (quint32(x * 37 + y * 11) % 251) << 16 | (quint32(y * 29 + x * 3) % 241) << 8 |
           (quint32(x * 13 ^ y * 7) & 0xFF);
}

// A picture of that pattern.
VLImageRGBA32 PatternPicture(const QSize& size)
{
    VLImageRGBA32 picture(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.SetPixel(x, y, KTRGBA32i(PatternPixel(x, y)));
    return picture;
}

// Overlapping dodge, burn, blur and healing strokes, then the whole history
// undone and redone, by jumps as the History panel makes them and step by
// step: every time the layer and the composite equal what they were.
class RetouchRoundTripTest : public RetouchToolTest
{
protected:
    std::vector<VLGeneralToolRow> ToolRows() const override
    {
        std::vector<VLGeneralToolRow> rows = RetouchToolTest::ToolRows();
        rows.push_back({"Healing Brush Tool", []() -> VLGeneralTool* { return new VLHealingBrushTool; }});
        return rows;
    }
    void SetUp() override
    {
        RetouchToolTest::SetUp();
        for (VLGeneralTool* general : workshop->GetTools())
            if (auto* found = qobject_cast<VLHealingBrushTool*>(general))
                healingBrush = found;
        ASSERT_NE(healingBrush, nullptr);
    }
    // The source pattern a stamp tool builds on the pool (the healing
    // brush's by default).
    void Settle(VLStampTool* tool = nullptr)
    {
        if (!tool)
            tool = healingBrush;
        if (QFutureWatcher<VLStampTool::PatternResult>* watcher = tool->GetWatcher())
            while (tool->IsBusy()) {
                watcher->waitForFinished();
                QCoreApplication::processEvents();
            }
    }
    VLHealingBrushTool* healingBrush = nullptr;
};

TEST_F(RetouchRoundTripTest, UndoingAndRedoingEveryStrokeGivesBackThePixelsShownAfterTheStrokes)
{
    WhiteDocument(QSize(200, 120));
    VLImageRGBA32 picture(200, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const int grey = 40 + (x * 170) / 200 + int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) % 9u);
            picture.SetPixel(x, y, KTRGBA32i(0xFF000000u | quint32(grey) << 16 | quint32(255 - grey) << 8 |
                                             quint32((grey + y) & 0xFF)));
        }
    document->SetLayerImage(1, picture);
    document->BlendAll();
    const VLImageRGBA32 before = SettledComposite();
    ASSERT_FALSE(before.IsEmpty());
    const VLImageRGBA32 layerBefore = Layer(1);
    const int start = History()->index();

    // Dodge and burn over one band, the burn's edge inside the dodge's.
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_O));
    ASSERT_TRUE(dodge->IsActive());
    dodge->SetPresets({MakePreset(30, 40)});
    dodge->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = dodge;
    ASSERT_TRUE(Stroke({QPointF(20, 50), QPointF(100, 55), QPointF(180, 50)}));
    ASSERT_TRUE(Activate(burn));
    burn->SetPresets({MakePreset(30, 40)});
    burn->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = burn;
    ASSERT_TRUE(Stroke({QPointF(30, 60), QPointF(110, 62), QPointF(170, 58)}));
    ASSERT_TRUE(Stroke({QPointF(60, 45), QPointF(140, 70)}));
    // A blur across both.
    ASSERT_TRUE(Activate(blur));
    blur->SetPresets({MakePreset(20)});
    blur->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = blur;
    ASSERT_TRUE(Stroke({QPointF(90, 30), QPointF(95, 90)}));
    // A healing stroke from a source above the band onto it.
    ASSERT_TRUE(Activate(healingBrush));
    healingBrush->SetPresets({MakePreset(15)});
    healingBrush->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = healingBrush;
    Settle();
    QTest::keyPress(Viewport(), Qt::Key_Alt);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(40, 20)));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(40, 20)));
    QTest::keyRelease(Viewport(), Qt::Key_Alt);
    Settle();
    ASSERT_EQ(healingBrush->GetSourceDocument(), document);
    ASSERT_TRUE(Stroke({QPointF(120, 55), QPointF(150, 60)}));
    Settle();
    const int end = History()->index();
    ASSERT_EQ(end - start, 5);

    const VLImageRGBA32 shown = SettledComposite();
    const VLImageRGBA32 layerShown = Layer(1);
    ASSERT_GT(Differences(shown, before).first, 1000);
    EXPECT_EQ(Differences(shown, layerShown), std::make_pair(0, 0));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The History panel's jumps: to the state before the strokes and back.
        History()->setIndex(start);
        EXPECT_EQ(Differences(Layer(1), layerBefore), std::make_pair(0, 0));
        EXPECT_EQ(Differences(SettledComposite(), before), std::make_pair(0, 0));
        History()->setIndex(end);
        EXPECT_EQ(Differences(Layer(1), layerShown), std::make_pair(0, 0));
        EXPECT_EQ(Differences(SettledComposite(), shown), std::make_pair(0, 0));
        // Step by step.
        for (int i = end; i > start; --i)
            History()->undo();
        EXPECT_EQ(Differences(Layer(1), layerBefore), std::make_pair(0, 0));
        for (int i = start; i < end; ++i)
            History()->redo();
        EXPECT_EQ(Differences(Layer(1), layerShown), std::make_pair(0, 0));
        EXPECT_EQ(Differences(SettledComposite(), shown), std::make_pair(0, 0));
    }
}

// Strokes through a selection of half level: each brush tool, the clone
// stamp among them, with the same stroke on the same picture once fully and
// once half selected.
class SoftSelectionTest : public RetouchRoundTripTest
{
protected:
    std::vector<VLGeneralToolRow> ToolRows() const override
    {
        std::vector<VLGeneralToolRow> rows = RetouchRoundTripTest::ToolRows();
        rows.push_back({"Stamp Tool", []() -> VLGeneralTool* { return new VLStampTool; }});
        return rows;
    }
    void SetUp() override
    {
        RetouchRoundTripTest::SetUp();
        for (VLGeneralTool* general : workshop->GetTools())
            if (general->GetName() == QLatin1String("Stamp Tool"))
                stamp = static_cast<VLStampTool*>(general);
        ASSERT_NE(stamp, nullptr);
    }

    VLStampTool* stamp = nullptr;
};

TEST_F(SoftSelectionTest, AHalfSelectedPixelTakesHalfTheStrokeAndWhatIsShownIsWhatIsRecorded)
{
    const QSize size(160, 100);
    // Blocks of strong contrast on a colour ramp, opaque: every tool has
    // something to change.
    VLImageRGBA32 picture(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int grey = 50 + x * 100 / size.width() + ((x / 4 + y / 4) % 2 ? 60 : 0);
            picture.SetPixel(x, y, KTRGBA32i(0xFF000000u | quint32(grey) << 16 | quint32(255 - grey) << 8 |
                                             quint32(grey / 2 + y)));
        }
    struct Case
    {
        const char* what;
        VLBrushToolGeneral* tool;
        bool source;    // Alt-click a source first
        bool alphaOnly; // the tool changes coverage, not colour
    };
    const Case cases[] = {
        {"brush", brush, false, false},       {"eraser", eraser, false, true},
        {"blur", blur, false, false},         {"dodge", dodge, false, false},
        {"burn", burn, false, false},         {"clone stamp", stamp, true, false},
        {"healing brush", healingBrush, true, false},
    };
    const QRect canvas(QPoint(0, 0), size);
    // The stroke on a fresh document selected at the level: the layer after
    // it, and the pixels shown when it was recorded.
    struct Result
    {
        VLImageRGBA32 layer;
        VLImageRGBA32 shown;
    };
    const auto paint = [&](const Case& c, quint32 level) -> Result {
        Result result;
        WhiteDocument(size);
        document->SetLayerImage(1, picture);
        document->BlendAll();
        VLImageRGBA32 selection(size.width(), size.height());
        selection.Fill(KTRGBA32i(level << 24 | 0xFFFFFFu));
        document->SetSelectionMask(selection, QPoint(0, 0));
        EXPECT_TRUE(Activate(c.tool));
        c.tool->SetPresets({MakePreset(20)});
        c.tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
        if (auto* bar = qobject_cast<VLDodgeToolbar*>(c.tool->GetBrushToolBar()))
            bar->SetExposure(100);
        painting = c.tool;
        auto* sourced = qobject_cast<VLStampTool*>(c.tool);
        if (c.source && sourced) {
            Settle(sourced);
            QTest::keyPress(Viewport(), Qt::Key_Alt);
            QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(42, 22)));
            QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(42, 22)));
            QTest::keyRelease(Viewport(), Qt::Key_Alt);
            Settle(sourced);
            EXPECT_EQ(sourced->GetSourceDocument(), document);
        }
        // The technical layer's backdrop is what the view shows; it is read
        // as the stroke's row arrives, before the technical layer goes.
        const QMetaObject::Connection link = QObject::connect(History(), &KestUndoStack::indexChanged, [&]() {
            if (!result.shown.IsEmpty())
                return;
            const VLImageRGBA32 backdrop = document->CopyAdditionalLayerBackdrop(1);
            if (!backdrop.IsEmpty())
                result.shown = backdrop.Crop(canvas.translated(-document->GetAdditionalLayerBackdropRect(1).topLeft()));
        });
        const int start = History()->index();
        EXPECT_TRUE(Stroke({QPointF(30, 60), QPointF(80, 62), QPointF(130, 60)}));
        if (sourced)
            Settle(sourced);
        QObject::disconnect(link);
        EXPECT_EQ(History()->index(), start + 1);
        result.layer = Layer(1);
        History()->undo();
        EXPECT_EQ(Differences(Layer(1), picture), std::make_pair(0, 0)) << "undo";
        History()->redo();
        EXPECT_EQ(Differences(Layer(1), result.layer), std::make_pair(0, 0)) << "redo";
        return result;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result full = paint(c, 0xFF);
        const Result half = paint(c, 0x80);
        ASSERT_FALSE(full.shown.IsEmpty());
        ASSERT_FALSE(half.shown.IsEmpty());
        EXPECT_EQ(Differences(full.shown, full.layer), std::make_pair(0, 0)) << "shown and recorded, fully selected";
        EXPECT_EQ(Differences(half.shown, half.layer), std::make_pair(0, 0)) << "shown and recorded, half selected";
        // Over the channels the full stroke changes clearly, the half one
        // changes each by about half as much, the same way.
        double fullChange = 0.0, halfChange = 0.0, worst = 0.0;
        int counted = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                for (int shift : {0, 8, 16, 24}) {
                    if (c.alphaOnly != (shift == 24))
                        continue;
                    const int before = Channel(picture.GetPixel(x, y).value, shift);
                    const int f = Channel(full.layer.GetPixel(x, y).value, shift) - before;
                    const int h = Channel(half.layer.GetPixel(x, y).value, shift) - before;
                    if (std::abs(f) < 12)
                        continue;
                    ++counted;
                    fullChange += std::abs(f);
                    halfChange += f > 0 ? h : -h;
                    worst = std::max(worst, std::abs(h - f * 128.0 / 255.0));
                }
        EXPECT_GT(counted, 100);
        EXPECT_NEAR(halfChange / fullChange, 128.0 / 255.0, 0.04) << counted << " channels, worst " << worst;
    }
}

// Every brush tool as the liquify tool in its own test: a stroke, then a
// second one and at once Ctrl+Z and quick pairs of Ctrl+Shift+Z and Ctrl+Z,
// three times, then once with Ctrl+Z alone. Each undo takes back the second
// stroke and nothing else, and once the program is idle the view shows what
// the document holds. The pattern lies over a white layer, so what the
// eraser leaves shows white.
class QuickHistoryTest : public SoftSelectionTest
{
protected:
    void SetUp() override
    {
        SoftSelectionTest::SetUp();
        white.Fill(KTRGBA32i(White));
        top->resize(1000, 800);
        top->show();
    }
    // A fresh document: the pattern over a white layer, composed.
    void FreshPicture()
    {
        WhiteDocument(size);
        document->SetLayerImage(1, picture);
        ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("White"), white));
        document->BlendAll();
    }

    const QSize size{240, 160};
    const VLImageRGBA32 picture = PatternPicture(size);
    VLImageRGBA32 white = VLImageRGBA32(size.width(), size.height());
};

TEST_F(QuickHistoryTest, EveryBrushToolLeavesTheCanvasAsTheDocumentIsAfterQuickUndoAndRedo)
{
    struct Case
    {
        const char* what;
        VLBrushToolGeneral* tool;
        bool source; // Alt-click a source first
    };
    const Case cases[] = {
        {"brush", brush, false},         {"eraser", eraser, false},       {"blur", blur, false},
        {"dodge", dodge, false},         {"burn", burn, false},           {"spot healing", healing, false},
        {"clone stamp", stamp, true},    {"healing brush", healingBrush, true},
    };
    const QList<QPointF> first{QPointF(40, 80), QPointF(80, 80), QPointF(120, 80)};
    const QList<QPointF> second{QPointF(120, 60), QPointF(140, 80), QPointF(160, 100)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshPicture();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Activate(c.tool));
        c.tool->SetPresets({MakePreset(30)});
        c.tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
        if (auto* bar = qobject_cast<VLDodgeToolbar*>(c.tool->GetBrushToolBar()))
            bar->SetExposure(100);
        painting = c.tool;
        auto* sourced = qobject_cast<VLStampTool*>(c.tool);
        if (c.source && sourced) {
            Settle(sourced);
            QTest::keyPress(Viewport(), Qt::Key_Alt);
            QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(60, 30)));
            QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(60, 30)));
            QTest::keyRelease(Viewport(), Qt::Key_Alt);
            Settle(sourced);
            ASSERT_EQ(sourced->GetSourceDocument(), document);
        }
        ASSERT_TRUE(Stroke(first));
        if (sourced)
            Settle(sourced);
        const VLImageRGBA32 afterFirst = Layer(1);
        ASSERT_GT(Differences(afterFirst, picture).first, 100);
        const int row = History()->index();
        for (int pairs : {5, 5, 5, 0}) {
            SCOPED_TRACE(pairs);
            StrokeThenQuickHistory(second, pairs);
            ASSERT_TRUE(WaitForCommit());
            if (sourced)
                Settle(sourced);
            EXPECT_EQ(History()->index(), row);
            EXPECT_TRUE(History()->canRedo());
            EXPECT_EQ(Differences(Layer(1), afterFirst), std::make_pair(0, 0));
            const QString difference = CanvasDifference(document, View());
            EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
        }
    }
}

// Every brush tool with a second stroke begun at once after the first and
// an undo at once after the second, nothing waiting between them: the first
// stroke still finishes when the second is pressed, so the second begins
// once the first is recorded; the undo waits, with the busy cursor, for the
// second stroke's step and then takes back that stroke alone. Both strokes
// are rows of the history and paint what they paint with the program idle
// between them, the second over the first.
TEST_F(QuickHistoryTest, ASecondStrokeAndAnUndoRightAfterAStrokeAreCarriedOutInTheOrderTheyCame)
{
    struct Case
    {
        const char* what;
        VLBrushToolGeneral* tool;
        bool source; // Alt-click a source first
    };
    const Case cases[] = {
        {"brush", brush, false},         {"eraser", eraser, false},      {"blur", blur, false},
        {"dodge", dodge, false},         {"burn", burn, false},          {"spot healing", healing, false},
        {"liquify", liquify, false},     {"clone stamp", stamp, true},   {"healing brush", healingBrush, true},
    };
    // The second stroke starts where the first ends and crosses it.
    const QList<QPointF> first{QPointF(40, 80), QPointF(80, 80), QPointF(120, 80)};
    const QList<QPointF> second{QPointF(120, 60), QPointF(120, 80), QPointF(125, 110)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* sourced = qobject_cast<VLStampTool*>(c.tool);
        // A fresh document with the tool ready; the row before the strokes.
        const auto prepare = [&]() -> int {
            FreshPicture();
            // Chosen afresh, so what a tool reads as it comes (the liquify's
            // work data) is the picture.
            EXPECT_TRUE(Activate(c.tool == brush ? static_cast<VLBrushToolGeneral*>(eraser) : brush));
            EXPECT_TRUE(Activate(c.tool));
            c.tool->SetPresets({MakePreset(30)});
            c.tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
            if (auto* bar = qobject_cast<VLDodgeToolbar*>(c.tool->GetBrushToolBar()))
                bar->SetExposure(100);
            // The source is the layer itself, which holds the first stroke
            // once it is recorded (the composite follows on its own thread).
            if (auto* bar = qobject_cast<VLStampToolbar*>(c.tool->GetBrushToolBar()))
                bar->SetAllLayers(false);
            if (auto* bar = qobject_cast<VLHealingBrushToolbar*>(c.tool->GetBrushToolBar()))
                bar->SetAllLayers(false);
            painting = c.tool;
            if (c.source && sourced) {
                Settle(sourced);
                QTest::keyPress(Viewport(), Qt::Key_Alt);
                QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(60, 30)));
                QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(60, 30)));
                QTest::keyRelease(Viewport(), Qt::Key_Alt);
                Settle(sourced);
                EXPECT_EQ(sourced->GetSourceDocument(), document);
            }
            return History()->index();
        };
        const auto settle = [&]() {
            if (sourced)
                Settle(sourced);
        };

        // The strokes with the program idle between them.
        prepare();
        ASSERT_TRUE(Stroke(first));
        settle();
        const VLImageRGBA32 afterFirst = Layer(1);
        ASSERT_TRUE(Stroke(second));
        settle();
        const VLImageRGBA32 afterBoth = Layer(1);
        ASSERT_GT(Differences(afterFirst, picture).first, 100);
        ASSERT_GT(Differences(afterBoth, afterFirst).first, 100);

        // The same, at once.
        const int start = prepare();
        Press(first.first());
        for (int i = 1; i < first.size(); ++i)
            MoveTo(first.at(i));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(first.last()));
        ASSERT_EQ(c.tool->GetPaintState(), VLBrushToolGeneral::Finishing);
        Press(second.first());
        EXPECT_EQ(c.tool->GetPaintState(), VLBrushToolGeneral::Finishing)
            << "the second press waits in the line for the first stroke's step";
        EXPECT_EQ(History()->index(), start);
        for (int i = 1; i < second.size(); ++i)
            MoveTo(second.at(i));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(second.last()));
        History()->undo();
        EXPECT_TRUE(History()->IsBusy()) << "the undo waits for the stroke's step";
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        ASSERT_TRUE(WaitForLine());
        settle();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(History()->count(), start + 3);
        EXPECT_EQ(History()->index(), start + 1);
        for (int row : {start + 1, start + 2})
            EXPECT_EQ(History()->GetItemMeta(row, 0).toString(), c.tool->GetCommandText()) << row;
        EXPECT_EQ(Differences(Layer(1), afterFirst), std::make_pair(0, 0)) << "the first stroke stays";
        QString difference = CanvasDifference(document, View());
        EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
        History()->redo();
        EXPECT_EQ(Differences(Layer(1), afterBoth), std::make_pair(0, 0)) << "the second stroke, redone";
        difference = CanvasDifference(document, View());
        EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
    }
}

// Back-to-back rounds, each a stroke begun while the one before still
// finishes and then undo, redo, undo (or an undo and five quick redo and
// undo pairs) at once: each round is one undo, so every tool ends with its
// first stroke and a canvas that shows what the document holds, and a redo
// brings back the last round's stroke. Each press comes while the keys of
// the round before still wait for its stroke; it waits behind them.
TEST_F(QuickHistoryTest, BackToBackRoundsOfAStrokeAndItsKeysEndWithTheFirstStroke)
{
    enum Key
    {
        Undo,
        Redo,
    };
    struct Case
    {
        const char* what;
        VLBrushToolGeneral* tool;
        std::vector<Key> keys;
    };
    const std::vector<Key> once{Undo, Redo, Undo};
    const std::vector<Key> pairs{Undo, Redo, Undo, Redo, Undo, Redo, Undo, Redo, Undo, Redo, Undo};
    const Case cases[] = {
        {"brush: undo, redo, undo", brush, once},
        {"liquify: undo, redo, undo", liquify, once},
        {"liquify: an undo and five redo and undo pairs", liquify, pairs},
        {"spot healing: undo, redo, undo", healing, once},
    };
    const QList<QPointF> first{QPointF(40, 80), QPointF(120, 80), QPointF(200, 80)};
    const int rounds[] = {30, 50, 130};
    const auto stroke = [this](const QList<QPointF>& points) {
        Press(points.first());
        for (int i = 1; i < points.size(); ++i)
            MoveTo(points.at(i));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(points.last()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshPicture();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Activate(c.tool == brush ? static_cast<VLBrushToolGeneral*>(eraser) : brush));
        ASSERT_TRUE(Activate(c.tool));
        c.tool->SetPresets({MakePreset(30)});
        c.tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = c.tool;
        const int start = History()->index();
        ASSERT_TRUE(Stroke(first));
        const VLImageRGBA32 afterFirst = Layer(1);
        for (int y : rounds) {
            stroke({QPointF(40, y), QPointF(120, y), QPointF(200, y)});
            ASSERT_EQ(c.tool->GetPaintState(), VLBrushToolGeneral::Finishing) << y;
            for (Key key : c.keys) {
                if (key == Undo)
                    History()->undo();
                else
                    History()->redo();
            }
        }
        ASSERT_TRUE(WaitForLine());
        EXPECT_EQ(History()->index(), start + 1);
        EXPECT_EQ(Differences(Layer(1), afterFirst), std::make_pair(0, 0)) << "the first stroke stays";
        QString difference = CanvasDifference(document, View());
        EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
        History()->redo();
        EXPECT_EQ(History()->index(), start + 2);
        const VLImageRGBA32 redone = Layer(1);
        EXPECT_GT(Differences(redone, afterFirst).first, 100) << "the last round's stroke";
        EXPECT_NE(redone.GetPixel(120, 130), afterFirst.GetPixel(120, 130));
        EXPECT_EQ(redone.GetPixel(120, 30), afterFirst.GetPixel(120, 30)) << "not the first round's";
        difference = CanvasDifference(document, View());
        EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
    }
}

// What is typed at once around a stroke, on one processor as well, ends as
// typed with pauses: nothing is left busy and every key is carried out on
// what it was typed for, after the stroke it waited for. Two pictures: a
// liquify stroke, Ctrl+Tab, a stroke, Ctrl+Tab, Ctrl+Z. The second press
// first finishes the first stroke and lets the waiting Ctrl+Tab bring the
// other picture to the front: it was aimed at the first one, so it begins
// nothing (its moves and release still go to the first view, which the tool
// no longer watches). The first picture ends in front with its stroke
// undone, the other untouched.
class AtOnceTest : public QuickHistoryTest
{
protected:
    void SetUp() override
    {
        QuickHistoryTest::SetUp();
        QApplication::setActiveWindow(top);
    }
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* front = QApplication::activeModalWidget();
        QTest::keyClick(front ? front : top, key, modifiers);
    }
    void Ready(VLBrushToolGeneral* tool)
    {
        ASSERT_TRUE(Activate(tool == brush ? static_cast<VLBrushToolGeneral*>(eraser) : brush));
        ASSERT_TRUE(Activate(tool));
        tool->SetPresets({MakePreset(30)});
        tool->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = tool;
    }
    // Pressed, moved and released on the view of `document`, nothing
    // waiting between them.
    void Released(const QList<QPointF>& points)
    {
        Press(points.first());
        for (int i = 1; i < points.size(); ++i)
            MoveTo(points.at(i));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(points.last()));
    }
    const QList<QPointF> line{QPointF(40, 80), QPointF(120, 80), QPointF(200, 80)};
};

TEST_F(AtOnceTest, AStrokeAndCtrlTabTwiceOverTwoPicturesLeaveNothingBusy)
{
    FreshPicture();
    if (HasFatalFailure())
        return;
    KTDocumentInterface* first = document;
    KestUndoStack* firstHistory = History();
    KTDocumentInterface* second = WhiteDocument(size);
    KestUndoStack* secondHistory = History();
    document = first;
    main->ShowDocument(first);
    ASSERT_EQ(View()->GetModel()->GetDocument(), first);
    Ready(liquify);
    if (HasFatalFailure())
        return;
    const int start = firstHistory->index();
    const int secondRows = secondHistory->count();
    Released(line);
    ASSERT_EQ(liquify->GetPaintState(), VLBrushToolGeneral::Finishing);
    Type(Qt::Key_Tab, Qt::ControlModifier);
    // Pressed where the first picture is shown, moved and released there:
    // it waits behind the Ctrl+Tab and lands on the picture that brings.
    Released({QPointF(40, 120), QPointF(120, 120), QPointF(200, 120)});
    EXPECT_EQ(secondHistory->count(), secondRows) << "nothing while the first stroke is recorded";
    Type(Qt::Key_Tab, Qt::ControlModifier);
    Type(Qt::Key_Z, Qt::ControlModifier);
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(WaitForCommit());
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(firstHistory));
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(secondHistory));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(liquify->GetPaintState(), VLBrushToolGeneral::Idle);
    EXPECT_FALSE(first->GetLockState());
    EXPECT_FALSE(second->GetLockState());
    EXPECT_FALSE(KTInputLine::IsBusy());
    ASSERT_NE(CurrentWindow(), nullptr);
    EXPECT_EQ(CurrentWindow()->GetView()->GetModel()->GetDocument(), first) << "the first picture in front";
    EXPECT_EQ(firstHistory->index(), start) << "its stroke undone";
    EXPECT_TRUE(firstHistory->canRedo());
    EXPECT_EQ(secondHistory->count(), secondRows + 1) << "the second stroke on the picture Ctrl+Tab brought";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Either picture closes at once.
    first->SetDocumentState(0);
    second->SetDocumentState(0);
    EXPECT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Another picture's window closed while a stroke finishes (it closes at once,
// not being busy itself) leaves the layers panel of the picture in front
// usable once the stroke is recorded: its list was bound anew while the
// picture was locked, and the unlock came meanwhile.
TEST_F(AtOnceTest, AWindowClosedWhileAStrokeFinishesLeavesTheLayersPanelUsable)
{
    FreshPicture();
    if (HasFatalFailure())
        return;
    KTDocumentInterface* first = document;
    KTDocumentInterface* second = WhiteDocument(size);
    second->SetDocumentState(0);
    document = first;
    main->ShowDocument(first);
    Ready(brush);
    if (HasFatalFailure())
        return;
    Released(line);
    ASSERT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing);
    main->GetDocumentArea()->CloseDocument(WindowOf(second));
    ASSERT_TRUE(WaitForCommit());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowOf(second), nullptr) << "closed at once";
    EXPECT_FALSE(first->GetLockState());
    KTLayersListView* list = LayersWidget::GetInstance()->GetLayersList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isEnabled()) << "the layers list takes clicks again";
}

// A tool key right after a stroke's release waits for the stroke's step and
// then changes the tool.
TEST_F(AtOnceTest, AToolKeyRightAfterAStrokeChangesTheToolOnceTheStrokeIsRecorded)
{
    struct Case
    {
        const char* what;
        VLBrushToolGeneral* tool;
        Qt::Key key;
        VLBrushToolGeneral* chosen;
    };
    const Case cases[] = {
        {"liquify, then E", liquify, Qt::Key_E, eraser},
        {"the brush, then E", brush, Qt::Key_E, eraser},
        {"the eraser, then B", eraser, Qt::Key_B, brush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshPicture();
        if (HasFatalFailure())
            return;
        Ready(c.tool);
        if (HasFatalFailure())
            return;
        const int start = History()->index();
        Released(line);
        ASSERT_EQ(c.tool->GetPaintState(), VLBrushToolGeneral::Finishing);
        Type(c.key);
        EXPECT_TRUE(c.tool->IsActive()) << "the tool stays while its stroke is recorded";
        ASSERT_TRUE(WaitForCommit());
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(History()));
        QCoreApplication::processEvents();
        EXPECT_EQ(History()->index(), start + 1) << "the stroke is recorded";
        EXPECT_TRUE(c.chosen->IsActive()) << "the tool typed for";
        EXPECT_FALSE(c.tool->IsActive());
        EXPECT_FALSE(KTInputLine::IsBusy());
    }
}

// What is typed or clicked while a stroke is painted or recorded waits
// behind the commands before it and is carried out from the event loop in
// the order given; a press waiting in line goes, at its turn, to what is
// under its point then, with the moves and the release that followed it.
class InputOrderTest : public AtOnceTest
{
protected:
    // A stroke's points before a key typed with the button held, and after.
    const QList<QPointF> before{QPointF(40, 80), QPointF(80, 80)};
    const QList<QPointF> after{QPointF(120, 80), QPointF(160, 90), QPointF(200, 100)};

    // The layer the stroke leaves when drawn alone on a fresh picture: the
    // oracle of a whole stroke.
    VLImageRGBA32 WholeStroke(VLBrushToolGeneral* tool)
    {
        FreshPicture();
        Ready(tool);
        EXPECT_TRUE(Stroke(before + after));
        const VLImageRGBA32 layer = Layer(1);
        Discard();
        return layer;
    }
    void Discard()
    {
        for (QWidget* window : main->GetDocumentArea()->Documents())
            if (auto* widget = qobject_cast<VLDocumentWidget*>(window))
                widget->GetView()->GetModel()->GetDocument()->SetDocumentState(0);
        EXPECT_TRUE(main->CloseAllDocuments());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static KestUndoStack* HistoryOf(VLDocumentWidget* window) { return window->GetView()->GetHistory(); }
    // A fresh picture with the tool ready on it; false after a fatal failure.
    bool FreshPictureWith(VLBrushToolGeneral* tool)
    {
        FreshPicture();
        if (HasFatalFailure())
            return false;
        Ready(tool);
        return !HasFatalFailure();
    }
    // The platform's own first keys of a standard command (Ctrl+Z, Ctrl+F4
    // or Ctrl+W, ...), typed into the window in front.
    void Type(QKeySequence::StandardKey command)
    {
        const int first = QKeySequence(command)[0];
        AtOnceTest::Type(Qt::Key(first & ~int(Qt::KeyboardModifierMask)),
                         Qt::KeyboardModifiers(first & int(Qt::KeyboardModifierMask)));
    }
    using AtOnceTest::Type;
    // The bar's Size field.
    static QSpinBox* SizeField(VLBrushToolGeneral* tool)
    {
        VLBrushToolbarWidget* bar = tool->GetBrushToolBar();
        bar->SetSize(37);
        for (QSpinBox* field : bar->findChildren<QSpinBox*>())
            if (field->value() == 37)
                return field;
        return nullptr;
    }
};

// Ctrl+Z, Ctrl+W and a tool key typed while a stroke is recorded, then a
// press on the canvas of the picture they close: the press waits behind
// them, so nothing is deleted under its delivery, and it is dropped with its
// gesture once the picture's window has gone.
TEST_F(InputOrderTest, APressOnAPictureThatACloseInLineClosesIsDroppedAndTheProgramLives)
{
    FreshPicture();
    if (HasFatalFailure())
        return;
    KTDocumentInterface* closing = document;
    KTDocumentInterface* other = WhiteDocument(size);
    const int otherRows = History()->count();
    document = closing;
    main->ShowDocument(closing);
    Ready(brush);
    if (HasFatalFailure())
        return;
    closing->SetDocumentState(0);
    View()->setFocus();
    Released(line);
    ASSERT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing);
    Type(QKeySequence::Undo);
    Type(QKeySequence::Close);
    Type(Qt::Key_B);
    const QPointer<QWidget> canvas = Viewport();
    const QPoint at = ViewportPoint(QPointF(100, 100));
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    ASSERT_FALSE(canvas.isNull()) << "nothing deleted under the press";
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing) << "nothing carried out inside the press";
    EXPECT_FALSE(History()->canRedo());
    ASSERT_TRUE(WaitForCommit());
    document = other;
    ASSERT_TRUE(WaitForLine());
    EXPECT_EQ(WindowOf(closing), nullptr) << "the picture closed";
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << "unchanged after the undo: no question";
    ASSERT_NE(WindowOf(other), nullptr);
    EXPECT_EQ(HistoryOf(WindowOf(other))->count(), otherRows) << "the press painted nothing on the other picture";
    EXPECT_FALSE(other->GetLockState());
    EXPECT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Idle);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Discard();
}

// Keys typed while the pen paints (the button held) wait: the stroke goes on
// to its release uncut and is recorded whole, then the keys are carried out
// in the order typed.
TEST_F(InputOrderTest, KeysTypedWhileThePenPaintsWaitForTheWholeStroke)
{
    enum Then
    {
        Asked,     // Ctrl+W: the save question after the release
        Copied,    // Ctrl+J: the layer copied after the stroke
        Switched,  // Ctrl+Tab: the other picture in front after the stroke
        Recorded,  // Ctrl+Shift+Z with a redo waiting: the stroke recorded
    };
    struct Case
    {
        const char* what;
        VLBrushToolGeneral* tool;
        QKeySequence keys;
        Then then;
    };
    const Case cases[] = {
        {"the brush, Close", brush, QKeySequence::Close, Asked},
        {"the eraser, Close", eraser, QKeySequence::Close, Asked},
        {"the blur, Ctrl+J", blur, QKeySequence(Qt::CTRL | Qt::Key_J), Copied},
        {"liquify, Ctrl+J", liquify, QKeySequence(Qt::CTRL | Qt::Key_J), Copied},
        {"the brush, Ctrl+Tab", brush, QKeySequence::NextChild, Switched},
        {"liquify, Ctrl+Tab", liquify, QKeySequence::NextChild, Switched},
        {"the brush, Redo with a redo waiting", brush, QKeySequence::Redo, Recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTKernelTesting::Reset();
        const VLImageRGBA32 whole = WholeStroke(c.tool);
        if (HasFatalFailure())
            return;
        FreshPicture();
        KTDocumentInterface* first = document;
        KTDocumentInterface* second = c.then == Switched ? WhiteDocument(size) : nullptr;
        document = first;
        main->ShowDocument(first);
        Ready(c.tool);
        if (HasFatalFailure())
            return;
        if (c.then == Recorded) {
            ASSERT_TRUE(Stroke({QPointF(40, 40), QPointF(200, 40)}));
            History()->undo();
            ASSERT_TRUE(WaitForCommit());
            ASSERT_TRUE(History()->canRedo());
        }
        View()->setFocus();
        const int start = History()->index();
        const uint layers = first->GetLayerCount();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);

        Press(before.first());
        for (int i = 1; i < before.size(); ++i)
            MoveTo(before.at(i));
        Type(Qt::Key(c.keys[0] & ~int(Qt::KeyboardModifierMask)),
             Qt::KeyboardModifiers(c.keys[0] & int(Qt::KeyboardModifierMask)));
        EXPECT_EQ(c.tool->GetPaintState(), VLBrushToolGeneral::Painting) << "the stroke goes on";
        for (const QPointF& point : after)
            MoveTo(point);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(after.last()));
        ASSERT_TRUE(WaitForLine());

        ASSERT_NE(WindowOf(first), nullptr);
        EXPECT_EQ(HistoryOf(WindowOf(first))->index(), start + (c.then == Copied ? 2 : 1)) << "the stroke recorded";
        EXPECT_EQ(Differences(Layer(1), whole), std::make_pair(0, 0)) << "the whole stroke";
        EXPECT_FALSE(first->GetLockState()) << "nothing left busy";
        EXPECT_EQ(c.tool->GetPaintState(), VLBrushToolGeneral::Idle);
        const QStringList texts = [] {
            QStringList list;
            for (const KTKernelTesting::MessageBoxCall& call : KTKernelTesting::MessageBoxCalls())
                list << call.text;
            return list;
        }();
        EXPECT_EQ(texts.size(), c.then == Asked ? 1 : 0) << qPrintable(texts.join('\n'));
        if (c.then == Asked && !texts.isEmpty()) {
            EXPECT_FALSE(texts.first().contains(QStringLiteral("is busy"))) << "the save question, not busy";
        }
        EXPECT_EQ(first->GetLayerCount(), c.then == Copied ? layers + 1 : layers);
        if (second) {
            ASSERT_NE(CurrentWindow(), nullptr);
            EXPECT_EQ(CurrentWindow()->GetView()->GetModel()->GetDocument(), second) << "switched after it";
        }
        KTKernelTesting::Reset();
        Discard();
    }
}

// A key that waits for a stroke's step goes, at its turn, where it was
// typed: a click into a field after it takes the keyboard once the key is
// carried out; a click on another picture's tab after a command for the
// picture in front brings it forward only then.
TEST_F(InputOrderTest, ClicksWaitBehindTheKeysTypedBeforeThem)
{
    // A stroke, at once Ctrl+Z and a click into the bar's Size field.
    if (!FreshPictureWith(brush))
        return;
    QSpinBox* field = SizeField(brush);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    View()->setFocus();
    int start = History()->index();
    Released(line);
    ASSERT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing);
    Type(QKeySequence::Undo);
    QLineEdit* text = field->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    ASSERT_TRUE(WaitForLine());
    EXPECT_EQ(History()->index(), start) << "the stroke undone";
    EXPECT_TRUE(History()->canRedo());
    EXPECT_TRUE(QApplication::focusWidget() == text || QApplication::focusWidget() == field)
        << "the field has the keyboard after it";
    EXPECT_EQ(field->value(), 37) << "the field untouched";
    Discard();

    // Two pictures: a stroke, Ctrl+J, a click on the other's tab.
    FreshPicture();
    KTDocumentInterface* first = document;
    KTDocumentInterface* second = WhiteDocument(size);
    const uint secondLayers = second->GetLayerCount();
    document = first;
    main->ShowDocument(first);
    Ready(brush);
    View()->setFocus();
    const uint firstLayers = first->GetLayerCount();
    auto* tabs = main->GetDocumentArea()->findChild<MdiTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const int tab = tabs->IndexOf(WindowOf(second));
    ASSERT_GE(tab, 0);
    Released(line);
    ASSERT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing);
    Type(Qt::Key_J, Qt::ControlModifier);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(tab).center());
    ASSERT_TRUE(WaitForLine());
    EXPECT_EQ(first->GetLayerCount(), firstLayers + 1) << "the picture in front when typed";
    EXPECT_EQ(second->GetLayerCount(), secondLayers) << "the other unchanged";
    ASSERT_NE(CurrentWindow(), nullptr);
    EXPECT_EQ(CurrentWindow()->GetView()->GetModel()->GetDocument(), second) << "and in front";
    Discard();
}

// A tool key typed while a stroke is recorded, then an Alt+click: the click
// waits behind the key, and the Alt held with it, so it picks the source of
// the tool the key chose.
TEST_F(InputOrderTest, AnAltClickAfterAToolKeyPicksTheSourceOfThatTool)
{
    if (!FreshPictureWith(brush))
        return;
    stamp->SetPresets({MakePreset(30)});
    stamp->GetBrushToolBar()->SetCurrentBrushIndex(0);
    View()->setFocus();
    Released(line);
    ASSERT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing);
    Type(Qt::Key_S);
    QTest::keyPress(Viewport(), Qt::Key_Alt);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(60, 30)));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(QPointF(60, 30)));
    QTest::keyRelease(Viewport(), Qt::Key_Alt);
    ASSERT_TRUE(WaitForLine());
    Settle(stamp);
    EXPECT_TRUE(stamp->IsActive()) << "the tool typed for";
    EXPECT_EQ(stamp->GetSourceDocument(), document) << "the source picked";
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_Alt));
    Discard();
}

// A key held down while a stroke is recorded: its repeats wait behind its
// first press, and all are carried out after the stroke, in order.
TEST_F(InputOrderTest, AHeldKeysRepeatsWaitBehindItsPress)
{
    if (!FreshPictureWith(brush))
        return;
    View()->setFocus();
    const uint layers = document->GetLayerCount();
    const int start = History()->index();
    Released(line);
    ASSERT_EQ(brush->GetPaintState(), VLBrushToolGeneral::Finishing);
    QTest::keyPress(top, Qt::Key_J, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        // As the toolkit delivers a repeat: its shortcut override first (a
        // shortcut answers it unless a widget takes it), then its press.
        if (qt_sendShortcutOverrideEvent(top, ulong(100 + i), Qt::Key_J, Qt::ControlModifier, QString(), true, 1))
            continue;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, QString(), true);
        press.setTimestamp(ulong(100 + i));
        QCoreApplication::sendEvent(top, &press);
    }
    QTest::keyRelease(top, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(document->GetLayerCount(), layers) << "nothing while the stroke is recorded";
    ASSERT_TRUE(WaitForLine());
    EXPECT_EQ(document->GetLayerCount(), layers + 4) << "the press and its three repeats";
    const QStringList rows = VLTest::HistoryRows(History(), start + 1);
    EXPECT_EQ(rows.size(), 5) << qPrintable(rows.join(", "));
    Discard();
}

TEST_F(RetouchToolTest, DodgeAndBurnRefuseAMaskAndKeepTheirOwnStoredRanges)
{
    WhiteDocument(QSize(100, 100));
    VLImageRGBA32 shown(100, 100);
    shown.Fill(KTRGBA32i(White));
    ASSERT_TRUE(document->CreateLayerMask(1, shown, false));
    Model()->SetMaskSelected(0, true);
    ASSERT_TRUE(Activate(dodge));
    EXPECT_FALSE(dodge->CanPaint(QPointF(50, 50)));
    EXPECT_FALSE(burn->CanPaint(QPointF(50, 50)));
    EXPECT_TRUE(brush->CanPaint(QPointF(50, 50)));
    Model()->SetMaskSelected(0, false);
    EXPECT_TRUE(dodge->CanPaint(QPointF(50, 50)));

    qobject_cast<VLDodgeToolbar*>(dodge->GetBrushToolBar())->SetRange(0);
    qobject_cast<VLDodgeToolbar*>(burn->GetBrushToolBar())->SetRange(1);
    dodge->SaveSettings();
    burn->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("DodgeTool/range")).toInt(), 0);
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("BurnTool/range")).toInt(), 1);

    // A damaged range and exposure load as the default and the bound.
    Unload();
    VLApplication::SetUserValue(QStringLiteral("DodgeTool/range"), 7);
    VLApplication::SetUserValue(QStringLiteral("DodgeTool/exposure"), -5);
    Load(ToolRows());
    for (VLGeneralTool* general : workshop->GetTools())
        if (general->GetName() == QLatin1String("Dodge Tool")) {
            auto* bar = qobject_cast<VLDodgeToolbar*>(static_cast<VLDodgeTool*>(general)->GetBrushToolBar());
            EXPECT_EQ(bar->GetRange(), 2);
            EXPECT_EQ(bar->GetExposure(), 0);
        }
}

// A gentle grey ramp with a black 9 x 9 blot centred at (50, 50).
int RampLevel(int x, int y)
{
    return 90 + x / 2 + y / 4;
}

class SpotHealingTest : public RetouchToolTest
{
protected:
    void Blotted(const QSize& size = QSize(120, 100))
    {
        WhiteDocument(size);
        VLImageRGBA32 image(size.width(), size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int v = RampLevel(x, y);
                image.SetPixel(x, y, KTRGBA32i(v, v, v));
            }
        for (int y = 46; y <= 54; ++y)
            for (int x = 46; x <= 54; ++x)
                image.SetPixel(x, y, KTRGBA32i(0xFF000000u));
        document->SetLayerImage(1, image);
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
        ASSERT_TRUE(healing->IsActive());
        healing->SetPresets({MakePreset(16)});
        healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = healing;
    }
};

TEST_F(SpotHealingTest, ABlotOnAGentleRampHealsToTheRampAndUndoRestoresItExactly)
{
    Blotted();
    const VLImageRGBA32 before = Layer(1);
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(50, 50), QPointF(51, 50)}));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Spot healing tool"));
    EXPECT_EQ(document->GetAdditionalLayerImage(1), nullptr);
    int worst = 0;
    for (int y = 36; y <= 64; ++y)
        for (int x = 36; x <= 64; ++x)
            worst = std::max(worst, std::abs(Channel(Pixel(x, y), 8) - RampLevel(x, y)));
    EXPECT_LE(worst, 2);
    EXPECT_EQ(Channel(Pixel(50, 50), 24), 255);
    History()->undo();
    const VLImageRGBA32 undone = Layer(1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(undone.GetPixel(x, y).value, before.GetPixel(x, y).value) << x << "," << y;
}

TEST_F(SpotHealingTest, AcrossASelectionEdgeOnlySelectedPixelsChange)
{
    Blotted();
    VLImageRGBA32 selection(120, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            selection.SetPixel(x, y, KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(selection, QPoint(0, 0));
    ASSERT_TRUE(Stroke({QPointF(50, 50), QPointF(51, 50)}));
    EXPECT_NEAR(Channel(Pixel(47, 50), 8), RampLevel(47, 50), 12);
    EXPECT_EQ(Pixel(52, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(54, 54), 0xFF000000u);
}

TEST_F(SpotHealingTest, ASpotAtTheEdgeHealsAndAMaskRefuses)
{
    Blotted();
    VLImageRGBA32 image = Layer(1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            image.SetPixel(x, y, KTRGBA32i(0xFF000000u));
    document->SetLayerImage(1, image);
    ASSERT_TRUE(Stroke({QPointF(1, 1), QPointF(2, 2)}));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_NEAR(Channel(Pixel(x, y), 8), RampLevel(x, y), 4) << x << "," << y;

    VLImageRGBA32 shown(120, 100);
    shown.Fill(KTRGBA32i(White));
    ASSERT_TRUE(document->CreateLayerMask(1, shown, false));
    Model()->SetMaskSelected(0, true);
    EXPECT_FALSE(healing->CanPaint(QPointF(50, 50)));
    EXPECT_EQ(healing->GetModeName(), QStringLiteral("Spot"));
}

TEST_F(SpotHealingTest, ActivationOnceTheInterfaceIsReadySendsTheHealEventOfTheSpotKind)
{
    auto log = std::make_shared<VLUsageEventLog>();
    VLStatisticsService::Install(log);
    workshop->OnUIReady();
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_Q));
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    const QStringList events = log->Take();
    VLStatisticsService::Install(nullptr);
    EXPECT_TRUE(events.contains(QStringLiteral("tool_heal:Spot"))) << events.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("tool_liquify"))) << events.join(QLatin1Char(' ')).toStdString();
}

// A ramp in two channels: red follows x, green follows y.
quint32 RampPixel(int x, int y)
{
    return 0xFF000000u | quint32(std::clamp(x, 0, 255)) << 16 | quint32(std::clamp(y, 0, 255)) << 8 | 0x80u;
}

class LiquifyTest : public RetouchToolTest
{
protected:
    void Ramped(int warpMode, int size = 40)
    {
        RampDocument();
        ChooseLiquify(warpMode, size);
    }
    // A 200 x 200 document whose layer is the ramp.
    void RampDocument()
    {
        WhiteDocument(QSize(200, 200));
        VLImageRGBA32 ramp(200, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                ramp.SetPixel(x, y, KTRGBA32i(RampPixel(x, y)));
        document->SetLayerImage(1, ramp);
    }
    // Q, then one hard round preset of the size and the warp mode.
    void ChooseLiquify(int warpMode, int size)
    {
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_Q));
        ASSERT_TRUE(liquify->IsActive());
        liquify->SetPresets({MakePreset(size)});
        liquify->GetBrushToolBar()->SetCurrentBrushIndex(0);
        qobject_cast<VLLiquifyToolbar*>(liquify->GetBrushToolBar())->SetWarpMode(warpMode);
        painting = liquify;
    }
};

TEST_F(LiquifyTest, OneSwirlDabOnARampMovesEveryPixelByTheDocumentedOffset)
{
    Ramped(Liquify::SwirlRight);
    ASSERT_FALSE(liquify->GetWarpData().IsEmpty());
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(100, 100), QPointF(100, 100)}));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Liquify tool"));
    const std::vector<double>& falloff = VLLiquifyPaintFunction::FalloffTable();
    ASSERT_EQ(falloff.size(), 1250u);
    EXPECT_DOUBLE_EQ(falloff[0], 1.0);
    const double r = 20.0;
    int worst = 0;
    int moved = 0;
    for (int y = 82; y <= 118; ++y)
        for (int x = 82; x <= 118; ++x) {
            const double dx = x - 100.0, dy = y - 100.0;
            const int entry = int((dx * dx + dy * dy) * 1250 / (r * r));
            double sx = x, sy = y;
            if (entry < 1250) {
                const double f = std::pow((std::cos(3.14159265358979323846 * std::sqrt(entry * 0.0008)) + 1) / 2, 0.7);
                sx += dy * f * 0.5;
                sy += -dx * f * 0.5;
            }
            const quint32 p = Pixel(x, y);
            worst = std::max({worst, std::abs(Channel(p, 16) - int(std::lround(sx))),
                              std::abs(Channel(p, 8) - int(std::lround(sy)))});
            moved += p != RampPixel(x, y);
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(moved, 100);
    EXPECT_EQ(Pixel(60, 60), RampPixel(60, 60));
    History()->undo();
    EXPECT_EQ(Pixel(105, 100), RampPixel(105, 100));
}

TEST_F(LiquifyTest, ASecondDabAtRestWarpsAgainOnlyForTheSwirlsAndTinyDabsDoNothing)
{
    // Per mode, the paint function itself on the tool's data: a second dab
    // at the first one's point.
    Ramped(Liquify::ForwardWarp);
    IBrush* brush = MakePreset(40);
    for (int mode : {int(Liquify::ForwardWarp), int(Liquify::Grow), int(Liquify::Shrink), int(Liquify::SwirlRight),
                     int(Liquify::SwirlLeft)}) {
        SCOPED_TRACE(mode);
        VLLiquifyWarpData data = liquify->GetWarpData();
        ASSERT_FALSE(data.IsEmpty());
        VLLiquifyPaintFunction function;
        function.SetDocument(document);
        function.SetLayerIndex(1);
        function.SetWarpMode(mode);
        function.SetWarpData(&data);
        ASSERT_TRUE(function.PrepareTarget());
        function.Begin();
        function.PaintDab(brush, QPointF(90, 100), 0);
        function.PaintDab(brush, QPointF(100, 100), 1);
        const std::vector<quint32> once = data.work;
        function.PaintDab(brush, QPointF(100, 100), 2);
        int differing = 0;
        for (std::size_t i = 0; i < once.size(); ++i)
            differing += once[i] != data.work[i];
        if (mode == Liquify::ForwardWarp)
            EXPECT_EQ(differing, 0);
        else
            EXPECT_GT(differing, 20);
        document->RemoveAdditionalLayer(1);
    }
    Factory()->ReleaseBrush(brush);

    // A dab of 1 px (radius 0) changes nothing and records nothing.
    Ramped(Liquify::SwirlRight, 1);
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(100, 100), QPointF(100, 100)}));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(Pixel(100, 101), RampPixel(100, 101));
}

// An offset kept in doubles, in pixels.
struct WideOffset
{
    double x = 0.0;
    double y = 0.0;
};

// An offset of the field in pixels, and kept as the field keeps it (the
// tool's fixed point in units of 2^-bits pixels, or doubles).
double InPixels(qint32 v, int bits)
{
    return std::ldexp(double(v), -bits);
}
double InPixels(double v, int)
{
    return v;
}
void Keep(qint32& slot, double v, int bits)
{
    slot = qint32(std::nearbyint(std::ldexp(v, bits)));
}
void Keep(double& slot, double v, int)
{
    slot = v;
}

// The warp of one dab in its plainest form: every pixel of the disc's box
// tested, the mode chosen per pixel, the samples channel by channel with
// colour weighed by alpha, the sums in doubles; the new offsets kept as Offset holds them (VLWarpOffset,
// the tool's fixed point, or WideOffset).
template <class Offset>
void PlainWarpDab(int width, int height, const std::vector<quint32>& unwarped, std::vector<quint32>& work,
                  std::vector<Offset>& offsets, int mode, double s, int r, QPointF from, QPointF c)
{
    const std::vector<double>& falloff = VLLiquifyPaintFunction::FalloffTable();
    const int bits = VLLiquifyFieldBits(width, height);
    const auto field = [&](double x, double y) {
        x = std::clamp(x, 0.0, double(width - 1));
        y = std::clamp(y, 0.0, double(height - 1));
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const double fx = x - x0, fy = y - y0;
        const auto at = [&](int px, int py) { return offsets[std::size_t(py * width + px)]; };
        const Offset a = at(x0, y0), b = at(x1, y0), cc = at(x0, y1), d = at(x1, y1);
        const auto px = [bits](auto v) { return InPixels(v, bits); };
        WideOffset out;
        out.x = (px(a.x) * (1 - fx) + px(b.x) * fx) * (1 - fy) + (px(cc.x) * (1 - fx) + px(d.x) * fx) * fy;
        out.y = (px(a.y) * (1 - fx) + px(b.y) * fx) * (1 - fy) + (px(cc.y) * (1 - fx) + px(d.y) * fx) * fy;
        return out;
    };
    const auto pixels = [&](double x, double y) {
        const double fx0 = std::floor(x), fy0 = std::floor(y);
        const int x0 = std::clamp(int(fx0), 0, width - 1), y0 = std::clamp(int(fy0), 0, height - 1);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const int wx = int(std::clamp(x - fx0, 0.0, 1.0) * 256.0 + 0.5);
        const int wy = int(std::clamp(y - fy0, 0.0, 1.0) * 256.0 + 0.5);
        const auto at = [&](int px, int py) { return unwarped[std::size_t(py * width + px)]; };
        // Colour weighed by alpha: each corner's weight times its alpha.
        const quint32 corner[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
        const long long weight[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
        long long alpha = 0, colour[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const long long w = weight[k] * (corner[k] >> 24);
            alpha += w;
            for (int c = 0; c < 3; ++c)
                colour[c] += w * ((corner[k] >> (8 * c)) & 0xFF);
        }
        if (alpha == 0)
            return quint32(0);
        quint32 out = quint32(std::min((alpha + 32768) >> 16, 255LL)) << 24;
        for (int c = 0; c < 3; ++c)
            out |= quint32(std::min((2 * colour[c] + alpha) / (2 * alpha), 255LL)) << (8 * c);
        return out;
    };
    const QPointF motion = c - from;
    const int steps = 1 + int(2.0 * std::hypot(motion.x(), motion.y()) / r);
    const double r2 = double(r) * r, edge = 0.2 * r;
    for (int k = 1; k <= steps; ++k) {
        const QPointF at = from + motion * (double(k) / steps), step = motion / steps;
        const int cx = int(std::lround(at.x())), cy = int(std::lround(at.y()));
        const QRect disc = QRect(cx - r, cy - r, 2 * r + 1, 2 * r + 1) & QRect(0, 0, width, height);
        // The disc's new offsets (unrounded) by pixel, into the field once
        // every pixel has sampled the old.
        std::vector<std::pair<std::size_t, WideOffset>> next;
        for (int y = disc.top(); y <= disc.bottom(); ++y)
            for (int x = disc.left(); x <= disc.right(); ++x) {
                const double dx = x - at.x(), dy = y - at.y();
                const int entry = int((dx * dx + dy * dy) * 1250 / r2);
                if (entry >= 1250)
                    continue;
                const double f = falloff[std::size_t(entry)];
                const double m[5][2] = {{-step.x() * f * s, -step.y() * f * s},
                                        {-dx * f * 0.1 * s, -dy * f * 0.1 * s},
                                        {dx * f * 0.1 * s, dy * f * 0.1 * s},
                                        {dy * f * 0.5 * s, -dx * f * 0.5 * s},
                                        {-dy * f * 0.5 * s, dx * f * 0.5 * s}};
                double mx = m[mode][0], my = m[mode][1];
                const double toEdge = std::min({double(x), double(y), double(width - 1 - x), double(height - 1 - y)});
                if (toEdge < edge) {
                    mx *= std::max(0.0, toEdge / edge);
                    my *= std::max(0.0, toEdge / edge);
                }
                const WideOffset old = field(x + mx, y + my);
                WideOffset moved;
                moved.x = std::clamp(mx + old.x, -double(x), double(width - 1 - x));
                moved.y = std::clamp(my + old.y, -double(y), double(height - 1 - y));
                next.emplace_back(std::size_t(y * width + x), moved);
            }
        for (const auto& [i, moved] : next) {
            const int x = int(i) % width, y = int(i) / width;
            Keep(offsets[i].x, moved.x, bits);
            Keep(offsets[i].y, moved.y, bits);
            work[i] = pixels(x + moved.x, y + moved.y);
        }
    }
}

TEST_F(LiquifyTest, EveryModeWarpsOffsetsAndPixelsAsThePlainFormulasDo)
{
    // Noise pixels under a field of uneven offsets, dabs at rest, short and
    // long motions, at a corner (the edge's weakening) and inside, for
    // every mode and radii from a few pixels to a disc that covers most of
    // the image (large enough to run on the pool); the paint function's
    // field and pixels equal the plain formulas' bit for bit (the offsets
    // kept in the tool's fixed point).
    Ramped(Liquify::ForwardWarp);
    for (const int r : {2, 30, 70}) {
        IBrush* brush = MakePreset(2 * r + 1);
        for (int mode = 0; mode < 5; ++mode) {
            SCOPED_TRACE(::testing::Message() << "radius " << r << ", mode " << mode);
            VLLiquifyWarpData data = liquify->GetWarpData();
            const int w = data.width, h = data.height;
            ASSERT_GE(std::min(w, h), 200);
            const int bits = VLLiquifyFieldBits(w, h);
            quint32 seed = 7u + quint32(mode) + quint32(r) * 5u;
            const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
            for (int y = 0; y < data.height; ++y)
                for (int x = 0; x < data.width; ++x) {
                    const std::size_t i = std::size_t(y * w + x);
                    data.unwarped[i] = next();
                    Keep(data.field[i].x,
                         std::clamp(double(int(next() % 2001) - 1000) / 300.0, -double(x), double(w - 1 - x)), bits);
                    Keep(data.field[i].y,
                         std::clamp(double(int(next() % 2001) - 1000) / 300.0, -double(y), double(h - 1 - y)), bits);
                }
            VLLiquifyWarpData plain = data;
            VLLiquifyPaintFunction function;
            function.SetDocument(document);
            function.SetLayerIndex(1);
            function.SetWarpMode(mode);
            function.SetStrength(0.73);
            function.SetWarpData(&data);
            ASSERT_TRUE(function.PrepareTarget());
            function.Begin();
            // Work image coordinates (the dab itself takes canvas ones).
            const QPointF path[][2] = {{{12.0, h - 15.5}, {12.0, h - 15.5}},
                                       {{92.1, 104.2}, {100.3, 99.6}},
                                       {{100.3, 99.6}, {151.7, 120.2}},
                                       {{w - 10.6, 3.2}, {w - 3.0, 1.0}}};
            for (const auto& dab : path) {
                function.SetStartPoint(dab[0]);
                function.PaintDab(brush, dab[1] + QPointF(data.origin), 0);
                PlainWarpDab(plain.width, plain.height, plain.unwarped, plain.work, plain.field, mode, 0.73, r, dab[0],
                             dab[1]);
            }
            int offsets = 0, pixels = 0;
            for (std::size_t i = 0; i < data.work.size(); ++i) {
                offsets += data.field[i].x != plain.field[i].x || data.field[i].y != plain.field[i].y;
                pixels += data.work[i] != plain.work[i];
            }
            EXPECT_EQ(offsets, 0);
            EXPECT_EQ(pixels, 0);
            EXPECT_NE(data.work, liquify->GetWarpData().work);
            document->RemoveAdditionalLayer(1);
        }
        Factory()->ReleaseBrush(brush);
    }
}

TEST_F(LiquifyTest, AStrokeInEveryModeStaysWithinALevelOfTheWarpInDoubles)
{
    // The field keeps its offsets in fixed point; the error of their
    // rounding carries from step to step. Strokes of many dabs over noise
    // (the largest change a source's small move can make), wandering near
    // the edges and resting on a point now and then (the swirls and the
    // growths there warp what they warped before), every mode, radii from
    // two pixels to the largest disc: every pixel of the stroke within two
    // levels, colour weighed by alpha, of the same stroke with the offsets
    // kept in doubles.
    struct Case
    {
        int width, height, r, dabs;
        double strength;
    };
    const Case cases[] = {
        {90, 70, 2, 200, 1.0}, {400, 300, 30, 200, 1.0}, {700, 500, 150, 60, 0.73}, {2600, 2560, 1250, 3, 1.0}};
    for (const Case& c : cases) {
        WhiteDocument(QSize(c.width, c.height));
        IBrush* brush = MakePreset(2 * c.r);
        for (int mode = 0; mode < 5; ++mode) {
            SCOPED_TRACE(::testing::Message() << "radius " << c.r << ", mode " << mode);
            VLLiquifyWarpData data;
            data.width = c.width;
            data.height = c.height;
            const std::size_t count = std::size_t(c.width) * std::size_t(c.height);
            quint32 seed = 3u + quint32(mode) + quint32(c.r) * 7u;
            data.unwarped.resize(count);
            for (quint32& p : data.unwarped)
                p = seed = seed * 1664525u + 1013904223u;
            data.work = data.unwarped;
            data.field.assign(count, VLWarpOffset());
            data.scratch.assign(std::size_t(VLLiquifyWarpData::GridSide) * VLLiquifyWarpData::GridSide, VLWarpOffset());
            std::vector<quint32> wideWork = data.work;
            std::vector<WideOffset> wideField(count);
            VLLiquifyPaintFunction function;
            function.SetDocument(document);
            function.SetLayerIndex(1);
            function.SetWarpMode(mode);
            function.SetStrength(c.strength);
            function.SetWarpData(&data);
            ASSERT_TRUE(function.PrepareTarget());
            function.Begin();
            // A path wandering from the centre to near the edges (the
            // largest disc a little way about the centre), every third dab
            // where the one before was.
            const double reachX = c.r < 1000 ? 0.45 * c.width : 60.0, reachY = c.r < 1000 ? 0.45 * c.height : 40.0;
            QPointF previous(0.5 * c.width, 0.5 * c.height);
            function.SetStartPoint(previous);
            for (int k = 0; k < c.dabs; ++k) {
                QPointF point(0.5 * c.width + reachX * std::sin(0.11 * k + 0.3),
                              0.5 * c.height + reachY * std::cos(0.07 * k));
                if (k % 3 == 2)
                    point = previous;
                function.PaintDab(brush, point, k);
                PlainWarpDab(c.width, c.height, data.unwarped, wideWork, wideField, mode, c.strength, c.r, previous,
                             point);
                previous = point;
            }
            // Colour weighed by alpha: a colour counts by its alpha (a
            // faint pixel's colour moves far with a sample's small move,
            // what it adds to the picture does not).
            double worst = 0;
            int moved = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const double alpha = double(data.work[i] >> 24), wideAlpha = double(wideWork[i] >> 24);
                worst = std::max(worst, std::abs(alpha - wideAlpha));
                for (int shift = 0; shift < 24; shift += 8) {
                    const double level = double((data.work[i] >> shift) & 0xFF) * alpha / 255.0;
                    const double wide = double((wideWork[i] >> shift) & 0xFF) * wideAlpha / 255.0;
                    worst = std::max(worst, std::abs(level - wide));
                }
                moved += wideWork[i] != data.unwarped[i];
            }
            // A level from the move, half a level each from rounding the
            // colour and the alpha.
            EXPECT_LE(worst, 2.0);
            EXPECT_GT(moved, int(count / 50));
            document->RemoveAdditionalLayer(1);
        }
        Factory()->ReleaseBrush(brush);
    }
}

TEST_F(LiquifyTest, TheMemoryCheckCountsTheWholeDataAndARefusalActivatesTheBrush)
{
    WhiteDocument(QSize(1, 1));
    VLImageRGBA32 mask(1, 1);
    mask.Fill(KTRGBA32i(White));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    EXPECT_EQ(VLLiquifyTool::RequiredBytes(document, 1, true), 50040024ull);
    EXPECT_EQ(VLLiquifyTool::RequiredBytes(document, 1, false), 4u * 32 + 8u * 16 + 50040008ull);
    EXPECT_DOUBLE_EQ(VLLiquifyTool::StrengthOf(100), 1.0);
    EXPECT_DOUBLE_EQ(VLLiquifyTool::StrengthOf(1), 0.01);

    KTDocumentManager::SetMemoryInfoProvider([] {
        VLMemInfo info;
        info.valid = true;
        info.totalPhysical = quint64(1) << 20;
        info.availablePhysical = 0;
        info.memoryLoad = 100;
        return info;
    });
    const int boxes = KTKernelTesting::MessageBoxCalls().size();
    const bool applicable = liquify->IsApplicable();
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
    EXPECT_FALSE(applicable);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), boxes + 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().title, QStringLiteral("Warning"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text,
              QStringLiteral("Not enough memory to continue. Please close some files."));

    // Q with too little memory: the message, and the brush tool is active.
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_E));
    ASSERT_TRUE(eraser->IsActive());
    KTDocumentManager::SetMemoryInfoProvider([] {
        VLMemInfo info;
        info.valid = true;
        info.totalPhysical = quint64(1) << 20;
        info.availablePhysical = 0;
        info.memoryLoad = 100;
        return info;
    });
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_Q));
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
    EXPECT_FALSE(liquify->IsActive());
    EXPECT_TRUE(brush->IsActive());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), boxes + 2);
}

// With a selection the warp takes the layer's own pixels, inside and around
// the selection, and writes only inside it: a push from outside into an
// opaque layer's selection leaves every pixel opaque, the outside as it was
// on the layer and on the canvas, and every pixel inside one the layer had
// near it. A selection made before the tool became active defers the data
// to the first stroke.
TEST_F(LiquifyTest, WithASelectionTheWarpTakesTheLayersPixelsAndWritesOnlyInsideIt)
{
    RampDocument();
    document->BlendAll();
    ASSERT_FALSE(SettledComposite().IsEmpty());
    const QRect selected(100, 60, 60, 80);
    VLImageRGBA32 selection(selected.width(), selected.height());
    selection.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(selection, selected.topLeft());
    ASSERT_TRUE(document->HasSelection());
    EXPECT_EQ(VLLiquifyTool::RequiredBytes(document, 1, false),
              4ull * (60 * 80 + 2 * 63 * 83) + 8ull * 63 * 83 + VLLiquifyTool::ScratchBytes);
    EXPECT_EQ(VLLiquifyTool::WorkOrigin(document, false), QPoint(99, 59));

    ChooseLiquify(Liquify::ForwardWarp, 40);
    EXPECT_TRUE(liquify->IsBuildPending());
    EXPECT_TRUE(liquify->GetWarpData().IsEmpty());

    const int rows = History()->count();
    // From outside the selection into it, and a push inside it.
    ASSERT_TRUE(Stroke({QPointF(80, 100), QPointF(95, 100), QPointF(110, 100), QPointF(125, 100)}));
    ASSERT_TRUE(Stroke({QPointF(120, 80), QPointF(130, 90), QPointF(140, 100), QPointF(150, 110)}));
    ASSERT_EQ(History()->count(), rows + 2);
    EXPECT_FALSE(liquify->IsBuildPending());
    // Rebuilt after the stroke, over the selection's rectangle and its
    // border, from the layer as it is.
    const VLLiquifyWarpData& data = liquify->GetWarpData();
    EXPECT_EQ(data.selection, selected);
    EXPECT_EQ(data.width, 63);
    EXPECT_EQ(data.height, 83);
    EXPECT_EQ(data.origin, QPoint(99, 59));
    EXPECT_EQ(data.work.front(), RampPixel(99, 59));
    EXPECT_EQ(data.work.back(), RampPixel(161, 141));

    const VLImageRGBA32 composite = SettledComposite();
    ASSERT_FALSE(composite.IsEmpty());
    const VLImageRGBA32 layer = Layer();
    int warped = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const quint32 p = layer.GetPixel(x, y).value;
            ASSERT_EQ(Channel(p, 24), 255) << x << "," << y;
            ASSERT_EQ(composite.GetPixel(x, y).value, p) << x << "," << y;
            if (!selected.contains(x, y)) {
                ASSERT_EQ(p, RampPixel(x, y)) << x << "," << y;
                continue;
            }
            warped += p != RampPixel(x, y);
            // A mix of the ramp's pixels (its red the column, its green the
            // row of origin) from the selection's rectangle and its border.
            ASSERT_EQ(Channel(p, 0), 0x80) << x << "," << y;
            ASSERT_GE(Channel(p, 16), selected.left() - 1) << x << "," << y;
            ASSERT_LE(Channel(p, 16), selected.right() + 2) << x << "," << y;
            ASSERT_GE(Channel(p, 8), selected.top() - 1) << x << "," << y;
            ASSERT_LE(Channel(p, 8), selected.bottom() + 2) << x << "," << y;
        }
    EXPECT_GT(warped, 300);
    History()->undo();
    History()->undo();
    EXPECT_EQ(Pixel(110, 100), RampPixel(110, 100));
}

// At a soft edge of the selection the warped pixel and the layer's mix by
// the selection's level: a half-selected column takes half the push that a
// fully selected one takes, the same stroke on the same pixels.
TEST_F(LiquifyTest, AHalfSelectedColumnTakesHalfTheWarp)
{
    const QRect selected(100, 60, 60, 80);
    const int soft = 120;
    const auto select = [&](quint32 level) {
        VLImageRGBA32 selection(selected.width(), selected.height());
        selection.Fill(KTRGBA32i(0xFFFFFFFFu));
        for (int y = 0; y < selected.height(); ++y)
            selection.SetPixel(soft - selected.left(), y, KTRGBA32i(level << 24 | 0xFFFFFFu));
        document->SetSelectionMask(selection, selected.topLeft());
    };
    // Each on a document of its own.
    const QList<QPointF> stroke{QPointF(105, 100), QPointF(115, 100), QPointF(125, 100), QPointF(135, 100)};
    RampDocument();
    select(0xFF);
    ChooseLiquify(Liquify::ForwardWarp, 40);
    ASSERT_TRUE(Stroke(stroke));
    const VLImageRGBA32 full = Layer();
    RampDocument();
    select(0x80);
    ChooseLiquify(Liquify::ForwardWarp, 40);
    ASSERT_TRUE(Stroke(stroke));
    const VLImageRGBA32 half = Layer();
    int moved = 0;
    for (int y = 85; y <= 115; ++y) {
        const quint32 before = RampPixel(soft, y);
        const quint32 after = full.GetPixel(soft, y).value;
        moved += after != before;
        for (int shift : {0, 8, 16, 24}) {
            const double expected = Channel(before, shift) + (Channel(after, shift) - Channel(before, shift)) * 128.0 / 255.0;
            ASSERT_NEAR(Channel(half.GetPixel(soft, y).value, shift), expected, 1.0) << y << " " << shift;
        }
        // Its neighbours are fully selected: they take the whole warp.
        ASSERT_EQ(half.GetPixel(soft + 1, y).value, full.GetPixel(soft + 1, y).value) << y;
    }
    EXPECT_GT(moved, 10);
}

// A selection reaching past the layer: the work image holds the layer's
// pixels wherever the layer has them, the stroke changes nothing beside the
// selected part or past the layer, and the layers panel's loads rebuild the
// data.
TEST_F(LiquifyTest, ASelectionPastTheLayerKeepsWhatIsBesideItAndThePanelsLoadsRebuildTheData)
{
    Ramped(Liquify::ForwardWarp);
    // A layer of 100 x 100 at (50, 50) above the ramp.
    VLImageRGBA32 small(100, 100);
    small.Fill(KTRGBA32i(0xFF102030u));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Small"), small, QPoint(50, 50), 0, 1.0, 2));
    View()->GetLayerSelection()->select(View()->GetModel()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int layer = liquify->GetCurrentLayerIndex();
    ASSERT_EQ(layer, 2);
    ASSERT_EQ(document->GetLayerRect(uint(layer)), QRect(50, 50, 100, 100));
    VLImageRGBA32 selection(40, 40);
    selection.Fill(KTRGBA32i(0xFFFFFFFFu));
    // Its left quarter selected only: the layer ends halfway across.
    for (int y = 0; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            selection.SetPixel(x, y, KTRGBA32i(0u));
    document->SetSelectionMask(selection, QPoint(130, 60));
    ASSERT_TRUE(Stroke({QPointF(135, 80), QPointF(138, 80)}));
    const VLLiquifyWarpData& data = liquify->GetWarpData();
    ASSERT_EQ(data.selection, QRect(130, 60, 40, 40));
    // The work image holds the layer's pixels, selected or not; past the
    // layer nothing.
    const auto work = [&data](int x, int y) {
        return data.work[std::size_t(y - data.origin.y()) * std::size_t(data.width) + std::size_t(x - data.origin.x())];
    };
    EXPECT_EQ(work(132, 62), 0xFF102030u);
    EXPECT_EQ(work(145, 62), 0xFF102030u);
    EXPECT_EQ(work(129, 59), 0xFF102030u);
    EXPECT_EQ(work(155, 62) >> 24, 0u);
    // The layer's pixels beside the selected part stay, and nothing comes
    // up past the layer.
    EXPECT_EQ(Layer(uint(layer)).GetPixel(145 - 50, 80 - 50).value, 0xFF102030u);
    KTRGBA32i past;
    if (document->GetLayerPixel(uint(layer), QPoint(155, 80), past)) {
        EXPECT_EQ(past.value >> 24, 0u);
    }

    // The panel loads an image into the layer: the data follows it.
    small.Fill(KTRGBA32i(0xFF405060u));
    document->SetLayerImage(uint(layer), small);
    LayersWidget* layers = LayersWidget::GetInstance();
    ASSERT_NE(layers, nullptr);
    emit layers->LoadImageToLayer(uint(layer));
    QCoreApplication::processEvents();
    EXPECT_EQ(work(132, 62), 0xFF405060u);
}

// An undo by key leaves the pointer on the view: the next stroke still
// warps the pixels the undo gave back, not the data of the stroke undone.
TEST_F(LiquifyTest, AStrokeAfterAnUndoWarpsThePixelsTheUndoGaveBack)
{
    Ramped(Liquify::ForwardWarp);
    const QList<QPointF> stroke{QPointF(80, 100), QPointF(95, 100), QPointF(110, 100), QPointF(125, 100)};
    ASSERT_TRUE(Stroke(stroke));
    const VLImageRGBA32 once = Layer();
    ASSERT_NE(once.GetPixel(110, 100).value, RampPixel(110, 100));
    History()->undo();
    ASSERT_EQ(Pixel(110, 100), RampPixel(110, 100));
    ASSERT_TRUE(Stroke(stroke));
    const VLImageRGBA32 again = Layer();
    for (int y = 70; y <= 130; ++y)
        for (int x = 50; x <= 160; ++x)
            ASSERT_EQ(again.GetPixel(x, y).value, once.GetPixel(x, y).value) << x << "," << y;
}

// Ctrl+Z pressed right after a stroke, while it may still be finishing,
// and quick pairs of Ctrl+Shift+Z and Ctrl+Z after it: the stroke is
// recorded before the history moves, so the undo takes back that stroke and
// nothing else, and once the program is idle the view shows what the
// document holds. A stroke after them warps the pixels the undo gave back.
TEST_F(LiquifyTest, QuickUndoAndRedoRightAfterAStrokeLeaveTheCanvasAsTheDocumentIs)
{
    const QSize size(300, 200);
    WhiteDocument(size);
    const VLImageRGBA32 picture = PatternPicture(size);
    document->SetLayerImage(1, picture);
    document->BlendAll();
    // Shown, so that the view has the size it is given and renders for it.
    top->resize(1000, 800);
    top->show();
    ChooseLiquify(Liquify::ForwardWarp, 76);
    // The second stroke starts where the first ends.
    const QList<QPointF> first{QPointF(75, 100), QPointF(100, 100), QPointF(125, 100), QPointF(150, 100)};
    const QList<QPointF> second{QPointF(150, 75), QPointF(165, 90), QPointF(180, 110), QPointF(200, 125)};
    const QList<QPointF> third{QPointF(120, 140), QPointF(140, 120), QPointF(160, 100)};
    ASSERT_TRUE(Stroke(first));
    const VLImageRGBA32 afterFirst = Layer();
    const int row = History()->index();
    // Three times with the pairs, then the undo alone.
    for (int pairs : {5, 5, 5, 0}) {
        SCOPED_TRACE(pairs);
        StrokeThenQuickHistory(second, pairs);
        ASSERT_TRUE(WaitForCommit());
        EXPECT_EQ(History()->index(), row);
        EXPECT_TRUE(History()->canRedo());
        EXPECT_EQ(Differences(Layer(), afterFirst), std::make_pair(0, 0));
        const QString difference = CanvasDifference(document, View());
        EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
    }
    ASSERT_TRUE(Stroke(third));
    const VLImageRGBA32 quick = Layer();
    const QString difference = CanvasDifference(document, View());
    EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
    // The same stroke on the same pixels, the history quiet before it.
    History()->undo();
    ASSERT_EQ(Differences(Layer(), afterFirst), std::make_pair(0, 0));
    ASSERT_TRUE(Stroke(third));
    EXPECT_EQ(Differences(quick, Layer()), std::make_pair(0, 0));
}

// A stroke whose data cannot get its memory (the first stroke after an undo
// builds it anew; memory ran out so under a limit of the address space)
// says so and changes nothing; once there is memory again the next stroke
// warps.
TEST_F(LiquifyTest, AStrokeThatCannotGetItsMemoryIsToldAndChangesNothing)
{
    Ramped(Liquify::ForwardWarp);
    ASSERT_TRUE(Stroke({QPointF(80, 150), QPointF(110, 150)}));
    History()->undo();
    const int rows = History()->count();
    const int index = History()->index();
    const VLImageRGBA32 before = Layer();
    KTKernelTesting::Reset();
    {
        // The work data of 203 x 203 pixels takes 160 KB a plane.
        VLTest::FailLargeAllocations failing(64 * 1024);
        Press(QPointF(80, 60));
        EXPECT_GT(failing.Refused(), 0);
    }
    EXPECT_EQ(liquify->GetPaintState(), VLBrushToolGeneral::Idle);
    MoveTo(QPointF(110, 60));
    ASSERT_TRUE(Release(QPointF(110, 60)));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(History()->index(), index);
    const VLImageRGBA32 after = Layer();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(after.GetPixel(x, y).value, before.GetPixel(x, y).value) << x << "," << y;
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const KTKernelTesting::MessageBoxCall told = KTKernelTesting::MessageBoxCalls().first();
    EXPECT_EQ(told.title, QStringLiteral("Warning"));
    EXPECT_EQ(told.text, QStringLiteral("Not enough memory to continue. Please close some files."));
    EXPECT_EQ(told.icon, int(KTMessageBox::CriticalIcon));
    EXPECT_EQ(told.buttons, QList<int>{KTMessageBox::Close});

    ASSERT_TRUE(Stroke({QPointF(80, 60), QPointF(110, 60)}));
    EXPECT_EQ(History()->index(), index + 1);
    EXPECT_NE(Pixel(95, 60), before.GetPixel(95, 60).value);
}

TEST_F(LiquifyTest, AWindowClosedMidStrokeEndsTheStrokeBeforeTheDataGoes)
{
    Ramped(Liquify::SwirlRight);
    Press(QPointF(100, 100));
    MoveTo(QPointF(120, 100));
    ASSERT_EQ(liquify->GetPaintState(), VLBrushToolGeneral::Painting);
    main->GetDocumentArea()->CloseDocument(WindowOf(document));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (WindowOf(document)) {
        // The locked document's window stays while the stroke runs.
        ASSERT_TRUE(Release(QPointF(120, 100)));
        EXPECT_NE(Pixel(110, 100), RampPixel(110, 100));
    } else {
        EXPECT_EQ(liquify->GetPaintState(), VLBrushToolGeneral::Idle);
        EXPECT_TRUE(liquify->GetWarpData().IsEmpty());
    }
}

TEST_F(RetouchToolTest, PresetsTheUserAddedComeBackAfterARestart)
{
    const auto brushTool = [this]() -> VLBrushTool* {
        for (VLGeneralTool* general : workshop->GetTools())
            if (auto* found = qobject_cast<VLBrushTool*>(general))
                return found;
        return nullptr;
    };
    Unload();
    Load(ToolRows());
    VLBrushTool* tool = brushTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetPresetStore(), nullptr);
    const QString userCopy = tool->GetPresetStore()->UserPath();
    QFile::remove(userCopy);
    const int shipped = tool->GetPresets().size();
    ASSERT_GT(shipped, 0);
    const int firstSize = tool->GetPresets().first()->GetSize();
    IBrush* added = VLApplication::GetBrushFactory()->CreateBrush(VLUID::BRUSH_ROUND);
    ASSERT_NE(added, nullptr);
    added->SetSize(77);
    // The panel's "new brush": a copy appended and written to the user copy.
    tool->OnNewBrush(added);
    VLApplication::GetBrushFactory()->ReleaseBrush(added);
    tool->SaveSettings();
    ASSERT_TRUE(QFileInfo(userCopy).isFile());

    // The next start reads the user's copy: the added preset is there, after
    // the shipped ones, which still lead.
    Unload();
    Load(ToolRows());
    tool = brushTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->GetPresets().size(), shipped + 1);
    EXPECT_EQ(tool->GetPresets().first()->GetSize(), firstSize);
    EXPECT_EQ(tool->GetPresets().last()->GetSize(), 77);

    // Without a user copy every tool starts on the store's presets: the
    // factory copy (the brush and the eraser on "Hard Round 1").
    Unload();
    std::vector<std::pair<QString, QStringList>> stored;
    for (const char* file : {"brushtool_brushes.pre", "erasertool_brushes.pre", "blurtool_brushes.pre",
                             "dodgetool_brushes.pre", "burntool_brushes.pre", "spothealingtool.pre",
                             "liquify_brushes.pre"}) {
        KTBrushPresetStore store{QLatin1String(file)};
        QFile::remove(store.UserPath());
        ASSERT_TRUE(QFileInfo(store.FactoryPath()).isFile()) << file;
        QStringList names;
        for (IBrush* brush : store.Load(VLApplication::GetBrushFactory())) {
            names << brush->GetName();
            VLApplication::GetBrushFactory()->ReleaseBrush(brush);
        }
        stored.emplace_back(QLatin1String(file), names);
    }
    Load(ToolRows());
    for (const auto& [file, names] : stored) {
        SCOPED_TRACE(file.toStdString());
        VLBrushToolGeneral* found = nullptr;
        for (VLGeneralTool* general : workshop->GetTools())
            if (auto* brushes = qobject_cast<VLBrushToolGeneral*>(general);
                brushes && brushes->GetPresetStore()->GetPresetFile() == file)
                found = brushes;
        ASSERT_NE(found, nullptr);
        QStringList shown;
        for (IBrush* brush : found->GetPresets())
            shown << brush->GetName();
        EXPECT_EQ(shown, names);
    }
    tool = brushTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_FALSE(tool->GetPresets().isEmpty());
    EXPECT_EQ(tool->GetPresets().first()->GetName(), QStringLiteral("Hard Round 1"));
    EXPECT_EQ(tool->GetPresets().first()->GetSize(), 1);
    Unload();
}

// Tools check their actions as they read their settings; the program then
// keeps one of them at the end of its start. So do the tests: whatever the
// settings say, one tool is checked, and it is the one in effect.
TEST_F(RetouchToolTest, ToolsStoredActiveLeaveOneInEffectAsAtTheStart)
{
    Unload();
    VLApplication::SetUserValue(QStringLiteral("BrushTool/Active"), 1);
    VLApplication::SetUserValue(QStringLiteral("EraserTool/Active"), 1);
    VLApplication::SetUserValue(QStringLiteral("BlurTool/Active"), 1);
    Load(ToolRows());
    QList<VLActivateAction*> checked;
    for (VLGeneralTool* general : workshop->GetTools())
        if (auto* each = qobject_cast<VLBrushToolGeneral*>(general))
            if (each->GetActivateAction()->IsChecked())
                checked << each->GetActivateAction();
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(VLToolGroupManager::GetExplicitAction(), checked.first());
    EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), checked.first());
}

TEST_F(RetouchToolTest, StoredValuesComeBackAndDamagedOnesLoadAsDefaults)
{
    Unload();
    VLApplication::SetUserValue(QStringLiteral("BrushTool/Active"), 1);
    VLApplication::SetUserValue(QStringLiteral("BrushTool/mode"), 3);
    Load(ToolRows());
    VLBrushTool* loaded = nullptr;
    for (VLGeneralTool* general : workshop->GetTools())
        if (auto* found = qobject_cast<VLBrushTool*>(general))
            loaded = found;
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetActivateAction()->IsChecked());
    auto* bar = qobject_cast<VLBrushToolbar*>(loaded->GetBrushToolBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetBlendMode(), 3);
    bar->SetBlendMode(11);
    loaded->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("BrushTool/mode")).toInt(), 11);
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("BrushTool/Active")).toInt(), 1);

    Unload();
    VLApplication::SetUserValue(QStringLiteral("BrushTool/Active"), QStringLiteral("yes"));
    VLApplication::SetUserValue(QStringLiteral("BrushTool/mode"), QStringLiteral("Overlay"));
    Load(ToolRows());
    for (VLGeneralTool* general : workshop->GetTools())
        if (auto* found = qobject_cast<VLBrushTool*>(general)) {
            EXPECT_FALSE(found->GetActivateAction()->IsChecked());
            EXPECT_EQ(qobject_cast<VLBrushToolbar*>(found->GetBrushToolBar())->GetBlendMode(), 0);
        }
    Unload();
    VLApplication::SetUserValue(QStringLiteral("BrushTool/Active"), 0);
    VLApplication::SetUserValue(QStringLiteral("BrushTool/mode"), 0);

    VLApplication::SetUserValue(QStringLiteral("BlurTool/mode"), 1);
    VLApplication::SetUserValue(QStringLiteral("LiquifyTool/pressure"), -4);
    Load(ToolRows());
    for (VLGeneralTool* general : workshop->GetTools()) {
        if (auto* found = qobject_cast<VLLiquifyTool*>(general)) {
            EXPECT_EQ(qobject_cast<VLLiquifyToolbar*>(found->GetBrushToolBar())->GetStrength(), 1);
        }
    }
    VLApplication::SetUserValue(QStringLiteral("LiquifyTool/pressure"), QVariant());
    for (VLGeneralTool* general : workshop->GetTools()) {
        if (auto* found = qobject_cast<VLBlurTool*>(general)) {
            EXPECT_EQ(qobject_cast<VLBlurToolbar*>(found->GetBrushToolBar())->GetBlendMode(), 1);
        }
    }
    Unload();
    VLApplication::SetUserValue(QStringLiteral("BlurTool/mode"), 0);
}

TEST_F(RetouchToolTest, ToolsStartWithDefaultPresetsAndTheirPlacesInTheToolBox)
{
    EXPECT_EQ(brush->GetToolBoxPosition(), 5);
    EXPECT_EQ(eraser->GetToolBoxPosition(), 10);
    EXPECT_EQ(blur->GetToolBoxPosition(), 9);
    EXPECT_EQ(brush->GetID(), QStringLiteral("{00000000-0000-0000-0000-000000000005}"));
    EXPECT_EQ(eraser->GetID(), QStringLiteral("{00000000-0000-0000-0000-000000000006}"));
    EXPECT_EQ(brush->SettingKey(QStringLiteral("mode")), QStringLiteral("BrushTool/mode"));
    EXPECT_FALSE(brush->GetPresets().isEmpty());
    EXPECT_FALSE(eraser->GetPresets().isEmpty());
    EXPECT_TRUE(eraser->HandlesEraserAsPointer());
    EXPECT_FALSE(brush->HandlesEraserAsPointer());
}

} // namespace retouch_tools_test
