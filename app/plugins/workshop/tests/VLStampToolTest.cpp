// The clone stamp as a user meets it: S chooses it, Alt and a left click
// pick the source in any open document, a stroke copies the source at the
// offset through the brush, every stroke one history row; aligned and
// unaligned sampling, all-layers sampling, the refusals with their
// messages, the pending pick and the preview under the pointer.

#include "VLBrushToolTestSupport.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLBrushToolbarWidget.h"
#include "VLDocumentView.h"
#include "EllipseItem.h"
#include "VLHealingSolver.h"
#include "VLHealingBrushTool.h"
#include "VLHealingBrushToolbar.h"
#include "VLToolBoxGroups.h"
#include "VLStampTool.h"
#include "VLStampToolbar.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QItemSelectionModel>

#include <atomic>
#include <functional>

using namespace VLBrushToolTest;

namespace stamp_tool_test {

// A pixel of noise that differs at every position (opaque).
quint32 Noise(int x, int y, quint32 seed = 0)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ (seed * 83492791u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return 0xFF000000u | (h & 0x00FFFFFFu);
}

class StampToolTest : public BrushToolTest
{
protected:
    std::vector<VLGeneralToolRow> ToolRows() const override
    {
        return {{"Stamp Tool", []() -> VLGeneralTool* { return new VLStampTool; }},
                {"Healing Brush Tool", []() -> VLGeneralTool* { return new VLHealingBrushTool; }}};
    }

    void SetUp() override
    {
        for (const char* key : {"StampTool/Active", "StampTool/mode", "StampTool/alllayers", "StampTool/aligned",
                                "HealingBrushTool/Active", "HealingBrushTool/mode", "HealingBrushTool/alllayers"})
            VLApplication::SetUserValue(QLatin1String(key), QVariant());
        BrushToolTest::SetUp();
        for (VLGeneralTool* general : workshop->GetTools()) {
            if (auto* found = qobject_cast<VLHealingBrushTool*>(general))
                healing = found;
            else if (auto* found = qobject_cast<VLStampTool*>(general))
                stamp = found;
        }
        ASSERT_NE(healing, nullptr);
        ASSERT_NE(stamp, nullptr);
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
    }
    void TearDown() override
    {
        for (VLStampTool* each : {stamp, static_cast<VLStampTool*>(healing)})
            if (each && each->GetWatcher())
                each->GetWatcher()->waitForFinished();
        KTKernelTesting::Reset();
        BrushToolTest::TearDown();
    }

    // A noisy document of the size in a new window, the stamp chosen with
    // a hard round tip of the size at 100 %.
    KTDocumentInterface* NoisyDocument(const QSize& size, quint32 seed = 0, int tip = 10)
    {
        KTDocumentInterface* made = WhiteDocument(size);
        VLImageRGBA32 image(size.width(), size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.SetPixel(x, y, KTRGBA32i(Noise(x, y, seed)));
        made->SetLayerImage(1, image);
        ComposeHere(made);
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_S));
        EXPECT_TRUE(stamp->IsActive());
        stamp->SetPresets({MakePreset(tip)});
        stamp->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = stamp;
        return made;
    }
    // Composes the document's picture on this thread with its blending
    // thread stopped first. Strokes and previews that sample all layers
    // read the composite: it holds the layers as they are now, and no pass
    // of the thread can end later and put an older picture back.
    static void ComposeHere(KTDocumentInterface* which)
    {
        which->StopBlending();
        std::atomic<bool> cancelled{false};
        which->RebuildComposition(cancelled);
    }
    static quint32 CompositePixel(KTDocumentInterface* which, int x, int y)
    {
        KTDocumentLayerLockerForRead locker(which, 0);
        return which->GetLayerImage(0)->GetPixel(x, y).value;
    }
    void Show(KTDocumentInterface* which)
    {
        document = which;
        main->GetDocumentArea()->ShowDocument(WindowOf(which));
        QCoreApplication::processEvents();
    }
    void Close(KTDocumentInterface* which)
    {
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        main->GetDocumentArea()->CloseDocument(WindowOf(which));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    VLStampToolbar* Bar() const { return qobject_cast<VLStampToolbar*>(stamp->GetBrushToolBar()); }
    KestUndoStack* History() const { return View()->GetHistory(); }

    // The pick key and a click at point; unless held, any preview running
    // is finished first and the one the pick starts after it.
    void Pick(const QPointF& point, bool settle = true)
    {
        if (settle)
            SettlePreview();
        PickNow(point);
        if (settle)
            SettlePreview();
    }
    void PickNow(const QPointF& point)
    {
        QTest::keyPress(Viewport(), Qt::Key_Alt);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(point));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, ViewportPoint(point));
        QTest::keyRelease(Viewport(), Qt::Key_Alt);
    }
    void SettlePreview()
    {
        for (VLStampTool* each : {stamp, static_cast<VLStampTool*>(healing)})
            while (each && each->IsBusy()) {
                each->GetWatcher()->waitForFinished();
                QCoreApplication::processEvents();
            }
    }
    // Every pixel of layer 1 within radius r of c equals the source pixel
    // at the offset, and the pixel just beyond the stroke is unchanged.
    void ExpectCopied(const QPoint& c, int r, const QPoint& offset, quint32 seed = 0)
    {
        for (int y = c.y() - r; y <= c.y() + r; ++y)
            for (int x = c.x() - r; x <= c.x() + r; ++x)
                if ((x - c.x()) * (x - c.x()) + (y - c.y()) * (y - c.y()) <= r * r) {
                    ASSERT_EQ(Pixel(x, y), Noise(x + offset.x(), y + offset.y(), seed)) << x << "," << y;
                }
    }

    VLStampTool* stamp = nullptr;
    VLHealingBrushTool* healing = nullptr;
};

