// Image size: every resampling method scales layers, masks (a group's
// too), positions and paths to the new size; a resolution alone is a step
// of its own; missing data and a size the canvas refuses change nothing;
// blending and the cursor are let go when a step throws.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"

#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"

#include <KTDocumentLayerLockerForRead.h>
#include <KTPathsListModel.h>

#include <QGuiApplication>
#include <QSignalSpy>

namespace {

// Drives the image size command through the undo stack on a small document. The masked raster
// layer sits at index 1 and the masked group at index 2, and the tests address them by these
// numbers.
class ImageSizeCommandTest : public KestDocumentFixture
{
protected:
    // 200 x 100: a uniform raster layer 90 x 60 at (20, 10) with a uniform
    // mask, a group with a mask, a path and a selection.
    void Build()
    {
        document->SetDocumentSize(QSize(200, 100));
        // At the 100 x 50 used below every size and offset halves without a remainder: 90 x 60 at
        // (20, 10) becomes 45 x 30 at (10, 5). The expected rectangles therefore depend on no
        // rounding rule.
        VLImageRGBA32 layer(90, 60, false), mask(90, 60, false), groupMask(200, 100, false), selection(40, 40, false);
        // One colour throughout makes a single expected value fit every resampling method, since a
        // weighted mean of equal pixels is that pixel. The two masks differ in value, so a mix-up
        // between them would show.
        layer.Fill(0xFF2080C0u);
        mask.Fill(0x99000000u);
        groupMask.Fill(0x66000000u);
        selection.Fill(0xFF000000u);
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("A"), layer, QPoint(20, 10), 0, 1.0, 1));
        ASSERT_TRUE(document->CreateLayerMask(1, mask, true));
        ASSERT_TRUE(document->InsertLayer(QStringLiteral("In"), 2));
        // The layer just inserted at 2 is wrapped, and the group takes index 2 itself; the mask
        // created next therefore belongs to the group.
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::transparent, 1.0, {2}, 2));
        ASSERT_TRUE(document->CreateLayerMask(2, groupMask, false));
        document->GetPathListModel()->InsertPath(0, MakePath(1, 0), QStringLiteral("P"));
        document->SetSelectionMask(selection, QPoint(10, 10));
        document->SetDPI(72);
    }

    // The old size and resolution are read from the document at the time of the call, so Build has
    // to run first.
    void Push(const QSize& size, double dpi, bool resample, ImageSizeCommandData::ResampleType type)
    {
        auto* data = new ImageSizeCommandData;
        data->Init(document, document->GetDocumentSize(), document->GetDPI(), size, dpi, resample, type);
        // The class name is needed: the four-argument Push declared here hides the fixture's
        // two-argument one.
        KestDocumentFixture::Push(new ImageSizeCommand(document), data);
    }

    // Every pixel of the image is `pixel`.
    static bool Uniform(const VLImageRGBA32& image, quint32 pixel)
    {
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (quint32(image.GetPixel(x, y)) != pixel)
                    return false;
        // An image without pixels skips both loops and would count as uniform, so it is turned
        // down here.
        return !image.IsEmpty();
    }
    VLImageRGBA32 Mask(uint index) const
    {
        // The returned image is constructed before the locker is destroyed, so the mask is read
        // under the lock.
        KTDocumentLayerLockerForRead locker(document, index);
        return *document->GetLayerMaskForRead(index);
    }
};

} // namespace

