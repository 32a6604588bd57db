// The move tool's copy and cut workers driven as the move tool drives them,
// on a real document in a real view: posted moves merged into the newest,
// the history rows of a copy and a cut, roll-back, masks (the committed mask
// equals its preview, the mask type's background), a worker deleted while
// floating and content dragged partly off the canvas.
#include "VLEngineFixture.h"

#include "CopyPasteBase.h"
#include "CopyPasteThread.h"

#include <KestUndoStack.h>
#include <VLDocumentView.h>

#include <QSemaphore>

#include <atomic>

namespace {

class CopyPasteWorkersTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Bind(QSize(200, 150));
        source = Noise(100, 80, 31);
        layer = AddLayer(source, QPoint(20, 20));
    }
    void TearDown() override
    {
        CopyPasteBase::SetMoveHookForTesting(nullptr);
        EngineTest::TearDown();
    }
    // A selection of the rectangle whose first column is half selected and
    // whose column `hole` (if not negative) is not selected at all.
    void SelectSoftRect(const QRect& rect, int hole = -1)
    {
        VLImage<KTRGBA32i, 128, 128> mask(rect.width(), rect.height(), false);
        mask.Fill(KTRGBA32i(0xFFFFFFFFu));
        for (int y = 0; y < rect.height(); ++y) {
            mask.SetPixel(0, y, KTRGBA32i(0x80FFFFFFu));
            if (hole >= 0)
                mask.SetPixel(hole, y, KTRGBA32i(0u));
        }
        document->SetSelectionMask(mask, rect.topLeft());
    }
    QString LastRow() const { return Stack()->text(Stack()->index() - 1); }

    VLImage<KTRGBA32i, 128, 128> source;
    uint layer = 0;
};

TEST_F(CopyPasteWorkersTest, TenPostedMovesWhileOneRunsEndInTwo)
{
    SelectSoftRect(QRect(30, 30, 40, 30));
    CopyPasteThread thread(new LayerCopyPasteObject, nullptr);
    ASSERT_TRUE(thread.Begin(view.get(), layer));
    std::atomic<int> moves{0};
    QSemaphore entered;
    QSemaphore leave;
    CopyPasteBase::SetMoveHookForTesting([&]() {
        if (moves.fetch_add(1) == 0) {
            entered.release();
            leave.acquire();
        }
    });
    ASSERT_TRUE(thread.MoveAsync(QPoint(31, 30)));
    entered.acquire();
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(thread.MoveAsync(QPoint(31 + i, 30)));
    leave.release();
    Barrier(thread.GetWorker());
    EXPECT_EQ(moves.load(), 2) << "the running move and the newest";
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(41, 30));
    EXPECT_EQ(document->GetAdditionalLayerRect(layer).topLeft(), QPoint(41, 30));
    ASSERT_TRUE(thread.MoveAsync(QPoint(50, 50)));
    ASSERT_TRUE(thread.WaitIdle());
    Barrier(thread.GetWorker());
    EXPECT_LE(moves.load(), 3) << "after WaitIdle nothing is queued";
    const int settled = moves.load();
    Barrier(thread.GetWorker());
    EXPECT_EQ(moves.load(), settled);
    EXPECT_TRUE(thread.RollBack());
}

TEST_F(CopyPasteWorkersTest, ACopyKeepsTheLayerAndCommitsAsCopy)
{
    SelectSoftRect(QRect(30, 30, 40, 30));
    CopyPasteThread thread(new LayerCopyPasteObject, nullptr);
    ASSERT_TRUE(thread.Begin(view.get(), layer));
    EXPECT_EQ(Difference(Layer(layer), source), "") << "a copy leaves no hole";
    ASSERT_TRUE(thread.Move(QPoint(60, 70)));
    ASSERT_TRUE(thread.WaitIdle());
    ASSERT_TRUE(thread.Commit(Stack()));
    EXPECT_EQ(LastRow(), QStringLiteral("Copy"));
    EXPECT_FALSE(thread.GetWorker()->IsFloating());
    EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr);
    const VLImage<KTRGBA32i, 128, 128> after = Layer(layer);
    EXPECT_EQ(after.GetPixel(15, 15).value, source.GetPixel(15, 15).value) << "the old place keeps its pixels";
    EXPECT_EQ(after.GetPixel(60 - 20 + 5, 70 - 20 + 5).value, source.GetPixel(15, 15).value) << "the copy landed";
    Stack()->undo();
    EXPECT_EQ(Difference(Layer(layer), source), "");
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(30, 30));
}

TEST_F(CopyPasteWorkersTest, ACutCommitsAsCutAndItsUndoRestoresEveryPixel)
{
    SelectSoftRect(QRect(30, 30, 40, 30));
    CopyPasteThread thread(new LayerCutPasteObject, nullptr);
    ASSERT_TRUE(thread.Begin(view.get(), layer));
    const VLImage<KTRGBA32i, 128, 128> holed = Layer(layer);
    EXPECT_EQ(holed.GetPixel(20, 20).value, 0u) << "the hole";
    EXPECT_NE(holed.GetPixel(10, 15).value >> 24, 0u) << "the half-selected column keeps part of its pixels";
    ASSERT_TRUE(thread.MoveAsync(QPoint(50, 60)));
    Barrier(thread.GetWorker());
    ASSERT_TRUE(thread.WaitIdle());
    ASSERT_TRUE(thread.Commit(Stack()));
    EXPECT_EQ(LastRow(), QStringLiteral("Cut"));
    EXPECT_EQ(Layer(layer).GetPixel(50 - 20 + 5, 60 - 20 + 5).value, source.GetPixel(15, 15).value);
    Stack()->undo();
    EXPECT_EQ(Difference(Layer(layer), source), "") << "partly selected pixels included";
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(30, 30));
    Stack()->redo();
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(50, 60));
}

