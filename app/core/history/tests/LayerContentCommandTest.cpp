// The commands that copy, merge, move and convert layers and switch their
// masks: names of in-place copies, merges from records checked against the
// document's own composition, every kind of move undone through the undo
// file, a masked text layer converted and brought back whole, and mask
// switches that count as changes of the document.
#include "KestLayerFixture.h"

#include "ConvertTextToImageLayerCommand.h"
#include "KestDocumentSnapshot.h"
#include "LayerDataItem.h"
#include "LayerDuplicateCommand.h"
#include "LayerDuplicateCommandData.h"
#include "LayerMaskDisableEnableCommand.h"
#include "LayerMaskEnable.h"
#include "LayerMaskInvertCommand.h"
#include "LayerMergeCommand.h"
#include "LayerMergeCommandData.h"
#include "LayerMoveCommand.h"
#include "LayerMoveCommandData.h"

#include <VLCompositionMode.h>

namespace {

class LayerContentTest : public KestLayerFixture
{
protected:
    QStringList Names() const
    {
        QStringList names;
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            names << document->GetLayerName(i);
        return names;
    }

    // Raster layers with the names, top to bottom, each with pixels, a mask,
    // a label and lock bits of its own.
    void BuildLayers(const QStringList& names)
    {
        for (int i = names.size() - 1; i >= 0; --i) {
            const int n = i + 1;
            ASSERT_TRUE(document->InsertLayerWithImage(names[i], PatternImage(50, 40, quint32(n)),
                                                       QPoint(n * 10, n * 5), uint(n % 4), 1.0 - n * 0.1, 1));
            ASSERT_TRUE(document->CreateLayerMask(1, RampMask(30, 20 + n), n % 2 == 0));
            document->SetMaskPosition(1, QPoint(n, -n));
            document->SetLayerColor(1, QColor(n * 40, 0, 0));
            document->SetLayerLocks(1, uint(n) & KTDocumentInterface::FlagLockBits);
        }
        document->SetDocumentState(0);
        KestSettleOpacity(document);
    }

    void Duplicate(uint index)
    {
        auto* data = new LayerDuplicateCommandData(selection.get());
        data->SetLayerId(index);
        Push(new LayerDuplicateCommand(document, true), data);
    }

    void Move(LayerMoveCommandData::CommandType type, const QList<uint>& layers, uint position = 0)
    {
        auto* data = new LayerMoveCommandData(type, model.get(), selection.get(), -1);
        data->SetPos(position);
        for (uint index : layers)
            data->AddLayer(index);
        Push(new LayerMoveCommand(document, true), data);
    }
};

} // namespace

// The copy's name: " copy", then " copy N" with the first free N; a
// trailing " copy" or " copy N" of the source is replaced, one at the very
// start or before more of the name is not; names compare case-sensitively. Undo takes the copy away.
TEST_F(LayerContentTest, ACopyInPlaceTakesTheFirstFreeName)
{
    struct Case
    {
        QStringList layers;
        uint index;
        QString copy;
    };
    const QList<Case> cases = {
        {{"Background"}, 1, "Background copy"},
        {{"Background copy", "Background"}, 2, "Background copy 1"},
        {{"Layer 1 copy"}, 1, "Layer 1 copy 1"},
        {{"Layer 1 copy 3"}, 1, "Layer 1 copy"},
        {{"Layer 1 copy", "Layer 1 copy 3"}, 2, "Layer 1 copy 1"},
        {{"Sky copy 12"}, 1, "Sky copy"},
        // " copy" or " copy N" anywhere but at the end is part of the name.
        {{"a copy 2 of sky"}, 1, "a copy 2 of sky copy"},
        {{"Sky copy 2 final"}, 1, "Sky copy 2 final copy"},
        {{"Sky copyright"}, 1, "Sky copyright copy"},
        {{"Sky copy 2x", "Sky copy 2x copy"}, 1, "Sky copy 2x copy 1"},
        {{" copy"}, 1, " copy copy"},
        {{"background copy", "Background"}, 2, "Background copy"},
    };
    for (const Case& c : cases) {
        while (document->GetLayerCount() > 1)
            document->DeleteLayer(1);
        stack->clear();
        BuildLayers(c.layers);
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        Duplicate(c.index);
        EXPECT_EQ(document->GetLayerName(c.index), c.copy) << c.layers.join(",").toStdString();
        EXPECT_EQ(document->GetLayerName(c.index + 1), c.layers[int(c.index) - 1]);
        EXPECT_EQ(document->GetDocumentState(), 1);
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
    }
    // No layer at the index: no copy, no change, in both directions.
    Duplicate(9);
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->undo();
    EXPECT_EQ(document->GetLayerCount(), 3u);
}

