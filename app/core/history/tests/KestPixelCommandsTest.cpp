// Pixel changes of layers and masks under undo: changes inside a layer and
// changes that grow it, whole rasters replaced, masks grown with their
// background and made where a layer had none, each through the real stack
// and read back from the undo files; and the layers that cannot take a
// change are refused without a step.
#include "KestDocumentFixture.h"

#include "KTChangeLayerRasterCommand.h"
#include "KTChangeMaskRasterCommand.h"
#include "KTChangeRasterData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"

#include <KTDocumentLayerLockerForRead.h>

#include <QSignalSpy>

namespace {

VLImageRGBA32 Filled(int width, int height, quint32 pixel, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    image.Fill(KTRGBA32i(pixel));
    return image;
}

class PixelCommandsTest : public KestDocumentFixture
{
protected:
    void SetUp() override
    {
        KestDocumentFixture::SetUp();
        document->SetDocumentSize(QSize(300, 200));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), PatternImage(100, 80, 3), QPoint(10, 20),
                                                   0, 1.0, 1));
    }

    VLImageRGBA32 LayerImage(uint index = 1) const
    {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        return image ? *image : VLImageRGBA32();
    }
    VLImageRGBA32 MaskImage(uint index = 1) const
    {
        VLImageRGBA32 mask;
        document->CopyLayerMask(index, mask);
        return mask;
    }

    // Pushes a paint of the pixels in `change` (canvas coordinates) of layer
    // 1 or of its mask, recording the old pixels as a caller does.
    template <class Command, class Data>
    void PushPaint(const QRect& change, const VLImageRGBA32& pixels, bool mask)
    {
        const QRect before = mask ? document->GetMaskRect(1) : document->GetLayerRect(1);
        const VLImageRGBA32 current = mask ? MaskImage() : LayerImage();
        auto* data = new Data;
        data->SetLayerID(1);
        data->SetUndoGeometry(before);
        data->SetRedoGeometry(change);
        const QRect old = (before & change).translated(-before.topLeft());
        data->SetUndoImage(current.CopyRegion(old), QRect());
        data->SetRedoImage(pixels, QRect());
        auto* command = new Command(document, true);
        command->SetCommandData(data);
        command->setText(QStringLiteral("Paint"));
        stack->push(command);
    }
};

TEST_F(PixelCommandsTest, PaintInsideTheLayerKeepsItsRectangleAndGoesBackBitForBit)
{
    const VLImageRGBA32 before = LayerImage();
    PushPaint<LayerPaintCommand, LayerPaintCommandData>(QRect(30, 40, 20, 10), Filled(20, 10, 0xFF112233u), false);
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 20, 100, 80));
    const VLImageRGBA32 after = LayerImage();
    EXPECT_EQ(after.GetPixel(20, 20), 0xFF112233u);
    EXPECT_EQ(after.GetPixel(39, 29), 0xFF112233u);
    EXPECT_EQ(after.GetPixel(40, 29), before.GetPixel(40, 29));
    EXPECT_EQ(document->GetDocumentState(), 1);

    Flush();
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 20, 100, 80));
    EXPECT_TRUE(LayerImage() == before);
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_TRUE(LayerImage() == after);
    EXPECT_EQ(document->GetDocumentState(), 1);
}

TEST_F(PixelCommandsTest, PaintBeyondTheLayerGrowsItAndUndoCutsItBack)
{
    const VLImageRGBA32 before = LayerImage();
    const QRect change(90, 0, 50, 40); // past the right and the top edge
    PushPaint<LayerPaintCommand, LayerPaintCommandData>(change, Filled(50, 40, 0x80FF0000u), false);
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 0, 130, 100));
    const VLImageRGBA32 grown = LayerImage();
    EXPECT_EQ(grown.GetPixel(129, 0), 0x80FF0000u);
    EXPECT_EQ(grown.GetPixel(0, 0), 0u) << "the added area outside the change is transparent";
    EXPECT_EQ(grown.GetPixel(5, 20 + 7), before.GetPixel(5, 7)) << "old pixels stay where they were on the canvas";

    Flush();
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 20, 100, 80));
    EXPECT_TRUE(LayerImage() == before);
    Flush();
    stack->redo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 0, 130, 100));
    EXPECT_TRUE(LayerImage() == grown);
}

