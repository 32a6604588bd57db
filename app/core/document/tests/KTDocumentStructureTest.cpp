// Documents built through the interface: every layer kind, groups with
// members, clipping runs, masks, and the table order rules.

#include "DocumentTestSupport.h"

#include "GradientFillLayerData.h"
#include "SolidColorFillLayerData.h"
#include "VLPlatformPaths.h"
#include "VLTrigger.h"

#include <QDir>
#include <QFile>

#include <QSet>
#include <QtConcurrent>
#include <QSignalSpy>

namespace {

using Kind = KTDocumentInterface::LayerKind;

class KTDocumentStructureTest : public DocumentTest
{
};

TEST_F(KTDocumentStructureTest, NewDocumentHoldsOnlyTheCacheLayer)
{
    KTDocumentInterface* document = NewDocument(QSize());
    EXPECT_EQ(document->GetLayerCount(), 1u);
    EXPECT_EQ(document->GetLayerName(0), QStringLiteral("cache layer"));
    EXPECT_EQ(document->GetLayerType(0), int(Kind::RasterLayer));
    // QSize() is an invalid size with -1 for both sides. The document must report it as 0 by 0,
    // not pass the negative numbers on.
    EXPECT_EQ(document->GetDocumentSize(), QSize(0, 0));
    EXPECT_EQ(document->GetChannelCount(), 0u);
    EXPECT_EQ(document->GetNativeFormat(), KTDocumentInterface::RGBA32i);
    EXPECT_TRUE(document->IsStyleEnabled());
    EXPECT_TRUE(document->IsDynamicResolutionScalingEnabled());
    EXPECT_FALSE(document->IsInBlending());
    EXPECT_FALSE(document->GetLayerUID(0).isEmpty());
}

// A section no setValue writes ("[Debug/Extra]", by hand) sorts between
// "[Debug]" and its key: the first read of a fresh user.ini did not find the
// switch. (The test's settings folder is put back after it.)
TEST_F(KTDocumentStructureTest, TheDebugOutputSwitchIsReadBesideASectionUnderItsGroup)
{
    const QString folder = VLPlatformPaths::UserDataFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/user.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nVersion=2.4.0\n[Debug]\nOutput=1\n[Debug/Extra]\nLevel=2\n");
    file.close();
    // The file has to be written and closed before this call, because the switch must already be
    // found by the read that the new document relies on.
    KTDocumentInterface* document = NewDocument(QSize());
    EXPECT_TRUE(Concrete(document)->GetContainer().debugOutput);
}

// One document of every kind, built as a reader or the layers panel would.
TEST_F(KTDocumentStructureTest, EveryLayerKindTakesItsPlaceInTheTable)
{
    KTDocumentInterface* document = NewDocument();
    // A local of the test, so it would be destroyed while the document still held a session on it.
    // That is why the document is released by hand at the end instead of being left to the
    // fixture.
    RecordingAdjustment adjustment;
    ASSERT_TRUE(document->CreateBackgroundLayer(Filled(300, 200, 0xFFFFFFFF)));
    // After the image come the position, blend mode 13, opacity 0.5 and index 1. The checks on
    // entry 4 further down read the same values back.
    ASSERT_TRUE(document->InsertLayerWithImage("Photo", Filled(100, 50, 0xFF0000FF), QPoint(10, 20), 13, 0.5, 1));
    ASSERT_TRUE(document->InsertTextLayer("Title", 1));
    ASSERT_TRUE(document->InsertAdjustmentLayer("Levels", 1, &adjustment));
    ASSERT_TRUE(document->InsertFillLayer("Red", 1, 0, new SolidColorFillLayerData(Qt::red)));

    // Every insertion goes in at 1 and pushes the earlier ones down, so the table reads in reverse
    // order of creation: cache layer, Red, Levels, Title, Photo, background.
    const QList<int> kinds = {Kind::RasterLayer, Kind::ColorFillLayer, Kind::AdjustmentLayer, Kind::TextLayer,
                              Kind::RasterLayer, Kind::RasterLayer};
    ASSERT_EQ(document->GetLayerCount(), uint(kinds.size()));
    QSet<QString> uids;
    for (uint i = 0; i < document->GetLayerCount(); ++i) {
        EXPECT_EQ(document->GetLayerType(i), kinds[int(i)]) << i;
        uids.insert(document->GetLayerUID(i));
        // Entry 0 is the cache layer, which these defaults do not cover. Its UID is still
        // collected above.
        if (i > 0) {
            // New layers are visible, unlocked, unclipped, top level, opaque
            // (but the photo), normal, unlabelled.
            EXPECT_TRUE(document->IsLayerVisible(i)) << i;
            EXPECT_EQ(document->GetLayerLocks(i), 0u) << i;
            EXPECT_FALSE(document->IsClippingMask(i)) << i;
            EXPECT_EQ(document->GetLayerGroup(i), 0u) << i;
            EXPECT_EQ(document->GetLayerColor(i), QColor(Qt::transparent)) << i;
        }
    }
    // A set drops repeats, so equal sizes prove that no two entries share a UID, the cache layer
    // included.
    EXPECT_EQ(uids.size(), kinds.size());
    EXPECT_EQ(document->GetLayerName(4), QStringLiteral("Photo"));
    EXPECT_EQ(document->GetLayerRect(4), QRect(10, 20, 100, 50));
    EXPECT_EQ(document->GetLayerBlendMode(4), 13);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(4), 0.5);
    EXPECT_EQ(document->GetLayerName(5), QObject::tr("Background layer"));
    EXPECT_EQ(document->GetLayerRect(2), QRect(0, 0, 300, 200)); // adjustment: the canvas
    EXPECT_EQ(document->FindLayerByUID(document->GetLayerUID(3)), 3);
    // An unknown UID gives -1, which is why the result is compared as a signed number although
    // layer indices are unsigned elsewhere.
    EXPECT_EQ(document->FindLayerByUID("{none}"), -1);

