// The move tool's copy and cut workers driven as the move tool drives them,
// on a real document in a real view: posted moves merged into the newest,
// the history rows of a copy and a cut, roll-back, masks (the committed mask
// equals its preview, the mask type's background), a worker deleted while
// floating and content dragged partly off the canvas; the pixels a
// commit leaves, and its undo and redo, on a table of selections and
// layer placements.
#include "VLEngineFixture.h"

#include "CopyPasteBase.h"
#include "CopyPasteThread.h"

#include <KestUndoStack.h>
#include <VLDocumentView.h>

#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Ends a worker's thread before the thread object goes, and makes that end
// seen by the thread sanitizer. Qt reads the thread object as the thread
// starts (it names the thread from the object's class), and tells wait()
// that the thread has ended under its own lock, which the sanitizer cannot
// follow. The test's threads live on the test's stack, which the following
// code and tests use again, so without this each such write would be shown
// as a race with that first read. The thread marks its end on an atomic as
// it finishes, after that read; the destructor takes the mark after wait().
// Declared after the thread it watches, it is destroyed first.
class ThreadEnd
{
public:
    explicit ThreadEnd(QThread& thread) : m_thread(thread)
    {
        QObject::connect(
            &m_thread, &QThread::finished, &m_thread, [this]() { m_ended.store(true, std::memory_order_release); },
            Qt::DirectConnection);
    }
    ~ThreadEnd()
    {
        m_thread.exit(0);
        m_thread.wait();
        m_ended.load(std::memory_order_acquire);
    }
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;

private:
    QThread& m_thread;
    std::atomic<bool> m_ended{false};
};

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
    const ThreadEnd threadEnd(thread);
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
    const ThreadEnd threadEnd(thread);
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
    const ThreadEnd threadEnd(thread);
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
        const ThreadEnd threadEnd(thread);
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
        const ThreadEnd threadEnd(thread);
        ASSERT_TRUE(thread.Begin(view.get(), layer));
        ASSERT_NE(document->GetAdditionalLayerImage(layer), nullptr);
    }
    EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr) << "deleted while floating";
}

TEST_F(CopyPasteWorkersTest, ContentDraggedPartlyOffTheCanvasKeepsItsInsidePart)
{
    SelectSoftRect(QRect(30, 30, 40, 30));
    CopyPasteThread thread(new LayerCopyPasteObject, nullptr);
    const ThreadEnd threadEnd(thread);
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
        const ThreadEnd threadEnd(thread);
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
        const ThreadEnd threadEnd(thread);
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

// The shapes a committed selection takes.
enum class Shape
{
    SoftRect, // the first column half selected
    Ellipse,  // hard edge
    Feathered // the level falls off over eight pixels to the edge
};

VLImage<KTRGBA32i, 128, 128> SelectionOf(Shape shape, const QSize& size)
{
    VLImage<KTRGBA32i, 128, 128> mask(size.width(), size.height(), false);
    const double cx = (size.width() - 1) / 2.0;
    const double cy = (size.height() - 1) / 2.0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int level = 255;
            if (shape == Shape::SoftRect && x == 0) {
                level = 0x80;
            } else if (shape == Shape::Ellipse) {
                const double dx = (x - cx) / (size.width() / 2.0);
                const double dy = (y - cy) / (size.height() / 2.0);
                level = dx * dx + dy * dy <= 1.0 ? 255 : 0;
            } else if (shape == Shape::Feathered) {
                const int edge = std::min(std::min(x, y), std::min(size.width() - 1 - x, size.height() - 1 - y));
                level = std::min(255, edge * 32);
            }
            mask.SetPixel(x, y, KTRGBA32i(quint32(level) << 24 | 0xFFFFFFu));
        }
    return mask;
}

// The image with the colour of fully transparent pixels dropped: a layer
// that grew and shrank back keeps none.
VLImage<KTRGBA32i, 128, 128> Visible(const VLImage<KTRGBA32i, 128, 128>& image)
{
    VLImage<KTRGBA32i, 128, 128> visible = image;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if ((image.GetPixel(x, y).value >> 24) == 0)
                visible.SetPixel(x, y, KTRGBA32i(0u));
    return visible;
}

