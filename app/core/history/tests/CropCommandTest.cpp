// Crops and canvas changes: which pixels stay where, how straightened
// layers and masks are filled, group masks going along, data that is
// missing or damaged, and blending let go on every way out.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"
#include "KestUndoFileTesting.h"

#include "CropCommand.h"
#include "CropCommandData.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"

#include <KTDocumentLayerLockerForRead.h>

namespace {

// The tests push a CropCommand with the values from RecordCrop and read the layers back through
// these helpers. Image and Mask return by value under a local read lock, so a result can still be
// compared after the lock is gone.
class CropCommandTest : public KestDocumentFixture
{
protected:
    VLImageRGBA32 Image(uint index) const
    {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        return image ? *image : VLImageRGBA32();
    }
    VLImageRGBA32 Mask(uint index) const
    {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* mask = document->GetLayerMaskForRead(index);
        return mask ? *mask : VLImageRGBA32();
    }
    static VLImageRGBA32 Filled(int width, int height, quint32 pixel)
    {
        VLImageRGBA32 image(width, height, false);
        image.Fill(pixel);
        return image;
    }
};

} // namespace

TEST_F(CropCommandTest, ACropKeepsWhatLiesOnTheNewCanvasAtItsPlace)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "cut");
        // Running both by hand starts each pass with the fixture set up anew. gtest has already
        // called SetUp once and calls TearDown once more at the end, so the pairs stay balanced.
        TearDown();
        SetUp();
        document->SetDocumentSize(QSize(200, 150));
        const VLImageRGBA32 a = PatternImage(100, 80, 1, false);
        const VLImageRGBA32 b = PatternImage(40, 30, 2, false);
        const VLImageRGBA32 groupMask = PatternImage(200, 150, 3, false);
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("A"), a, QPoint(30, 20), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("B"), b, QPoint(150, 110), 0, 1.0, 2));
        // The group takes in layer 2 and takes over its index, so from here on A is 1, the group 2
        // and B 3.
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::transparent, 1.0, {2}, 2));
        ASSERT_TRUE(document->CreateLayerMask(2, groupMask, false));
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);

        // The shift puts the old point (20, 10) at the new origin: A goes from (30, 20) to (10,
        // 10), B from (150, 110) to (130, 100), which is past the right and lower edges of the 100
        // by 80 canvas.
        Push(new CropCommand(document), RecordCrop(QTransform::fromTranslate(-20, -10), QSize(100, 80), keep, false));
        EXPECT_EQ(document->GetDocumentSize(), QSize(100, 80));
        EXPECT_EQ(document->GetDocumentState(), 1);
        if (keep) {
            EXPECT_TRUE(Image(1) == a);
            EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 100, 80));
            EXPECT_TRUE(Image(3) == b);
            EXPECT_EQ(document->GetLayerRect(3).topLeft(), QPoint(130, 100));
            EXPECT_TRUE(Mask(2) == groupMask);
            EXPECT_EQ(document->GetMaskRect(2).topLeft(), QPoint(-20, -10));
        } else {
            // Only what lies on the new canvas stays, where it was on it.
            EXPECT_TRUE(Image(1) == a.CopyRegion(QRect(0, 0, 90, 70)));
            // A starts at (10, 10), so the canvas leaves it 100 - 10 = 90 columns and 80 - 10 = 70
            // rows, counted from its own top left corner.
            EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 90, 70));
            EXPECT_TRUE(Image(3).IsEmpty()) << "a layer wholly outside is emptied";
            EXPECT_TRUE(Mask(2) == groupMask.CopyRegion(QRect(20, 10, 100, 80))) << "the group's mask goes along";
            EXPECT_EQ(document->GetMaskRect(2), QRect(0, 0, 100, 80));
        }

        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
    }
}

