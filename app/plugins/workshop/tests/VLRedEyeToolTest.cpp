// The red-eye tool as a user meets it: J and Shift+J choose it in the
// healing group, a drag over the eyes corrects the rectangle of the current
// layer as one history row (undo, redo), the drag clamps to the canvas and
// keeps its ratio with Shift, Escape drops it, a click records nothing, the
// targets it refuses show the forbidden cursor, a selection limits the
// change and its undo, and the stored level comes back clamped. The
// operation alone: its progress over both passes and a single task.

#include "VLBrushToolTestSupport.h"
#include "VLHistoryWaits.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "KTBlend.h"
#include "RectangleItem.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLHealingBrushTool.h"
#include "VLRedEyeCorrection.h"
#include "VLRedEyeOperation.h"
#include "VLRedEyeToolbar.h"
#include "VLSpotHealingTool.h"

#include <QItemSelectionModel>
#include <QTest>
#include <QThreadPool>

#include <cmath>

using namespace VLBrushToolTest;

namespace red_eye_tool_test {

// The rule, written here from its statement: q = R / (G + B / 2), R becomes
// G + floor(B / 2) (at most 255) where q is above the level.
quint32 Corrected(quint32 pixel, double level)
{
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    const double q = double(r) / (double(g) + double(b) / 2.0);
    if (std::isnan(q) || !(q > level))
        return pixel;
    return (pixel & 0xFF00FFFFu) | quint32(std::min(255, g + b / 2)) << 16;
}

// A face-like picture: warm skin gradients, two red pupils with white
// highlights, dark brows.
VLImageRGBA32 Face(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height());
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r = 200 + (x * 40) / w, g = 150 + (y * 30) / h, b = 120 + ((x * y) % 30);
            for (const int cx : {w / 3, 2 * w / 3}) {
                const int dx = x - cx, dy = y - h / 2;
                const int d2 = dx * dx + dy * dy;
                if (d2 < 144) {
                    r = 180 + d2 / 2;
                    g = 20 + (x * 7 + y * 3) % 30;
                    b = 30 + (x * 5 + y * 11) % 40;
                }
                if (d2 < 5)
                    r = g = b = 245;
                if (std::abs(dx) < 14 && dy > -22 && dy < -17)
                    r = 70, g = 50, b = 40;
            }
            image.SetPixel(x, y, KTRGBA32i(r, g, b));
        }
    return image;
}

class RedEyeToolTest : public BrushToolTest
{
protected:
    std::vector<VLGeneralToolRow> ToolRows() const override
    {
        return {{"Spot Healing Tool", []() -> VLGeneralTool* { return new VLSpotHealingTool; }},
                {"Healing Brush Tool", []() -> VLGeneralTool* { return new VLHealingBrushTool; }},
                {"RedEye", []() -> VLGeneralTool* { return new VLRedEyeCorrection; }}};
    }