    QColor color;
    ASSERT_TRUE(document->GetFillColor(1, color));
    EXPECT_EQ(color, QColor(Qt::red));
    KTRGBA32i pixel;
    EXPECT_FALSE(document->GetLayerPixel(1, QPoint(5, 5), pixel)); // fill layers have no pixel reader
    // Inserting the layer opened exactly one session. The size is asserted first because first()
    // on an empty list is not allowed.
    ASSERT_EQ(adjustment.open.size(), 1);
    EXPECT_TRUE(adjustment.attached.contains(adjustment.open.first()));
    // The layer lets go of its session with the document.
    KTDocumentFactory::Instance()->Release(document);
    EXPECT_TRUE(adjustment.open.isEmpty());
}

// Creation announces where the entry landed and asks for blending as the
// operation says.
TEST_F(KTDocumentStructureTest, CreationAnnouncesTheLandedIndexAndRequestsBlending)
{
    struct Case
    {
        const char* name;
        std::function<bool(KTDocumentInterface*)> create;
        // The index LayerCreated must carry. Each document starts with four entries (the cache
        // layer and L0 to L2), so an index past the end, such as 40, must land at 4 and be
        // announced as 4, not as 40.
        uint announced;
        // Whether the call must post a blending request. In the table below the blank layer and
        // the text layer post none, while the image, adjustment and fill layers do.
        bool blends;
    };
    RecordingAdjustment adjustment;
    // The cases keep their calls as functions, so each one can run later on a document of its own.
    // The adjustment is captured by reference and has to outlive the document that uses it.
    const QList<Case> cases = {
        {"InsertLayer at 1", [](KTDocumentInterface* d) { return d->InsertLayer("a", 1); }, 1, false},
        {"InsertLayer past the end", [](KTDocumentInterface* d) { return d->InsertLayer("a", 40); }, 4, false},
        {"InsertTextLayer past the end", [](KTDocumentInterface* d) { return d->InsertTextLayer("t", 9); }, 4, false},
        {"AddLayerFromImage", [](KTDocumentInterface* d) { return d->AddLayerFromImage("a", VLImageRGBA32(4, 4)); }, 4, true},
        {"InsertLayerWithImage past the end",
         [](KTDocumentInterface* d) { return d->InsertLayerWithImage("a", VLImageRGBA32(4, 4), {}, 0, 1.0, 77); }, 4, true},
        {"InsertAdjustmentLayer past the end",
         [&adjustment](KTDocumentInterface* d) { return d->InsertAdjustmentLayer("a", 12, &adjustment); }, 4, true},
        {"InsertFillLayer at 2",
         [](KTDocumentInterface* d) { return d->InsertFillLayer("f", 2, 0, new SolidColorFillLayerData(Qt::blue)); }, 2, true},
        {"AddLayerFromCMYKAImage",
         [](KTDocumentInterface* d) { return d->AddLayerFromCMYKAImage("c", VLImage<KTCMYKA, 128, 64>(3, 3)); }, 4, true},
    };
    for (const Case& c : cases) {
        KTDocumentInterface* document = NewDocument();
        for (int i = 0; i < 3; ++i)
            document->AddLayerFromImage(QStringLiteral("L%1").arg(i), VLImageRGBA32(8, 8));
        // Adding the three images posts requests too. They are taken out here so that the check
        // below sees what the tested call posted and nothing else.
        TakeRequests(document);
        // Connected after the three setup layers, so the single signal expected below can only
        // come from the tested call.
        QSignalSpy created(document, &KTDocumentInterface::LayerCreated);
        ASSERT_TRUE(c.create(document)) << c.name;
        ASSERT_EQ(created.size(), 1) << c.name;
        EXPECT_EQ(created.first().first().toUInt(), c.announced) << c.name;
        EXPECT_EQ(document->GetLayerCount(), 5u) << c.name;
        // A list holding one null rectangle means one request was posted. An empty list means none
        // was. The two must not be confused.
        EXPECT_EQ(TakeRequests(document), c.blends ? QList<QRect>{QRect()} : QList<QRect>{}) << c.name;
        // Released inside the loop, while the shared adjustment is still alive.
        KTDocumentFactory::Instance()->Release(document);
    }
}