TEST_F(CopyPasteWorkersTest, RollBackPutsTheCutBackOnceAndDeletionTakesTheTechnicalLayer)
{
    SelectSoftRect(QRect(30, 30, 40, 30));
    {
        CopyPasteThread thread(new LayerCutPasteObject, nullptr);
        ASSERT_TRUE(thread.Begin(view.get(), layer));
        ASSERT_TRUE(thread.Move(QPoint(70, 40)));
        ASSERT_TRUE(thread.WaitIdle());
        EXPECT_TRUE(thread.RollBack());
        EXPECT_EQ(Difference(Layer(layer), source), "");
        EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(30, 30));
        EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr);
        EXPECT_TRUE(thread.RollBack()) << "a second roll-back";
        EXPECT_EQ(Difference(Layer(layer), source), "");
    }
    {
        CopyPasteThread thread(new LayerCopyPasteObject, nullptr);
        ASSERT_TRUE(thread.Begin(view.get(), layer));
        ASSERT_NE(document->GetAdditionalLayerImage(layer), nullptr);
    }
    EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr) << "deleted while floating";
}

TEST_F(CopyPasteWorkersTest, ContentDraggedPartlyOffTheCanvasKeepsItsInsidePart)
{
    SelectSoftRect(QRect(30, 30, 40, 30));
    CopyPasteThread thread(new LayerCopyPasteObject, nullptr);
    ASSERT_TRUE(thread.Begin(view.get(), layer));
    ASSERT_TRUE(thread.Move(QPoint(180, 30)));
    ASSERT_TRUE(thread.WaitIdle());
    ASSERT_TRUE(thread.Commit(Stack()));
    const QRect rect = document->GetLayerRect(layer);
    EXPECT_EQ(rect.right(), 199) << "nothing beyond the canvas";
    EXPECT_EQ(Layer(layer).GetPixel(185 - rect.left(), 35 - rect.top()).value, source.GetPixel(15, 15).value);
}

TEST_F(CopyPasteWorkersTest, MaskWorkersCommitWhatThePreviewShowed)
{
    const VLImage<KTRGBA32i, 128, 128> mask = Smooth(60, 50);
    ASSERT_TRUE(document->CreateLayerMask(layer, mask, false));
    document->SetMaskPosition(layer, QPoint(30, 30));
    for (bool cut : {false, true}) {
        SelectSoftRect(QRect(40, 40, 20, 20));
        CopyPasteThread thread(cut ? static_cast<CopyPasteBase*>(new MaskCutPasteObject) : new MaskCopyPasteObject,
                               nullptr);
        ASSERT_TRUE(thread.Begin(view.get(), layer)) << "cut " << cut;
        ASSERT_TRUE(thread.Move(QPoint(55, 50)));
        ASSERT_TRUE(thread.WaitIdle());
        const QRect floating = document->GetAdditionalMaskRect(layer);
        const QRect maskRect = document->GetMaskRect(layer);
        const QRect shown = floating.intersected(maskRect);
        const VLImage<KTRGBA32i, 128, 128> preview = document->GetAdditionalMaskComposite(layer, shown);
        ASSERT_EQ(preview.Size(), shown.size());
        ASSERT_TRUE(thread.Commit(Stack()));
        EXPECT_EQ(LastRow(), QStringLiteral("Cut")) << "a mask copy too";
        const VLImage<KTRGBA32i, 128, 128> committed =
            Mask(layer).Copy(shown.translated(-document->GetMaskRect(layer).topLeft()));
        EXPECT_EQ(Difference(committed, preview), "") << "cut " << cut;
        Stack()->undo();
        EXPECT_EQ(Difference(Mask(layer), mask), "") << "cut " << cut;
    }
}

TEST_F(CopyPasteWorkersTest, AMaskMovedPastItsRectangleTakesTheBackgroundOfItsType)
{
    for (bool maskType : {true, false}) {
        document->DeleteLayerMask(layer);
        ASSERT_TRUE(document->CreateLayerMask(layer, Smooth(40, 40), maskType));
        document->SetMaskPosition(layer, QPoint(40, 40));
        SelectSoftRect(QRect(45, 45, 20, 20), 15);
        CopyPasteThread thread(new MaskCopyPasteObject, nullptr);
        ASSERT_TRUE(thread.Begin(view.get(), layer));
        ASSERT_TRUE(thread.Move(QPoint(70, 45)));
        ASSERT_TRUE(thread.WaitIdle());
        ASSERT_TRUE(thread.Commit(Stack()));
        const QRect rect = document->GetMaskRect(layer);
        ASSERT_GE(rect.right(), 89) << "the mask grew to the new region";
        // Column 15 of the moved content was never selected; beyond the old
        // mask it shows the new region's background.
        EXPECT_EQ(Mask(layer).GetPixel(85 - rect.left(), 50 - rect.top()).value, maskType ? 0xFF000000u : 0u)
            << "mask type " << maskType;
        Stack()->undo();
    }
}

} // namespace