    void SetUp() override
    {
        for (const char* key : {"RedEye/Active", "RedEye/Intensity", "SpotHealingTool/Active",
                                "HealingBrushTool/Active"})
            VLApplication::SetUserValue(QLatin1String(key), QVariant());
        BrushToolTest::SetUp();
        for (VLGeneralTool* general : workshop->GetTools())
            if (auto* found = qobject_cast<VLRedEyeCorrection*>(general))
                redEye = found;
        ASSERT_NE(redEye, nullptr);
        painting = nullptr;
    }
    // The face in a new window, the red-eye tool chosen through J and
    // Shift+J.
    void FaceDocument(const QSize& size)
    {
        WhiteDocument(size);
        document->SetLayerImage(1, Face(size));
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
        for (int round = 0; round < 3 && !redEye->IsActive(); ++round)
            KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
        ASSERT_TRUE(redEye->IsActive());
        before = Layer(1);
    }
    // The scene point the tool receives for a scene point sent through the
    // viewport.
    QPointF Received(const QPointF& scene) const { return ScenePoint(ViewportPoint(scene)); }
    // A left drag from a to b through the viewport in steps moves; the
    // release is left out when open is set.
    void Drag(const QPointF& a, const QPointF& b, bool open = false, int steps = 4)
    {
        Press(a);
        for (int step = 1; step <= steps; ++step)
            MoveTo(a + (b - a) * step / double(steps));
        if (!open)
            QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(b));
    }
    // The canvas rectangle a drag from a to b corrects (both corners of the
    // received points' rectangle inside).
    QRect Corrects(const QPointF& a, const QPointF& b) const
    {
        return QRectF(Received(a), Received(b)).normalized().toRect();
    }
    // Layer 1 against the picture before, corrected at the level inside
    // the rectangle where sel (0..255 per pixel, 255 by default) lets it.
    void ExpectCorrected(const QRect& rect, double level,
                         const std::function<int(int, int)>& selection = {}) const
    {
        const VLImageRGBA32 now = Layer(1);
        int changed = 0;
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x) {
                const quint32 was = before.GetPixel(x, y).value;
                KTRGBA32i want(was);
                if (rect.contains(x, y)) {
                    const int s = selection ? selection(x, y) : 255;
                    KTBlend::KTSourceBySelection()(KTRGBA32i(Corrected(was, level)), want, KTRGBA32i(0u + (quint32(s) << 24)));
                }
                ASSERT_EQ(now.GetPixel(x, y).value, want.value) << x << "," << y;
                changed += want.value != was;
            }
        EXPECT_GT(changed, 0);
    }
    void ExpectUnchanged() const
    {
        const VLImageRGBA32 now = Layer(1);
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x)
                ASSERT_EQ(now.GetPixel(x, y).value, before.GetPixel(x, y).value) << x << "," << y;
    }
    KestUndoStack* History() const { return View()->GetHistory(); }
    bool Forbidden() const { return Viewport()->cursor().shape() == Qt::ForbiddenCursor; }

    VLRedEyeCorrection* redEye = nullptr;
    VLImageRGBA32 before;
};

TEST_F(RedEyeToolTest, ADragOverTheEyesCorrectsTheRectangleAsOneRowAndUndoAndRedoFollow)
{
    FaceDocument(QSize(180, 120));
    EXPECT_EQ(redEye->GetModeName(), QStringLiteral("Red_eye"));
    EXPECT_EQ(redEye->GetToolBoxPosition(), -1);
    EXPECT_FALSE(Forbidden());
    const int rows = History()->count();
    Drag(QPointF(40, 40), QPointF(140, 80), true);
    EXPECT_TRUE(redEye->IsDragging());
    EXPECT_TRUE(document->GetLockState());
    EXPECT_FALSE(redEye->IsAllowChange());
    ASSERT_NE(redEye->GetRectangleItem(), nullptr);
    EXPECT_TRUE(redEye->GetRectangleItem()->isAnimated());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(140, 80)));
    EXPECT_FALSE(redEye->IsDragging());
    EXPECT_FALSE(document->GetLockState());
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Red eyes reduction"));
    auto* command = dynamic_cast<const KestCommand*>(History()->command(History()->index() - 1));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetIcon(), QStringLiteral("VLRedEyeCorrection:icon"));
    EXPECT_FALSE(KestCommand::GetIcon(QStringLiteral("VLRedEyeCorrection:icon")).isNull());
    const QRect rect = Corrects(QPointF(40, 40), QPointF(140, 80));
    ExpectCorrected(rect, 1.0);
    // At level 1 a second run changes nothing.
    const VLImageRGBA32 once = Layer(1);
    Drag(QPointF(40, 40), QPointF(140, 80));
    EXPECT_EQ(Layer(1).GetPixel(60, 60).value, once.GetPixel(60, 60).value);
    History()->undo();
    History()->undo();
    ExpectUnchanged();
    History()->redo();
    ExpectCorrected(rect, 1.0);
}

