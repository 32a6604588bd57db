// Flips and rotations of layers and masks, and warps of layers and masks:
// the resampled sizes, positions and backgrounds, text layers rendered anew,
// layers the transform leaves alone, the recomposed rectangles, and a
// transform that fails half-way, which puts every layer back and takes no
// step.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"

#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "WarpLayerCommand.h"
#include "WarpLayerCommandData.h"
#include "WarpMaskCommand.h"
#include "WarpMaskCommandData.h"

#include <KTDocumentLayerLockerForRead.h>

#include <QSignalSpy>

namespace {

VLImageRGBA32 Opaque(int width, int height, quint32 pixel = 0xFF3060C0u)
{
    VLImageRGBA32 image(width, height, true);
    image.Fill(KTRGBA32i(pixel));
    return image;
}

class TransformCommandsTest : public KestDocumentFixture
{
protected:
    void SetUp() override
    {
        KestDocumentFixture::SetUp();
        document->SetDocumentSize(QSize(400, 300));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Square"), Opaque(100, 100), QPoint(50, 40), 0,
                                                   1.0, 1));
    }

    VLImageRGBA32 Layer(uint index) const
    {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        return image ? *image : VLImageRGBA32();
    }
    VLImageRGBA32 Mask(uint index) const
    {
        VLImageRGBA32 mask;
        document->CopyLayerMask(index, mask);
        return mask;
    }

    // A transform of the listed layers (or their masks) as the tool records
    // it.
    TransformCommandData* Record(const QList<uint>& layers, bool masks, const QTransform& t)
    {
        auto* data = new TransformCommandData;
        for (uint i : layers) {
            if (masks)
                data->SetUndoLayerImage(i, Mask(i), document->GetMaskRect(i).topLeft());
            else
                data->SetUndoLayerImage(i, Layer(i), document->GetLayerRect(i).topLeft());
        }
        data->SetTransform(t);
        data->SetOldTransform(QTransform());
        return data;
    }

    static QTransform RotationAbout(const QPointF& centre, double degrees)
    {
        QTransform t;
        t.translate(centre.x(), centre.y()).rotate(degrees).translate(-centre.x(), -centre.y());
        return t;
    }
};

TEST_F(TransformCommandsTest, ARotatedLayerTakesTheTruncatedBoxOfItsTurnedImage)
{
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    // The recorded image's own pixels are mapped: the layer at (50, 40).
    const QTransform t = QTransform::fromTranslate(50, 40) * RotationAbout(QPointF(100, 90), 45);
    Push(new TransformCommand(document, false), Record({1}, false, t));
    const QRectF box = t.mapRect(QRectF(0, 0, 100, 100));
    const QRect rect = document->GetLayerRect(1);
    EXPECT_EQ(rect.size(), QSize(141, 141)) << "100 x sqrt(2), truncated";
    EXPECT_EQ(rect.topLeft(), box.topLeft().toPoint());
    const VLImageRGBA32 turned = Layer(1);
    EXPECT_EQ(turned.GetPixel(0, 0), 0u) << "the corners outside the turned square are transparent";
    EXPECT_EQ(turned.GetPixel(70, 70), 0xFF3060C0u);
    EXPECT_EQ(document->GetDocumentState(), 1);

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    Flush();
    stack->redo();
    EXPECT_TRUE(Layer(1) == turned) << "every redo resamples the recorded image";
}

TEST_F(TransformCommandsTest, ATurnedMaskTakesTheBackgroundOfItsType)
{
    for (bool maskType : {true, false}) {
        document->DeleteLayerMask(1);
        ASSERT_TRUE(document->CreateLayerMask(1, Opaque(100, 100, 0xFF808080u), maskType));
        Push(new TransformCommand(document, true), Record({1}, true, RotationAbout(QPointF(100, 90), 30)));
        const VLImageRGBA32 mask = Mask(1);
        EXPECT_EQ(mask.GetPixel(0, 0), maskType ? 0xFFFFFFFFu : 0u) << "mask type " << maskType;
        EXPECT_EQ(document->GetLayerRect(1), QRect(50, 40, 100, 100)) << "the layer stays";
        stack->undo();
        EXPECT_EQ(document->GetMaskRect(1), QRect(50, 40, 100, 100));
    }
}

