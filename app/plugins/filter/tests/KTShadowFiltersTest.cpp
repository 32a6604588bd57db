/*
 * Runs the drop and inner shadow filters on small documents: a test opens a square layer, gives
 * the filter a parameter record where the defaults will not do, activates it and accepts or
 * rejects its dialog. Activate already adds the shadow layer, so its index and name are checked
 * before Drive, and its pixels and place after it. Accepting leaves one history step; rejecting
 * takes the layer away and leaves none. Parameters are set before Activate.
 */
#include "FilterTestSupport.h"

#include "KTShadowFilters.h"

#include <KTShadowWidgets.h>
#include <NewLayerData.h>

#include <QDataStream>

namespace {

class ShadowFiltersTest : public FilterFixture
{
protected:
    void SetUp() override
    {
        FilterFixture::SetUp();
        for (VLPlugin* plugin : root->GetPlugins()) {
            if (auto* f = qobject_cast<KTDropShadow*>(plugin))
                drop = f;
            if (auto* f = qobject_cast<KTInnerShadow*>(plugin))
                inner = f;
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests can use drop and
        // inner without null checks.
        ASSERT_TRUE(drop && inner);
    }

    void TearDown() override
    {
        // The hook is static and would outlive the test: the throwing one of the failed commit
        // test would reach the commits of later tests.
        KTShadowFilter::SetCommitHook({});
        FilterFixture::TearDown();
    }


    // An opaque square of 50 x 40 at (100, 50) on a 400 x 300 canvas.
    KTDocumentInterface* OpenSquare()
    {
        KTDocumentInterface* document = OpenDocument(Field(50, 40, KTRGBA32i(200, 60, 30)), QSize(400, 300));
        document->SetLayerPosition(1, QPoint(100, 50));
        return document;
    }

    // The two filters have separate Params types, so the record is built and streamed as the type
    // that fits the filter. The assignment through the base reference fills the shared part;
    // fields that a record adds keep their defaults.
    void SetParams(KTShadowFilter* filter, const KTShadowParams& params)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (filter == drop) {
            KTDropShadowProcessing::Params record;
            static_cast<KTShadowParams&>(record) = params;
            out << record;
        } else {
            KTInnerShadowProcessing::Params record;
            static_cast<KTShadowParams&>(record) = params;
            out << record;
        }
        filter->SetSessionData(KTFilter::BaseSession, bytes, 0);
    }

    KTDropShadow* drop = nullptr;
    KTInnerShadow* inner = nullptr;
};

} // namespace

TEST_F(ShadowFiltersTest, TheShadowsSitOnTheFilterMenu)
{
    QAction* separator = VLMenuManager::GetAction(VLMenuManager::FilterMenu, 4);
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FilterMenu, 5), drop->GetAction());
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FilterMenu, 6), inner->GetAction());
    EXPECT_EQ(drop->GetAction()->text(), QStringLiteral("Drop shadow"));
    EXPECT_EQ(inner->GetAction()->text(), QStringLiteral("Inner shadow"));
    EXPECT_EQ(drop->GetFlags(), 1);
    EXPECT_EQ(drop->GetMemoryFactor(), 4);
    EXPECT_EQ(inner->GetMemoryFactor(), 6);
    EXPECT_EQ(drop->CreateWidget(QStringLiteral("other")), nullptr);
    VLImage<KTRGBA32i, 128, 128> image(4, 4);
    EXPECT_TRUE(drop->Process(KTFilter::BaseSession, &image, image.GetImageRect(), QSize()));
}