TEST_F(CropCommandTest, StraighteningFillsTheUncoveredCornersOfMasksByTheirType)
{
    for (bool maskType : {true, false}) {
        SCOPED_TRACE(maskType);
        TearDown();
        SetUp();
        document->SetDocumentSize(QSize(100, 100));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("A"), Filled(100, 100, 0xFF3060C0u), QPoint(0, 0),
                                                   0, 1.0, 1));
        ASSERT_TRUE(document->CreateLayerMask(1, Filled(100, 100, 0x80000000u), maskType));
        QTransform turn;
        // QTransform applies the last call first: a point is moved by (-50, -50), turned and moved
        // back, so the canvas centre (50, 50) stays fixed.
        turn.translate(50, 50).rotate(30).translate(-50, -50);
        Push(new CropCommand(document), RecordCrop(turn, QSize(100, 100), true, true));

        // 100 (cos 30 + sin 30) = 136.6: the turned square's bounds, truncated.
        const VLImageRGBA32 layer = Image(1);
        const VLImageRGBA32 mask = Mask(1);
        EXPECT_EQ(layer.Size(), QSize(136, 136));
        // The turned square leaves this corner of its bounds open, while (68, 68) is the middle
        // and stays covered by the old content.
        EXPECT_EQ(quint32(layer.GetPixel(0, 0)), 0x00000000u);
        EXPECT_EQ(quint32(layer.GetPixel(68, 68)), 0xFF3060C0u);
        // Mask type true fills the open corner with opaque black, false with full transparency.
        // The middle keeps its half transparent value in both cases.
        EXPECT_EQ(quint32(mask.GetPixel(0, 0)), maskType ? 0xFF000000u : 0x00000000u);
        EXPECT_EQ(quint32(mask.GetPixel(68, 68)), 0x80000000u);
        // The bounds are centred on (50, 50): 50 - 136.6 / 2 = -18.3, which becomes -18.
        EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(-18, -18));
    }
}

TEST_F(CropCommandTest, WithoutItsValuesACropChangesNothing)
{
    LogCapture log;
    document->SetDocumentSize(QSize(64, 48));
    // The data object exists but holds no values, so the push, the undo and the redo each have
    // nothing to work with. The undo must not take the state down to -1 either.
    Push(new CropCommand(document), new CropCommandData);
    stack->undo();
    stack->redo();
    EXPECT_EQ(document->GetDocumentSize(), QSize(64, 48));
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("Internal error.")));
    EXPECT_FALSE(KestBlendingSuspended(document));
}

TEST_F(CropCommandTest, ARecordThatFailsStopsWritingAndReading)
{
    // The data is filled through its setters and used without a document or a stack. Layer 1's
    // record carries an image and a mask, layer 3's carries transforms in place of pixels, so both
    // forms of SetUndoLayerData go through the file.
    CropCommandData data;
    data.SetUndoCanvasSize(QSize(64, 48));
    data.SetRedoData(QTransform::fromTranslate(-2, -3), QSize(30, 20), false, true);
    data.SetUndoLayerData(1, QRect(0, 0, 64, 48), PatternImage(64, 48, 4), true, QRect(1, 2, 64, 48),
                          PatternImage(64, 48, 5));
    data.SetUndoLayerData(3, QRect(4, 4, 10, 10), QTransform().rotate(3), QTransform(), false, QRect(),
                          VLImageRGBA32());
    data.SetUndoPathList({MakePath(2, 1)});

    {
        LogCapture log;
        // Sizes, transform, flags and count: 6 values; then the first
        // record's kind; its image is refused.
        KestFailingWriter writer(7);
        EXPECT_FALSE(data.Serialize(&writer));
        EXPECT_EQ(writer.AfterFailure(), 0) << "nothing is written after the failed record";
        EXPECT_TRUE(log.Has(QStringLiteral("Error")));
    }

    KestUndoFile file;
    ASSERT_TRUE(file.Write(data));
    CropCommandData whole;
    ASSERT_TRUE(file.ReadInto(whole));
    EXPECT_EQ(whole.GetIndexes(), QList<uint>({1u, 3u}));
    QRect rect, maskRect;
    VLImageRGBA32 image, mask;
    bool hasMask = false;
    ASSERT_TRUE(whole.GetUndoLayerData(1, rect, image, hasMask, maskRect, mask));
    EXPECT_TRUE(image == PatternImage(64, 48, 4));
    EXPECT_TRUE(mask == PatternImage(64, 48, 5));
    EXPECT_EQ(maskRect, QRect(1, 2, 64, 48));

    // Cut inside the first record's mask: the read fails and nothing after
    // it is taken for a record.
    LogCapture log;
    ASSERT_TRUE(file.Truncate(file.Size() / 2));
    // A fresh object, so an index found in it could only come from the cut file.
    CropCommandData cut;
    EXPECT_FALSE(file.ReadInto(cut));
    EXPECT_TRUE(log.Has(QStringLiteral("Error")));
    // Layer 1 is missing as well: a record that was read only in part is not kept.
    EXPECT_TRUE(cut.GetIndexes().isEmpty());
}

