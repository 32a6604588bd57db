// Technical layers: a tool asks for one, paints into it, the document shows
// the layer with the strokes merged, and commits bring the backdrop (the
// layer's pixels, its mask, or through the selection) up to date.

#include "DocumentTestSupport.h"
#include "VLLogCapture.h"

#include "KTAdditionalLayerProcessor.h"
#include "KTTechLayerComposer.h"
#include "SolidColorFillLayerData.h"

#include <KTBlend.h>

#include <QSignalSpy>

#include <type_traits>

namespace {

constexpr quint32 Red = 0xFFFF0000u;
constexpr quint32 Blue = 0xFF0000FFu;

class KTTechLayersTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument(QSize(300, 200));
        // 1 raster (red, at (10, 0)), 2 text, 3 group, 4 its member, 5 fill
        ASSERT_TRUE(document->InsertLayerWithImage("Red", Filled(200, 100, Red), QPoint(10, 0), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertTextLayer("Text", 2));
        ASSERT_TRUE(document->InsertLayer("Member", 3));
        ASSERT_TRUE(document->CreateGroupFromLayers("G", 0, Qt::transparent, 1.0, {3}, 3));
        ASSERT_TRUE(document->InsertFillLayer("Fill", 5, 0, new SolidColorFillLayerData(Qt::green)));
        TakeRequests(document);
    }

    // Paints a square of the pixel into the technical layer's content under
    // its write lock, as a tool does.
    void Paint(VLImageRGBA32* content, const QRect& rect, quint32 pixel)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                content->SetPixel(x, y, pixel);
    }

    KTDocumentInterface* document = nullptr;
};

