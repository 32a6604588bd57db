// Layer properties: each setter stores its value, announces a real change
// once (and an equal value not at all), asks for the recomposition where it
// changes the picture, and refuses the cache layer and bad indexes.

#include "DocumentTestSupport.h"

#include <KTPathsListModel.h>

#include <QSignalSpy>

#include <functional>

namespace {

// Gives the tests a table of five entries: the cache layer at 0, two plain layers, and a group
// with one member. The expected indexes and sequences below rest on this order.
class KTLayerPropertiesTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        // Inserting at 1 pushes the earlier layers down, so L3 goes in first and L1 last to end up
        // in the order L1, L2, L3.
        for (int i = 0; i < 3; ++i)
            document->InsertLayer(QStringLiteral("L%1").arg(3 - i), 1);
        // The group takes index 3, the place of L3, and L3 moves to 4 as its member.
        ASSERT_TRUE(document->CreateGroupFromLayers("G", 0, Qt::transparent, 1.0, {3}, 3));
        // 1 L1, 2 L2, 3 G, 4 L3
        TakeRequests(document);
    }
    KTDocumentInterface* document = nullptr;
};

// One row per flag-like setter: setting a new value stores it, emits once
// and requests (or not) the recomposition; the same value again is silent.
struct SetterCase
{
    const char* name;
    // Kept as text so that signals of different members fit in one column; QSignalSpy looks the
    // signal up by this string.
    const char* signal; // normalized signature
    // Returns true when the value was changed, false when it was equal or the index was refused.
    std::function<bool(KTDocumentInterface*, uint, bool)> set;
    std::function<bool(KTDocumentInterface*, uint)> get;
    // Whether a change alters the picture and so must ask for a recomposition.
    bool blends;
};