// A copy in place of a layer or group that clipping masks rest on comes in
// between it and its masks, which rest on the copy; undo takes the copy away
// and gives the masks back to the original, as they were. Redo and undo pass
// the same states again.
TEST_F(LayerContentTest, UndoingACopyOfAClippingBaseGivesTheMasksBack)
{
    // The index of the base each layer rests on, 0 for none.
    auto bases = [this] {
        QList<uint> found;
        for (uint i = 1; i < document->GetLayerCount(); ++i) {
            const QList<uint> masks = document->IsClippingMask(i) ? document->GetClippingMasks(i) : QList<uint>();
            found << (masks.isEmpty() ? 0u : masks.first() + 1);
        }
        return found;
    };
    for (const bool group : {false, true}) {
        while (document->GetLayerCount() > 1)
            document->DeleteLayer(1);
        stack->clear();
        // L1 and L2 rest on L3 (or on a group holding L3 and L4).
        BuildLayers({"L1", "L2", "L3", "L4", "L5"});
        if (group) {
            ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Base"), 0, QColor(Qt::blue), 0.8, {3, 4}, 3));
        }
        ASSERT_TRUE(document->CreateClippingMasks({1, 2}));
        document->SetDocumentState(0);
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        const QList<uint> basesBefore = bases();
        ASSERT_EQ(basesBefore.mid(0, 2), QList<uint>({3, 3}));

        Duplicate(3);
        const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
        const QList<uint> basesAfter = bases();
        EXPECT_EQ(basesAfter.mid(0, 2), QList<uint>({3, 3})) << "the masks rest on the copy; group " << group;
        for (int pass = 0; pass < 2; ++pass) {
            Flush();
            stack->undo();
            EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << group << ", pass " << pass;
            EXPECT_EQ(bases(), basesBefore) << group << ", pass " << pass;
            Flush();
            stack->redo();
            EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "") << group << ", pass " << pass;
            EXPECT_EQ(bases(), basesAfter) << group << ", pass " << pass;
        }
    }
}

// Every move by records, undone through the undo file to the very layers it
// began with (pixels, masks, labels, lock bits), and the rows the panel
// selects after it.
TEST_F(LayerContentTest, MovesByRecordsAreUndoneExactly)
{
    struct Case
    {
        LayerMoveCommandData::CommandType type;
        QList<uint> layers;
        uint position;
        QStringList after;
        QList<int> rows;
    };
    const QList<Case> cases = {
        {LayerMoveCommandData::StepDown, {3, 5}, 0, {"L1", "L3", "L2", "L5", "L4"}, {1, 3}},
        {LayerMoveCommandData::StepUp, {2, 4}, 0, {"L1", "L3", "L2", "L5", "L4"}, {2, 4}},
        {LayerMoveCommandData::ToEnd, {2, 4}, 0, {"L1", "L3", "L5", "L2", "L4"}, {3, 4}},
        {LayerMoveCommandData::ToStart, {3, 5}, 0, {"L3", "L5", "L1", "L2", "L4"}, {0, 1}},
        {LayerMoveCommandData::ToPosition, {2}, 5, {"L1", "L3", "L4", "L2", "L5"}, {3}},
        {LayerMoveCommandData::Reverse, {2, 4}, 0, {"L1", "L4", "L3", "L2", "L5"}, {1, 3}},
        // Neighbours moved together.
        {LayerMoveCommandData::StepDown, {3, 4}, 0, {"L1", "L3", "L4", "L2", "L5"}, {1, 2}},
        {LayerMoveCommandData::StepUp, {2, 3}, 0, {"L1", "L4", "L2", "L3", "L5"}, {2, 3}},
        {LayerMoveCommandData::ToEnd, {1, 2}, 0, {"L3", "L4", "L5", "L1", "L2"}, {3, 4}},
        {LayerMoveCommandData::ToStart, {2, 3}, 0, {"L2", "L3", "L1", "L4", "L5"}, {0, 1}},
        {LayerMoveCommandData::Reverse, {2, 3}, 0, {"L1", "L3", "L2", "L4", "L5"}, {1, 2}},
    };
    BuildLayers({"L1", "L2", "L3", "L4", "L5"});
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    for (const Case& c : cases) {
        // The last undo's opacities reach the layers through the document's
        // own thread: the next records must read them applied.
        KestSettleOpacity(document);
        Select({0});
        Move(c.type, c.layers, c.position);
        EXPECT_EQ(Names(), c.after) << c.type;
        EXPECT_EQ(SelectedRows(), c.rows) << c.type;
        EXPECT_EQ(document->GetDocumentState(), 1);
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << c.type;
        EXPECT_EQ(SelectedRows(), QList<int>({0}));
        EXPECT_EQ(document->GetDocumentState(), 0);
        Flush();
        stack->redo();
        EXPECT_EQ(Names(), c.after) << c.type;
        stack->undo();
    }
}