TEST_F(RedEyeToolTest, TheDragClampsToTheCanvasShiftKeepsItsRatioAndEscapeDropsIt)
{
    FaceDocument(QSize(4000, 2000));
    View()->resize(1200, 700);
    View()->SetFactor(0.25, QPointF(0, 0));
    QCoreApplication::processEvents();
    const int rows = History()->count();
    // Shift: one move as far down as right, the height drives: 300 high
    // gives 600 wide.
    QTest::keyPress(Viewport(), Qt::Key_Shift);
    Drag(QPointF(100, 100), QPointF(400, 400), true, 1);
    ASSERT_NE(redEye->GetRectangleItem(), nullptr);
    const QRectF shaped = redEye->GetRectangleItem()->mapRectToScene(redEye->GetRectangleItem()->rect());
    const QPointF at = Received(QPointF(100, 100));
    const double high = Received(QPointF(400, 400)).y() - std::trunc(at.y() + 0.5);
    EXPECT_NEAR(shaped.height(), high, 1e-9);
    EXPECT_NEAR(shaped.width(), 2.0 * high, 1e-9);
    QTest::keyRelease(Viewport(), Qt::Key_Shift);
    // Escape: the rectangle goes, the document is free, nothing changed.
    QTest::keyPress(Viewport(), Qt::Key_Escape);
    QTest::keyRelease(Viewport(), Qt::Key_Escape);
    EXPECT_FALSE(redEye->IsDragging());
    EXPECT_EQ(redEye->GetRectangleItem(), nullptr);
    EXPECT_FALSE(document->GetLockState());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(400, 400)));
    EXPECT_EQ(History()->count(), rows);

    // Beyond the right and bottom edges the corner stays on the edge.
    Drag(QPointF(3900, 1900), QPointF(4200, 2200), true);
    ASSERT_NE(redEye->GetRectangleItem(), nullptr);
    const QRectF clamped = redEye->GetRectangleItem()->mapRectToScene(redEye->GetRectangleItem()->rect());
    EXPECT_EQ(clamped.right(), 4000.0);
    EXPECT_EQ(clamped.bottom(), 2000.0);
    // The ratio rule on its own: a move mostly down that does not shrink
    // the height lets the width drive (to the left here); a move mostly
    // sideways that lowers the height lets the height drive.
    EXPECT_EQ(VLRedEyeCorrection::ConstrainToAspect(QPointF(0, 0), QPointF(0, 0), QPointF(300, 300), 2.0),
              QPointF(600, 300));
    EXPECT_EQ(VLRedEyeCorrection::ConstrainToAspect(QPointF(0, 0), QPointF(0, 0), QPointF(-50, 300), 2.0),
              QPointF(-50, 25));
    EXPECT_EQ(VLRedEyeCorrection::ConstrainToAspect(QPointF(0, 0), QPointF(600, 300), QPointF(400, 250), 2.0),
              QPointF(500, 250));
    EXPECT_EQ(VLRedEyeCorrection::ConstrainToAspect(QPointF(0, 0), QPointF(600, 300), QPointF(590, -100), 2.0),
              QPointF(590, -295));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(4200, 2200)));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(Layer(1).GetPixel(3950, 1950).value, Corrected(before.GetPixel(3950, 1950).value, 1.0));
}