TEST_F(TransformCommandsTest, LayersWithoutPixelsOfTheirOwnAndEmptyDataOnlyRecompose)
{
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Adjustment"), 2, nullptr));
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* data = new TransformCommandData;
    data->SetUndoLayerImage(2, Opaque(10, 10), QPoint(0, 0));
    data->SetTransform(QTransform().rotate(90));
    KestTakeBlendRequests(document);
    Push(new TransformCommand(document, false), data);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(KestTakeBlendRequests(document), QList<QRect>({QRect()})) << "the whole canvas";
    EXPECT_EQ(document->GetDocumentState(), 1);

    auto* empty = new TransformCommandData;
    empty->SetTransform(QTransform().rotate(90));
    Push(new TransformCommand(document, false), empty);
    EXPECT_EQ(document->GetDocumentState(), 2);
    stack->undo();
    stack->undo();
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

TEST_F(TransformCommandsTest, ATransformThatFailsHalfWayPutsEveryLayerBackAndTakesNoStep)
{
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Lower"), Opaque(20, 20), QPoint(0, 0), 0, 1.0, 2));
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* data = Record({1}, false, QTransform::fromScale(100, 100));
    // The second layer's recorded image is so large that its scaled image
    // is an impossible size: the image library throws after the first
    // layer was transformed.
    data->SetUndoLayerImage(2, VLImageRGBA32(50000, 50000, true), QPoint(0, 0));
    data->SetTransform(QTransform::fromScale(100, 100));
    {
        VLImageRGBA32 small(2, 2, true);
        small.Fill(KTRGBA32i(0xFF00FF00u));
        data->SetUndoLayerImage(1, small, QPoint(50, 40));
    }
    LogCapture log;
    Push(new TransformCommand(document, false), data);
    EXPECT_TRUE(log.Has(QStringLiteral("Unexpected exception")));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << "the first layer is put back";
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_FALSE(KestBlendingSuspended(document));
    // The history's undo of the failed step has nothing to take back.
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
}

TEST_F(TransformCommandsTest, ALayerWarpAlreadyMadeIsAnnouncedThenSwappedWholeWithItsOffset)
{
    const VLImageRGBA32 before = Layer(1);
    const VLImageRGBA32 warped = PatternImage(130, 70, 4);
    auto* data = new WarpLayerCommandData;
    data->SetLayerID(1);
    data->SetUndoGeometry(QRect(50, 40, 100, 100));
    data->SetUndoImage(before);
    data->SetRedoGeometry(QRect(QPoint(200, 10), warped.Size()));
    data->SetRedoImage(warped);
    document->SetLayerImage(1, warped);
    document->SetLayerPosition(1, QPoint(200, 10));
    QSignalSpy changed(document, &KTDocumentInterface::LayerDataChanged);
    Push(new WarpLayerCommand(document, false), data);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(document->GetDocumentState(), 1);

    KestTakeBlendRequests(document);
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(50, 40, 100, 100));
    EXPECT_TRUE(Layer(1) == before);
    EXPECT_TRUE(KestTakeBlendRequests(document).contains(QRect(50, 10, 280, 130)))
        << "the old and the new rectangle together";
    Flush();
    stack->redo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(200, 10, 130, 70));
    EXPECT_TRUE(Layer(1) == warped);
}

TEST_F(TransformCommandsTest, ATextWarpIsRenderedByTheFirstRedoThroughTheRecordedTransform)
{
    ASSERT_TRUE(document->DeleteLayer(1));
    BuildLayeredDocument();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const QTransform shear = QTransform().shear(0.4, 0.1);
    auto* data = new WarpLayerCommandData;
    data->SetLayerID(2);
    data->SetUndoGeometry(document->GetLayerRect(2));
    data->SetUndoImage(Layer(2));
    data->SetUndoTextTransform(QTransform());
    data->SetRedoTextTransform(shear);
    data->SetRedoGeometry(document->GetLayerRect(2));
    data->SetRedoImage(Layer(2));
    Push(new WarpLayerCommand(document, false), data);
    EXPECT_EQ(document->GetTextTransformation(2), QMatrix4x4(shear));
    EXPECT_NE(KestDocumentSnapshot::Take(document).Difference(before), "") << "the text is drawn sheared";
    const KestDocumentSnapshot warped = KestDocumentSnapshot::Take(document);
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(warped), "");
}

TEST_F(TransformCommandsTest, AMaskWarpMovesTheMaskAndRefusesALayerWithoutOne)
{
    ASSERT_TRUE(document->CreateLayerMask(1, Opaque(100, 100, 0xFF808080u), true));
    const VLImageRGBA32 before = Mask(1);
    const VLImageRGBA32 warped = PatternImage(60, 50, 8);
    auto* data = new WarpMaskCommandData;
    data->SetLayerID(1);
    data->SetUndoGeometry(QRect(50, 40, 100, 100));
    data->SetUndoImage(before);
    data->SetRedoGeometry(QRect(QPoint(5, 6), warped.Size()));
    data->SetRedoImage(warped);
    Push(new WarpMaskCommand(document, true), data);
    EXPECT_EQ(document->GetMaskRect(1), QRect(5, 6, 60, 50));
    EXPECT_TRUE(Mask(1) == warped);
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetMaskRect(1), QRect(50, 40, 100, 100));
    EXPECT_TRUE(Mask(1) == before);

    document->DeleteLayerMask(1);
    stack->redo();
    EXPECT_FALSE(document->HasLayerMask(1));
    EXPECT_EQ(document->GetDocumentState(), 0) << "no mask, no step";
}

} // namespace
