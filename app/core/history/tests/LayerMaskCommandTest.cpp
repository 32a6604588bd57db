// Layer masks added and taken away under undo: the pixels each kind of mask
// is made of, and a removed mask coming back as it was, link included.
#include "KestLayerFixture.h"

#include "KestDocumentSnapshot.h"
#include "LayerMaskCreateCommand.h"
#include "LayerMaskCreateCommandData.h"
#include "LayerMaskRemoveCommand.h"
#include "LayerMaskRemoveCommandData.h"

#include <array>

namespace {

using MaskKind = LayerMaskCreateCommandData::MaskType;

class LayerMaskTest : public KestLayerFixture
{
};

} // namespace

// The level each kind makes of one source pixel, and the mask type the
// image and size constructors keep.
TEST(LayerMaskData, EachKindMakesItsMask)
{
    VLImageRGBA32 source(4, 1, false);
    source.SetPixel(0, 0, KTRGBA32i(255, 255, 255, 255));
    source.SetPixel(1, 0, KTRGBA32i(0, 0, 0, 255));
    source.SetPixel(2, 0, KTRGBA32i(255, 255, 255, 64));
    source.SetPixel(3, 0, KTRGBA32i(0, 0, 0, 0));
    struct Case
    {
        MaskKind kind;
        std::array<int, 4> levels; // alpha of the four mask pixels
    };
    const Case cases[] = {
        {LayerMaskCreateCommandData::FromImage, {255, 255, 64, 0}},
        {LayerMaskCreateCommandData::RevealAll, {255, 255, 255, 255}},
        {LayerMaskCreateCommandData::HideAll, {0, 0, 0, 0}},
        {LayerMaskCreateCommandData::FromTransparency, {255, 255, 64, 0}},
        {LayerMaskCreateCommandData::FromSource, {255, 0, 64, 0}},
        {LayerMaskCreateCommandData::FromSelection, {255, 255, 64, 0}},
        {LayerMaskCreateCommandData::FromInvertedSelection, {0, 0, 191, 255}},
    };
    for (const Case& c : cases) {
        LayerMaskCreateCommandData data(c.kind, source, false);
        VLImageRGBA32 mask;
        ASSERT_TRUE(data.GetImage(mask)) << c.kind;
        ASSERT_EQ(mask.Size(), source.Size()) << c.kind;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(mask.GetPixel(x, 0).a(), c.levels[size_t(x)]) << "kind " << c.kind << " pixel " << x;
    }
    EXPECT_EQ(source.GetPixel(3, 0).a(), 0) << "the source stays as it was";
    VLImageRGBA32 none;
    LayerMaskCreateCommandData beyond(MaskKind(7), source, true);
    ASSERT_TRUE(beyond.GetImage(none));
    EXPECT_TRUE(none.IsEmpty());

    bool maskType = false;
    LayerMaskCreateCommandData fromSource(LayerMaskCreateCommandData::FromSource, QSize(10, 10), false);
    ASSERT_TRUE(fromSource.GetImage(none) && fromSource.GetMaskType(maskType));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(maskType);
    LayerMaskCreateCommandData hide(LayerMaskCreateCommandData::HideAll, QSize(10, 10), false);
    ASSERT_TRUE(hide.GetMaskType(maskType));
    EXPECT_FALSE(maskType);
}

// A hide-all mask added to a raster layer and undone through the undo
// file: the layer is as before and so is the state.
TEST_F(LayerMaskTest, AnAddedMaskGoesAgainOnUndo)
{
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L"), PatternImage(60, 40, 1), QPoint(5, 6), 0, 1.0, 1));
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* data = new LayerMaskCreateCommandData(LayerMaskCreateCommandData::HideAll, PatternImage(60, 40, 1), false);
    data->SetLayerId(1);
    data->SetMaskOffset(QPoint(7, 8));
    Push(new LayerMaskCreateCommand(document, true, model.get()), data);
    ASSERT_TRUE(document->HasLayerMask(1));
    EXPECT_EQ(document->GetMaskRect(1), QRect(7, 8, 60, 40));
    EXPECT_EQ(document->GetDocumentState(), 1);

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_TRUE(document->HasLayerMask(1));
    EXPECT_EQ(document->GetMaskRect(1), QRect(7, 8, 60, 40));
}

// A disabled, linked mask taken away and put back through the undo file
// comes back disabled and linked, at its offset, with its type and pixels.
TEST_F(LayerMaskTest, ARemovedMaskComesBackAsItWas)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    ASSERT_TRUE(document->IsMaskLinked(2));
    auto* data = new LayerMaskRemoveCommandData;
    data->SetLayerId(2);
    VLImageRGBA32 mask;
    ASSERT_TRUE(document->CopyLayerMask(2, mask));
    data->SetMaskImage(mask);
    data->SetMaskOffset(document->GetMaskRect(2).topLeft());
    bool maskType = true;
    ASSERT_TRUE(document->GetMaskType(2, maskType));
    data->SetMaskType(maskType);
    data->SetMaskState(document->IsMaskEnabled(2));
    Push(new LayerMaskRemoveCommand(document, true), data);
    EXPECT_FALSE(document->HasLayerMask(2));

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
}

// A mask asked for on a layer that has one already: the mask the user made
// stays, pixels, place, type and state, and undo leaves it there too.
TEST_F(LayerMaskTest, AnExistingMaskIsNeitherReplacedNorLostOnUndo)
{
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L"), PatternImage(60, 40, 1), QPoint(5, 6), 0, 1.0, 1));
    ASSERT_TRUE(document->CreateLayerMask(1, RampMask(50, 30), false));
    document->SetMaskPosition(1, QPoint(9, 4));
    document->SetMaskEnabled(1, false);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    LogCapture log;
    auto* data = new LayerMaskCreateCommandData(LayerMaskCreateCommandData::HideAll, PatternImage(60, 40, 1), true);
    data->SetLayerId(1);
    data->SetMaskOffset(QPoint(5, 6));
    Push(new LayerMaskCreateCommand(document, true, model.get()), data);
    EXPECT_TRUE(log.Has(QStringLiteral("The layer has a mask already.")));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    for (int round = 0; round < 2; ++round) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
    }
}

// Data that never had a setter called has nothing to give: the document and
// its state stay as they are.
TEST_F(LayerMaskTest, DataWithoutValuesChangesNothing)
{
    ASSERT_TRUE(document->InsertLayer(QStringLiteral("L"), 1));
    ASSERT_TRUE(document->CreateLayerMask(1, RampMask(10, 10), true));
    LogCapture log;
    Push(new LayerMaskRemoveCommand(document, true), new LayerMaskRemoveCommandData);
    EXPECT_TRUE(log.Has(QStringLiteral("Error to get data.")));
    EXPECT_TRUE(document->HasLayerMask(1));
    EXPECT_EQ(document->GetDocumentState(), 0);

    LayerMaskCreateCommand command(nullptr, true, nullptr);
    LayerMaskCreateCommandData data(LayerMaskCreateCommandData::RevealAll, QSize(), true);
    command.redoExec(&data);
    EXPECT_TRUE(log.Has(QStringLiteral("Wrong document.")));
}