// Moves that carry layers into, out of and along a group's run: the moved
// layer ends up in a group of its new place (its own while it can), no
// group's members are split from it, the rows show the document's groups,
// and undo gives every layer its group back.
TEST_F(LayerContentTest, MovesByRecordsKeepEveryGroupWhole)
{
    struct Case
    {
        const char* what;
        LayerMoveCommandData::CommandType type;
        QList<uint> layers;
        uint position;
        QStringList after;
        QList<uint> groups;
    };
    // L1, G (L2, L3), L4, L5.
    const QList<Case> cases = {
        {"into the group from above", LayerMoveCommandData::StepUp, {1}, 0,
         {"G", "L1", "L2", "L3", "L4", "L5"}, {0, 1, 1, 1, 0, 0}},
        {"into the group from below", LayerMoveCommandData::StepDown, {5}, 0,
         {"L1", "G", "L2", "L4", "L3", "L5"}, {0, 0, 2, 2, 2, 0}},
        {"out of the group at its end", LayerMoveCommandData::StepUp, {4}, 0,
         {"L1", "G", "L2", "L4", "L3", "L5"}, {0, 0, 2, 0, 0, 0}},
        {"out of the group at its start", LayerMoveCommandData::StepDown, {3}, 0,
         {"L1", "L2", "G", "L3", "L4", "L5"}, {0, 0, 0, 3, 0, 0}},
        {"to the end of the table", LayerMoveCommandData::ToEnd, {3}, 0,
         {"L1", "G", "L3", "L4", "L5", "L2"}, {0, 0, 2, 0, 0, 0}},
        {"to the start of the table", LayerMoveCommandData::ToStart, {4}, 0,
         {"L3", "L1", "G", "L2", "L4", "L5"}, {0, 0, 0, 3, 0, 0}},
        {"along the group to its end", LayerMoveCommandData::ToPosition, {3}, 5,
         {"L1", "G", "L3", "L2", "L4", "L5"}, {0, 0, 2, 2, 0, 0}},
        {"to just below the group", LayerMoveCommandData::ToPosition, {6}, 5,
         {"L1", "G", "L2", "L3", "L5", "L4"}, {0, 0, 2, 2, 0, 0}},
        {"exchanged with a member", LayerMoveCommandData::Reverse, {1, 3}, 0,
         {"L2", "G", "L1", "L3", "L4", "L5"}, {0, 0, 2, 2, 0, 0}},
        {"two from below the group to the top", LayerMoveCommandData::ToStart, {5, 6}, 0,
         {"L4", "L5", "L1", "G", "L2", "L3"}, {0, 0, 0, 0, 4, 4}},
        {"two into the group from below", LayerMoveCommandData::StepDown, {5, 6}, 0,
         {"L1", "G", "L2", "L4", "L5", "L3"}, {0, 0, 2, 2, 2, 2}},
    };
    BuildLayers({"L1", "L2", "L3", "L4", "L5"});
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3}, 2));
    document->SetDocumentState(0);
    ASSERT_EQ(Names(), QStringList({"L1", "G", "L2", "L3", "L4", "L5"}));
    auto groups = [this] {
        QList<uint> found;
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            found << document->GetLayerGroup(i);
        return found;
    };
    // Where a member lies outside its group's run, or a row shows another
    // parent than the document's.
    auto faults = [this] {
        QStringList found;
        for (uint i = 1; i < document->GetLayerCount(); ++i) {
            const uint parent = document->GetLayerGroup(i);
            if (parent >= i)
                found << QStringLiteral("%1 above its group").arg(i);
            for (uint j = parent + 1; parent != 0 && j < i; ++j) {
                uint up = document->GetLayerGroup(j);
                while (up != 0 && up != parent)
                    up = document->GetLayerGroup(up);
                if (up != parent)
                    found << QStringLiteral("%1 cut off by %2").arg(i).arg(j);
            }
            const void* row = model->item(int(i) - 1)->data(KTDocumentModel::ParentGroupRole).value<void*>();
            if (row != (parent > 0 ? model->item(int(parent) - 1) : nullptr))
                found << QStringLiteral("row of %1").arg(i);
        }
        return found.join("; ").toStdString();
    };
    const QList<uint> groupsBefore = groups();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    for (const Case& c : cases) {
        KestSettleOpacity(document);
        Select({0});
        Move(c.type, c.layers, c.position);
        EXPECT_EQ(Names(), c.after) << c.what;
        EXPECT_EQ(groups(), c.groups) << c.what;
        EXPECT_EQ(faults(), "") << c.what;
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << c.what;
        EXPECT_EQ(groups(), groupsBefore) << c.what;
        EXPECT_EQ(faults(), "") << c.what;
        Flush();
        stack->redo();
        EXPECT_EQ(groups(), c.groups) << c.what;
        stack->undo();
        EXPECT_EQ(groups(), groupsBefore) << c.what;
    }
}