// The layer's rectangle and every pixel, FNV-1a.
quint64 Fingerprint(const QRect& rect, const VLImage<KTRGBA32i, 128, 128>& image)
{
    quint64 hash = 14695981039346656037ull;
    auto mix = [&hash](quint32 word) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (word >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    mix(quint32(rect.x()));
    mix(quint32(rect.y()));
    mix(quint32(rect.width()));
    mix(quint32(rect.height()));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            mix(image.GetPixel(x, y).value);
    return hash;
}

struct CommitCase
{
    const char* name;
    QSize canvas;
    QRect layer;
    bool opaque;
    Shape shape;
    QRect selection;
    QPoint to; // the selection's top-left after the move
    bool cut;
    // The layer after the commit, as the program has always made it.
    quint64 committed;
};

const CommitCase kCommitCases[] = {
    {"rectangle inside the layer", {200, 150}, {20, 20, 100, 80}, true, Shape::SoftRect, {30, 30, 40, 30}, {50, 60},
     true, 0xcecee2e413c94bb4ull},
    {"ellipse across tile edges, translucent layer", {400, 300}, {0, 0, 400, 300}, false, Shape::Ellipse,
     {100, 90, 90, 70}, {140, 150}, true, 0x31f689e554f23666ull},
    {"feathered selection", {400, 300}, {10, 5, 380, 290}, true, Shape::Feathered, {110, 100, 60, 50}, {200, 120},
     true, 0xf521b578af0e342bull},
    {"layer at a negative offset", {300, 200}, {-40, -30, 320, 260}, false, Shape::SoftRect, {10, 10, 60, 50},
     {150, 100}, true, 0xa861b2496898ab0dull},
    {"dragged partly off the canvas", {300, 200}, {0, 0, 300, 200}, true, Shape::Feathered, {100, 60, 80, 70},
     {260, 150}, true, 0xec909d9be893e038ull},
    {"dragged beyond a small layer", {300, 200}, {20, 20, 100, 80}, true, Shape::SoftRect, {30, 30, 40, 30},
     {150, 120}, true, 0x5a7b8fcc51466634ull},
    {"selection wider than the layer", {300, 200}, {50, 40, 100, 80}, false, Shape::Ellipse, {30, 30, 100, 60},
     {60, 90}, true, 0xb6fb7c558cb823bdull},
    {"a copy across tile edges", {400, 300}, {0, 0, 400, 300}, false, Shape::Feathered, {90, 90, 80, 80},
     {120, 110}, false, 0xfe7a0e400c801ba2ull},
};

class CommitPixelsTest : public EngineTest
{
};

TEST_F(CommitPixelsTest, CommitUndoAndRedoLeaveThePixelsTheyAlwaysLeft)
{
    for (const CommitCase& c : kCommitCases) {
        SCOPED_TRACE(c.name);
        Bind(c.canvas);
        const VLImage<KTRGBA32i, 128, 128> source = Noise(c.layer.width(), c.layer.height(), 7, c.opaque);
        const uint layer = AddLayer(source, c.layer.topLeft());
        ASSERT_EQ(document->GetLayerRect(layer), c.layer);
        document->SetSelectionMask(SelectionOf(c.shape, c.selection.size()), c.selection.topLeft());
        CopyPasteThread thread(c.cut ? static_cast<CopyPasteBase*>(new LayerCutPasteObject)
                                     : new LayerCopyPasteObject,
                               nullptr);
        const ThreadEnd threadEnd(thread);
        ASSERT_TRUE(thread.Begin(view.get(), layer));
        ASSERT_TRUE(thread.Move(c.to));
        ASSERT_TRUE(thread.WaitIdle());
        ASSERT_TRUE(thread.Commit(Stack()));
        const QRect committedRect = document->GetLayerRect(layer);
        const VLImage<KTRGBA32i, 128, 128> committed = Layer(layer);
        EXPECT_EQ(Fingerprint(committedRect, committed), c.committed)
            << std::hex << Fingerprint(committedRect, committed);
        EXPECT_EQ(document->GetSelectionMaskOffset(), c.to);

        // A layer that grew is cut back to its rectangle on undo, which
        // keeps what shows (transparent pixels are zero).
        const bool grew = committedRect != c.layer;
        const VLImage<KTRGBA32i, 128, 128> restored = grew ? Visible(source) : source;
        Stack()->undo();
        EXPECT_EQ(document->GetLayerRect(layer), c.layer);
        EXPECT_EQ(Difference(grew ? Visible(Layer(layer)) : Layer(layer), restored), "") << "undo";
        EXPECT_EQ(document->GetSelectionMaskOffset(), c.selection.topLeft());

        Stack()->redo();
        EXPECT_EQ(document->GetLayerRect(layer), committedRect);
        EXPECT_EQ(Difference(Layer(layer), committed), "") << "redo";
        EXPECT_EQ(document->GetSelectionMaskOffset(), c.to);

        Stack()->undo();
        EXPECT_EQ(Difference(grew ? Visible(Layer(layer)) : Layer(layer), restored), "") << "the second undo";
    }
}

} // namespace