TEST_F(KTTechLayersTest, RequestsFollowTheKindAndRefuseASecondTechnicalLayer)
{
    QSignalSpy about(document, &KTDocumentInterface::AboutRequesAdditionalLayer);
    QSignalSpy created(document, &KTDocumentInterface::AdditionalLayerCreated);
    // Kinds without pixels of their own: answered true, nothing made.
    for (uint index : {2u, 3u, 5u}) {
        EXPECT_TRUE(document->RequestAdditionalLayer(index, true)) << index;
        EXPECT_EQ(document->GetAdditionalLayerImage(index), nullptr) << index;
    }
    EXPECT_EQ(created.size(), 3);
    EXPECT_FALSE(document->RequestAdditionalLayer(0, true));
    EXPECT_FALSE(document->RequestAdditionalLayer(40, true));

    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    EXPECT_EQ(document->GetAdditionalLayerComposeMode(1), 0);
    EXPECT_EQ(document->GetAdditionalLayerRect(1), QRect(0, 0, 300, 200));
    // The backdrop's corner lies on the layer's tile grid.
    EXPECT_EQ(document->GetAdditionalLayerBackdropRect(1), QRect(-118, 0, 418, 200));
    VLTest::LogCapture log;
    about.clear();
    EXPECT_FALSE(document->RequestAdditionalLayer(1, true));
    EXPECT_EQ(about.size(), 1);
    EXPECT_FALSE(document->RequestAdditionalMask(1, true));
    EXPECT_TRUE(log.Has(QStringLiteral("additional layer already exists.")));

    ASSERT_TRUE(document->RequestAdditionalMask(3, false));
    EXPECT_FALSE(document->RequestAdditionalMask(3, false));
    EXPECT_TRUE(log.Has(QStringLiteral("mask techlayer already exists.")));
    EXPECT_TRUE(document->SetAdditionalMaskOpacity(3, 0.5));
    EXPECT_EQ(document->GetAdditionalMaskRect(3), QRect());

    // Removal: only the additional layer's is announced.
    QSignalSpy removed(document, &KTDocumentInterface::AdditionalLayerRemoved);
    EXPECT_TRUE(document->RemoveAdditionalMask(3));
    EXPECT_FALSE(document->RemoveAdditionalMask(3));
    EXPECT_TRUE(document->RemoveAdditionalLayer(1));
    EXPECT_FALSE(document->RemoveAdditionalLayer(1));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

TEST_F(KTTechLayersTest, BackdropCornersFollowTheTileGrid)
{
    const QList<QPair<int, int>> cases = {{10, -118}, {-10, -10}, {256, 0}, {0, 0}, {300, -84}, {-300, -44}};
    for (const auto& c : cases)
        EXPECT_EQ(KTTechLayerComposer::GridCorner(c.first), c.second) << c.first;
}

// A mask technical layer's backdrop shares the mask's tiles whatever the
// mask type, so the band beyond the canvas shows the mask's pixels too; only
// where no mask lies does the type's hidden fill show.
TEST_F(KTTechLayersTest, MaskBackdropSharesTheMasksTilesForBothMaskTypes)
{
    for (bool maskType : {false, true}) {
        ASSERT_TRUE(document->CreateLayerMask(1, Filled(200, 100, 0xFFFFFFFF), maskType));
        document->SetMaskPosition(1, QPoint(-50, -40));
        ASSERT_TRUE(document->RequestAdditionalMask(1, false));
        const QRect rect = document->GetAdditionalMaskBackdropRect(1);
        EXPECT_EQ(rect.topLeft(), QPoint(-50, -40)) << maskType;
        const VLImageRGBA32 backdrop = document->CopyAdditionalMaskBackdrop(1);
        const auto at = [&](int x, int y) { return quint32(backdrop.GetPixel(x - rect.left(), y - rect.top())); };
        EXPECT_EQ(at(-20, -20), 0xFFFFFFFFu) << maskType; // beyond the canvas
        EXPECT_EQ(at(100, 30), 0xFFFFFFFFu) << maskType;
        EXPECT_EQ(at(250, 150), maskType ? 0xFF000000u : 0u) << maskType; // no mask there
        ASSERT_TRUE(document->RemoveAdditionalMask(1));
        ASSERT_TRUE(document->DeleteLayerMask(1));
    }
}

TEST_F(KTTechLayersTest, SettersNeedTheLayerKindAndItsTechnicalLayer)
{
    EXPECT_FALSE(document->SetAdditionalLayerOpacity(1, 0.5)); // none yet
    EXPECT_FALSE(document->SetAdditionalLayerComposeMode(0, 3));
    ASSERT_TRUE(document->RequestAdditionalLayer(1, false));
    EXPECT_TRUE(document->SetAdditionalLayerComposeMode(1, 3));
    EXPECT_EQ(document->GetAdditionalLayerComposeMode(1), 3);
    EXPECT_TRUE(document->SetAdditionalLayerClipEnabled(1, 1));
    EXPECT_TRUE(document->SetAdditionalLayerClipMode(1, 0));
    EXPECT_TRUE(document->SetAdditionalLayerClipOffset(1, QPoint(2, 2)));
    EXPECT_TRUE(document->SetAdditionalLayerLocks(1, 0x1));
    EXPECT_FALSE(document->SetAdditionalMaskClipEnabled(1, 1)); // no mask technical layer
    EXPECT_FALSE(document->SetAdditionalLayerOpacity(2, 0.5));   // a text layer has none
    document->SetAdditionalLayerPosition(1, QPoint(5, 5));
    EXPECT_EQ(document->GetAdditionalLayerRect(1).topLeft(), QPoint(5, 5));
    EXPECT_NE(document->GetAdditionalLayerClipImage(1), nullptr);
    EXPECT_EQ(document->GetAdditionalLayerClipImage(0), nullptr);
}

TEST_F(KTTechLayersTest, StrokesShowComposedAndACommitRefreshesOnlyTheBackdrop)
{
    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    document->LockAdditionalLayerForWrite(1);
    Paint(document->GetAdditionalLayerImage(1), QRect(20, 10, 10, 10), Blue);
    document->UnlockAdditionalLayer(1);

    // What the tool painted, alone.
    const VLImageRGBA32 strokes = document->GetAdditionalLayerComposite(1, QRect(15, 5, 20, 20));
    ASSERT_EQ(strokes.Size(), QSize(20, 20));
    EXPECT_EQ(strokes.GetPixel(10, 10).value, Blue);
    EXPECT_EQ(strokes.GetPixel(0, 0).value, 0u);

    // What the document shows for the layer: the strokes over its pixels.
    KTLayerEntry snapshot;
    {
        const KTLayerEntry live = Entry(document, 1);
        QReadLocker locker(live.layer->GetLock());
        snapshot = KTTechLayerComposer::Snapshot(live);
    }
    QRect out;
    const VLImageRGBA32 shown =
        KTTechLayerComposer::ComposeAdditionalLayer(*snapshot.AsRaster(), QRect(0, 0, 300, 200), QRect(15, 5, 20, 20), &out);
    DeleteLayerEntry(snapshot);
    EXPECT_EQ(out, QRect(0, 0, 20, 20));
    EXPECT_EQ(shown.GetPixel(10, 10).value, Blue); // canvas (25, 15)
    EXPECT_EQ(shown.GetPixel(0, 0).value, Red);    // canvas (15, 5): the layer
    // The live backdrop is untouched by the snapshot's composition.
    EXPECT_EQ(document->CopyAdditionalLayerBackdrop(1).GetPixel(25 + 118, 15).value, Red);

    document->CommitAdditionalLayer(1, QRect(20, 10, 5, 5));
    const VLImageRGBA32 backdrop = document->CopyAdditionalLayerBackdrop(1);
    const QPoint corner = document->GetAdditionalLayerBackdropRect(1).topLeft();
    EXPECT_EQ(backdrop.GetPixel(22 - corner.x(), 12 - corner.y()).value, Blue);
    EXPECT_EQ(backdrop.GetPixel(27 - corner.x(), 12 - corner.y()).value, Red); // outside the committed region
    // The layer's own pixels stay as they were.
    EXPECT_EQ(Entry(document, 1).AsRaster()->image.GetPixel(12, 12).value, Red);
    document->FinishAdditionalLayerCommit();

    // Committing where nothing has a technical layer changes nothing.
    for (uint index : {0u, 2u, 3u, 5u, 40u})
        document->CommitAdditionalLayer(index, QRect(0, 0, 50, 50));
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

// A commit takes over only the backdrop's tiles its region meets: every other
// tile stays the very block it was, a tile the region covers in part keeps
// its pixels beyond it, and one it covers whole holds the merged pixels.
TEST_F(KTTechLayersTest, CommitsReplaceOnlyTheTilesTheirRegionMeets)
{
    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    ASSERT_EQ(document->GetAdditionalLayerBackdropRect(1), QRect(-118, 0, 418, 200)); // 4 x 2 tiles
    const auto block = [](const VLImageRGBA32& image, int tx, int ty) {
        int run = 0;
        return image.ConstRow(tx * 128, ty * 128, &run);
    };
    struct Case
    {
        QRect region; // canvas coordinates
        int tx, ty;   // the backdrop tile it lies in
    };
    // In part of tile (1, 0), then the whole of tile (2, 0) (canvas x 138 to 265).
    for (const Case& c : {Case{QRect(20, 10, 5, 5), 1, 0}, Case{QRect(138, 0, 128, 128), 2, 0}}) {
        const VLImageRGBA32 before = document->CopyAdditionalLayerBackdrop(1);
        document->LockAdditionalLayerForWrite(1);
        Paint(document->GetAdditionalLayerImage(1), c.region, Blue);
        document->UnlockAdditionalLayer(1);
        document->CommitAdditionalLayer(1, c.region);
        const VLImageRGBA32 after = document->CopyAdditionalLayerBackdrop(1);
        for (int ty = 0; ty < 2; ++ty) {
            for (int tx = 0; tx < 4; ++tx) {
                if (tx != c.tx || ty != c.ty) {
                    EXPECT_EQ(block(after, tx, ty), block(before, tx, ty)) << c.region.x() << ' ' << tx << ' ' << ty;
                }
            }
        }
        EXPECT_NE(block(after, c.tx, c.ty), block(before, c.tx, c.ty)) << c.region.x();
        for (int y = c.ty * 128; y < c.ty * 128 + 128; ++y)
            for (int x = c.tx * 128; x < c.tx * 128 + 128; ++x) {
                const QPoint canvas(x - 118, y);
                const quint32 expected =
                    c.region.contains(canvas) ? Blue : before.GetPixel(x, y).value; // the layer's red, or empty
                ASSERT_EQ(after.GetPixel(x, y).value, expected) << x << ' ' << y;
            }
    }
    document->FinishAdditionalLayerCommit();
}

TEST_F(KTTechLayersTest, TransparencyLockKeepsTheLayersEmptyPixels)
{
    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    ASSERT_TRUE(document->SetAdditionalLayerLocks(1, 0x1));
    document->LockAdditionalLayerForWrite(1);
    Paint(document->GetAdditionalLayerImage(1), QRect(0, 0, 20, 5), Blue); // x < 10 lies left of the layer
    document->UnlockAdditionalLayer(1);
    document->CommitAdditionalLayer(1, QRect(0, 0, 20, 5));
    const VLImageRGBA32 backdrop = document->CopyAdditionalLayerBackdrop(1);
    const QPoint corner = document->GetAdditionalLayerBackdropRect(1).topLeft();
    EXPECT_EQ(backdrop.GetPixel(5 - corner.x(), 2).value >> 24, 0u);
    EXPECT_EQ(backdrop.GetPixel(15 - corner.x(), 2).value, Blue);
}

TEST_F(KTTechLayersTest, MaskStrokesCommitIntoTheMasksBackdrop)
{
    ASSERT_TRUE(document->CreateLayerMask(1, Filled(200, 100, 0xFFFFFFFF), true));
    ASSERT_TRUE(document->RequestAdditionalMask(1, true));
    EXPECT_EQ(document->GetAdditionalLayerImage(1), nullptr);
    VLImageRGBA32* content = document->GetAdditionalMaskImage(1);
    ASSERT_NE(content, nullptr);
    // A fitted mask content starts blank where the mask reveals.
    EXPECT_EQ(content->GetPixel(0, 0).value, KTTechLayerComposer::BlankMaskPixel);
    document->LockAdditionalMaskForWrite(1);
    Paint(content, QRect(30, 30, 10, 10), 0xFF000000); // black hides
    document->UnlockAdditionalMask(1);

    const VLImageRGBA32 composite = document->GetAdditionalMaskComposite(1, QRect(30, 30, 20, 20));
    ASSERT_EQ(composite.Size(), QSize(20, 20));
    EXPECT_EQ(composite.GetPixel(5, 5).value >> 24, 0u);
    EXPECT_EQ(composite.GetPixel(15, 15).value >> 24, 255u);

    document->CommitAdditionalMask(1, QRect(30, 30, 10, 10));
    const VLImageRGBA32 backdrop = document->CopyAdditionalMaskBackdrop(1);
    const QPoint corner = document->GetAdditionalMaskBackdropRect(1).topLeft();
    EXPECT_EQ(backdrop.GetPixel(35 - corner.x(), 35 - corner.y()).value >> 24, 0u);
    EXPECT_EQ(backdrop.GetPixel(45 - corner.x(), 35 - corner.y()).value >> 24, 255u);
    // Beyond the mask (it ends at x = 210) the mask type hides.
    EXPECT_EQ(backdrop.GetPixel(250 - corner.x(), 35 - corner.y()).value, KTTechLayerComposer::HiddenMaskPixel);
    document->FinishAdditionalMaskCommit();

    // The masked read-out starts the region blank and lays the content on it.
    const VLImageRGBA32 masked = document->GetMaskedLayerComposite(1, QRect(25, 25, 10, 10));
    EXPECT_EQ(masked.GetPixel(0, 0).value, KTTechLayerComposer::BlankMaskPixel);
    EXPECT_EQ(masked.GetPixel(7, 7).value >> 24, 0u);
    EXPECT_TRUE(document->GetMaskedLayerComposite(4, QRect(0, 0, 5, 5)).IsEmpty());
}

TEST_F(KTTechLayersTest, AFillLayersMaskStrokesComposeToo)
{
    ASSERT_TRUE(document->CreateLayerMask(5, Filled(300, 200, 0xFFFFFFFF), true));
    ASSERT_TRUE(document->RequestAdditionalMask(5, true));
    document->LockAdditionalMaskForWrite(5);
    Paint(document->GetAdditionalMaskImage(5), QRect(0, 0, 4, 4), 0xFF000000);
    document->UnlockAdditionalMask(5);
    document->CommitAdditionalMask(5, QRect(0, 0, 8, 8));
    const VLImageRGBA32 backdrop = document->CopyAdditionalMaskBackdrop(5);
    EXPECT_EQ(backdrop.GetPixel(1, 1).value >> 24, 0u);
    EXPECT_EQ(backdrop.GetPixel(6, 6).value >> 24, 255u);
}

TEST_F(KTTechLayersTest, CommitsThroughTheSelectionKeepStrokesInsideIt)
{
    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    document->LockAdditionalLayerForWrite(1);
    Paint(document->GetAdditionalLayerImage(1), QRect(20, 20, 40, 10), Blue);
    document->UnlockAdditionalLayer(1);
    // The selection covers x 20..39 only.
    document->SetSelectionMask(Filled(20, 10, 0xFFFFFFFF), QPoint(20, 20));

    document->CommitAdditionalLayerToSelection(1, QRect(20, 20, 40, 10));
    document->EndEditSelection();
    VLImageRGBA32 backdrop = document->CopyAdditionalLayerBackdrop(1);
    const QPoint corner = document->GetAdditionalLayerBackdropRect(1).topLeft();
    EXPECT_EQ(backdrop.GetPixel(25 - corner.x(), 25).value, Blue);
    EXPECT_EQ(backdrop.GetPixel(50 - corner.x(), 25).value, Red);

    // An image committed through the selection: inside it the strokes stay,
    // outside the backdrop takes the layer's pixels back.
    document->LockAdditionalLayerForWrite(1);
    Paint(document->GetAdditionalLayerImage(1), QRect(20, 20, 40, 10), 0xFF00FF00);
    document->UnlockAdditionalLayer(1);
    document->CommitImageToSelection(1, QRect(20, 20, 40, 10), VLImageRGBA32());
    document->EndEditSelection();
    backdrop = document->CopyAdditionalLayerBackdrop(1);
    EXPECT_EQ(backdrop.GetPixel(25 - corner.x(), 25).value, 0xFF00FF00u);
    EXPECT_EQ(backdrop.GetPixel(50 - corner.x(), 25).value, Red);
}

// A thumbnail asked for while a tool works through the selection (the
// layers panel redraws its rows during a stroke) shows what the user sees
// and changes nothing of it: the strokes outside the selection stay out of
// the backdrop, so out of the composite too.
TEST_F(KTTechLayersTest, AThumbnailDuringAStrokeInASelectionShowsTheBackdropAndLeavesItAlone)
{
    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    document->LockAdditionalLayerForWrite(1);
    Paint(document->GetAdditionalLayerImage(1), QRect(20, 20, 40, 10), Blue);
    document->UnlockAdditionalLayer(1);
    document->SetSelectionMask(Filled(20, 10, 0xFFFFFFFF), QPoint(20, 20));
    document->CommitAdditionalLayerToSelection(1, QRect(20, 20, 40, 10));
    document->EndEditSelection();

    const QImage thumbnail = document->GetLayerThumbnail(1, QSize(300, 200), false);
    ASSERT_EQ(thumbnail.size(), QSize(300, 200));
    EXPECT_EQ(thumbnail.pixel(25, 25), Blue);
    EXPECT_EQ(thumbnail.pixel(50, 25), Red);
    EXPECT_EQ(thumbnail.pixel(100, 50), Red);
    EXPECT_EQ(qAlpha(thumbnail.pixel(5, 50)), 0);

    const VLImageRGBA32 backdrop = document->CopyAdditionalLayerBackdrop(1);
    const QPoint corner = document->GetAdditionalLayerBackdropRect(1).topLeft();
    EXPECT_EQ(backdrop.GetPixel(25 - corner.x(), 25 - corner.y()).value, Blue);
    EXPECT_EQ(backdrop.GetPixel(50 - corner.x(), 25 - corner.y()).value, Red);
}

TEST_F(KTTechLayersTest, MaskCommitsThroughTheSelection)
{
    ASSERT_TRUE(document->CreateLayerMask(1, Filled(200, 100, 0xFFFFFFFF), true));
    ASSERT_TRUE(document->RequestAdditionalMask(1, true));
    document->LockAdditionalMaskForWrite(1);
    Paint(document->GetAdditionalMaskImage(1), QRect(20, 20, 40, 10), 0xFF000000);
    document->UnlockAdditionalMask(1);
    document->SetSelectionMask(Filled(20, 10, 0xFFFFFFFF), QPoint(20, 20));
    document->CommitAdditionalMaskToSelection(1, QRect(20, 20, 40, 10));
    document->EndEditSelection();
    const VLImageRGBA32 backdrop = document->CopyAdditionalMaskBackdrop(1);
    const QPoint corner = document->GetAdditionalMaskBackdropRect(1).topLeft();
    EXPECT_EQ(backdrop.GetPixel(25 - corner.x(), 25 - corner.y()).value >> 24, 0u);
    EXPECT_EQ(backdrop.GetPixel(50 - corner.x(), 25 - corner.y()).value >> 24, 255u);
}

// A tool's own merge: it paints the content in as solid white.
// The document's composer is the image library's type: one definition,
// which this file sees through both headers.
static_assert(std::is_base_of<KTBlend::GenericRGBABlendFunction, KTAdditionalLayerProcessor>::value,
              "a technical layer's composer is the image library's composer");

class WhiteProcessor : public KTAdditionalLayerProcessor
{
public:
    GenericRGBABlendFunction* Clone(QReadWriteLock*, bool) const override { return new WhiteProcessor; }
    void ComposeClipped(const VLImageRGBA32&, double, VLImageRGBA32& target, const VLImageRGBA32&, bool,
                        const QRect&, const QRect& targetRect, const QRect&) override
    {
        target.SetPixel(targetRect.left(), targetRect.top(), 0xFFFFFFFFu);
    }
    void Compose(const VLImageRGBA32&, double, VLImageRGBA32& target, const QRect&, const QRect& targetRect) override
    {
        target.SetPixel(targetRect.left(), targetRect.top(), 0xFFFFFFFFu);
    }
};

TEST_F(KTTechLayersTest, AProcessorReplacesTheStandardMerge)
{
    WhiteProcessor processor;
    EXPECT_FALSE(document->SetAdditionalLayerProcessor(1, &processor));
    ASSERT_TRUE(document->RequestAdditionalLayer(1, true));
    ASSERT_TRUE(document->SetAdditionalLayerProcessor(1, &processor));
    document->CommitAdditionalLayer(1, QRect(50, 50, 4, 4));
    const QPoint corner = document->GetAdditionalLayerBackdropRect(1).topLeft();
    EXPECT_EQ(document->CopyAdditionalLayerBackdrop(1).GetPixel(50 - corner.x(), 50).value, 0xFFFFFFFFu);
    ASSERT_TRUE(document->SetAdditionalLayerProcessor(1, nullptr));
}

} // namespace