TEST_F(KTLayerPropertiesTest, FlagSettersStoreAnnounceOnceAndBlendAsTheyShould)
{
    // The fixture makes no masks, so both mask flags are set on entries without one; they must be
    // stored and announced all the same. Linking affects how things move, not how they look, hence
    // no recomposition.
    const QList<SetterCase> cases = {
        {"visible", SIGNAL(VisibilityChanged(uint, bool)),
         [](KTDocumentInterface* d, uint i, bool v) { return d->SetLayerVisible(i, v); },
         [](KTDocumentInterface* d, uint i) { return d->IsLayerVisible(i); }, true},
        {"mask enabled", SIGNAL(MaskEnabled(uint, bool)),
         [](KTDocumentInterface* d, uint i, bool v) { return d->SetMaskEnabled(i, v); },
         [](KTDocumentInterface* d, uint i) { return d->IsMaskEnabled(i); }, true},
        {"mask linked", SIGNAL(MaskLinkedChanged(uint, bool)),
         [](KTDocumentInterface* d, uint i, bool v) { return d->SetMaskLinked(i, v); },
         [](KTDocumentInterface* d, uint i) { return d->IsMaskLinked(i); }, false},
    };
    for (const SetterCase& c : cases) {
        // Index 1 is a plain layer and 3 the group, as both kinds must behave alike here.
        for (uint index : {1u, 3u}) {
            SCOPED_TRACE(QStringLiteral("%1 on %2").arg(c.name).arg(index).toStdString());
            // Working from the current value makes the first set a real change whatever the
            // default is.
            const bool before = c.get(document, index);
            QSignalSpy spy(document, c.signal);
            EXPECT_TRUE(c.set(document, index, !before));
            EXPECT_EQ(c.get(document, index), !before);
            ASSERT_EQ(spy.size(), 1);
            EXPECT_EQ(spy[0][0].toUInt(), index);
            EXPECT_EQ(spy[0][1].toBool(), !before);
            // A request with a null rectangle is expected, not one limited to the layer's own
            // area.
            EXPECT_EQ(TakeRequests(document), c.blends ? QList<QRect>{QRect()} : QList<QRect>());
            EXPECT_FALSE(c.set(document, index, !before));
            EXPECT_EQ(spy.size(), 1);
            EXPECT_TRUE(TakeRequests(document).isEmpty());
            // The cache layer and an index past the table are refused.
            EXPECT_FALSE(c.set(document, 0, before));
            EXPECT_FALSE(c.set(document, 9, before));
            EXPECT_EQ(spy.size(), 1);
            EXPECT_TRUE(TakeRequests(document).isEmpty());
        }
    }
    // The quiet twin changes the bit without a word.
    QSignalSpy visibility(document, &KTDocumentInterface::VisibilityChanged);
    const bool visible = document->IsLayerVisible(2);
    EXPECT_TRUE(document->SetLayerVisibleQuiet(2, !visible));
    EXPECT_EQ(document->IsLayerVisible(2), !visible);
    EXPECT_EQ(visibility.size(), 0);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

TEST_F(KTLayerPropertiesTest, LocksCompareOnlyTheLockBitsAndAnnounceTheArgument)
{
    QSignalSpy locks(document, &KTDocumentInterface::LocksChanged);
    ASSERT_TRUE(document->SetLayerLocks(1, 0x1));
    EXPECT_FALSE(document->SetLayerLocks(1, 0x11)); // the same lock bits
    // 0x1 and 0x11 share their lock bits, so the call above changed nothing. 0x13 adds the bit
    // 0x2: the stored locks become 0x3, while the signal carries the argument 0x13 as it was
    // given.
    EXPECT_TRUE(document->SetLayerLocks(1, 0x13));
    EXPECT_EQ(document->GetLayerLocks(1), 0x3u);
    EXPECT_TRUE(document->IsLayerVisible(1)); // other bits kept
    ASSERT_EQ(locks.size(), 2);
    EXPECT_EQ(locks[1][1].toUInt(), 0x13u);
    EXPECT_FALSE(document->SetLayerLocks(0, 0x8));
    // Locks do not show in the picture, so even the accepted changes ask for no recomposition.
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

TEST_F(KTLayerPropertiesTest, BlendModesAndPassThroughGroups)
{
    QSignalSpy modes(document, &KTDocumentInterface::BlendModeChanged);
    EXPECT_TRUE(document->SetLayerBlendMode(1, 13));
    EXPECT_FALSE(document->SetLayerBlendMode(1, 13));
    EXPECT_EQ(document->GetLayerBlendMode(1), 13);
    // A group: 100 turns pass-through on, and restating it still counts.
    EXPECT_TRUE(document->SetLayerBlendMode(3, 100));
    EXPECT_EQ(document->GetLayerBlendMode(3), 100);
    EXPECT_TRUE(document->SetLayerBlendMode(3, 100));
    // An ordinary mode ends pass-through; if it stayed on, the getter would still answer 100.
    EXPECT_TRUE(document->SetLayerBlendMode(3, 5));
    EXPECT_EQ(document->GetLayerBlendMode(3), 5);
    EXPECT_FALSE(document->IsPassThroughGroup(2));
    EXPECT_FALSE(document->SetLayerBlendMode(0, 4));
    // One change on layer 1 and three calls on the group, the repeated 100 included. The equal
    // mode on layer 1 and the call on the cache layer add neither a signal nor a request.
    EXPECT_EQ(modes.size(), 4);
    EXPECT_EQ(TakeRequests(document).size(), 4);
}

TEST_F(KTLayerPropertiesTest, ColourLabelsNamesAndTheCacheLayer)
{
    QSignalSpy colours(document, &KTDocumentInterface::ColorChanged);
    document->SetLayerColor(2, Qt::blue);
    document->SetLayerColor(0, Qt::red); // not stored, still announced
    EXPECT_EQ(document->GetLayerColor(2), QColor(Qt::blue));
    // The announced red was dropped: the cache layer still reads as having no label.
    EXPECT_EQ(document->GetLayerColor(0), QColor(Qt::transparent));
    ASSERT_EQ(colours.size(), 2);
    EXPECT_EQ(colours[1][0].toUInt(), 0u);

    QSignalSpy names(document, &KTDocumentInterface::LayerNameChanged);
    EXPECT_TRUE(document->SetLayerName(2, "Sky"));
    EXPECT_FALSE(document->SetLayerName(2, "Sky"));
    EXPECT_TRUE(document->SetLayerName(3, "Folder"));
    EXPECT_TRUE(document->SetLayerName(0, "cache")); // the cache layer may be renamed
    EXPECT_FALSE(document->SetLayerName(9, "x"));
    ASSERT_EQ(names.size(), 3);
    // The signal carries the index, the old name and the new name, in that order.
    EXPECT_EQ(names[0][1].toString(), QStringLiteral("L2"));
    EXPECT_EQ(names[0][2].toString(), QStringLiteral("Sky"));
    EXPECT_EQ(document->GetLayerName(3), QStringLiteral("Folder"));
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

// The panels and thumbnails read the cache layer and stray indexes as a
// shown, opaque raster layer without a label.
TEST_F(KTLayerPropertiesTest, CacheLayerAndStrayIndexesReadAsNeutralValues)
{
    // 0 is the cache layer and 9 lies past the five entries.
    for (uint index : {0u, 9u}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(document->IsLayerVisible(index));
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(index), 1.0);
        EXPECT_EQ(document->GetLayerColor(index), QColor(Qt::transparent));
        EXPECT_EQ(document->GetLayerType(index), int(KTDocumentInterface::RasterLayer));
    }
    // An unknown UID reads as a raster layer, so the type does not tell whether a layer exists;
    // FindLayerByUID does, with -1.
    EXPECT_EQ(document->GetLayerTypeByUID(QStringLiteral("no such layer")), int(KTDocumentInterface::RasterLayer));
    EXPECT_EQ(document->GetLayerTypeByUID(document->GetLayerUID(3)), int(KTDocumentInterface::GroupLayer));
    EXPECT_EQ(document->FindLayerByUID(QStringLiteral("no such layer")), -1);
}

TEST_F(KTLayerPropertiesTest, LayerOffsetsAnnounceEveryCallOnPixelLayers)
{
    QSignalSpy moved(document, &KTDocumentInterface::LayerPositionChanged);
    document->SetLayerPosition(1, QPoint(5, 6));
    document->SetLayerPosition(1, QPoint(5, 6)); // unchanged, still announced
    document->SetLayerPosition(3, QPoint(1, 1)); // a group has no offset
    document->SetLayerPosition(0, QPoint(1, 1));
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(5, 6));
    // The two calls on layer 1 each ask for a recomposition, the unchanged one too. The group and
    // the cache layer ask for nothing.
    EXPECT_EQ(TakeRequests(document).size(), 2);

    moved.clear();
    // The batch form announces entry by entry but asks for a single recomposition for the whole
    // list.
    document->SetLayerPositions({{1, QPoint(1, 2)}, {0, QPoint(3, 3)}, {2, QPoint(7, 8)}});
    EXPECT_EQ(moved.size(), 3); // every entry, the refused one too
    EXPECT_EQ(document->GetLayerRect(2).topLeft(), QPoint(7, 8));
    EXPECT_EQ(TakeRequests(document).size(), 1);

    moved.clear();
    // A translation by zero is silent, unlike setting an unchanged position.
    document->TranslateLayer(2, QPoint(0, 0));
    EXPECT_EQ(moved.size(), 0);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    document->TranslateLayer(2, QPoint(-2, 2));
    ASSERT_EQ(moved.size(), 1);
    // The signal carries the new position, not the distance: (7, 8) moved by (-2, 2) is (5, 10).
    EXPECT_EQ(moved[0][1].toPoint(), QPoint(5, 10));
    EXPECT_EQ(TakeRequests(document).size(), 1);
}

TEST_F(KTLayerPropertiesTest, TextAreaFollowsTheTextLayersOffset)
{
    ASSERT_TRUE(document->InsertTextLayer("T", 1));
    // The area is given at (10, 20), and moving the layer to (30, 40) replaces that origin while
    // the size stays 300 x 40. The getter answers relative to the layer, so it reports (0, 0) as
    // the origin.
    document->SetTextArea(1, QRect(10, 20, 300, 40));
    document->SetLayerPosition(1, QPoint(30, 40));
    EXPECT_EQ(Entry(document, 1).AsText()->textArea, QRect(30, 40, 300, 40));
    EXPECT_EQ(document->GetTextArea(1), QRect(0, 0, 300, 40));
}

TEST_F(KTLayerPropertiesTest, ScaledOffsetsSnapToTheCacheGrid)
{
    // The scaled state is written straight into the container. The scaled entries must run
    // parallel to the layers, since the same index is used for a layer and its scaled copy.
    KTLayerContainer& container = Concrete(document)->GetContainer();
    // A scaled copy for every entry, at a factor of 0.1.
    for (int i = 0; i < container.layers.size(); ++i)
        container.scaledLayers.append(CopyLayerEntry(container.layers[i]));
    container.scalingEnabled = true;
    container.scalingActive = true;
    container.scalingFactor = 0.1f;
    QSignalSpy moved(document, &KTDocumentInterface::LayerPositionChanged);
    // At a factor of 0.1, (13, 27) becomes (1.3, 2.7) and rounds to (1, 3) in the scaled copy. The
    // full-size position is taken back from that, which gives (10, 30).
    document->SetLayerPosition(1, QPoint(13, 27));
    EXPECT_EQ(Entry(document, 1).AsRaster()->position, QPoint(10, 30));
    EXPECT_EQ(container.scaledLayers[1].AsRaster()->position, QPoint(1, 3));
    ASSERT_EQ(moved.size(), 1);
    // Listeners get the position that was asked for, not the snapped one that was stored.
    EXPECT_EQ(moved[0][1].toPoint(), QPoint(13, 27));
    // With the mark set the full-size position is stored as given. The scaled copy still rounds:
    // (2.3, 2.7) becomes (2, 3).
    container.scalingMark = true;
    document->SetLayerPosition(1, QPoint(23, 27));
    EXPECT_EQ(Entry(document, 1).AsRaster()->position, QPoint(23, 27));
    EXPECT_EQ(container.scaledLayers[1].AsRaster()->position, QPoint(2, 3));
}

TEST_F(KTLayerPropertiesTest, MasksMoveChangeTypeAndGoAway)
{
    ASSERT_TRUE(document->CreateLayerMask(2, Filled(10, 10, 0xFF000000), true));
    TakeRequests(document);
    QSignalSpy maskMoved(document, &KTDocumentInterface::MaskPositionChanged);
    QSignalSpy layerMoved(document, &KTDocumentInterface::LayerPositionChanged);
    document->SetMaskPosition(2, QPoint(4, 4));
    EXPECT_EQ(document->GetMaskRect(2), QRect(4, 4, 10, 10));
    document->TranslateMask(2, QPoint(1, 0));
    EXPECT_EQ(maskMoved.size(), 2);
    // (4, 4) moved by (1, 0); as with layers, the signal carries the new position.
    EXPECT_EQ(maskMoved[1][1].toPoint(), QPoint(5, 4));
    EXPECT_EQ(TakeRequests(document).size(), 2);

    // Both offsets: signals for what moved, layer first.
    QList<QString> order;
    QObject::connect(document, &KTDocumentInterface::LayerPositionChanged, [&order] { order << "layer"; });
    QObject::connect(document, &KTDocumentInterface::MaskPositionChanged, [&order] { order << "mask"; });
    // The mask already lies at (5, 4), so the first call moves just the layer. The second repeats
    // the layer's position and moves just the mask, and the third moves both. Each call asks for
    // one recomposition, so three calls with four signals leave three requests.
    document->SetLayerAndMaskPosition(2, QPoint(9, 9), QPoint(5, 4));
    document->SetLayerAndMaskPosition(2, QPoint(9, 9), QPoint(6, 6));
    document->TranslateLayerAndMask(2, QPoint(1, 1), QPoint(1, 1));
    EXPECT_EQ(order, (QList<QString>{"layer", "mask", "layer", "mask"}));
    EXPECT_EQ(document->GetLayerRect(2).topLeft(), QPoint(10, 10));
    EXPECT_EQ(document->GetMaskRect(2).topLeft(), QPoint(7, 7));
    EXPECT_EQ(TakeRequests(document).size(), 3);

    // A disabled mask that moves asks for nothing.
    ASSERT_TRUE(document->SetMaskEnabled(2, false));
    // Disabling the mask changes the picture and asks for a recomposition of its own, which must
    // not be counted below.
    TakeRequests(document);
    // (10, 10) is where the layer already is, so the mask alone moves, and a disabled mask does
    // not show.
    document->SetLayerAndMaskPosition(2, QPoint(10, 10), QPoint(0, 0));
    EXPECT_TRUE(TakeRequests(document).isEmpty());

    QSignalSpy typed(document, &KTDocumentInterface::LayerMaskTypeChanged);
    // The mask was created with true, so false is a real change the first time and an equal value
    // the second.
    EXPECT_TRUE(document->SetMaskType(2, false));
    EXPECT_FALSE(document->SetMaskType(2, false));
    EXPECT_EQ(typed.size(), 1);

    QSignalSpy replaced(document, &KTDocumentInterface::LayerMaskChanged);
    // Handing back the image that the mask already holds counts as no change and is not announced.
    EXPECT_FALSE(document->SetLayerMask(2, Entry(document, 2).AsRaster()->maskImage));
    EXPECT_TRUE(document->SetLayerMask(2, Filled(3, 3, 0x80000000)));
    EXPECT_EQ(replaced.size(), 1);
    EXPECT_EQ(document->GetMaskRect(2).size(), QSize(3, 3));

    QSignalSpy deleted(document, &KTDocumentInterface::LayerMaskDeleted);
    // Clears the requests of the type and image changes, so that the count at the end belongs to
    // the deletions.
    TakeRequests(document);
    EXPECT_TRUE(document->DeleteLayerMask(2));
    EXPECT_TRUE(document->DeleteLayerMask(1)); // no mask: still answered
    EXPECT_FALSE(document->DeleteLayerMask(0));
    EXPECT_EQ(deleted.size(), 2);
    EXPECT_FALSE(document->HasLayerMask(2));
    // Both accepted deletions ask for a recomposition, including the one on layer 1, which had no
    // mask.
    EXPECT_EQ(TakeRequests(document).size(), 2);
}

TEST_F(KTLayerPropertiesTest, CanvasSizeIsCheckedBeforeAnythingChanges)
{
    // The paths model keeps a canvas size of its own. A refused size must not reach it, or the
    // paths and the document would disagree.
    KTPathsListModel* paths = document->GetPathListModel();
    const QSize before = document->GetDocumentSize();
    QSignalSpy sized(document, &KTDocumentInterface::SizeChanged);
    // One step over the limit, a zero side, a negative side, and the current size, which is
    // refused as no change.
    for (const QSize& bad : {QSize(30001, 10), QSize(0, 10), QSize(-5, 8), before}) {
        EXPECT_FALSE(document->SetDocumentSize(bad)) << bad.width() << "x" << bad.height();
        if (paths) {
            EXPECT_EQ(paths->GetSpaceSize(), before);
        }
    }
    EXPECT_EQ(document->GetDocumentSize(), before);
    EXPECT_EQ(sized.size(), 0);
    // 30000 is the largest side accepted, and both sides may have it at once.
    EXPECT_TRUE(document->SetDocumentSize(QSize(30000, 30000)));
    EXPECT_EQ(sized.size(), 1);
}

TEST_F(KTLayerPropertiesTest, MovesDropRepeatsTheCacheLayerAndStrayIndexes)
{
    QSignalSpy sequence(document, &KTDocumentInterface::LayersSequenceChanged);
    // An empty list and a list that is empty once the cache layer and the stray index are dropped
    // are refused alike, without a signal.
    EXPECT_FALSE(document->MoveLayersAfter(2, {}));
    EXPECT_FALSE(document->MoveLayersAfter(2, {0, 9}));
    EXPECT_EQ(sequence.size(), 0);
    // Repeats count once: the same as moving [1] after 2.
    ASSERT_TRUE(document->MoveLayersAfter(2, {1, 1, 1, 0, 17}));
    ASSERT_EQ(sequence.size(), 1);
    // The list gives the old index for each new place: place 1 now holds the old 2 and place 2 the
    // old 1. The cache layer stays at 0.
    EXPECT_EQ(sequence[0][0].value<QList<uint>>(), (QList<uint>{0, 2, 1, 3, 4}));
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("L1"));
}

} // namespace