TEST_F(KTDocumentStructureTest, InsertingAnImageAtTheCacheLayersPlaceIsRefused)
{
    KTDocumentInterface* document = NewDocument();
    QSignalSpy created(document, &KTDocumentInterface::LayerCreated);
    // The last argument is the index. Past-the-end numbers are moved to the end, but 0 is refused
    // outright, since the cache layer must stay first. A refusal leaves no trace: no entry, no
    // signal, no request.
    EXPECT_FALSE(document->InsertLayerWithImage("x", Filled(4, 4, 0xFF00FF00), {}, 0, 1.0, 0));
    EXPECT_EQ(document->GetLayerCount(), 1u);
    EXPECT_EQ(document->GetLayerName(0), QStringLiteral("cache layer"));
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

TEST_F(KTDocumentStructureTest, BackgroundLayerBringsTheImagesProfileAndExif)
{
    KTDocumentInterface* document = NewDocument();
    VLImageRGBA32 image = Filled(20, 10, 0xFF112233);
    // One default element is enough, as only the number of elements is compared after the
    // background layer is made.
    image.SetEXIF({VLEXIFElement()});
    QSignalSpy created(document, &KTDocumentInterface::LayerCreated);
    ASSERT_TRUE(document->CreateBackgroundLayer(image));
    // The background layer takes no index from the caller. In a fresh document it lands at 1,
    // directly after the cache layer.
    EXPECT_EQ(created.first().first().toUInt(), 1u);
    EXPECT_EQ(document->GetExif().size(), 1);
}

TEST_F(KTDocumentStructureTest, AdjustmentThatMayNotBeALayerGetsNoSession)
{
    KTDocumentInterface* document = NewDocument();
    // The flags given here replace the ones that would let it serve as a layer. The insertion
    // below still succeeds and makes an adjustment entry, but with a null adjustment and no open
    // session.
    RecordingAdjustment dialogOnly(VLAdjustment::HasDialog);
    ASSERT_TRUE(document->InsertAdjustmentLayer("Curves", 1, &dialogOnly));
    EXPECT_TRUE(dialogOnly.open.isEmpty());
    // Has to be an assertion that ends the test, because the next line dereferences the same
    // pointer.
    ASSERT_NE(Entry(document, 1).AsAdjustment(), nullptr);
    EXPECT_EQ(Entry(document, 1).AsAdjustment()->adjustment, nullptr);
}

// Readers fill documents on pool threads. The triggers of an adjustment
// layer made there were refused their parent (the document is on the GUI
// thread) and stayed unowned on a thread that ends.
TEST_F(KTDocumentStructureTest, AnAdjustmentLayerMadeOnAPoolThreadGivesItsTriggersToTheDocument)
{
    KTDocumentInterface* document = NewDocument();
    RecordingAdjustment adjustment;
    bool inserted = false;
    // Waiting here keeps the captured locals alive for as long as the task runs, and lets inserted
    // be read afterwards without a race.
    QtConcurrent::run([&] { inserted = document->InsertAdjustmentLayer("Levels", 1, &adjustment); }).waitForFinished();
    ASSERT_TRUE(inserted);
    // findChildren walks the object tree, so a trigger without a parent would not show up. Finding
    // all three therefore proves ownership. Qt also refuses a parent living on another thread,
    // which makes the thread check below part of the same rule.
    const QList<VLTrigger*> triggers = document->findChildren<VLTrigger*>();
    ASSERT_EQ(triggers.size(), 3);
    for (VLTrigger* trigger : triggers)
        EXPECT_EQ(trigger->thread(), document->thread());
    // The layer lets go of its session with the document, before the
    // adjustment goes.
    KTDocumentFactory::Instance()->Release(document);
}

TEST_F(KTDocumentStructureTest, ChannelsAppendPastTheEndAndAnnounceTheirRow)
{
    KTDocumentInterface* document = NewDocument();
    QSignalSpy inserted(document, &KTDocumentInterface::ChannelInserted);
    // Channels have no counterpart to the cache layer, so rows start at 0. Index 5 in an empty
    // table becomes row 0.
    ASSERT_TRUE(document->InsertChannel("Alpha 1", 5));
    ASSERT_TRUE(document->AddChannel("Alpha 2", Filled(4, 4, 0xFF000000)));
    // Inserting at 0 is allowed here, unlike for layers, and pushes the other two down. The rows
    // are then Alpha 0, Alpha 1, Alpha 2.
    ASSERT_TRUE(document->InsertChannelWithImage("Alpha 0", Filled(2, 2, 0xFFFFFFFF), 0));
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted[0].first().toUInt(), 0u);
    EXPECT_EQ(inserted[1].first().toUInt(), 1u);
    EXPECT_EQ(inserted[2].first().toUInt(), 0u);
    EXPECT_EQ(document->GetChannelName(0), QStringLiteral("Alpha 0"));
    EXPECT_EQ(document->GetChannelName(2), QStringLiteral("Alpha 2"));
    // The image moves along with its channel: Alpha 2 was added as row 1 with a 4 by 4 image and
    // is now row 2.
    EXPECT_EQ(document->GetChannelRect(2), QRect(0, 0, 4, 4));
    EXPECT_TRUE(document->DeleteChannel(1));
    EXPECT_FALSE(document->DeleteChannel(9));
    EXPECT_EQ(document->GetChannelCount(), 2u);
}

