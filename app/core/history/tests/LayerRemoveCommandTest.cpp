// Removing layers under undo: every kind of layer comes back through the
// undo file exactly as it was, composite included; clipping masks, lock
// bits, group membership and the panel's selection are put back; damaged
// records are refused; an exception leaves blending running.
#include "KestLayerFixture.h"

#include "KestDocumentSnapshot.h"
#include "KestUndoFileTesting.h"
#include "LayerDataItem.h"
#include "LayerRemoveCommand.h"
#include "LayerRemoveCommandData.h"

#include <VLStandInAdjustment.h>

namespace {

class LayerRemoveTest : public KestLayerFixture
{
protected:
    void Remove(const QList<unsigned int>& indices, bool ungroup = false)
    {
        auto* data = new LayerRemoveCommandData(selection.get());
        for (unsigned int index : indices)
            data->AddLayerInfo(index, document);
        auto* command = new LayerRemoveCommand(document, true);
        command->SetNeedUngroup(ungroup);
        Push(command, data);
    }

    QStringList Names() const
    {
        QStringList names;
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            names << document->GetLayerName(i);
        return names;
    }

    // Five raster layers "L1" to "L5", each with a mask, a label and locks.
    void BuildFive()
    {
        for (int i = 5; i >= 1; --i) {
            ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L%1").arg(i), PatternImage(50, 40, quint32(i)),
                                                       QPoint(i * 10, i * 5), uint(i), 1.0 - i * 0.1, 1));
            ASSERT_TRUE(document->CreateLayerMask(1, RampMask(30, 20 + i), i % 2 == 0));
            document->SetMaskPosition(1, QPoint(i, -i));
            document->SetLayerColor(1, QColor(i * 40, 0, 0));
            document->SetLayerLocks(1, uint(i) & KTDocumentInterface::FlagLockBits);
        }
        document->SetDocumentState(0);
    }
};

} // namespace

// One layer of every kind (raster, clipped raster, text with every setting,
// adjustment with its session, pass-through group with a solid and a
// gradient fill, masks, locks, labels, a hidden layer) removed together:
// undo through the undo file gives every property and the composite back
// bit for bit, and the panel shows the rows selected before.
TEST_F(LayerRemoveTest, EveryKindComesBackBitForBit)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const VLImageRGBA32 composite = document->GetFlattenedImage();
    Select({1, 3});

    Remove({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(document->GetLayerCount(), 1u);
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_TRUE(SelectedRows().isEmpty());

    for (int pass = 0; pass < 2; ++pass) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << "pass " << pass;
        EXPECT_TRUE(document->GetFlattenedImage() == composite) << "pass " << pass;
        EXPECT_EQ(SelectedRows(), QList<int>({1, 3}));
        EXPECT_EQ(document->GetDocumentState(), 0);
        Flush();
        stack->redo();
        EXPECT_EQ(document->GetLayerCount(), 1u);
        EXPECT_EQ(document->GetDocumentState(), 1);
    }

    // The composite compared above depends on the session brought back.
    stack->undo();
    QString session;
    ASSERT_TRUE(document->GetAdjustmentID(4, session));
    adjustment.SetParameter(session, KestTestAdjustment::Level, 0);
    EXPECT_FALSE(document->GetFlattenedImage() == composite);
}

// Layers 2 and 4 of five: they come back at 2 and 4 with everything they
// had; undo and redo alternate between the two panel selections.
TEST_F(LayerRemoveTest, LayersComeBackAtTheirIndicesAndTheSelectionFollows)
{
    BuildFive();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    Select({1, 3});
    Remove({4, 2});
    EXPECT_EQ(Names(), QStringList({"L1", "L3", "L5"}));
    Select({2});

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(SelectedRows(), QList<int>({1, 3}));
    Flush();
    stack->redo();
    EXPECT_EQ(Names(), QStringList({"L1", "L3", "L5"}));
    EXPECT_EQ(SelectedRows(), QList<int>({2}));
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({1, 3}));
}