// Angle 120 and distance 5 displace by (3, 4); with Size 10 the shadow grows
// by 10, so a layer at (100, 50) gets its shadow at (93, 44). OK leaves one
// step that undo and redo take back and give again, with the layer's name.
TEST_F(ShadowFiltersTest, ADropShadowIsPlacedByAngleAndDistanceAndRecordedOnce)
{
    // 5 times the cosine of 120 degrees is 2.5 in size and 5 times the sine is 4.33, which become
    // 3 and 4 in whole pixels.
    EXPECT_EQ(KTShadowShape::Displacement(120, 5), QPoint(3, 4));
    EXPECT_EQ(KTShadowShape::Displacement(0, 0), QPoint(0, 0));
    KTDocumentInterface* document = OpenSquare();
    KTShadowParams params;
    params.size = 10;
    SetParams(drop, params);
    drop->Activate();
    ASSERT_EQ(drop->GetRoadState(), KTFilter::Open);
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(drop->GetShadowLayer(), 2);
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Layer: Drop Shadow"));
    Drive(drop);
    // The offset holds the growth without the displacement. The layer's rectangle has both: 100 -
    // 10 + 3 = 93 and 50 - 10 + 4 = 44, with a size of 50 + 20 by 40 + 20.
    EXPECT_EQ(drop->GetResultOffset(), QPoint(-10, -10));
    EXPECT_EQ(document->GetLayerRect(2), QRect(93, 44, 70, 60));
    EXPECT_EQ(document->GetLayerBlendMode(2), 1); // multiply
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.75);
    // The shadow is black, opaque in the square's middle.
    const VLImageRGBA32 shadow = LayerPixels(document, 2);
    // The square covers 10 to 59 by 10 to 49 of this raster, so (35, 30) is 20 pixels from its
    // nearest edge, beyond the reach of Size 10. The corner (0, 0) lies outside the square both
    // ways.
    EXPECT_EQ(shadow.GetPixel(35, 30).value, 0xFF000000u);
    EXPECT_EQ(shadow.GetPixel(0, 0).a(), 0);

    drop->GetBaseDialog()->Accept();
    Finish(drop);
    EXPECT_EQ(drop->GetShadowLayer(), -1);
    ASSERT_EQ(History()->count(), 1);
    EXPECT_EQ(History()->text(0), QStringLiteral("Drop shadow"));
    History()->undo();
    EXPECT_EQ(document->GetLayerCount(), 2u);
    History()->redo();
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Layer: Drop Shadow"));
    EXPECT_EQ(document->GetLayerRect(2), QRect(93, 44, 70, 60));
    EXPECT_TRUE(SamePixels(LayerPixels(document, 2), shadow));
    // A shadow is never the Last filter's.
    EXPECT_NE(Filter::KTApplyLast::Instance()->GetLastFilter(), drop);
}

TEST_F(ShadowFiltersTest, CancelDeletesTheShadowLayerAndLeavesTheHistory)
{
    KTDocumentInterface* document = OpenSquare();
    // The list's type is spelled out because drop and inner point to different classes, from which
    // a braced list cannot be deduced. The second filter runs on the document the first one left.
    for (KTShadowFilter* filter : std::initializer_list<KTShadowFilter*>{drop, inner}) {
        filter->Activate();
        ASSERT_EQ(filter->GetRoadState(), KTFilter::Open);
        EXPECT_EQ(document->GetLayerCount(), 3u);
        Drive(filter);
        filter->GetBaseDialog()->Reject();
        Finish(filter);
        EXPECT_EQ(document->GetLayerCount(), 2u);
        EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Layer"));
        EXPECT_EQ(History()->count(), 0);
        EXPECT_EQ(filter->GetShadowLayer(), -1);
        EXPECT_FALSE(document->GetLockState());
    }
}

// The inner shadow goes over the layer (it takes the layer's index) with a
// revealing mask; the raster stays at the layer's place, the mask moves by
// the displacement.
TEST_F(ShadowFiltersTest, AnInnerShadowGoesOverTheLayerWithItsMaskMoved)
{
    KTDocumentInterface* document = OpenSquare();
    KTShadowParams params;
    params.size = 4;
    params.blendMode = 0;
    SetParams(inner, params);
    inner->Activate();
    ASSERT_EQ(inner->GetRoadState(), KTFilter::Open);
    ASSERT_EQ(document->GetLayerCount(), 3u);
    // The new layer takes index 1 and pushes the square to 2, whereas a drop shadow goes in at 2
    // and leaves the square at 1: lower indexes lie higher.
    EXPECT_EQ(inner->GetShadowLayer(), 1);
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Layer: Inner Shadow"));
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Layer"));
    Drive(inner);
    EXPECT_TRUE(document->HasLayerMask(1));
    bool reveal = false;
    ASSERT_TRUE(document->GetMaskType(1, reveal));
    EXPECT_TRUE(reveal);
    EXPECT_EQ(document->GetLayerRect(1), QRect(100, 50, 50, 40));
    // Size 4 grows the mask on each side, to 58 x 48, and the displacement (3, 4) then puts it at
    // 99 and 50. The raster keeps the square's own rectangle.
    EXPECT_EQ(document->GetMaskRect(1), QRect(QPoint(100 - 4 + 3, 50 - 4 + 4), QSize(58, 48)));
    const VLImageRGBA32* mask = document->GetLayerMaskForRead(1);
    ASSERT_NE(mask, nullptr);
    // The mask is the inverse of the shape: clear in the middle, which hides the shadow there, and
    // full outside, so the shadow shows along the inner edges. (29, 24) is the middle of 58 x 48.
    EXPECT_EQ(mask->GetPixel(29, 24).a(), 0);    // deep inside the shape
    EXPECT_EQ(mask->GetPixel(0, 0).a(), 255);    // outside it
    inner->GetBaseDialog()->Accept();
    Finish(inner);
    ASSERT_EQ(History()->count(), 1);
    History()->undo();
    EXPECT_EQ(document->GetLayerCount(), 2u);
    History()->redo();
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Layer: Inner Shadow"));
    EXPECT_TRUE(document->HasLayerMask(1));
}