// Channel numbers too large for the table, as a damaged undo file may give:
// a new channel is appended, every other operation answers as for any bad
// number and the table stays whole.
TEST_F(KTDocumentStructureTest, ChannelNumbersFarPastTheEndChangeNoOtherChannel)
{
    KTDocumentInterface* document = NewDocument();
    ASSERT_TRUE(document->InsertChannel("Alpha 0", 0));
    QSignalSpy inserted(document, &KTDocumentInterface::ChannelInserted);
    // Both numbers turn negative when converted to a 32-bit int (the second becomes -2), so a
    // check made after such a conversion, asking merely whether the index is below the count,
    // would let them through.
    for (uint far : {0x80000000u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(far);
        ASSERT_TRUE(document->InsertChannelWithImage("Far", Filled(2, 2, 0xFF000000), far));
        ASSERT_EQ(document->GetChannelCount(), 2u);
        EXPECT_EQ(document->GetChannelName(1), QStringLiteral("Far"));
        // Taking the signal out of the spy leaves it empty for the next number.
        EXPECT_EQ(inserted.takeLast().first().toUInt(), 1u);
        EXPECT_FALSE(document->SetChannelName(far, "Renamed"));
        // Returns nothing, so its lack of effect shows later, when the rectangle of row 1 is still
        // found at 0, 0.
        document->SetChannelPosition(far, QPoint(3, 3));
        EXPECT_TRUE(document->GetChannelName(far).isEmpty());
        EXPECT_TRUE(document->GetChannelRect(far).isNull());
        EXPECT_TRUE(document->GetChannelThumbnail(far, QSize(8, 8)).isNull());
        EXPECT_EQ(document->GetChannelImage(far), nullptr);
        EXPECT_EQ(document->GetChannelImageForRead(far), nullptr);
        // Neither call gives an answer to check. The point is that both return and that the calls
        // after them still reach the table and its channels.
        document->LockChannelForWrite(far);
        document->UnlockChannel(far);
        EXPECT_FALSE(document->DeleteChannel(far));
        EXPECT_EQ(document->GetChannelName(0), QStringLiteral("Alpha 0"));
        EXPECT_EQ(document->GetChannelRect(1), QRect(0, 0, 2, 2));
        // Back to one channel, so that the next number meets the same starting table and the count
        // of 2 holds again.
        ASSERT_TRUE(document->DeleteChannel(1));
    }
}

// ---- groups -----------------------------------------------------------

// Layers 1..4 raster; group "Outer" made of 1, 2 with a nested group of 3.
class KTDocumentGroupTest : public DocumentTest
{
protected:
    // Every layer goes in at 1, beginning with L4 and ending with L1, so the name matches the
    // index afterwards: L1 at 1 down to L4 at 4, with the cache layer at 0.
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        for (int i = 0; i < 4; ++i)
            document->InsertLayer(QStringLiteral("L%1").arg(4 - i), 1);
        // Tests compare the whole list of requests, so it has to start out empty.
        TakeRequests(document);
    }
    // Made anew by SetUp for each test. Tests that need several documents create their own beside
    // it.
    KTDocumentInterface* document = nullptr;
};

TEST_F(KTDocumentGroupTest, GroupFromLayersAnnouncesTheRowAndLabelsItsMembers)
{
    // L2 gets a label before the grouping, so that the test can tell a member that inherits the
    // group's colour from one that keeps its own.
    Entry(document, 2).layer->colorLabel = Qt::green;
    QSignalSpy created(document, &KTDocumentInterface::GroupFromLayersCreated);
    ASSERT_TRUE(document->CreateGroupFromLayers("G", 100, Qt::red, 0.75, {1, 2}, 1));
    ASSERT_EQ(created.size(), 1);
    // The signal names the members by their indices before the change. In the table they have
    // moved on to 2 and 3, because the group took place 1.
    EXPECT_EQ(created.first()[0].value<QList<uint>>(), (QList<uint>{1, 2}));
    // A row, not a table index: it leaves out the cache layer, so the group at index 1 is
    // announced as row 0.
    EXPECT_EQ(created.first()[1].toInt(), 0);
    EXPECT_EQ(created.first()[2].value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});

    // The group sits at 1, its members follow it.
    ASSERT_EQ(document->GetLayerCount(), 6u);
    EXPECT_TRUE(document->IsGroup(1));
    // This call also counts without the cache layer, so 0 asks about the group at index 1. IsGroup
    // one line up takes the table index. Mixing the two asks about the neighbouring layer.
    EXPECT_TRUE(document->IsPassThroughGroup(0));
    EXPECT_EQ(document->GetLayerBlendMode(1), 100);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 0.75);
    EXPECT_EQ(document->GetLayerGroup(2), 1u);
    EXPECT_EQ(document->GetLayerGroup(3), 1u);
    // 0 stands for top level. It can do so because the cache layer at index 0 is never a group.
    EXPECT_EQ(document->GetLayerGroup(4), 0u);
    EXPECT_EQ(document->GetLayerColor(2), QColor(Qt::red));   // had none
    EXPECT_EQ(document->GetLayerColor(3), QColor(Qt::green)); // keeps its own
    EXPECT_EQ(document->GetGroupLayerCount(1), 2u);
    // Members are listed from the bottom of the group upward, so the higher index comes first.
    EXPECT_EQ(document->GetGroupMembers(1), (QList<uint>{3, 2}));
}