// A reverse exchanges layers of every kind (an adjustment layer with its
// session, a fill layer, a text layer) and undo puts each back; a move that
// records a group changes nothing, since taking a group out takes its
// layers too.
TEST_F(LayerContentTest, AReverseKeepsEveryKindAndGroupsAreNotMovedByRecords)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    Move(LayerMoveCommandData::Reverse, {3, 4});
    EXPECT_EQ(Names(), QStringList({"Clip", "Photo", "Tone", "Title", "Group", "Solid", "Gradient", "Background"}));
    EXPECT_EQ(document->GetLayerType(3), int(KTDocumentInterface::AdjustmentLayer));
    EXPECT_EQ(document->GetLayerType(4), int(KTDocumentInterface::TextLayer));
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");

    LogCapture capture;
    Move(LayerMoveCommandData::ToStart, {5});
    EXPECT_TRUE(capture.Has(QStringLiteral("Groups move with the layer order.")));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// A merge from records composes its flagged layers as the document composes
// them (masks, blend modes, opacity), puts the result in at the lowest
// recorded index and takes the layers recorded for deletion out; undo
// brings them back. The result is composed once and kept in the undo file.
TEST_F(LayerContentTest, AMergeFromRecordsComposesAsTheDocumentDoes)
{
    BuildLayers({"L1", "L2", "L3", "L4"});
    document->SetMaskEnabled(3, false);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    VLImageRGBA32 expected;
    const QRect rect = document->MergeLayersToImage(expected, {2, 3}, false);

    auto* data = new LayerMergeCommandData(selection.get());
    for (uint index : {3u, 2u}) {
        data->MergeLayer(index, document);
        data->DeleteLayer(index, document);
    }
    LayerDataItem merged;
    ASSERT_TRUE(data->GetMergedLayerInfo(merged));
    EXPECT_EQ(merged.layerOffset, rect.topLeft());
    EXPECT_TRUE(merged.layerImage == expected);
    EXPECT_EQ(merged.index, 2u);

    Push(new LayerMergeCommand(document, true), data);
    EXPECT_EQ(Names(), QStringList({"L1", "Merged Layer", "L4"}));
    EXPECT_TRUE(*document->GetLayerImageForRead(2) == expected);
    EXPECT_EQ(document->GetLayerRect(2).topLeft(), rect.topLeft());
    for (int pass = 0; pass < 2; ++pass) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
        Flush();
        stack->redo();
        EXPECT_TRUE(*document->GetLayerImageForRead(2) == expected);
    }

    // Blend modes as the document composes them; none for a pass-through
    // group or a value outside the table.
    EXPECT_EQ(LayerMergeCommandData::CompositionMode(1), int(VLCompositionMode_Multiply));
    EXPECT_EQ(LayerMergeCommandData::CompositionMode(90), int(VLCompositionMode_Behind));
    EXPECT_EQ(LayerMergeCommandData::CompositionMode(100), -1);
    EXPECT_EQ(LayerMergeCommandData::CompositionMode(13), -1);
}