TEST_F(ImageSizeCommandTest, EveryMethodScalesLayersMasksAndPathsToTheNewSize)
{
    const ImageSizeCommandData::ResampleType methods[] = {
        ImageSizeCommandData::NearestNeighbor, ImageSizeCommandData::Box, ImageSizeCommandData::Bilinear,
        ImageSizeCommandData::Bicubic, ImageSizeCommandData::Lanczos};
    for (ImageSizeCommandData::ResampleType method : methods) {
        SCOPED_TRACE(int(method));
        // The test framework has already run SetUp before the body and runs TearDown after it.
        // Starting each round with TearDown keeps the calls paired and gives every method a fresh
        // document.
        TearDown();
        SetUp();
        Build();
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        Push(QSize(100, 50), 150.9, true, method);

        EXPECT_EQ(document->GetDocumentSize(), QSize(100, 50));
        // The fraction is cut off, not rounded: 150.9 gives 150, where rounding would give 151.
        EXPECT_EQ(document->GetDPI(), 150);
        EXPECT_EQ(document->GetLayerRect(1), QRect(10, 5, 45, 30));
        EXPECT_EQ(document->GetMaskRect(1), QRect(10, 5, 45, 30));
        {
            KTDocumentLayerLockerForRead locker(document, 1);
            EXPECT_TRUE(Uniform(*document->GetLayerImageForRead(1), 0xFF2080C0u));
        }
        EXPECT_TRUE(Uniform(Mask(1), 0x99000000u));
        EXPECT_EQ(document->GetMaskRect(2), QRect(0, 0, 100, 50)) << "the group's mask is scaled too";
        EXPECT_TRUE(Uniform(Mask(2), 0x66000000u));
        const KTPath path = document->GetPathListModel()->GetPath(0);
        EXPECT_EQ(path.first().first.first().GetCenterPoint(), QPointF(10, 10));
        EXPECT_FALSE(document->HasSelection());
        EXPECT_EQ(document->GetDocumentState(), 1);

        Flush();
        // The spy starts after the flush and just before the undo, so signals from the push cannot
        // satisfy the check below.
        QSignalSpy changed(document, &KTDocumentInterface::LayerDataChanged);
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
        EXPECT_FALSE(changed.isEmpty()) << "caches follow the pixels put back";
    }
}

TEST_F(ImageSizeCommandTest, AResolutionAloneIsAStepThatLeavesThePixels)
{
    Build();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    // With resampling off, the size passed here, twice the document's, must have no effect.
    Push(QSize(400, 200), 300, false, ImageSizeCommandData::Bicubic);
    EXPECT_EQ(document->GetDPI(), 300);
    EXPECT_EQ(document->GetDocumentState(), 1) << "the file keeps the resolution: the document has changed";
    KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    // The resolution is the one value allowed to differ, so it is set back before comparing;
    // whatever difference remains is a failure.
    after.dpi = before.dpi;
    EXPECT_EQ(after.Difference(before), "");
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
}

TEST_F(ImageSizeCommandTest, MissingDataChangesNothing)
{
    Build();
    LogCapture log;
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    // The data never went through Init. Both the push and the undo after it have to cope with
    // that.
    KestDocumentFixture::Push(new ImageSizeCommand(document), new ImageSizeCommandData);
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << "no resolution of 1, no size of -1";
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("Error to get command data.")));
}

TEST_F(ImageSizeCommandTest, ASizeTheCanvasCannotTakeChangesNothing)
{
    // Each entry breaks one dimension and leaves the other usable, so a check of the width alone
    // or the height alone would let two of them through.
    const QSize sizes[] = {QSize(0, 50), QSize(100, 0), QSize(30001, 100), QSize(200, 30001)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        TearDown();
        SetUp();
        Build();
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        LogCapture log;
        Push(size, 300, true, ImageSizeCommandData::NearestNeighbor);
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "")
            << "no layer scaled to a size the canvas refuses";
        EXPECT_EQ(document->GetDocumentState(), 0);
        EXPECT_TRUE(log.Has(QStringLiteral("Wrong image size.")));
        Flush();
        // The refused step can still be undone, and that must neither touch the document nor move
        // its state from 0.
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
    }
}

TEST_F(ImageSizeCommandTest, AStepThatThrowsLetsBlendingAndTheCursorGo)
{
    Build();
    // A lambda connected without a receiver runs inside the emission, so the exception rises out
    // of the middle of the resize, once a mask position has been changed.
    QObject::connect(document, &KTDocumentInterface::MaskPositionChanged, [] { throw 42; });
    EXPECT_ANY_THROW(Push(QSize(100, 50), 72, true, ImageSizeCommandData::Bilinear));
    EXPECT_FALSE(KestBlendingSuspended(document));
    EXPECT_TRUE(KestTakeBlendRequests(document).contains(QRect()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(document->GetDocumentState(), 0);
}
