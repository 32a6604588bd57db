// Deleting, duplicating and converting layers on nested groups with
// clipping runs and masks: the table, the links, the flags, the signal
// order, and nothing of a removed layer left behind.

#include "DocumentTestSupport.h"

#include <QSignalSpy>

#include <atomic>

namespace {

// A scaled-cache buffer that counts the living ones (a page file each in
// the program).
class CountedBuffer : public KTPageFileBuffer
{
public:
    CountedBuffer() { ++s_alive; }
    ~CountedBuffer() override { --s_alive; }
    static std::atomic<int> s_alive;
};
std::atomic<int> CountedBuffer::s_alive{0};

class KTLayerStructureOpsTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        for (int i = 0; i < 4; ++i)
            document->InsertLayer(QStringLiteral("L%1").arg(4 - i), 1);
        ASSERT_TRUE(document->CreateGroupFromLayers("Inner", 0, Qt::transparent, 1.0, {3}, 3));
        ASSERT_TRUE(document->CreateGroupFromLayers("Outer", 0, Qt::transparent, 1.0, {2, 3, 4}, 2));
        // 1 L1, 2 Outer, 3 L2, 4 Inner, 5 L3, 6 L4
        ASSERT_TRUE(document->CreateClippingMasks({3})); // L2 clips to Inner
        ASSERT_TRUE(document->CreateClippingMasks({1})); // L1 clips to Outer
        ASSERT_TRUE(document->CreateLayerMask(5, Filled(8, 8, 0xFF000000), false));
        ASSERT_TRUE(document->CreateLayerMask(4, Filled(8, 8, 0xFF000000), true));
        TakeRequests(document);
    }

    void GiveEveryLayerBuffers()
    {
        for (uint i = 0; i < document->GetLayerCount(); ++i) {
            Entry(document, i).layer->scaledContentCache = std::make_shared<CountedBuffer>();
            Entry(document, i).layer->scaledMaskCache = std::make_shared<CountedBuffer>();
        }
    }

    KTIDContainer& Ids() { return Concrete(document)->GetContainer().ids; }

    KTDocumentInterface* document = nullptr;
};

TEST_F(KTLayerStructureOpsTest, DeletingAGroupTakesItsMembersAndReleasesWhatRestedOnIt)
{
    GiveEveryLayerBuffers();
    ASSERT_EQ(CountedBuffer::s_alive, 14);
    QStringList gone;
    for (uint i = 2; i <= 5; ++i)
        gone << document->GetLayerUID(i);

    QStringList order;
    QObject::connect(document, &KTDocumentInterface::LayerAboutDelete, [&](uint i) { order << QStringLiteral("about %1").arg(i); });
    QObject::connect(document, &KTDocumentInterface::LayerDeleted, [&](uint i) { order << QStringLiteral("deleted %1").arg(i); });
    QObject::connect(document, &KTDocumentInterface::ClippingMaskReleased, [&](uint i) { order << QStringLiteral("released %1").arg(i); });

    ASSERT_TRUE(document->DeleteLayer(2));
    EXPECT_EQ(order, (QStringList{"about 2", "deleted 2", "released 1"}));
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("L1"));
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("L4"));
    // L1 rested on the group: it is no clipping mask and links to nothing.
    EXPECT_FALSE(document->IsClippingMask(1));
    EXPECT_EQ(Entry(document, 1).layer->clipBase, nullptr);
    EXPECT_FALSE(Entry(document, 1).AsRaster()->image.IsClipLinkOn());
    // Both buffers of every removed entry are gone, and their identifiers.
    EXPECT_EQ(CountedBuffer::s_alive, 6);
    for (const QString& uid : gone)
        EXPECT_FALSE(Ids().IsRegisteredID(uid)) << uid.toStdString();
    EXPECT_TRUE(Ids().IsRegisteredID(document->GetLayerUID(2)));
}

TEST_F(KTLayerStructureOpsTest, TheCacheLayerAndStrayIndexesAreNotDeleted)
{
    QSignalSpy about(document, &KTDocumentInterface::LayerAboutDelete);
    QSignalSpy deleted(document, &KTDocumentInterface::LayerDeleted);
    EXPECT_FALSE(document->DeleteLayer(0));
    EXPECT_FALSE(document->DeleteLayer(7));
    EXPECT_EQ(about.size(), 2);
    EXPECT_EQ(deleted.size(), 0);
    EXPECT_EQ(document->GetLayerCount(), 7u);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    // A plain layer goes alone.
    ASSERT_TRUE(document->DeleteLayer(6));
    EXPECT_EQ(document->GetLayerCount(), 6u);
}