TEST_F(StampToolTest, AStrokeCopiesTheSourceAtTheOffsetExactlyAsOneRowAndUndoRestores)
{
    NoisyDocument(QSize(200, 160));
    const VLImageRGBA32 before = Layer(1);
    Pick(QPointF(40, 40));
    EXPECT_EQ(stamp->GetSourceDocument(), document);
    EXPECT_EQ(stamp->GetSourceLayer(), 1);
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(120, 100), QPointF(140, 100)}));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Stamp tool"));
    auto* command = dynamic_cast<const KestCommand*>(History()->command(History()->index() - 1));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetIcon(), QStringLiteral("VLStampTool:brush"));
    const QPoint offset(-80, -60);
    ExpectCopied(QPoint(120, 100), 3, offset);
    ExpectCopied(QPoint(140, 100), 3, offset);
    ExpectCopied(QPoint(130, 100), 3, offset);
    // Beyond the stroke nothing changed.
    for (const QPoint& p : {QPoint(130, 90), QPoint(108, 100), QPoint(152, 100), QPoint(40, 40)})
        EXPECT_EQ(Pixel(p.x(), p.y()), before.GetPixel(p.x(), p.y()).value) << p.x() << "," << p.y();
    History()->undo();
    const VLImageRGBA32 undone = Layer(1);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(undone.GetPixel(x, y).value, before.GetPixel(x, y).value) << x << "," << y;
    History()->redo();
    ExpectCopied(QPoint(120, 100), 3, offset);
}

TEST_F(StampToolTest, AlignedKeepsTheOffsetForALaterStrokeAndUnalignedStartsAtTheSourceAgain)
{
    for (bool aligned : {true, false}) {
        SCOPED_TRACE(aligned);
        NoisyDocument(QSize(200, 160));
        Bar()->SetAligned(aligned);
        Pick(QPointF(30, 30));
        SettlePreview();
        ASSERT_TRUE(Stroke({QPointF(100, 50), QPointF(101, 50)}));
        ExpectCopied(QPoint(100, 50), 3, QPoint(-70, -20));
        ASSERT_TRUE(Stroke({QPointF(120, 120), QPointF(121, 120)}));
        // Aligned: the first stroke's offset; unaligned: the second stroke
        // starts at the source point.
        ExpectCopied(QPoint(120, 120), 3, aligned ? QPoint(-70, -20) : QPoint(-90, -90));
        // A new pick drops the reference points.
        SettlePreview();
        Pick(QPointF(60, 60));
        SettlePreview();
        EXPECT_FALSE(stamp->HasReferencePoint(document));
        Close(document);
    }
}

TEST_F(StampToolTest, PickedInOneDocumentThePaintComesFromItAndAllLayersCopiesTheComposite)
{
    KTDocumentInterface* a = NoisyDocument(QSize(120, 120), 7);
    Bar()->SetAllLayers(false);
    Pick(QPointF(30, 30));
    KTDocumentInterface* b = NoisyDocument(QSize(120, 120), 9);
    ASSERT_NE(a, b);
    ASSERT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    ExpectCopied(QPoint(60, 60), 3, QPoint(-30, -30), 7);
    EXPECT_TRUE(stamp->HasReferencePoint(b));
    EXPECT_FALSE(stamp->HasReferencePoint(a));

    // With all layers the composite is copied: a half-transparent red
    // layer over the source's noise shows in the copy.
    VLImageRGBA32 red(120, 120);
    red.Fill(KTRGBA32i(0xFFFF0000u));
    ASSERT_TRUE(a->InsertLayerWithImage(QStringLiteral("Red"), red, QPoint(0, 0), 0, 0.5, 1));
    ComposeHere(a);
    // Half of the red over the noise, opaque, whatever the library rounds.
    const quint32 composite = CompositePixel(a, 60, 60);
    const quint32 noise = Noise(60, 60, 7);
    EXPECT_EQ(qAlpha(composite), 255);
    EXPECT_NEAR(qRed(composite), (qRed(noise) + 255) / 2, 1);
    EXPECT_NEAR(qGreen(composite), qGreen(noise) / 2, 1);
    EXPECT_NEAR(qBlue(composite), qBlue(noise) / 2, 1);
    Bar()->SetAllLayers(true);
    ASSERT_TRUE(Stroke({QPointF(90, 90), QPointF(91, 90)}));
    EXPECT_EQ(Pixel(90, 90), composite);
}