// A commit that cannot build its command leaves the shadow layer without an
// undo entry, as logged; nothing crashes.
TEST_F(ShadowFiltersTest, AFailedCommitIsLoggedAndLeavesNoEntry)
{
    KTDocumentInterface* document = OpenSquare();
    // The exception comes at the commit, long after Activate has added the layer, so the count
    // stays 3 while the history stays empty. The lock must be released on this path too, or the
    // document would stay closed to edits.
    KTShadowFilter::SetCommitHook([](const NewLayerData&) { throw std::runtime_error("no room"); });
    drop->Activate();
    Drive(drop);
    drop->GetBaseDialog()->Accept();
    Finish(drop);
    EXPECT_EQ(History()->count(), 0);
    EXPECT_EQ(document->GetLayerCount(), 3u);
    EXPECT_FALSE(document->GetLockState());
}

// The shadow joins the layer's group; a clipping mask's drop shadow clips
// too, and an inner shadow in a clipping stack joins it.
TEST_F(ShadowFiltersTest, ShadowsJoinGroupsAndClippingStacks)
{
    KTDocumentInterface* document = OpenSquare();
    // The group takes index 1 and the square moves to 2. Window rows start at 0 with layer 1, so
    // row 1 below selects the square, not the group.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group"), 100, QColor(), 1.0, {1}, 1));
    ASSERT_TRUE(document->IsGroup(1));
    SelectRows(Window(), {1});
    Activate(Window());
    drop->Activate();
    ASSERT_EQ(drop->GetRoadState(), KTFilter::Open);
    EXPECT_EQ(drop->GetShadowLayer(), 3);
    EXPECT_EQ(document->GetLayerGroup(3), 1u);
    drop->GetBaseDialog()->Reject();
    Finish(drop);

    KTDocumentInterface* stack = OpenSquare();
    ASSERT_TRUE(stack->InsertLayerWithImage(QStringLiteral("Clip"), Field(20, 20, KTRGBA32i(1, 2, 3)), QPoint(110, 60),
                                            0, 1.0, 1));
    ASSERT_TRUE(stack->CreateClippingMasks({1}));
    ASSERT_TRUE(stack->IsClippingMask(1));
    SelectRows(Window(1), {0});
    Activate(Window(1));
    drop->Activate();
    ASSERT_EQ(drop->GetRoadState(), KTFilter::Open);
    // The shadow lands between Clip at 1 and the square. If it did not clip as well, Clip would
    // have the shadow as its base in place of the square.
    EXPECT_TRUE(stack->IsClippingMask(2));
    drop->GetBaseDialog()->Reject();
    Finish(drop);
    EXPECT_EQ(stack->GetLayerCount(), 3u);

    // Row 1 is the square, the base of the stack. Its inner shadow takes index 2, pushes it to 3
    // and clips to it.
    SelectRows(Window(1), {1});
    Activate(Window(1));
    inner->Activate();
    ASSERT_EQ(inner->GetRoadState(), KTFilter::Open);
    EXPECT_EQ(inner->GetShadowLayer(), 2);
    EXPECT_TRUE(stack->IsClippingMask(2));
    EXPECT_EQ(stack->GetLayerName(3), QStringLiteral("Layer"));
    inner->GetBaseDialog()->Reject();
    Finish(inner);
}

// Only an enabled layer mask shapes the shadow.
TEST_F(ShadowFiltersTest, ADisabledMaskLeavesTheWholeShape)
{
    KTDocumentInterface* document = OpenSquare();
    VLImageRGBA32 hide(50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            hide.SetPixel(x, y, KTRGBA32i(x < 25 ? 0u : 0xFFFFFFFFu));
    ASSERT_TRUE(document->CreateLayerMask(1, hide, false));
    KTShadowParams params;
    // Without growth or displacement the shadow has the layer's own 50 x 40 rectangle, so shadow
    // and mask pixels share coordinates: (40, 20) is in the half the mask shows and (5, 20) in the
    // half it hides.
    params.size = 0;
    params.distance = 0;
    SetParams(drop, params);
    for (bool enabled : {true, false}) {
        document->SetMaskEnabled(1, enabled);
        ASSERT_EQ(document->IsMaskEnabled(1), enabled);
        drop->Activate();
        ASSERT_EQ(drop->GetRoadState(), KTFilter::Open);
        Drive(drop);
        const VLImageRGBA32 shadow = LayerPixels(document, 2);
        EXPECT_EQ(shadow.GetPixel(40, 20).a(), 255);
        EXPECT_EQ(shadow.GetPixel(5, 20).a(), enabled ? 0 : 255) << enabled;
        drop->GetBaseDialog()->Reject();
        Finish(drop);
    }
}