TEST_F(PixelCommandsTest, AGrownMaskTakesTheMaskBackground)
{
    for (bool maskType : {true, false}) {
        document->DeleteLayerMask(1);
        ASSERT_TRUE(document->CreateLayerMask(1, Filled(100, 80, 0xFF808080u), maskType));
        const VLImageRGBA32 before = MaskImage();
        PushPaint<LayerMaskPaintCommand, LayerMaskPaintCommandData>(QRect(0, 0, 20, 30), Filled(20, 30, 0xFFFFFFFFu),
                                                                    true);
        EXPECT_EQ(document->GetMaskRect(1), QRect(0, 0, 110, 100));
        const VLImageRGBA32 grown = MaskImage();
        EXPECT_EQ(grown.GetPixel(0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(grown.GetPixel(109, 0), maskType ? 0xFF000000u : 0u) << "mask type " << maskType;
        EXPECT_EQ(grown.GetPixel(25, 20), 0xFF808080u);
        Flush();
        stack->undo();
        EXPECT_EQ(document->GetMaskRect(1), QRect(10, 20, 100, 80));
        EXPECT_TRUE(MaskImage() == before);
    }
}

TEST_F(PixelCommandsTest, AChangeWhollyBeyondTheLayerIsUndoneWithoutTouchingItsPixels)
{
    // The old pixels are kept for the whole changed area, as a stroke's
    // backup holds them: there are none of the layer or the mask there.
    ASSERT_TRUE(document->CreateLayerMask(1, PatternImage(100, 80, 5), true));
    const QRect change(200, 150, 30, 30);
    for (bool mask : {false, true}) {
        const QRect before = mask ? document->GetMaskRect(1) : document->GetLayerRect(1);
        const VLImageRGBA32 pixels = mask ? MaskImage() : LayerImage();
        LayerPaintCommandData* data = mask ? new LayerMaskPaintCommandData : new LayerPaintCommandData;
        data->SetLayerID(1);
        data->SetUndoGeometry(before);
        data->SetRedoGeometry(change);
        data->SetUndoImage(Filled(30, 30, 0u), QRect());
        data->SetRedoImage(Filled(30, 30, 0xFFFFFFFFu), QRect());
        if (mask)
            Push(new LayerMaskPaintCommand(document, true), data);
        else
            Push(new LayerPaintCommand(document, true), data);
        const VLImageRGBA32 grown = mask ? MaskImage() : LayerImage();
        Flush();
        stack->undo();
        EXPECT_EQ(mask ? document->GetMaskRect(1) : document->GetLayerRect(1), before) << "mask " << mask;
        EXPECT_TRUE((mask ? MaskImage() : LayerImage()) == pixels) << "mask " << mask;
        Flush();
        stack->redo();
        EXPECT_TRUE((mask ? MaskImage() : LayerImage()) == grown) << "mask " << mask;
    }
}

TEST_F(PixelCommandsTest, AChangeAlreadyMadeIsOnlyAnnouncedByThePush)
{
    const VLImageRGBA32 before = LayerImage();
    const VLImageRGBA32 painted = Filled(100, 80, 0xFF00FF00u);
    document->SetLayerImage(1, painted);
    auto* data = new LayerPaintCommandData;
    data->SetLayerID(1);
    data->SetUndoGeometry(QRect(10, 20, 100, 80));
    data->SetRedoGeometry(QRect(10, 20, 100, 80));
    data->SetUndoImage(before, QRect());
    data->SetRedoImage(painted, QRect());
    auto* command = new LayerPaintCommand(document, false);
    command->SetCommandData(data);
    QSignalSpy changed(document, &KTDocumentInterface::LayerDataChanged);
    stack->push(command);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_TRUE(LayerImage() == before);
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->redo();
    EXPECT_TRUE(LayerImage() == painted);
    EXPECT_EQ(document->GetDocumentState(), 1);
}

TEST_F(PixelCommandsTest, LayersWithoutATargetAndDataWithoutPayloadChangeNothing)
{
    // Layer 1 is a raster layer without a mask, 2 an adjustment layer, 3 a
    // group.
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Adjustment"), 2, nullptr));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group"), 0, QColor(), 1.0, {}, 3));
    ASSERT_EQ(document->GetLayerType(3), int(KTDocumentInterface::GroupLayer));
    struct Case
    {
        const char* what;
        KestCommand* command;
        KestCommandData* data;
        const char* message;
    };
    auto paint = [](KestCommandData* data, uint layer) {
        auto* paint = static_cast<LayerPaintCommandData*>(data);
        paint->SetLayerID(layer);
        paint->SetRedoGeometry(QRect(0, 0, 5, 5));
        paint->SetUndoGeometry(QRect(0, 0, 5, 5));
        paint->SetRedoImage(Filled(5, 5, 0xFFFFFFFFu), QRect());
        paint->SetUndoImage(Filled(5, 5, 0u), QRect());
        return data;
    };
    auto raster = [](uint layer) {
        auto* data = new KTChangeRasterData;
        data->SetLayerID(layer);
        data->SetRedoImage(QPoint(0, 0), Filled(5, 5, 0xFFFFFFFFu));
        data->SetUndoImage(QPoint(0, 0), Filled(5, 5, 0u));
        return data;
    };
    const Case cases[] = {
        {"paint of an adjustment layer", new LayerPaintCommand(document, true), paint(new LayerPaintCommandData, 2),
         "The layer has no image to change."},
        {"paint of a group", new LayerPaintCommand(document, false), paint(new LayerPaintCommandData, 3),
         "The layer has no image to change."},
        {"mask paint of a layer without mask", new LayerMaskPaintCommand(document, true),
         paint(new LayerMaskPaintCommandData, 1), "The layer has no image to change."},
        {"paint with released data", new LayerPaintCommand(document, true), new LayerPaintCommandData,
         "Error to get data."},
        {"paint with mask data", new LayerPaintCommand(document, true), paint(new LayerMaskPaintCommandData, 1),
         "Error input data."},
        {"raster of an adjustment layer", new KTChangeLayerRasterCommand(document, true), raster(2),
         "The layer has no image to change."},
        {"raster with released data", new KTChangeLayerRasterCommand(document, true), new KTChangeRasterData,
         "An internal error"},
        {"raster with paint data", new KTChangeMaskRasterCommand(document, true), paint(new LayerPaintCommandData, 1),
         "Command error. No docuemnt or no command data."},
    };
    const VLImageRGBA32 before = LayerImage(1);
    for (const Case& c : cases) {
        std::unique_ptr<KestCommand> command(c.command);
        std::unique_ptr<KestCommandData> data(c.data);
        for (bool redo : {true, false}) {
            LogCapture log;
            redo ? command->redoExec(data.get()) : command->undoExec(data.get());
            EXPECT_TRUE(log.Has(QString::fromLatin1(c.message))) << c.what << (redo ? " redo" : " undo");
            EXPECT_EQ(document->GetDocumentState(), 0) << c.what;
        }
    }
    EXPECT_TRUE(LayerImage(1) == before);
    EXPECT_FALSE(document->HasLayerMask(1));
}