// An index of 2^31 or more (a caller's -1, a damaged record) is past the
// table like any other: read as a stray index, refused by every setter.
TEST_F(KTLayerPropertiesTest, IndexesBeyondTheSignedRangeAreStray)
{
    // The names are taken before the stray calls, to be compared after them.
    const QString names = document->GetLayerName(1) + document->GetLayerName(2) + document->GetLayerName(4);
    // 0x80000000 is the first value that turns negative when read as an int, and 0xFFFFFFFF is -1.
    // A signed comparison with the table's size would let them through as small numbers.
    for (uint index : {0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(document->IsLayerVisible(index));
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(index), 1.0);
        EXPECT_EQ(document->GetLayerColor(index), QColor(Qt::transparent));
        EXPECT_EQ(document->GetLayerType(index), int(KTDocumentInterface::RasterLayer));
        EXPECT_TRUE(document->GetLayerName(index).isEmpty());
        EXPECT_TRUE(document->GetLayerUID(index).isEmpty());
        EXPECT_TRUE(document->GetLayerRect(index).isEmpty());
        EXPECT_TRUE(document->GetMaskRect(index).isEmpty());
        EXPECT_FALSE(document->IsGroup(index));
        EXPECT_FALSE(document->HasLayerMask(index));
        EXPECT_FALSE(document->IsClippingMask(index));
        EXPECT_TRUE(document->GetClippingMasks(index).isEmpty());
        // There is no empty image to point at, so the caller gets a null pointer and has to check
        // for it.
        EXPECT_EQ(document->GetLayerImageForRead(index), nullptr);
        EXPECT_TRUE(document->GetLayerThumbnail(index, QSize(16, 16), true).isNull());

        EXPECT_FALSE(document->SetLayerVisible(index, false));
        EXPECT_FALSE(document->SetLayerName(index, QStringLiteral("x")));
        EXPECT_FALSE(document->SetLayerBlendMode(index, 3));
        EXPECT_FALSE(document->SetLayerLocks(index, 1));
        EXPECT_FALSE(document->SetMaskEnabled(index, false));
        EXPECT_FALSE(document->DeleteLayer(index));
        EXPECT_FALSE(document->DeleteLayerMask(index));
        // These setters return nothing, so their refusal shows in the unchanged table after the
        // loop.
        document->SetLayerColor(index, Qt::red);
        document->SetLayerPosition(index, QPoint(3, 3));
        document->TranslateLayer(index, QPoint(3, 3));
        document->TranslateMask(index, QPoint(3, 3));
        // The stray index is tried both as the layer to be grouped and as the group to go into.
        document->SetLayerGroup(index, 3, false);
        document->SetLayerGroup(1, index, false);
    }
    EXPECT_EQ(document->GetLayerCount(), 5u);
    EXPECT_EQ(document->GetLayerName(1) + document->GetLayerName(2) + document->GetLayerName(4), names);
    // L1 is still outside any group, which reads as 0, and L3 is still in the group at 3.
    EXPECT_EQ(document->GetLayerGroup(1), 0u);
    EXPECT_EQ(document->GetLayerGroup(4), 3u);
}