// Records only for deletion: nothing is composed and nothing inserted (no
// empty layer at the top); the layers go and come back with undo.
TEST_F(LayerContentTest, AMergeWithNothingToComposeInsertsNothing)
{
    BuildLayers({"L1", "L2", "L3"});
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* data = new LayerMergeCommandData(selection.get());
    data->DeleteLayer(2, document);
    Push(new LayerMergeCommand(document, true), data);
    EXPECT_EQ(Names(), QStringList({"L1", "L3"}));
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// A masked, clipped text layer with locks and a label inside a group, with a
// layer clipped to it: converted, its pixels stay as a raster layer with
// everything else; undo through the undo file brings the text layer back bit
// for bit, and the panel's selection follows. A layer that is no text layer
// is not converted and counts as no change.
TEST_F(LayerContentTest, ATextLayerConvertedComesBackWhole)
{
    BuildEveryKind();
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Around"), 0, QColor(), 1.0, {3}, 3));
    ASSERT_TRUE(document->CreateLayerMask(4, RampMask(70, 50), false));
    document->SetMaskPosition(4, QPoint(9, 11));
    document->SetLayerLocks(4, KTDocumentInterface::FlagLockPosition);
    ASSERT_TRUE(document->CreateClippingMasks({3}));
    ASSERT_EQ(document->GetLayerType(4), int(KTDocumentInterface::TextLayer));
    document->SetDocumentState(0);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const VLImageRGBA32 pixels = *document->GetLayerImageForRead(4);
    Select({3});

    stack->push(new ConvertTextToImageLayerCommand(document, 4, selection.get()));
    EXPECT_EQ(document->GetLayerType(4), int(KTDocumentInterface::RasterLayer));
    EXPECT_TRUE(*document->GetLayerImageForRead(4) == pixels);
    EXPECT_TRUE(document->HasLayerMask(4));
    EXPECT_EQ(document->GetLayerGroup(4), 3u);
    EXPECT_TRUE(SelectedRows().isEmpty());
    EXPECT_EQ(document->GetDocumentState(), 1);
    for (int pass = 0; pass < 2; ++pass) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << pass;
        EXPECT_EQ(SelectedRows(), QList<int>({3}));
        EXPECT_EQ(document->GetDocumentState(), 0);
        Flush();
        stack->redo();
        EXPECT_EQ(document->GetLayerType(4), int(KTDocumentInterface::RasterLayer));
    }

    LogCapture capture;
    stack->push(new ConvertTextToImageLayerCommand(document, 2, selection.get()));
    EXPECT_TRUE(capture.Has(
        QStringLiteral("ConvertTextToImageLayerCommand::RedoExecute: Bed conversation operation on layer")));
    EXPECT_EQ(document->GetDocumentState(), 1);
    stack->undo();
    EXPECT_EQ(document->GetLayerType(2), int(KTDocumentInterface::RasterLayer));
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// Mask switches are changes of the document (the file keeps them), counted
// only when a mask was switched; a mask type flipped twice in one step ends
// as it began, and the step still counts.
TEST_F(LayerContentTest, MaskSwitchesCountAsChanges)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto expectStep = [&](KestCommand* command, int state) {
        stack->push(command);
        EXPECT_EQ(document->GetDocumentState(), state);
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
        stack->redo();
    };

    expectStep(new LayerMaskEnable(document, 2, true), 1);
    EXPECT_TRUE(document->IsMaskEnabled(2));
    stack->undo();
    expectStep(new LayerMaskEnable(document, 2, false), 0);
    expectStep(new LayerMaskEnable(document, 1, true), 0);
    stack->undo();

    auto* toggle = new LayerMaskDisableEnableCommand(document);
    toggle->addLayerId(2);
    toggle->addLayerId(4);
    expectStep(toggle, 1);
    EXPECT_TRUE(document->IsMaskEnabled(2));
    EXPECT_FALSE(document->IsMaskEnabled(4));
    stack->undo();

    auto* twice = new LayerMaskInvertCommand(document);
    twice->addLayerId(4);
    twice->addLayerId(4);
    expectStep(twice, 1);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    stack->undo();
    auto* once = new LayerMaskInvertCommand(document);
    once->addLayerId(4);
    expectStep(once, 1);
    bool maskType = true;
    ASSERT_TRUE(document->GetMaskType(4, maskType));
    EXPECT_FALSE(maskType);
}