// Removing the base of two clipping masks: the masks are evaluated again
// after the removal; undo makes every former clipping mask one again.
TEST_F(LayerRemoveTest, ClippingMasksAreEvaluatedAgainAndRestored)
{
    BuildFive();
    ASSERT_TRUE(document->CreateClippingMasks({1, 2}));
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    ASSERT_EQ(document->GetClippingMaskLayers(), QList<uint>({1, 2}));

    Remove({3});
    EXPECT_EQ(Names(), QStringList({"L1", "L2", "L4", "L5"}));
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetClippingMaskLayers(), QList<uint>({1, 2}));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// With ungrouping, a removed group is dissolved and its members stay; undo
// brings the group back with its members in it.
TEST_F(LayerRemoveTest, UngroupingDissolvesTheGroupAndUndoRegroups)
{
    BuildFive();
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, QColor(Qt::yellow), 0.8, {2, 3}, 2));
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    ASSERT_EQ(Names(), QStringList({"L1", "G", "L2", "L3", "L4", "L5"}));

    Remove({2}, true);
    EXPECT_EQ(Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
    EXPECT_EQ(document->GetLayerGroup(2), 0u);
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// A removal that names only a group takes the layers inside it along (the
// document deletes them with it) and brings them back on undo.
TEST_F(LayerRemoveTest, AGroupRemovedAloneComesBackWithItsMembers)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    Remove({5});
    EXPECT_EQ(document->GetLayerCount(), 6u);
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    Flush();
    stack->redo();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// A command with no records changes no layer and still steps the state; a
// foreign data object changes nothing.
TEST_F(LayerRemoveTest, NoRecordsStepTheStateOnly)
{
    BuildFive();
    Push(new LayerRemoveCommand(document, true), new LayerRemoveCommandData(nullptr));
    EXPECT_EQ(document->GetLayerCount(), 6u);
    EXPECT_EQ(document->GetDocumentState(), 1);
    stack->undo();
    EXPECT_EQ(document->GetLayerCount(), 6u);
    EXPECT_EQ(document->GetDocumentState(), 0);

    LogCapture log;
    LayerRemoveCommand command(nullptr, true);
    LayerRemoveCommandData data(nullptr);
    command.redoExec(&data);
    EXPECT_TRUE(log.Has(QStringLiteral("Wrong document.")));
    LayerRemoveCommand other(document, true);
    TestData foreign(QStringLiteral("x"), 1);
    other.redoExec(&foreign);
    EXPECT_TRUE(log.Has(QStringLiteral("Error input data.")));
    EXPECT_EQ(document->GetLayerCount(), 6u);
}

// Read back, records must name distinct layers in order and the clipping
// sequence distinct layers: anything else is refused before it is used. An
// adjustment layer whose session is empty (its plug-in is missing) reads
// back whole.
TEST_F(LayerRemoveTest, RecordsReadBackOnlyWhenSound)
{
    BuildFive();
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("No plug-in"), 1, nullptr));

    LayerRemoveCommandData sound(nullptr);
    sound.AddLayerInfo(1, document);
    sound.AddLayerInfo(3, document);
    sound.SetUndoClippingMaskSequence({2, 4});
    LayerRemoveCommandData back(nullptr);
    QByteArray first;
    QByteArray second;
    ASSERT_TRUE(KestRoundTrip(sound, back, &first, &second));
    EXPECT_EQ(first, second);
    ASSERT_EQ(back.GetLayerCount(), 2);
    LayerDataItem item;
    ASSERT_TRUE(back.GetLayerInfo(item, 0));
    EXPECT_EQ(item.kind, unsigned(KTDocumentInterface::AdjustmentLayer));
    EXPECT_TRUE(item.sessionBlob.isEmpty());
    EXPECT_FALSE(back.GetLayerInfo(item, 2));

    LayerRemoveCommandData twice(nullptr);
    twice.AddLayerInfo(2, document);
    twice.AddLayerInfo(2, document);
    LayerRemoveCommandData refused(nullptr);
    EXPECT_FALSE(KestRoundTrip(twice, refused));

    LayerRemoveCommandData cacheLayer(nullptr);
    cacheLayer.SetUndoClippingMaskSequence({0, 3});
    EXPECT_FALSE(KestRoundTrip(cacheLayer, refused));
    LayerRemoveCommandData repeated(nullptr);
    repeated.SetUndoClippingMaskSequence({3, 3});
    EXPECT_FALSE(KestRoundTrip(repeated, refused));
}

// A layer whose adjustment is not installed (read from a file, kept by the
// adjustment's stand-in) comes back through the undo file with its stand-in
// and session data, so the next save still writes it.
TEST_F(LayerRemoveTest, ALayerOfAnAdjustmentNotInstalledComesBackWithItsData)
{
    BuildFive();
    VLAdjustment* standIn = VLStandInAdjustment::For(QStringLiteral("{not-installed}"));
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Kept"), 2, standIn));
    QString session;
    ASSERT_TRUE(document->GetAdjustmentID(2, session));
    const QByteArray stored("\x00\x00\x00\x03kept", 8);
    ASSERT_TRUE(standIn->SetSessionBlob(session, stored));

    Remove({2});
    ASSERT_EQ(document->GetLayerCount(), 6u);
    Flush();
    stack->undo();
    ASSERT_EQ(Names(), QStringList({"L1", "Kept", "L2", "L3", "L4", "L5"}));
    VLAdjustment* back = nullptr;
    ASSERT_TRUE(document->GetAdjustmentForRead(2, back));
    EXPECT_EQ(back, standIn);
    ASSERT_TRUE(document->GetAdjustmentID(2, session));
    EXPECT_EQ(standIn->GetSessionBlob(session), stored);
}

// An adjustment that throws while its layer is put back: blending is let go
// and the whole canvas asked for again.
TEST_F(LayerRemoveTest, BlendingIsLetGoWhenAnUndoThrows)
{
    BuildEveryKind();
    Remove({4});
    adjustment.throwOnSetBlob = true;
    KestTakeBlendRequests(document);
    Flush();
    stack->undo();
    EXPECT_FALSE(KestBlendingSuspended(document));
    EXPECT_TRUE(KestTakeBlendRequests(document).contains(QRect()));
}