TEST_F(KTLayerStructureOpsTest, ADuplicatedRasterLayerKeepsItsLinksLabelAndMaskType)
{
    Entry(document, 5).layer->colorLabel = Qt::yellow;
    ASSERT_TRUE(document->CreateClippingMasks({5})); // L3 clips to L4 below it
    ASSERT_TRUE(document->RequestAdditionalLayer(5, true));
    const QString sourceUid = document->GetLayerUID(5);
    TakeRequests(document);
    QSignalSpy duplicated(document, &KTDocumentInterface::LayerDuplicated);
    ASSERT_TRUE(document->DuplicateLayer(5, "Copy"));
    ASSERT_EQ(duplicated.size(), 1);
    EXPECT_EQ(duplicated[0][0].toUInt(), 5u);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
    const KTLayerEntry copy = Entry(document, 5);
    const KTLayerEntry source = Entry(document, 6);
    EXPECT_EQ(document->GetLayerName(5), QStringLiteral("Copy"));
    EXPECT_EQ(document->GetLayerUID(6), sourceUid);
    EXPECT_NE(document->GetLayerUID(5), sourceUid);
    EXPECT_EQ(copy.layer->flags, source.layer->flags);
    EXPECT_EQ(copy.layer->parentGroup, source.layer->parentGroup);
    EXPECT_EQ(copy.layer->clipBase, source.layer->clipBase);
    EXPECT_EQ(copy.AsRaster()->image.GetClipBase(), source.AsRaster()->image.GetClipBase());
    EXPECT_EQ(copy.layer->colorLabel, QColor(Qt::yellow));
    EXPECT_FALSE(copy.AsRaster()->maskType);
    EXPECT_EQ(copy.AsRaster()->additionalLayer, nullptr); // technical layers stay behind
    EXPECT_EQ(document->GetLayerGroup(5), 4u);
    EXPECT_FALSE(document->DuplicateLayer(0, "x"));
    EXPECT_FALSE(document->DuplicateLayer(9, "x"));
}

TEST_F(KTLayerStructureOpsTest, ADuplicatedGroupCopiesItsMembersWithTheirOwnLinks)
{
    QStringList before;
    for (uint i = 1; i < document->GetLayerCount(); ++i)
        before << document->GetLayerUID(i);
    ASSERT_TRUE(document->DuplicateLayer(2, "Outer copy"));
    // 1 L1, 2 Outer copy, 3 L2, 4 Inner, 5 L3, 6 Outer, 7 L2, 8 Inner, 9 L3, 10 L4
    ASSERT_EQ(document->GetLayerCount(), 11u);
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Outer copy"));
    EXPECT_EQ(document->GetLayerName(6), QStringLiteral("Outer"));
    EXPECT_EQ(document->GetGroupLayerCount(2), 3u);
    EXPECT_EQ(document->GetGroupLayerCount(6), 3u);
    EXPECT_EQ(document->GetLayerGroup(3), 2u);
    EXPECT_EQ(document->GetLayerGroup(5), 4u);
    EXPECT_EQ(document->GetLayerGroup(7), 6u);
    // The copied clipping mask rests on the copied group.
    EXPECT_EQ(Entry(document, 3).layer->clipBase, Entry(document, 4).layer);
    EXPECT_EQ(Entry(document, 7).layer->clipBase, Entry(document, 8).layer);
    EXPECT_TRUE(document->HasLayerMask(5));
    EXPECT_NE(Entry(document, 2).AsGroup()->buffer, Entry(document, 6).AsGroup()->buffer);
    QSet<QString> uids;
    for (uint i = 1; i < document->GetLayerCount(); ++i)
        uids.insert(document->GetLayerUID(i));
    EXPECT_EQ(uids.size(), 10);
    // The source keeps its identifiers and name: undoing the copy deletes
    // the copy, not the original.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(document->GetLayerUID(uint(6 + i)), before[1 + i]);
    ASSERT_TRUE(document->DeleteLayer(2));
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Outer"));
    EXPECT_EQ(document->GetLayerCount(), 7u);
}

TEST_F(KTLayerStructureOpsTest, AConvertedTextLayerKeepsHowItIsShown)
{
    ASSERT_TRUE(document->InsertTextLayer("Words", 5)); // inside Inner, above L3
    ASSERT_TRUE(document->InsertLayer("Over", 5));
    // ... 4 Inner, 5 Over, 6 Words, 7 L3
    document->SetLayerGroup(5, 4, true);
    document->SetLayerGroup(6, 4, true);
    ASSERT_TRUE(document->CreateClippingMasks({5})); // Over clips to Words
    ASSERT_TRUE(document->SetLayerBlendMode(6, 13));
    ASSERT_TRUE(document->CreateLayerMask(6, Filled(4, 4, 0xFF000000), false));
    document->SetMaskPosition(6, QPoint(2, 3));
    document->SetLayerColor(6, Qt::cyan);
    const QString uid = document->GetLayerUID(6);
    TakeRequests(document);

    QSignalSpy data(document, &KTDocumentInterface::LayerDataChanged);
    EXPECT_FALSE(document->ConvertTextLayerToRaster(5));
    ASSERT_TRUE(document->ConvertTextLayerToRaster(6));
    EXPECT_EQ(data.size(), 1);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    EXPECT_EQ(document->GetLayerType(6), int(KTDocumentInterface::RasterLayer));
    EXPECT_EQ(document->GetLayerUID(6), uid);
    EXPECT_EQ(document->GetLayerBlendMode(6), 13);
    EXPECT_TRUE(document->HasLayerMask(6));
    EXPECT_EQ(document->GetMaskRect(6), QRect(2, 3, 4, 4));
    bool type = true;
    ASSERT_TRUE(document->GetMaskType(6, type));
    EXPECT_FALSE(type);
    EXPECT_EQ(document->GetLayerColor(6), QColor(Qt::cyan));
    EXPECT_EQ(document->GetLayerGroup(6), 4u);
    EXPECT_EQ(document->GetLayerText(6), QString());
    // What rested on the text layer rests on the raster layer now.
    EXPECT_EQ(Entry(document, 5).layer->clipBase, Entry(document, 6).layer);
    EXPECT_EQ(Entry(document, 5).AsRaster()->image.GetClipBase(), &Entry(document, 6).AsRaster()->image);
}

} // namespace