TEST_F(KTDocumentGroupTest, NestedGroupsCountMembersAtEveryDepth)
{
    // The inner group is made first. The outer one then takes the group entry and its member along
    // as ordinary entries of its selection.
    ASSERT_TRUE(document->CreateGroupFromLayers("Inner", 0, Qt::transparent, 1.0, {3}, 3));
    // 1 L1, 2 L2, 3 Inner, 4 L3, 5 L4
    ASSERT_TRUE(document->CreateGroupFromLayers("Outer", 0, Qt::transparent, 1.0, {2, 3, 4}, 2));
    // 1 L1, 2 Outer, 3 L2, 4 Inner, 5 L3, 6 L4
    EXPECT_FALSE(document->IsPassThroughGroup(1));
    // Counts through all depths: L2, Inner and L3. GetGroupMembers lists direct members, so L3 is
    // missing there and the list has two entries.
    EXPECT_EQ(document->GetGroupLayerCount(2), 3u);
    EXPECT_EQ(document->GetGroupMembers(2), (QList<uint>{4, 3}));
    EXPECT_EQ(document->GetLayerGroup(5), 4u);
    EXPECT_EQ(document->GetLayerGroup(4), 2u);
    EXPECT_EQ(document->GetGroupLayerCount(1), 0u); // not a group

    // Hidden inner group inside a visible outer group.
    Entry(document, 4).layer->flags &= ~uint(KTDocumentInterface::FlagVisible);
    // The answer depends on the groups above a layer. L3 sits in the hidden Inner and fails, L2
    // has only the visible Outer above it, and L4 has no group at all, which counts as visible.
    EXPECT_FALSE(document->IsGroupChainVisible(5));
    EXPECT_TRUE(document->IsGroupChainVisible(3));
    EXPECT_TRUE(document->IsGroupChainVisible(6));

    QSignalSpy collapsed(document, &KTDocumentInterface::GroupCollapsed);
    document->SetGroupCollapsed(2, true);
    EXPECT_EQ(collapsed.size(), 1);
    EXPECT_TRUE(document->IsGroupCollapsed(2));
    // L3 is two levels down and its own group is not collapsed. The answer must come from walking
    // up to Outer.
    EXPECT_TRUE(document->IsInCollapsedGroup(5));
    EXPECT_FALSE(document->IsInCollapsedGroup(6));

    // Dissolving the inner group moves its member into the outer group.
    QSignalSpy ungrouped(document, &KTDocumentInterface::Ungrouped);
    // Making the two groups posted requests of its own. Without this the comparison after Ungroup
    // would find more than one.
    TakeRequests(document);
    document->Ungroup(4);
    EXPECT_EQ(ungrouped.size(), 1);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
    // The group entry itself is gone, so seven entries become six and L3 slides up from 5 to 4.
    ASSERT_EQ(document->GetLayerCount(), 6u);
    EXPECT_EQ(document->GetLayerName(4), QStringLiteral("L3"));
    EXPECT_EQ(document->GetLayerGroup(4), 2u);
    EXPECT_EQ(document->GetGroupLayerCount(2), 2u);
}

TEST_F(KTDocumentGroupTest, SetLayerGroupFollowsTheLabelRulesAndAlwaysAnnounces)
{
    ASSERT_TRUE(document->CreateGroupFromLayers("G", 100, Qt::red, 1.0, {1}, 1));
    // 1 G, 2 L1, 3 L2, 4 L3, 5 L4
    Entry(document, 4).layer->colorLabel = Qt::green;
    QSignalSpy changed(document, &KTDocumentInterface::GroupChanged);
    document->SetLayerGroup(3, 1, false);
    document->SetLayerGroup(4, 2, false); // a member: its group is the target
    document->SetLayerGroup(5, 0, false); // top level already
    // The last argument makes the call quiet: the layer moves but no signal is sent, so three
    // signals come out of four calls.
    document->SetLayerGroup(5, 1, true);
    EXPECT_EQ(changed.size(), 3);
    // The third signal belongs to the call that changed nothing. A loud call announces itself even
    // when the layer is already where it was asked to go.
    EXPECT_EQ(changed[2][0].toUInt(), 5u);
    EXPECT_EQ(changed[2][1].toUInt(), 0u);
    // L2 had no label and takes the red of the group, while L3 keeps its green, the same rule as
    // when a group is created.
    EXPECT_EQ(document->GetLayerColor(3), QColor(Qt::red));
    EXPECT_EQ(document->GetLayerColor(4), QColor(Qt::green));
    EXPECT_EQ(document->GetLayerGroup(4), 1u);
    EXPECT_EQ(document->GetLayerGroup(5), 1u);
    // The flag and the parent must change together, in quiet calls too. The step below moves the
    // layer out again and expects the flag to be cleared.
    EXPECT_TRUE(Entry(document, 5).layer->flags & KTDocumentInterface::FlagInGroup);
    document->SetLayerGroup(5, 0, true);
    EXPECT_FALSE(Entry(document, 5).layer->flags & KTDocumentInterface::FlagInGroup);
}