TEST_F(RedEyeToolTest, AClickRecordsNothingAndTheTargetsItRefusesShowTheForbiddenCursorAtOnce)
{
    FaceDocument(QSize(120, 80));
    const int rows = History()->count();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(40, 40)));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_FALSE(redEye->IsDragging());

    struct Refusal
    {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    QItemSelectionModel* selection = View()->GetLayerSelection();
    VLImageRGBA32 top(120, 80);
    top.Fill(KTRGBA32i(0xFF0000FFu));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Top"), top, QPoint(0, 0), 0, 1.0, 2));
    QCoreApplication::processEvents();
    const auto row = [this](int r) { return View()->GetModel()->index(r, 0); };
    const auto only = [&](int r) {
        selection->select(row(r), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    only(0);
    const int current = redEye->GetCurrentLayerIndex();
    ASSERT_GE(current, 1);
    ASSERT_TRUE(document->CreateLayerMask(uint(current), VLImageRGBA32(120, 80), false));
    // The new mask may have become the edit target: the layer is.
    document->GetModel()->SetMaskSelected(current - 1, true);
    document->GetModel()->SetMaskSelected(current - 1, false);
    const Refusal refusals[] = {
        {"mask", [&] { document->GetModel()->SetMaskSelected(current - 1, true); },
         [&] { document->GetModel()->SetMaskSelected(current - 1, false); }},
        {"pixels locked", [&] { document->SetLayerLocks(uint(current), 0x2); },
         [&] { document->SetLayerLocks(uint(current), 0); }},
        {"all locked", [&] { document->SetLayerLocks(uint(current), 0x8); },
         [&] { document->SetLayerLocks(uint(current), 0); }},
        {"two layers", [&] { selection->select(row(1), QItemSelectionModel::Select | QItemSelectionModel::Rows); },
         [&] { only(0); }},
    };
    before = Layer(uint(current));
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ASSERT_FALSE(Forbidden());
        refusal.make();
        EXPECT_TRUE(Forbidden());
        Drag(QPointF(10, 10), QPointF(100, 70));
        EXPECT_EQ(History()->count(), rows);
        EXPECT_FALSE(document->GetLockState());
        refusal.undo();
        EXPECT_FALSE(Forbidden());
    }
}

TEST_F(RedEyeToolTest, WithASelectionOnlyItsPixelsChangeAndTheUndoCoversOnlyItsPart)
{
    FaceDocument(QSize(180, 120));
    // Selected: x 50..109, y 30..89, fully in its middle, half on its left
    // ten columns.
    VLImageRGBA32 mask(60, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            mask.SetPixel(x, y, KTRGBA32i(x < 10 ? 0x80000000u : 0xFF000000u));
    document->SetSelectionMask(mask, QPoint(50, 30));
    ASSERT_TRUE(document->HasSelection());
    const auto level = [](int x, int y) {
        return QRect(50, 30, 60, 60).contains(x, y) ? (x < 60 ? 0x80 : 0xFF) : 0;
    };
    const int rows = History()->count();
    Drag(QPointF(20, 20), QPointF(170, 100));
    ASSERT_EQ(History()->count(), rows + 1);
    ExpectCorrected(Corrects(QPointF(20, 20), QPointF(170, 100)), 1.0, level);
    // The undo puts back the selection's part alone: a pixel changed later
    // beyond it keeps its change.
    {
        VLImageRGBA32 later = Layer(1);
        later.SetPixel(30, 25, KTRGBA32i(0xFF123456u));
        document->SetLayerImage(1, later);
    }
    History()->undo();
    EXPECT_EQ(Layer(1).GetPixel(30, 25).value, 0xFF123456u);
    for (int y = 30; y < 90; ++y)
        for (int x = 50; x < 110; ++x)
            ASSERT_EQ(Layer(1).GetPixel(x, y).value, before.GetPixel(x, y).value) << x << "," << y;
}

// The correction runs behind its progress window, whose loop carries out
// what is queued: an undo that waited while other work held the history,
// let go just as the button came up, waits for the correction's step and
// then takes it back. The correction before it keeps its row and its
// pixels, and the later one is not recorded over the undone one's pixels.
TEST_F(RedEyeToolTest, AnUndoThatComesDuringTheCorrectionWaitsForItsStep)
{
    FaceDocument(QSize(180, 120));
    const int rows = History()->count();
    const QRect left = Corrects(QPointF(20, 30), QPointF(85, 90));
    const QRect right = Corrects(QPointF(95, 30), QPointF(160, 90));
    Drag(QPointF(20, 30), QPointF(85, 90));
    ASSERT_EQ(History()->count(), rows + 1);
    Drag(QPointF(95, 30), QPointF(160, 90), true);
    {
        const KestHistoryHold earlier(History());
        History()->undo();
    }
    ASSERT_TRUE(History()->IsBusy());
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(QPointF(160, 90)));
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(History()));

    EXPECT_EQ(History()->count(), rows + 2);
    EXPECT_EQ(History()->index(), rows);
    EXPECT_EQ(History()->redoText(), QStringLiteral("Red eyes reduction"));
    const auto expect = [this](bool leftDone, bool rightDone, const QRect& l, const QRect& r) {
        const VLImageRGBA32 now = Layer(1);
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x) {
                const quint32 was = before.GetPixel(x, y).value;
                const bool done = (leftDone && l.contains(x, y)) || (rightDone && r.contains(x, y));
                ASSERT_EQ(now.GetPixel(x, y).value, done ? Corrected(was, 1.0) : was) << x << "," << y;
            }
    };
    expect(true, false, left, right);
    History()->setIndex(rows - 1);
    expect(false, false, left, right);
    History()->setIndex(rows + 1);
    expect(true, true, left, right);
}