// The composite of all layers is made on the document's blending thread,
// some time after a change: on a loaded machine a stroke can come first.
// Here the layer changes on a document whose blending has stopped (its
// composite still shows the picture before), beside one whose composite is
// composed after the change: each tool's stroke sampling all layers paints
// the same pixels on both, the layer as it stands at the press.
TEST_F(StampToolTest, AllLayersSamplesTheLayersAsTheyStandThoughTheirCompositionHasNotComeYet)
{
    const QSize size(200, 160);
    VLImageRGBA32 changed(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            changed.SetPixel(x, y, KTRGBA32i(Noise(x, y, 5)));
    struct Case
    {
        const char* what;
        bool healing;
    };
    for (const Case& c : {Case{"clone stamp", false}, Case{"healing brush", true}}) {
        SCOPED_TRACE(c.what);
        VLImageRGBA32 painted[2];
        for (bool composed : {true, false}) {
            SCOPED_TRACE(composed ? "composed" : "composition to come");
            NoisyDocument(size);
            document->SetLayerImage(1, changed);
            if (composed)
                ComposeHere(document);
            else
                ASSERT_NE(CompositePixel(document, 40, 40), Noise(40, 40, 5));
            VLStampTool* tool = stamp;
            if (c.healing) {
                KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
                if (!healing->IsActive())
                    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
                ASSERT_TRUE(healing->IsActive());
                healing->SetPresets({MakePreset(10)});
                healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
                painting = tool = healing;
            }
            Pick(QPointF(40, 40));
            ASSERT_EQ(tool->GetSourceDocument(), document);
            ASSERT_TRUE(Stroke({QPointF(120, 100), QPointF(140, 100)}));
            SettlePreview();
            if (!c.healing)
                ExpectCopied(QPoint(130, 100), 3, QPoint(-80, -60), 5);
            painted[composed ? 0 : 1] = Layer(1);
            Close(document);
        }
        EXPECT_EQ(painted[0].Size(), painted[1].Size());
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += painted[0].GetPixel(x, y).value != painted[1].GetPixel(x, y).value;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(StampToolTest, WithoutASourceTheStrokeIsRefusedWithTheMessageAndNoRow)
{
    NoisyDocument(QSize(120, 120));
    const int rows = History()->count();
    // 1: no source yet.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    QCoreApplication::processEvents();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).title, QStringLiteral("Velmora"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              QStringLiteral("Source area is not defined! Use 'Alt-Click' to define it."));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).defaultButton, int(KTMessageBox::NoButton));
    EXPECT_EQ(History()->count(), rows);

}

TEST_F(StampToolTest, ALostSourceLayerRefusesWithItsMessageUnlessAllLayersAreSampled)
{
    NoisyDocument(QSize(120, 120));
    // The source layer deleted, sampling one layer; with all layers the
    // stroke still works.
    Bar()->SetAllLayers(false);
    const int source = 1;
    Pick(QPointF(30, 30));
    SettlePreview();
    ASSERT_EQ(stamp->GetSourceLayer(), source);
    VLImageRGBA32 top(120, 120);
    top.Fill(KTRGBA32i(0xFF00FF00u));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Top"), top, QPoint(0, 0), 0, 1.0, 2));
    EXPECT_EQ(stamp->GetSourceLayer(), source);
    ASSERT_TRUE(document->DeleteLayer(uint(source)));
    EXPECT_EQ(stamp->GetSourceLayer(), -1);
    QCoreApplication::processEvents();
    View()->GetLayerSelection()->select(View()->GetModel()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(stamp->GetCurrentLayerIndex(), 1);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    QCoreApplication::processEvents();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              QStringLiteral("Could not use the stamp because the source layer is moved or deleted. Use "
                             "\"Alt-click\" to define source area"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).defaultButton, int(KTMessageBox::Close));
    Bar()->SetAllLayers(true);
    const int now = History()->count();
    ASSERT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    EXPECT_EQ(History()->count(), now + 1);
}

TEST_F(StampToolTest, LayersCreatedAndDeletedBelowKeepTheSourceLayer)
{
    NoisyDocument(QSize(60, 60));
    Bar()->SetAllLayers(false);
    Pick(QPointF(10, 10));
    ASSERT_EQ(stamp->GetSourceLayer(), 1);
    emit document->LayerCreated(1);
    EXPECT_EQ(stamp->GetSourceLayer(), 2);
    emit document->LayerCreated(3);
    EXPECT_EQ(stamp->GetSourceLayer(), 2);
    emit document->LayerDeleted(1);
    EXPECT_EQ(stamp->GetSourceLayer(), 1);
}

TEST_F(StampToolTest, APickDuringAPreviewAppliesWhenItEndsAndIsDroppedWhenItsDocumentCloses)
{
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst);
        KTDocumentInterface* a = NoisyDocument(QSize(100, 100));
        KTDocumentInterface* b = NoisyDocument(QSize(100, 100), 3);
        Show(a);
        Pick(QPointF(20, 20));
        SettlePreview();
        // The preview computation is held open behind a gate on the pool.
        QSemaphore gate;
        QSemaphore started;
        auto one = std::make_unique<VLTest::PoolThreads>(1);
        QThreadPool::globalInstance()->start([&gate, &started] {
            started.release();
            gate.acquire();
        });
        started.acquire();
        stamp->RequestPattern(QPointF(50, 50));
        ASSERT_TRUE(stamp->IsBusy());
        document = b;
        main->GetDocumentArea()->ShowDocument(WindowOf(b));
        PickNow(QPointF(70, 70));
        EXPECT_TRUE(stamp->IsPickPending());
        EXPECT_EQ(stamp->GetSourceDocument(), a);
        if (closeFirst)
            emit b->AboutToClose(b);
        gate.release();
        SettlePreview();
        one.reset();
        EXPECT_FALSE(stamp->IsPickPending());
        if (closeFirst) {
            EXPECT_EQ(stamp->GetSourceDocument(), a);
        } else {
            EXPECT_EQ(stamp->GetSourceDocument(), b);
            EXPECT_EQ(stamp->GetSourcePoint(), QPointF(70, 70));
            // The source document closing clears the source.
            Close(b);
            EXPECT_EQ(stamp->GetSourceDocument(), nullptr);
            b = nullptr;
        }
        if (b)
            Close(b);
        Close(a);
    }
}

TEST_F(StampToolTest, HoldingThePickKeyHidesThePreviewAndShowsTheSourceCursor)
{
    NoisyDocument(QSize(100, 100), 0, 9);
    Pick(QPointF(20, 20));
    stamp->OnHoverEnter(QPointF(60, 60));
    SettlePreview();
    ASSERT_NE(stamp->GetOverlay(), nullptr);
    EXPECT_TRUE(stamp->GetOverlay()->isVisible());
    // The preview shows the source under the tip: its centre pixel is the
    // source point's.
    const QImage shown = stamp->GetOverlay()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    const QPointF at = stamp->GetOverlay()->pos();
    const QPoint inside = QPoint(60, 60) - at.toPoint();
    EXPECT_EQ(shown.pixel(inside), Noise(20, 20));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);

    QTest::keyPress(Viewport(), Qt::Key_Alt);
    EXPECT_TRUE(stamp->IsPicking());
    EXPECT_FALSE(stamp->GetOverlay()->isVisible());
    stamp->UpdateCursorAsync();
    QCoreApplication::processEvents();
    EXPECT_EQ(stamp->GetBrushCursor().hotSpot(), QPoint(7, 7));
    QTest::keyRelease(Viewport(), Qt::Key_Alt);
    EXPECT_FALSE(stamp->IsPicking());
    EXPECT_TRUE(stamp->GetOverlay()->isVisible());
    stamp->OnHoverLeave(QPointF(200, 200));
    EXPECT_EQ(stamp->GetOverlay(), nullptr);
}