TEST_F(PixelCommandsTest, ARasterReplacementPutsTheImageAndItsPositionAndBack)
{
    const VLImageRGBA32 before = LayerImage();
    const VLImageRGBA32 loaded = PatternImage(40, 30, 9);
    auto* data = new KTChangeRasterData;
    data->SetLayerID(1);
    data->SetUndoImage(QPoint(10, 20), before);
    data->SetRedoImage(QPoint(200, 150), loaded);
    auto* command = new KTChangeLayerRasterCommand(document, true);
    command->SetCommandData(data);
    stack->push(command);
    EXPECT_EQ(document->GetLayerRect(1), QRect(200, 150, 40, 30));
    EXPECT_TRUE(LayerImage() == loaded);
    EXPECT_EQ(document->GetDocumentState(), 1);
    for (int round = 0; round < 2; ++round) {
        Flush();
        stack->undo();
        EXPECT_EQ(document->GetLayerRect(1), QRect(10, 20, 100, 80));
        EXPECT_TRUE(LayerImage() == before);
        EXPECT_EQ(document->GetDocumentState(), 0);
        Flush();
        stack->redo();
        EXPECT_EQ(document->GetLayerRect(1), QRect(200, 150, 40, 30));
        EXPECT_TRUE(LayerImage() == loaded);
    }
}

TEST_F(PixelCommandsTest, AMaskLoadedIntoALayerWithoutOneIsMadeAndTakenAwayAgain)
{
    ASSERT_FALSE(document->HasLayerMask(1));
    const VLImageRGBA32 loaded = Filled(60, 50, 0xFF404040u);
    auto* data = new KTChangeRasterData;
    data->SetLayerID(1);
    data->SetUndoImage(document->GetMaskRect(1).topLeft(), MaskImage());
    data->SetRedoImage(QPoint(5, 6), loaded);
    auto* command = new KTChangeMaskRasterCommand(document, true);
    command->SetCommandData(data);
    QSignalSpy maskChanged(document, &KTDocumentInterface::LayerMaskChanged);
    stack->push(command);
    ASSERT_TRUE(document->HasLayerMask(1));
    EXPECT_EQ(document->GetMaskRect(1), QRect(5, 6, 60, 50));
    EXPECT_TRUE(MaskImage() == loaded);
    EXPECT_EQ(maskChanged.count(), 1);
    Flush();
    stack->undo();
    EXPECT_FALSE(document->HasLayerMask(1));
    EXPECT_FALSE(document->IsMaskEnabled(1));
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_TRUE(document->HasLayerMask(1));
    EXPECT_TRUE(MaskImage() == loaded);

    // A disabled mask is still replaced and announced.
    document->SetMaskEnabled(1, false);
    maskChanged.clear();
    stack->undo();
    stack->redo();
    EXPECT_EQ(maskChanged.count(), 2);
    EXPECT_TRUE(MaskImage() == loaded);
}

} // namespace