TEST_F(CropCommandTest, BlendingIsLetGoAndTheCanvasRecomposedOnEveryWayOut)
{
    document->SetDocumentSize(QSize(80, 60));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("A"), PatternImage(80, 60, 1), QPoint(0, 0), 0, 1.0, 1));
    // Takes away the requests caused by building the document, so that those read below come from
    // the crop.
    KestTakeBlendRequests(document);
    Push(new CropCommand(document), RecordCrop(QTransform::fromTranslate(-5, -5), QSize(70, 50), false, false));
    EXPECT_FALSE(KestBlendingSuspended(document));
    EXPECT_EQ(KestTakeBlendRequests(document).last(), QRect()) << "the whole canvas";

    // A listener that throws half-way through the layers.
    QObject::connect(document, &KTDocumentInterface::LayerPositionChanged, [] { throw 42; });
    // The thrown value is an int, so clean-up that relied on catching std::exception would not
    // run. The exception has to reach the caller of the push, with blending already let go and a
    // full recompose asked for.
    EXPECT_ANY_THROW(
        Push(new CropCommand(document), RecordCrop(QTransform::fromTranslate(-5, -5), QSize(60, 40), false, false)));
    EXPECT_FALSE(KestBlendingSuspended(document));
    EXPECT_TRUE(KestTakeBlendRequests(document).contains(QRect()));
    // The one row is the first crop, which had succeeded.
    EXPECT_EQ(stack->index(), 1) << "the failed step left no row";
}

TEST_F(CropCommandTest, CanvasStepsComeBackExactlyThroughTheirFilesInAnyOrder)
{
    // A crop, an image size, and a crop that replaces the undone image
    // size; every step read back from its undo file.
    BuildLayeredDocument();
    // rows[i] holds the document as it is with i steps done, so a stack index also names the
    // snapshot to expect.
    std::vector<KestDocumentSnapshot> rows{KestDocumentSnapshot::Take(document)};
    Push(new CropCommand(document), RecordCrop(QTransform::fromTranslate(-20, -10), QSize(200, 150), true, false));
    rows.push_back(KestDocumentSnapshot::Take(document));
    auto* size = new ImageSizeCommandData;
    // The old size and DPI are taken from the document, so this has to come after the crop: the
    // step goes from 200 by 150 to 150 by 110.
    size->Init(document, document->GetDocumentSize(), document->GetDPI(), QSize(150, 110), 100, true,
               ImageSizeCommandData::Bilinear);
    Push(new ImageSizeCommand(document), size);
    rows.push_back(KestDocumentSnapshot::Take(document));
    // Compares the document with one row and the state with the stack index, then flushes, so that
    // the next step has to get its data from the undo file.
    const auto expect = [&](size_t row, const char* what) {
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(rows[row]), "") << what;
        EXPECT_EQ(document->GetDocumentState(), stack->index()) << what;
        Flush();
    };
    Flush();
    // Pointers to members let undo and redo stand in one table; row is the snapshot expected after
    // the step.
    const struct
    {
        void (KestUndoStack::*step)();
        size_t row;
        const char* what;
    } walk[] = {{&KestUndoStack::undo, 1, "undo B"},
                {&KestUndoStack::undo, 0, "undo A"},
                {&KestUndoStack::redo, 1, "redo A"},
                {&KestUndoStack::redo, 2, "redo B"},
                {&KestUndoStack::undo, 1, "undo B again"}};
    for (const auto& step : walk) {
        (stack.get()->*step.step)();
        expect(step.row, step.what);
    }
    // The walk ended at index 1 with the image size undone, so this push drops that step and takes
    // its place. Row 2 is therefore recorded again.
    Push(new CropCommand(document), RecordCrop(QTransform::fromTranslate(-5, -5), QSize(120, 100), false, false));
    rows[2] = KestDocumentSnapshot::Take(document);
    Flush();
    // setIndex runs both undos in one call, with no flush between them.
    stack->setIndex(0);
    expect(0, "all undone");
    stack->setIndex(2);
    expect(2, "all redone: the new crop, not the dropped image size");
    stack->undo();
    expect(1, "the new crop undone");
}