// A group put into itself, or into a group it holds, would close its chain of
// parents into a circle: the request is refused, nothing changes and nothing
// is announced, quiet or not.
TEST_F(KTDocumentGroupTest, AGroupNeverGoesIntoItselfOrIntoAGroupItHolds)
{
    // Both numbers are indices into the table built inside the loop, where Outer is 2 and Inner is
    // 4.
    struct Case
    {
        uint index;
        uint groupIndex; // a group, or a member standing for its group
        const char* what;
    };
    const Case cases[] = {
        {2, 2, "the outer group into itself"},
        {2, 3, "the outer group into the group of its member"},
        {2, 4, "the outer group into its inner group"},
        {2, 5, "the outer group into the group of its inner group's member"},
        {4, 4, "the inner group into itself"},
        {4, 5, "the inner group into the group of its member"},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            // Every combination gets a fresh document, so a move that wrongly went through could
            // not disturb the next case.
            KTDocumentInterface* d = NewDocument();
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(d->InsertLayer(QStringLiteral("L%1").arg(4 - i), 1));
            ASSERT_TRUE(d->CreateGroupFromLayers("Inner", 0, Qt::blue, 1.0, {3}, 3));
            ASSERT_TRUE(d->CreateGroupFromLayers("Outer", 0, Qt::red, 1.0, {2, 3, 4}, 2));
            // 1 L1, 2 Outer, 3 L2, 4 Inner, 5 L3, 6 L4
            const QList<uint> groups = {0, 0, 0, 2, 2, 4, 0};
            QSignalSpy changed(d, &KTDocumentInterface::GroupChanged);
            d->SetLayerGroup(c.index, c.groupIndex, quiet);
            // Compares the parent of every entry but the cache layer, not just the one moved, so
            // that damage elsewhere in the tree shows as well.
            for (uint i = 1; i < d->GetLayerCount(); ++i)
                EXPECT_EQ(d->GetLayerGroup(i), groups[int(i)]) << c.what << ", layer " << i;
            EXPECT_EQ(Entry(d, 2).layer->parentGroup, nullptr) << c.what;
            EXPECT_FALSE(Entry(d, 2).layer->flags & KTDocumentInterface::FlagInGroup) << c.what;
            EXPECT_TRUE(changed.isEmpty()) << c.what;
            // Joining a group can hand over its label, so unchanged colours show that the refusal
            // comes before any relabelling. Inner kept its blue when Outer took it in.
            EXPECT_EQ(d->GetLayerColor(2), QColor(Qt::red)) << c.what;
            EXPECT_EQ(d->GetLayerColor(4), QColor(Qt::blue)) << c.what;
            KTDocumentFactory::Instance()->Release(d);
        }
    }
}

// ---- clipping ---------------------------------------------------------