TEST_F(StampToolTest, StoredValuesComeBackAndTheToolSitsAtSixWithS)
{
    NoisyDocument(QSize(40, 40));
    EXPECT_EQ(stamp->GetToolBoxPosition(), 6);
    EXPECT_EQ(stamp->GetShortcut(), QKeySequence(Qt::Key_S));
    Bar()->SetAligned(false);
    Bar()->SetAllLayers(false);
    stamp->SaveSettings();
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("StampTool/aligned")).toBool(), false);
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("StampTool/alllayers")).toBool(), false);
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("StampTool/Active")).toInt(), 1);
    Bar()->SetAligned(true);
    Bar()->SetAllLayers(true);
    stamp->LoadSettings();
    EXPECT_FALSE(Bar()->IsAligned());
    EXPECT_FALSE(Bar()->IsAllLayers());
}

TEST_F(StampToolTest, TheHealingBrushCarriesTheSourceTextureShiftedToTheTargetAndHealsTheBorder)
{
    // Source: noise around 100 on the left; target: a flat 200 on the right.
    WhiteDocument(QSize(200, 100));
    VLImageRGBA32 image(200, 100);
    const auto level = [](int x, int y) { return x < 100 ? 90 + int(Noise(x, y) % 21) : 200; };
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const int v = level(x, y);
            image.SetPixel(x, y, KTRGBA32i(quint32(0xFF000000u | quint32(v) << 16 | quint32(v) << 8 | quint32(v))));
        }
    document->SetLayerImage(1, image);
    ComposeHere(document);
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    EXPECT_EQ(healing->GetModeName(), QStringLiteral("Healing_brush"));
    healing->SetPresets({MakePreset(15)});
    healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = healing;
    stamp = healing;
    Pick(QPointF(50, 50));
    ASSERT_EQ(healing->GetSourceDocument(), document);
    const int rows = History()->count();
    ASSERT_TRUE(Stroke({QPointF(150, 50), QPointF(151, 50)}));
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), QStringLiteral("Healing brush"));
    // Inside the dab the source's texture rides on about 200: the healed
    // pixels differ from each other as the source does and stay near the
    // target level; the pixels around the dab keep the target.
    int spread = 0;
    for (int x = 148; x <= 152; ++x) {
        const int v = int((Pixel(x, 50) >> 8) & 0xFF);
        EXPECT_NEAR(v, 200, 20) << x;
        spread = std::max(spread, std::abs(v - int((Pixel(150, 50) >> 8) & 0xFF)));
    }
    EXPECT_GT(spread, 0);
    EXPECT_EQ((Pixel(150, 40) >> 8) & 0xFF, 200u);
    EXPECT_EQ((Pixel(162, 50) >> 8) & 0xFF, 200u);
    History()->undo();
    EXPECT_EQ((Pixel(150, 50) >> 8) & 0xFF, 200u);
}

