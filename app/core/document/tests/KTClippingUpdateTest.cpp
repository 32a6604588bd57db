// Clipping masks re-evaluated after moves: layers join the clipping group
// they land in, leave the one they were taken from, and the sweep releases
// masks left without a base.

#include "DocumentTestSupport.h"

#include <QSignalSpy>

namespace {

class KTClippingUpdateTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        for (int i = 0; i < 5; ++i)
            document->InsertLayer(QStringLiteral("L%1").arg(5 - i), 1);
        TakeRequests(document);
    }
    KTLayer* Layer(uint index) { return Entry(document, index).layer; }
    KTDocumentInterface* document = nullptr;
};

TEST_F(KTClippingUpdateTest, ALayerMovedIntoAClippingRunJoinsItsBase)
{
    ASSERT_TRUE(document->CreateClippingMasks({1, 2})); // 1, 2 on 3
    ASSERT_TRUE(document->MoveLayersAfter(1, {5}));      // L5 between 1 and 2
    // 1 L1 (clip), 2 L5, 3 L2 (clip), 4 L3 base, 5 L4
    TakeRequests(document);
    QSignalSpy created(document, &KTDocumentInterface::ClippingMaskCreated);
    QSignalSpy released(document, &KTDocumentInterface::ClippingMaskReleased);
    document->UpdateClippingMasks({2});
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0][0].toUInt(), 2u);
    EXPECT_EQ(released.size(), 0);
    EXPECT_EQ(Layer(2)->clipBase, Layer(4));
    EXPECT_EQ(Entry(document, 2).AsRaster()->image.GetClipBase(), &Entry(document, 4).AsRaster()->image);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
}

TEST_F(KTClippingUpdateTest, AMaskMovedAwayFromItsBaseIsReleasedAndLetsGoOfIt)
{
    ASSERT_TRUE(document->CreateClippingMasks({2})); // 2 on 3
    ASSERT_TRUE(document->MoveLayersAfter(5, {2}));  // the mask goes to the bottom
    // 1 L1, 2 L3, 3 L4, 4 L5, 5 L2 (clip, base L3)
    TakeRequests(document);
    QSignalSpy released(document, &KTDocumentInterface::ClippingMaskReleased);
    document->UpdateClippingMasks({5});
    ASSERT_GE(released.size(), 1);
    EXPECT_EQ(released[0][0].toUInt(), 5u);
    EXPECT_FALSE(document->IsClippingMask(5));
    EXPECT_EQ(Layer(5)->clipBase, nullptr);
    EXPECT_FALSE(Entry(document, 5).AsRaster()->image.IsClipLinkOn());
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
}

TEST_F(KTClippingUpdateTest, TheSweepReleasesMasksCutOffFromTheirBase)
{
    ASSERT_TRUE(document->CreateClippingMasks({1, 2})); // 1, 2 on 3
    ASSERT_TRUE(document->MoveLayersAfter(4, {3}));      // the base moves down
    // 1 L1 (clip), 2 L2 (clip), 3 L4, 4 L3, 5 L5
    TakeRequests(document);
    QSignalSpy released(document, &KTDocumentInterface::ClippingMaskReleased);
    document->UpdateClippingMasks({});
    QList<uint> indexes;
    for (const QList<QVariant>& args : released)
        indexes << args[0].toUInt();
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (QList<uint>{1, 2}));
    EXPECT_TRUE(document->GetClippingMaskLayers().isEmpty());
}

TEST_F(KTClippingUpdateTest, ABottomMaskIsReleasedAndNothingChangedAsksForNothing)
{
    ASSERT_TRUE(document->CreateClippingMasks({5})); // the bottom entry: no base
    EXPECT_TRUE(document->IsClippingMask(5));
    TakeRequests(document);
    QSignalSpy released(document, &KTDocumentInterface::ClippingMaskReleased);
    document->UpdateClippingMasks({});
    EXPECT_EQ(released.size(), 1);
    EXPECT_FALSE(document->IsClippingMask(5));
    TakeRequests(document);
    document->UpdateClippingMasks({0, 17});
    EXPECT_EQ(released.size(), 1);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

// Indexes outside the table, the largest ones too, are passed over: the
// listed layers inside become clipping masks as if alone, and no layer rests
// on the cache entry.
TEST_F(KTClippingUpdateTest, IndexesOutsideTheTableArePassedOver)
{
    struct Case
    {
        QList<uint> indexes;
        QList<uint> clipped;
        uint base; // of the first clipped layer; 0 for none
    };
    const Case cases[] = {
        {{2, 0x80000000u}, {2}, 3},
        {{2, 0xFFFFFFFFu}, {2}, 3},
        {{5, 0xFFFFFFFFu}, {5}, 0},
        {{0x80000000u}, {}, 0},
        {{0xFFFFFFFFu}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first index " << c.indexes.first() << " last " << c.indexes.last());
        document->ReleaseClippingMasks({1, 2, 3, 4, 5});
        EXPECT_TRUE(document->CreateClippingMasks(c.indexes));
        EXPECT_EQ(document->GetClippingMaskLayers(), c.clipped);
        if (!c.clipped.isEmpty()) {
            EXPECT_EQ(Layer(c.clipped.first())->clipBase, c.base ? Layer(c.base) : nullptr);
        }
    }
}

} // namespace