TEST_F(KTDocumentGroupTest, ClippingRunsRestOnTheirBaseAndReleaseDownward)
{
    QSignalSpy created(document, &KTDocumentInterface::ClippingMaskCreated);
    // Layer 2 rests on 3. Layer 1 lies on 2, which is itself clipped, so it skips it and rests on
    // 3 too. All layers of a run share one unclipped base.
    ASSERT_TRUE(document->CreateClippingMasks({1, 2}));
    EXPECT_EQ(created.size(), 2);
    EXPECT_EQ(document->GetClippingMaskLayers(), (QList<uint>{1, 2}));
    EXPECT_EQ(Entry(document, 1).layer->clipBase, Entry(document, 3).layer);
    EXPECT_EQ(Entry(document, 2).layer->clipBase, Entry(document, 3).layer);
    // The link is kept twice, between the layers and between their images. Code that changes one
    // has to change the other, or table and drawing disagree.
    EXPECT_EQ(Entry(document, 1).AsRaster()->image.GetClipBase(), &Entry(document, 3).AsRaster()->image);
    EXPECT_FALSE(document->CreateClippingMasks({}));
    // The table ends at 4, so index 5 names no layer and the call fails like the empty selection
    // does.
    EXPECT_FALSE(document->CreateClippingMasks({5}));
    TakeRequests(document);

    QSignalSpy released(document, &KTDocumentInterface::ClippingMaskReleased);
    // Layer 1 reached its base across layer 2, so releasing 2 releases 1 as well. The result is
    // sorted by index, whereas the signals start at the requested layer and go on to the one above
    // it.
    EXPECT_EQ(document->ReleaseClippingMasks({2}), (QList<uint>{1, 2}));
    ASSERT_EQ(released.size(), 2);
    EXPECT_EQ(released[0].first().toUInt(), 2u);
    EXPECT_EQ(released[1].first().toUInt(), 1u);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
    EXPECT_TRUE(document->GetClippingMaskLayers().isEmpty());
    // A released layer draws unclipped.
    EXPECT_FALSE(Entry(document, 1).AsRaster()->image.IsClipLinkOn());
    EXPECT_EQ(Entry(document, 1).layer->clipBase, nullptr);

    // Layer 3 was a base and 4 was never clipped. With nothing to release, no request is posted
    // either.
    EXPECT_TRUE(document->ReleaseClippingMasks({3, 4}).isEmpty());
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

// When a base becomes clipped itself, the layers resting on it must be moved to its new base.
// Otherwise layer 1 would still point at layer 2, which is no longer the bottom of a run.
TEST_F(KTDocumentGroupTest, ANewClippingMaskOverAClippedLayerJoinsItsBase)
{
    ASSERT_TRUE(document->CreateClippingMasks({3}));       // 3 on 4
    ASSERT_TRUE(document->CreateClippingMasks({1}));       // 1 on 2
    ASSERT_TRUE(document->CreateClippingMasks({2}));       // 2 joins 4, and 1 with it
    for (uint i : {1u, 2u, 3u})
        EXPECT_EQ(Entry(document, i).layer->clipBase, Entry(document, 4).layer) << i;
}

TEST_F(KTDocumentGroupTest, LayerMaskSetsTheMaskBitsAndAnnouncesItsType)
{
    QSignalSpy created(document, &KTDocumentInterface::LayerMaskCreated);
    ASSERT_TRUE(document->CreateLayerMask(2, Filled(8, 8, 0xFF000000), false));
    // The cache layer takes no mask and neither does an index past the end. Both refusals stay
    // silent, as the single signal and the single request below show.
    EXPECT_FALSE(document->CreateLayerMask(0, VLImageRGBA32(1, 1), true));
    EXPECT_FALSE(document->CreateLayerMask(9, VLImageRGBA32(1, 1), true));
    ASSERT_EQ(created.size(), 1);
    EXPECT_FALSE(created.first()[1].toBool());
    EXPECT_TRUE(document->HasLayerMask(2));
    EXPECT_TRUE(document->IsMaskEnabled(2));
    // Starts as the opposite of the expected value, so the check passes only if the call really
    // wrote to it.
    bool type = true;
    ASSERT_TRUE(document->GetMaskType(2, type));
    EXPECT_FALSE(type);
    EXPECT_EQ(document->GetMaskRect(2), QRect(0, 0, 8, 8));
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
}

// ---- order ------------------------------------------------------------

TEST(KTLayerContainerOrderTest, MoveOrdersPlaceTheSelectionAsOneBlock)
{
    struct Case
    {
        QList<int> selection;
        int target;
        bool after;
        // Reads as old indices in their new places: {0, 3, 1, 2, 4} puts the former entry 3 at
        // place 1.
        QList<int> expected;
    };
    // In the first case 1 and 2 are taken out, leaving 0, 3, 4, and go back in as a block after 3,
    // giving 0, 3, 1, 2, 4. In the last case index 0 drops out, the selection is empty and the
    // order stays as it was.
    const QList<Case> cases = {
        {{1, 2}, 3, true, {0, 3, 1, 2, 4}},
        {{1, 2}, 3, false, {0, 1, 2, 3, 4}},
        {{4}, 2, false, {0, 1, 4, 2, 3}},
        {{2, 2, 2}, 4, true, {0, 1, 3, 4, 2}},  // repeats count once
        {{0, 9, 3}, 1, false, {0, 3, 1, 2, 4}}, // index 0 and strangers drop out
        {{3}, 0, false, {0, 3, 1, 2, 4}},       // never above entry 1
        {{0}, 3, true, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The order is passed in as the identity and changed in place, so a move without effect
        // leaves it readable as "nothing moves".
        QList<int> order = {0, 1, 2, 3, 4};
        if (c.after)
            KTLayerContainer::BuildMoveAfterOrder(c.selection, c.target, order);
        else
            KTLayerContainer::BuildMoveBeforeOrder(c.selection, c.target, order);
        EXPECT_EQ(order, c.expected) << c.target;
    }
}

TEST(KTLayerContainerOrderTest, OnlyExactPermutationsKeepingTheCacheLayerFirstApply)
{
    KTLayerTable table;
    // The pointers are made-up addresses that serve as distinct marks. They must never be
    // dereferenced, so ApplyLayerOrder may move entries but not look into the layers.
    for (int i = 0; i < 4; ++i)
        table.append({KTLayerKindRaster, reinterpret_cast<KTLayer*>(quintptr(0x1000 + i))});
    const KTLayerTable before = table;
    auto same = [&before](const KTLayerTable& t) {
        for (int i = 0; i < t.size(); ++i)
            if (t[i].layer != before[i].layer)
                return false;
        return true;
    };
    // In turn: no change at all, one entry short, 1 twice and 3 missing, the cache layer moved, an
    // index too high, and a negative one. The table must be untouched after each, so checking has
    // to come before moving.
    for (const QList<int>& refused : QList<QList<int>>{{0, 1, 2, 3}, {0, 1, 2}, {0, 1, 1, 2}, {1, 0, 2, 3},
                                                        {0, 1, 2, 7}, {0, 3, 2, -1}}) {
        EXPECT_FALSE(KTLayerContainer::ApplyLayerOrder(table, refused));
        EXPECT_TRUE(same(table));
    }
    EXPECT_TRUE(KTLayerContainer::ApplyLayerOrder(table, {0, 3, 1, 2}));
    EXPECT_EQ(table[1].layer, before[3].layer);
    EXPECT_EQ(table[2].layer, before[1].layer);
    EXPECT_EQ(table[3].layer, before[2].layer);
}

TEST_F(KTDocumentGroupTest, MovesAndSequencesAnnounceTheNewOrder)
{
    // Appended as the last entry, so that the orders below cover six entries, 0 to 5.
    document->InsertLayer("L5", 5);
    QSignalSpy sequence(document, &KTDocumentInterface::LayersSequenceChanged);
    const QString uid3 = document->GetLayerUID(3);
    ASSERT_TRUE(document->MoveLayersAfter(3, {1, 2}));
    // The signal carries the old indices in their new order. The former entry 3 now leads at 1,
    // which the UID check confirms.
    EXPECT_EQ(sequence.last().first().value<QList<uint>>(), (QList<uint>{0, 3, 1, 2, 4, 5}));
    EXPECT_EQ(document->GetLayerUID(1), uid3);
    // Indices refer to the table as the first move left it, not to the original one.
    ASSERT_TRUE(document->MoveLayersBefore(3, {4}));
    EXPECT_EQ(sequence.last().first().value<QList<uint>>(), (QList<uint>{0, 1, 2, 4, 3, 5}));
    // Nothing may be moved after the cache layer through this call. The refusal adds neither a
    // signal nor a request to the two that the successful moves produced.
    EXPECT_FALSE(document->MoveLayersAfter(0, {1}));
    EXPECT_EQ(sequence.size(), 2);
    EXPECT_EQ(TakeRequests(document), (QList<QRect>{QRect(), QRect()}));

    // The length is right, but 1 appears twice and 5 is missing. The next two are a moved cache
    // layer and an order that changes nothing, which also counts as failure.
    EXPECT_FALSE(document->SetLayersSequence({0, 1, 1, 2, 3, 4}));
    EXPECT_FALSE(document->SetLayersSequence({1, 0, 2, 3, 4, 5}));
    EXPECT_FALSE(document->SetLayersSequence({0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(document->SetLayersSequence({0, 5, 4, 3, 2, 1}));
    EXPECT_EQ(sequence.size(), 3);
    EXPECT_EQ(document->GetLayerName(0), QStringLiteral("cache layer"));
}

// ---- pixels -----------------------------------------------------------

TEST_F(KTDocumentGroupTest, LayerPixelsAreReadAtCanvasPoints)
{
    VLImageRGBA32 image = Filled(4, 4, 0xFF000000);
    // The image's own corner gets a colour of its own. With the layer placed at 10, 20, canvas
    // point 10, 20 has to read exactly this pixel.
    image.SetPixel(0, 0, 0xFF123456);
    ASSERT_TRUE(document->InsertLayerWithImage("P", image, QPoint(10, 20), 0, 1.0, 1));
    KTRGBA32i pixel;
    ASSERT_TRUE(document->GetLayerPixel(1, QPoint(10, 20), pixel));
    EXPECT_EQ(quint32(pixel), 0xFF123456u);
    EXPECT_FALSE(document->GetLayerPixel(1, QPoint(9, 20), pixel));
    EXPECT_FALSE(document->GetLayerPixel(1, QPoint(10, 19), pixel));
    // Four pixels from x = 10 end at 13, so 14 is the first column outside.
    EXPECT_FALSE(document->GetLayerPixel(1, QPoint(14, 20), pixel));
    EXPECT_FALSE(document->GetLayerPixel(40, QPoint(0, 0), pixel));
    // P took index 1 and pushed L1 to 2, so the new group stands at 2. A group has no pixels of
    // its own to read.
    ASSERT_TRUE(document->CreateGroupFromLayers("G", 100, Qt::red, 1.0, {2}, 2));
    EXPECT_FALSE(document->GetLayerPixel(2, QPoint(0, 0), pixel));
}

} // namespace

namespace {

// Signals come first, once the locks are released (a receiver may read the
// document), and the blending request last.
TEST_F(KTDocumentGroupTest, SignalsPrecedeTheBlendingRequestAndFindTheTableUnlocked)
{
    QStringList events;
    // Notes how many layers a receiver sees and how many requests have been posted by the time the
    // signal arrives.
    auto record = [&](const QString& name) {
        // Reading the table here would dead-lock if the table lock were held.
        events << QStringLiteral("%1 layers=%2 requests=%3")
                      .arg(name)
                      .arg(document->GetLayerCount())
                      .arg(Thread(document)->GetPostedRects().size());
    };
    // Connected without a receiver object, so the function runs directly inside the emitting call.
    // That is what makes the noted counts describe the moment of the signal.
    QObject::connect(document, &KTDocumentInterface::LayerCreated, [&](uint i) { record(QStringLiteral("created %1").arg(i)); });
    QObject::connect(document, &KTDocumentInterface::GroupFromLayersCreated,
                     [&](QList<uint>, int row, QColor) { record(QStringLiteral("group row %1").arg(row)); });
    QObject::connect(document, &KTDocumentInterface::ClippingMaskCreated, [&](uint i) { record(QStringLiteral("clip %1").arg(i)); });
    QObject::connect(document, &KTDocumentInterface::LayerMaskCreated,
                     [&](uint i, bool) { record(QStringLiteral("mask %1").arg(i)); });

    ASSERT_TRUE(document->AddLayerFromImage("A", VLImageRGBA32(4, 4)));
    ASSERT_TRUE(document->CreateGroupFromLayers("G", 100, Qt::red, 1.0, {1, 2}, 1));
    ASSERT_TRUE(document->CreateClippingMasks({3}));
    ASSERT_TRUE(document->CreateLayerMask(4, VLImageRGBA32(2, 2), true));
    // No request is taken out in between, so each count equals the number of earlier calls: 0, 1,
    // 2, 3. A request posted before its own signal would raise it by one.
    EXPECT_EQ(events, (QStringList{"created 5 layers=6 requests=0", "group row 0 layers=7 requests=1",
                                   "clip 3 layers=7 requests=2", "mask 4 layers=7 requests=3"}));
    EXPECT_EQ(TakeRequests(document).size(), 4);
}

} // namespace