// Source: noise around 100 on the left half; target: a flat 200 on the
// right; the healing brush chosen with a round 15 px tip, its source picked
// at (50, 50).
class HealingBrushViewTest : public StampToolTest
{
protected:
    quint32 Level(int x, int y) const
    {
        const quint32 v = x < 100 ? 90u + Noise(x, y) % 21u : 200u;
        return 0xFF000000u | v << 16 | v << 8 | v;
    }
    void HealingDocument()
    {
        WhiteDocument(QSize(200, 100));
        VLImageRGBA32 image(200, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                image.SetPixel(x, y, KTRGBA32i(Level(x, y)));
        document->SetLayerImage(1, image);
        ComposeHere(document);
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
        for (int round = 0; round < 3 && !healing->IsActive(); ++round)
            KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
        ASSERT_TRUE(healing->IsActive());
        healing->SetPresets({MakePreset(15)});
        healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
        painting = healing;
        Pick(QPointF(50, 50));
        ASSERT_EQ(healing->GetSourceDocument(), document);
    }
    // The preview at the pointer as the test computes it: the tip-sized
    // source patch at the source point and the target patch at the pointer,
    // healed on the cells that lie on the canvas, the tip's alpha over it.
    QImage ExpectedPreview(const QPoint& pointer) const
    {
        const QImage tip = healing->GetCurrentPreset()->GetTipPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const int w = tip.width(), h = tip.height();
        const QPoint source = healing->GetSourcePoint().toPoint() - QPoint(w / 2, h / 2);
        const QPoint target = pointer - QPoint(w / 2, h / 2);
        const QRect cells = QRect(0, 0, w, h) & QRect(-target, QSize(200, 100));
        std::vector<quint32> from(std::size_t(w * h), 0u), under(from.size(), 0u), healed(from.size(), 0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                from[std::size_t(y * w + x)] = Level(source.x() + x, source.y() + y);
                if (cells.contains(x, y))
                    under[std::size_t(y * w + x)] = Level(target.x() + x, target.y() + y);
            }
        const std::size_t first = std::size_t(cells.top() * w + cells.left());
        VLHealing::HealPatch(from.data() + first, w, under.data() + first, w, cells.width(), cells.height(),
                             healed.data() + first, w);
        QImage expected(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint32 p = healed[std::size_t(y * w + x)];
                const int a = int(p >> 24) * qAlpha(tip.pixel(x, y)) / 255;
                expected.setPixel(x, y, (p & 0x00FFFFFFu) | quint32(a) << 24);
            }
        return expected;
    }
    QImage Shown() const
    {
        return healing->GetOverlay()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(HealingBrushViewTest, TheMarkerOutlinesTheTipOverTheSourceAndFollowsTheStrokeInAnyDocument)
{
    HealingDocument();
    GeometryItem* marker = healing->GetSourceMarker();
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(qobject_cast<EllipseItem*>(marker), nullptr);
    EXPECT_EQ(marker->scene(), View()->scene());
    EXPECT_TRUE(marker->isVisible());
    EXPECT_TRUE(marker->isAnimated());
    const QPointF source = healing->GetSourcePoint();
    EXPECT_EQ(marker->scenePos(), source);
    // The tip's circle, centred on the source point.
    EXPECT_EQ(marker->mapRectToScene(static_cast<EllipseItem*>(marker)->rect()),
              QRectF(source - QPointF(7.5, 7.5), QSizeF(15, 15)));

    // During a stroke it moves with the pointer from the source point on,
    // and goes back when the stroke ends.
    const QPointF press = ScenePoint(ViewportPoint(QPointF(150, 50)));
    const QPointF moved = ScenePoint(ViewportPoint(QPointF(160, 56)));
    Press(QPointF(150, 50));
    MoveTo(QPointF(160, 56));
    EXPECT_EQ(healing->GetSourceMarker()->scenePos(), moved - press + source);
    ASSERT_TRUE(Release(QPointF(160, 56)));
    EXPECT_EQ(healing->GetSourceMarker()->scenePos(), source);

    // Painting in another document: the marker shows in its view.
    KTDocumentInterface* a = document;
    NoisyDocument(QSize(120, 120), 5);
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    painting = healing;
    ASSERT_NE(healing->GetSourceMarker(), nullptr);
    EXPECT_EQ(healing->GetSourceMarker()->scene(), View()->scene());
    // The source document closing takes the marker away.
    Close(a);
    EXPECT_EQ(healing->GetSourceDocument(), nullptr);
    EXPECT_EQ(healing->GetSourceMarker(), nullptr);
}

TEST_F(HealingBrushViewTest, ThePreviewShowsTheSourceHealedAgainstThePixelsUnderTheTip)
{
    HealingDocument();
    for (const QPoint& pointer : {QPoint(150, 50), QPoint(196, 95)}) {
        SCOPED_TRACE(pointer.x());
        healing->OnHoverEnter(QPointF(pointer));
        SettlePreview();
        ASSERT_NE(healing->GetOverlay(), nullptr);
        const QImage shown = Shown();
        const QImage expected = ExpectedPreview(pointer);
        ASSERT_EQ(shown.size(), expected.size());
        // The pixmap keeps premultiplied pixels: the tip's soft rim is
        // compared premultiplied, within the rounding.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb want = qPremultiply(expected.pixel(x, y));
                const QRgb got = qPremultiply(shown.pixel(x, y));
                ASSERT_EQ(qAlpha(got), qAlpha(want)) << x << "," << y;
                if (qAlpha(want) == 255) {
                    ASSERT_EQ(got, want) << x << "," << y;
                }
                ASSERT_NEAR(qRed(got), qRed(want), 1) << x << "," << y;
                ASSERT_NEAR(qGreen(got), qGreen(want), 1) << x << "," << y;
                ASSERT_NEAR(qBlue(got), qBlue(want), 1) << x << "," << y;
            }
        const QPoint centre(expected.width() / 2, expected.height() / 2);
        EXPECT_NEAR(qGreen(shown.pixel(centre)), 200, 20);
        EXPECT_EQ(healing->GetOverlay()->pos(), QPointF(pointer - centre));
    }
    // Past the canvas's edge the patch stays transparent.
    const QImage edge = Shown();
    EXPECT_EQ(qAlpha(edge.pixel(edge.width() / 2 + 5, edge.height() / 2)), 0);
    EXPECT_GT(qAlpha(edge.pixel(edge.width() / 2 - 2, edge.height() / 2)), 0);
    healing->OnHoverLeave(QPointF(300, 300));
}

TEST_F(HealingBrushViewTest, ADocumentClosingUnderAPreviewStillBeingComputedWaitsForIt)
{
    HealingDocument();
    KTDocumentInterface* a = document;
    NoisyDocument(QSize(120, 120), 5);
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    SettlePreview();
    // The pool's one thread held: the preview over B waits in its queue.
    QSemaphore gate;
    QSemaphore started;
    auto one = std::make_unique<VLTest::PoolThreads>(1);
    QThreadPool::globalInstance()->start([&gate, &started] {
        started.release();
        gate.acquire();
    });
    started.acquire();
    healing->RequestPattern(QPointF(60, 60));
    ASSERT_TRUE(healing->IsBusy());
    // B closes: its view lets the tool go, which first sees the preview
    // reading B to its end.
    Close(document);
    EXPECT_TRUE(healing->GetWatcher()->future().isFinished());
    gate.release();
    SettlePreview();
    one.reset();
    EXPECT_FALSE(healing->IsBusy());
    document = a;
    Close(a);
}

TEST_F(StampToolTest, TheHealingBrushRefusesWithItsMessagesAndAPickWithTwoLayersPicksNothing)
{
    NoisyDocument(QSize(120, 120));
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
    if (!healing->IsActive())
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    healing->SetPresets({MakePreset(9)});
    healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = healing;
    stamp = healing;
    const int rows = History()->count();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    QCoreApplication::processEvents();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              QStringLiteral("Source area is not defined! Use 'Alt-Click' to define it."));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).defaultButton, int(KTMessageBox::NoButton));
    EXPECT_EQ(History()->count(), rows);

    // Two layers selected: the pick is ignored.
    VLImageRGBA32 top(120, 120);
    top.Fill(KTRGBA32i(0xFF00FF00u));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Top"), top, QPoint(0, 0), 0, 1.0, 2));
    QCoreApplication::processEvents();
    View()->GetLayerSelection()->select(View()->GetModel()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    View()->GetLayerSelection()->select(View()->GetModel()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(healing->GetCurrentLayerIndex(), -1);
    Pick(QPointF(30, 30));
    EXPECT_EQ(healing->GetSourceDocument(), nullptr);

    // The source layer lost, one layer sampled: the lost-layer message.
    View()->GetLayerSelection()->select(View()->GetModel()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int source = healing->GetCurrentLayerIndex();
    ASSERT_GE(source, 1);
    qobject_cast<VLHealingBrushToolbar*>(healing->GetBrushToolBar())->SetAllLayers(false);
    Pick(QPointF(30, 30));
    ASSERT_EQ(healing->GetSourceLayer(), source);
    ASSERT_TRUE(document->DeleteLayer(uint(source)));
    QCoreApplication::processEvents();
    View()->GetLayerSelection()->select(View()->GetModel()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_TRUE(Stroke({QPointF(60, 60), QPointF(61, 60)}));
    QCoreApplication::processEvents();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).text,
              QStringLiteral("Could not use the healing brush because the source layer is moved or deleted. Use "
                             "\"Alt-click\" to define source area"));
    EXPECT_EQ(History()->count(), rows);
}

// The healing brush loses its source (the document stays, a new pick is
// needed) when what it picked is no longer there: the source layer's mask
// deleted, the canvas resized, the layer order changed while one layer is
// sampled, the source layer or its mask moved under another tool. Each next
// stroke is refused with the lost-source message and adds no row.
TEST_F(StampToolTest, TheHealingBrushLosesItsSourceWhenWhatItPickedChanges)
{
    struct Case
    {
        const char* what;
        bool allLayers;
        std::function<void(KTDocumentInterface*, int)> change;
        bool lost;
    };
    const auto otherTool = [this](const std::function<void()>& meanwhile) {
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_S));
        EXPECT_TRUE(stamp->IsActive());
        meanwhile();
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
        EXPECT_TRUE(healing->IsActive());
    };
    const QString lostLayer = QStringLiteral(
        "Could not use the healing brush because the source layer is moved or deleted. Use \"Alt-click\" to define "
        "source area");
    const QString noSource = QStringLiteral("Source area is not defined! Use 'Alt-Click' to define it.");
    const Case cases[] = {
        {"its mask deleted", false, [](KTDocumentInterface* d, int l) { d->DeleteLayerMask(uint(l)); }, true},
        {"its mask deleted, all layers", true, [](KTDocumentInterface* d, int l) { d->DeleteLayerMask(uint(l)); },
         true},
        {"another layer's mask deleted", false,
         [](KTDocumentInterface* d, int l) { d->DeleteLayerMask(l == 1 ? 2u : 1u); }, false},
        {"the canvas resized", false, [](KTDocumentInterface* d, int) { d->SetDocumentSize(QSize(130, 110)); }, true},
        {"the canvas resized, all layers", true,
         [](KTDocumentInterface* d, int) { d->SetDocumentSize(QSize(130, 110)); }, true},
        {"the order changed", false, [](KTDocumentInterface* d, int) { d->MoveLayersBefore(1, {2}); }, true},
        {"the order changed, all layers", true, [](KTDocumentInterface* d, int) { d->MoveLayersBefore(1, {2}); },
         false},
        {"moved under another tool", false,
         [&](KTDocumentInterface* d, int l) { otherTool([&] { d->SetLayerPosition(uint(l), QPoint(3, 2)); }); }, true},
        {"its mask moved under another tool", false,
         [&](KTDocumentInterface* d, int l) { otherTool([&] { d->SetMaskPosition(uint(l), QPoint(3, 2)); }); }, true},
        {"moved with the healing brush in effect", false,
         [](KTDocumentInterface* d, int l) { d->SetLayerPosition(uint(l), QPoint(3, 2)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoisyDocument(QSize(120, 100));
        // The noise and a second layer, both with masks.
        VLImageRGBA32 top(120, 100);
        top.Fill(KTRGBA32i(0x8000FF00u));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Top"), top, QPoint(0, 0), 0, 1.0, 2));
        VLImageRGBA32 mask(120, 100);
        mask.Fill(KTRGBA32i(0xFFFFFFFFu));
        ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
        ASSERT_TRUE(document->CreateLayerMask(2, mask, false));
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
        for (int round = 0; round < 3 && !healing->IsActive(); ++round)
            KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
        ASSERT_TRUE(healing->IsActive());
        healing->SetPresets({MakePreset(9)});
        healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
        qobject_cast<VLHealingBrushToolbar*>(healing->GetBrushToolBar())->SetAllLayers(c.allLayers);
        painting = healing;
        View()->GetLayerSelection()->select(View()->GetModel()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const int source = healing->GetCurrentLayerIndex();
        ASSERT_GE(source, 1);
        Pick(QPointF(30, 30));
        ASSERT_EQ(healing->GetSourceDocument(), document);
        ASSERT_EQ(healing->GetSourceLayer(), source);
        ASSERT_NE(healing->GetSourceMarker(), nullptr);

        c.change(document, source);
        QCoreApplication::processEvents();
        EXPECT_EQ(healing->GetSourceDocument(), document);
        EXPECT_EQ(healing->GetSourceLayer() == -1, c.lost);
        EXPECT_EQ(healing->GetSourceMarker() == nullptr, c.lost);

        View()->GetLayerSelection()->select(View()->GetModel()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        const int rows = History()->count();
        EXPECT_TRUE(Stroke({QPointF(60, 60), QPointF(62, 60)}));
        QCoreApplication::processEvents();
        if (c.lost) {
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            if (!KTKernelTesting::MessageBoxCalls().isEmpty()) {
                EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, c.allLayers ? noSource : lostLayer);
            }
            EXPECT_EQ(History()->count(), rows);
        } else {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
            EXPECT_EQ(History()->count(), rows + 1);
        }
        Close(document);
        KTKernelTesting::Reset();
    }
}

// While the source document is locked (a long operation reads or writes
// it) a press starts no stroke; once it is unlocked the brush paints.
TEST_F(StampToolTest, TheHealingBrushPaintsNothingWhileItsSourceDocumentIsLocked)
{
    NoisyDocument(QSize(120, 100));
    KTDocumentInterface* a = document;
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    for (int round = 0; round < 3 && !healing->IsActive(); ++round)
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    healing->SetPresets({MakePreset(9)});
    healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = healing;
    Pick(QPointF(30, 30));
    ASSERT_EQ(healing->GetSourceDocument(), a);
    // Painting in a second document from the first.
    NoisyDocument(QSize(120, 100), 7);
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    painting = healing;
    const int rows = History()->count();
    ASSERT_TRUE(a->Lock());
    EXPECT_TRUE(healing->IsSourceDocumentLocked());
    // Refused with the busy cursor over the canvas.
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::BusyCursor);
    Press(QPointF(60, 60));
    EXPECT_EQ(healing->GetPaintState(), VLBrushToolGeneral::Idle);
    ASSERT_TRUE(Release(QPointF(60, 60)));
    EXPECT_EQ(History()->count(), rows);
    ASSERT_TRUE(a->Unlock());
    EXPECT_FALSE(healing->IsSourceDocumentLocked());
    EXPECT_NE(Viewport()->cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(Stroke({QPointF(60, 60), QPointF(62, 60)}));
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(healing->GetSourceLayer(), 1);
}

// The previews and markers of the source-picking tools are their view's and
// while they are in effect only: another tool chosen takes them away, and a
// document opened later never shows them.
class RetouchOverlaysTest : public StampToolTest
{
protected:
    std::vector<VLGeneralToolRow> ToolRows() const override
    {
        std::vector<VLGeneralToolRow> rows = StampToolTest::ToolRows();
        rows.push_back({"test brush", []() -> VLGeneralTool* { return new TestBrushTool; }});
        return rows;
    }
    void SetUp() override
    {
        StampToolTest::SetUp();
        for (VLGeneralTool* general : workshop->GetTools())
            if (auto* brushTool = qobject_cast<TestBrushTool*>(general))
                tool = brushTool;
        ASSERT_NE(tool, nullptr);
    }
    // What the retouch tools put on a canvas: their previews (pixmaps) and
    // markers (geometry items); a view has none of its own.
    static int RetouchItems(QGraphicsScene* scene)
    {
        int found = 0;
        for (QGraphicsItem* item : scene->items())
            if (dynamic_cast<QGraphicsPixmapItem*>(item) || dynamic_cast<GeometryItem*>(item))
                ++found;
        return found;
    }
};

TEST_F(RetouchOverlaysTest, TheStampsAndTheHealingBrushsItemsGoWithAnotherToolAndNeverReachALaterDocument)
{
    NoisyDocument(QSize(120, 120));
    KTDocumentInterface* a = document;
    QGraphicsScene* sceneA = View()->scene();
    ASSERT_NE(sceneA, nullptr);

    // The stamp: a source, the preview under the pointer, a stroke.
    Pick(QPointF(30, 30));
    stamp->OnHoverEnter(QPointF(60, 60));
    SettlePreview();
    ASSERT_NE(stamp->GetOverlay(), nullptr);
    ASSERT_TRUE(Stroke({QPointF(60, 60), QPointF(64, 60)}));
    stamp->OnHoverEnter(QPointF(70, 70));
    SettlePreview();
    ASSERT_GT(RetouchItems(sceneA), 0);

    // The healing brush: its source marker and its preview.
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    for (int round = 0; round < 3 && !healing->IsActive(); ++round)
        KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    healing->SetPresets({MakePreset(15)});
    healing->GetBrushToolBar()->SetCurrentBrushIndex(0);
    painting = healing;
    Pick(QPointF(50, 50));
    healing->OnHoverEnter(QPointF(80, 80));
    SettlePreview();
    ASSERT_NE(healing->GetSourceMarker(), nullptr);
    ASSERT_EQ(healing->GetSourceMarker()->scene(), sceneA);
    ASSERT_NE(healing->GetOverlay(), nullptr);

    // Another tool: nothing of theirs is left on the canvas.
    ASSERT_TRUE(Activate(tool));
    SettlePreview();
    QCoreApplication::processEvents();
    EXPECT_EQ(RetouchItems(sceneA), 0);
    EXPECT_EQ(healing->GetSourceMarker(), nullptr);
    EXPECT_EQ(healing->GetOverlay(), nullptr);
    EXPECT_EQ(stamp->GetOverlay(), nullptr);
    // The sources stay for when they come back.
    EXPECT_EQ(healing->GetSourceDocument(), a);
    EXPECT_EQ(stamp->GetSourceDocument(), a);

    // A second document: its view holds only what any view holds.
    WhiteDocument(QSize(120, 120));
    QCoreApplication::processEvents();
    QGraphicsScene* sceneB = View()->scene();
    ASSERT_NE(sceneB, nullptr);
    ASSERT_NE(sceneB, sceneA);
    EXPECT_EQ(RetouchItems(sceneB), 0);
    EXPECT_EQ(sceneA->items().size(), sceneB->items().size());
    EXPECT_EQ(healing->GetSourceMarker(), nullptr);
    EXPECT_EQ(healing->GetOverlay(), nullptr);
    EXPECT_EQ(stamp->GetOverlay(), nullptr);
    EXPECT_EQ(RetouchItems(sceneA), 0);

    // The healing brush chosen again shows its marker in the view in front.
    KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_J));
    ASSERT_TRUE(healing->IsActive());
    ASSERT_NE(healing->GetSourceMarker(), nullptr);
    EXPECT_EQ(healing->GetSourceMarker()->scene(), sceneB);
    EXPECT_EQ(RetouchItems(sceneA), 0);
    painting = tool;
}

} // namespace stamp_tool_test