TEST_F(RedEyeToolTest, APoolOfOneThreadStillCompletesAtTheBarsLevel)
{
    FaceDocument(QSize(180, 120));
    redEye->GetBar()->SetIntensity(0.5);
    const VLTest::PoolThreads one(1);
    Drag(QPointF(10, 10), QPointF(170, 110));
    ExpectCorrected(Corrects(QPointF(10, 10), QPointF(170, 110)), 0.5);
}

TEST_F(RedEyeToolTest, TheStoredLevelComesBackClampedAndTheActiveStateIsStoredFirst)
{
    struct Stored
    {
        QVariant value;
        double shown;
    };
    const Stored cases[] = {
        {2.5, 2.5}, {50, 10.0}, {0.001, 0.01}, {QStringLiteral("0.5"), 0.5}, {QStringLiteral("much"), 1.0}, {QVariant(), 1.0},
    };
    for (const Stored& stored : cases) {
        VLApplication::SetUserValue(QStringLiteral("RedEye/Intensity"), stored.value);
        redEye->LoadSettings();
        EXPECT_NEAR(redEye->GetBar()->GetIntensity(), stored.shown, 1e-9) << stored.value.toString().toStdString();
    }
    FaceDocument(QSize(40, 40));
    redEye->GetBar()->SetIntensity(3.2);
    redEye->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("RedEye/Active")).toInt(), 1);
    EXPECT_NEAR(VLApplication::GetUserValue(QStringLiteral("RedEye/Intensity")).toDouble(), 3.2, 1e-9);
}

TEST(RedEyeOperation, TheBarRunsOverThePassAndTheMixAndOneTaskMixesOnTheCallingThread)
{
    VLImageRGBA32 layer = Face(QSize(90, 60));
    const VLImageRGBA32 original = layer;
    for (int tasks : {1, 4}) {
        SCOPED_TRACE(tasks);
        // Without a selection: one row of progress per corrected row.
        {
            VLRedEyeOperation operation(1.0, layer, VLImageRGBA32(), QRect(10, 5, 70, 50), QPoint());
            operation.Correct(tasks);
            EXPECT_EQ(operation.GetRowsTotal(), 50);
            EXPECT_EQ(operation.GetRowsDone(), 50);
            EXPECT_EQ(operation.GetWorkingImage().GetPixel(30, 30).value, Corrected(original.GetPixel(30, 30).value, 1.0));
            EXPECT_EQ(operation.GetWorkingImage().GetPixel(5, 30).value, original.GetPixel(5, 30).value);
        }
        // A selection mask at (20, 10) of the layer, 40 x 30, fully
        // selected: the rows of the part it covers, twice.
        VLImageRGBA32 mask(40, 30);
        mask.Fill(KTRGBA32i(0xFF000000u));
        VLRedEyeOperation operation(1.0, layer, mask, QRect(10, 5, 70, 50), QPoint(20, 10));
        operation.Correct(tasks);
        EXPECT_EQ(operation.GetRowsTotal(), 60);
        EXPECT_EQ(operation.GetRowsDone(), 60);
        const VLImageRGBA32& working = operation.GetWorkingImage();
        EXPECT_EQ(working.GetPixel(30, 30).value, Corrected(original.GetPixel(30, 30).value, 1.0));
        EXPECT_EQ(working.GetPixel(15, 30).value, original.GetPixel(15, 30).value);
        // The layer handed in was never written.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x)
                ASSERT_EQ(layer.GetPixel(x, y).value, original.GetPixel(x, y).value);
    }
    // A mask that misses the rectangle: nothing to do.
    VLImageRGBA32 mask(10, 10);
    mask.Fill(KTRGBA32i(0xFF000000u));
    VLRedEyeOperation missed(1.0, layer, mask, QRect(0, 0, 20, 20), QPoint(50, 40));
    missed.Correct(2);
    EXPECT_EQ(missed.GetRowsTotal(), 0);
}

} // namespace red_eye_tool_test
