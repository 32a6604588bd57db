// The commands that change the structure of the layer table: reorders,
// groups made and dissolved, clipping masks made and released. A walk through
// all of them on nested, collapsed and hidden groups is undone and redone
// whole through the undo files, every state compared bit for bit with the
// panel's selection; then each command's refusals and its document-state
// steps.
#include "KestLayerFixture.h"

#include "ChangeLayersSequence.h"
#include "ChangeLayersSequenceData.h"
#include "ClippingMaskCreateCommand.h"
#include "ClippingMaskCreateCommandData.h"
#include "ClippingMaskRemoveCommand.h"
#include "ClippingMaskRemoveCommandData.h"
#include "GroupFromLayersCreateCommand.h"
#include "GroupFromLayersCreateCommandData.h"
#include "KestDocumentSnapshot.h"
#include "UngroupCommand.h"
#include "UngroupCommandData.h"

#include <QListView>

namespace {

class LayerStructureTest : public KestLayerFixture
{
protected:
    void SetUp() override
    {
        KestLayerFixture::SetUp();
        view.reset(new QListView);
        view->setModel(model.get());
        model->SetListView(view.get());
    }
    void TearDown() override
    {
        model->SetListView(nullptr);
        view.reset();
        KestLayerFixture::TearDown();
    }

    QStringList Names() const
    {
        QStringList names;
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            names << document->GetLayerName(i);
        return names;
    }

    static QList<uint> Identity(uint count)
    {
        QList<uint> sequence;
        for (uint i = 0; i < count; ++i)
            sequence << i;
        return sequence;
    }

    void Sequence(const QList<uint>& sequence, const QList<int>& moved, const QList<int>& from,
                  const QList<int>& selected, int drop)
    {
        QList<int> groups;
        QList<QColor> colors;
        for (int row : from) {
            groups << int(document->GetLayerGroup(uint(row + 1)));
            colors << document->GetLayerColor(uint(row + 1));
        }
        Push(new ChangeLayersSequence(model.get(), selection.get()),
             new ChangeLayersSequenceData(sequence, moved, from, groups, colors, selected, drop, true));
    }

    void Group(const QString& name, int blendMode, const QColor& color, const QList<uint>& layers,
               const QList<uint>& sequence)
    {
        Push(new GroupFromLayersCreateCommand(model.get(), view.get()),
             new GroupFromLayersCreateCommandData(name, blendMode, color, 0.7, layers, sequence, 0));
    }

    void Ungroup(const QList<int>& groups)
    {
        Push(new UngroupCommand(model.get(), view.get()), new UngroupCommandData(document, groups));
    }

    QList<int> HiddenRows() const
    {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row)
            if (view->isRowHidden(row))
                rows << row;
        return rows;
    }

    std::unique_ptr<QListView> view;
};

struct State
{
    KestDocumentSnapshot snapshot;
    QList<int> selected;
    QList<int> hidden;
    int documentState;
};

} // namespace

// Title moved into the collapsed pass-through group, two layers (one of them
// hidden) wrapped into a group, that group and the first one wrapped into a
// third, a clipping mask made inside, the groups dissolved (two nested ones
// in one step), a clipping mask released and a run of layers reversed:
// undoing all and redoing all through the undo files passes every state
// again, labels, clipping, masks, collapsed and hidden rows and the panel's
// selection included.
TEST_F(LayerStructureTest, AWalkThroughNestedGroupsIsUndoneAndRedoneWhole)
{
    BuildEveryKind();
    Select({1});
    QList<State> states;
    auto record = [&] {
        states.append({KestDocumentSnapshot::Take(document), SelectedRows(), HiddenRows(),
                       document->GetDocumentState()});
    };
    record();
    ASSERT_EQ(Names(), QStringList({"Clip", "Photo", "Title", "Tone", "Group", "Solid", "Gradient", "Background"}));

    // Title dropped below Solid: it joins the collapsed group.
    Sequence({0, 1, 2, 4, 5, 6, 3, 7, 8}, {5}, {2}, {5}, 2);
    EXPECT_EQ(Names(), QStringList({"Clip", "Photo", "Tone", "Group", "Solid", "Title", "Gradient", "Background"}));
    EXPECT_EQ(document->GetLayerGroup(6), 4u);
    EXPECT_EQ(SelectedRows(), QList<int>({5}));
    record();

    Group(QStringLiteral("Pair"), 0, Qt::yellow, {2, 3}, Identity(9));
    EXPECT_EQ(Names(),
              QStringList({"Clip", "Pair", "Photo", "Tone", "Group", "Solid", "Title", "Gradient", "Background"}));
    EXPECT_EQ(document->GetLayerGroup(3), 2u);
    record();

    Group(QStringLiteral("Outer"), KTDocumentInterface::PassThroughBlendMode, QColor(), {2, 3, 4, 5, 6, 7, 8},
          Identity(10));
    EXPECT_EQ(document->GetLayerGroup(3), 2u);
    EXPECT_EQ(document->GetLayerGroup(6), 2u);
    EXPECT_EQ(document->GetLayerGroup(7), 6u);
    EXPECT_TRUE(document->IsPassThroughGroup(1));
    record();

    Push(new ClippingMaskCreateCommand(document, true, model.get()), new ClippingMaskCreateCommandData({7}));
    EXPECT_TRUE(document->IsClippingMask(7));
    record();

    Ungroup({3});
    EXPECT_EQ(Names(), QStringList({"Clip", "Outer", "Photo", "Tone", "Group", "Solid", "Title", "Gradient",
                                    "Background"}));
    EXPECT_EQ(document->GetLayerGroup(3), 2u);
    record();

    // Two nested groups, the inner one collapsed, in one step.
    Ungroup({2, 5});
    EXPECT_EQ(Names(), QStringList({"Clip", "Photo", "Tone", "Solid", "Title", "Gradient", "Background"}));
    for (uint i = 1; i < document->GetLayerCount(); ++i)
        EXPECT_EQ(document->GetLayerGroup(i), 0u) << i;
    EXPECT_TRUE(HiddenRows().isEmpty());
    record();

    Push(new ClippingMaskRemoveCommand(document, true), new ClippingMaskRemoveCommandData({1}));
    EXPECT_FALSE(document->IsClippingMask(1));
    record();

    Select({2});
    Sequence({0, 1, 5, 4, 3, 2, 6, 7}, {1, 2, 3, 4}, {4, 3, 2, 1}, {1, 4}, 3);
    EXPECT_EQ(Names(), QStringList({"Clip", "Title", "Solid", "Tone", "Photo", "Gradient", "Background"}));
    EXPECT_EQ(SelectedRows(), QList<int>({1, 4}));
    record();

    for (int i = states.size() - 2; i >= 0; --i) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(states[i].snapshot), "") << "undo to " << i;
        EXPECT_EQ(document->GetDocumentState(), states[i].documentState) << i;
        EXPECT_EQ(HiddenRows(), states[i].hidden) << i;
    }
    EXPECT_EQ(SelectedRows(), QList<int>({1}));
    for (int i = 1; i < states.size(); ++i) {
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(states[i].snapshot), "") << "redo to " << i;
        EXPECT_EQ(document->GetDocumentState(), states[i].documentState) << i;
        EXPECT_EQ(HiddenRows(), states[i].hidden) << i;
    }
    EXPECT_EQ(SelectedRows(), QList<int>({1, 4}));
}

// An order that is no permutation of the present table (too short, an index
// twice, the cache layer moved, or a table changed since) is refused before
// anything changes, in both directions; short group and colour lists put
// back what they hold.
TEST_F(LayerStructureTest, AnOrderThatDoesNotFitTheTableChangesNothing)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const QList<QList<uint>> refused = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 7}, {1, 0, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 9}};
    for (const QList<uint>& sequence : refused) {
        LogCapture capture;
        Push(new ChangeLayersSequence(model.get(), selection.get()),
             new ChangeLayersSequenceData(sequence, {0}, {1}, {}, {}, {0}, 3, true));
        EXPECT_TRUE(capture.Has(QStringLiteral("Cannot redo change layers seq.")));
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(document->GetDocumentState(), 0);
        stack->undo();
        EXPECT_EQ(document->GetDocumentState(), 0);
    }

    // A move whose table grew behind the history's back cannot be undone.
    Push(new ChangeLayersSequence(model.get(), selection.get()),
         new ChangeLayersSequenceData({0, 2, 1, 3, 4, 5, 6, 7, 8}, {0}, {1}, {}, {}, {0}, 3, true));
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Photo"));
    ASSERT_TRUE(document->InsertLayer(QStringLiteral("Outside"), 1));
    const KestDocumentSnapshot grown = KestDocumentSnapshot::Take(document);
    LogCapture capture;
    stack->undo();
    EXPECT_TRUE(capture.Has(QStringLiteral("Cannot undo change layers seq.")));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(grown), "");
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// Making a clipping mask of the lowest layer is refused and counts as no
// change, neither its redo nor its undo; undoing a create puts back exactly
// the clipping masks there were. A release records only what it released,
// and one that released nothing counts as no change either way.
TEST_F(LayerStructureTest, ClippingMasksCountOnlyRealChanges)
{
    BuildEveryKind();
    {
        LogCapture capture;
        Push(new ClippingMaskCreateCommand(document, true, model.get()), new ClippingMaskCreateCommandData({8}));
        EXPECT_TRUE(capture.Has(QStringLiteral("Error to create clipping mask without a base layer.")));
    }
    EXPECT_FALSE(document->IsClippingMask(8));
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->undo();
    EXPECT_EQ(document->GetClippingMaskLayers(), QList<uint>({1}));
    EXPECT_EQ(document->GetDocumentState(), 0);

    Push(new ClippingMaskCreateCommand(document, true, model.get()), new ClippingMaskCreateCommandData({2}));
    EXPECT_EQ(document->GetClippingMaskLayers(), QList<uint>({1, 2}));
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetClippingMaskLayers(), QList<uint>({1}));
    EXPECT_EQ(document->GetDocumentState(), 0);

    // Layers 3 and 1, only 1 a clipping mask: only 1 comes back.
    Push(new ClippingMaskRemoveCommand(document, true), new ClippingMaskRemoveCommandData({1, 3}));
    EXPECT_TRUE(document->GetClippingMaskLayers().isEmpty());
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetClippingMaskLayers(), QList<uint>({1}));
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_FALSE(document->IsClippingMask(3));
    stack->redo();

    Push(new ClippingMaskRemoveCommand(document, true), new ClippingMaskRemoveCommandData({3}));
    EXPECT_EQ(document->GetDocumentState(), 1);
    stack->undo();
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_FALSE(document->IsClippingMask(3));

    // Indexes past the end of the table, the largest one too (one past it
    // would be 0): refused like a layer without a base.
    for (uint beyond : {9u, 0x80000000u, 0xFFFFFFFFu}) {
        LogCapture refused;
        const KestDocumentSnapshot kept = KestDocumentSnapshot::Take(document);
        Push(new ClippingMaskCreateCommand(document, true, model.get()), new ClippingMaskCreateCommandData({2, beyond}));
        EXPECT_TRUE(refused.Has(QStringLiteral("Error to create clipping mask without a base layer."))) << beyond;
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(kept), "") << beyond;
        EXPECT_EQ(document->GetDocumentState(), 1) << beyond;
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(kept), "") << beyond;
        EXPECT_EQ(document->GetDocumentState(), 1) << beyond;
    }

    // Data of another kind: logged, nothing changes.
    LogCapture capture;
    ClippingMaskCreateCommand create(document, true, model.get());
    ClippingMaskRemoveCommandData wrong({1});
    create.redoExec(&wrong);
    EXPECT_TRUE(capture.Has(QStringLiteral("Error input data.")));
    EXPECT_TRUE(capture.Has(QStringLiteral("Error to get data.")));
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// Grouping is checked before anything changes: an order that does not fit
// the table and an empty name are refused at redo, a table changed since at
// undo (the group stays). A group hidden, collapsed and locked after it was
// made comes back so after undo and redo, its members' rows hidden.
TEST_F(LayerStructureTest, GroupingChecksFirstAndKeepsTheGroupAsTheUserLeftIt)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    {
        LogCapture capture;
        Group(QStringLiteral("Short"), 0, Qt::red, {2, 3}, Identity(8));
        EXPECT_TRUE(capture.Has(QStringLiteral("Cannot redo group from layers new sequence.")));
        Group(QString(), 0, Qt::red, {2, 3}, Identity(9));
        EXPECT_TRUE(capture.Has(QStringLiteral("Cannot redo group from layers name.")));
    }
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->undo();
    stack->undo();

    // Photo and Tone (hidden) brought together from 2 and 4.
    Group(QStringLiteral("Pair"), 0, Qt::yellow, {2, 3}, {0, 1, 2, 4, 3, 5, 6, 7, 8});
    ASSERT_EQ(Names(),
              QStringList({"Clip", "Pair", "Photo", "Tone", "Title", "Group", "Solid", "Gradient", "Background"}));
    model->SetLayerGroupVisibility(2, false);
    document->SetGroupCollapsed(2, true);
    model->SetLockFlags(1, KTDocumentInterface::FlagLockPosition);
    const KestDocumentSnapshot left = KestDocumentSnapshot::Take(document);
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(left), "");
    EXPECT_EQ(HiddenRows(), QList<int>({2, 3, 6, 7}));

    ASSERT_TRUE(document->InsertLayer(QStringLiteral("Outside"), 9));
    const KestDocumentSnapshot grown = KestDocumentSnapshot::Take(document);
    LogCapture capture;
    stack->undo();
    EXPECT_TRUE(capture.Has(QStringLiteral("Cannot undo group from layers old sequence.")));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(grown), "");
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// A hidden, collapsed, locked group with a mask of its own (type, offset,
// link and switch) dissolved and brought back whole; a record that names no
// group stops there, and a redo that finds an index no group any more
// dissolves none of them.
TEST_F(LayerStructureTest, UngroupingBringsTheGroupBackWholeOrDissolvesNothing)
{
    BuildEveryKind();
    ASSERT_TRUE(document->CreateLayerMask(5, RampMask(90, 70), false));
    document->SetMaskPosition(5, QPoint(15, 25));
    document->SetMaskEnabled(5, false);
    model->SetLayerGroupVisibility(5, false);
    model->SetLockFlags(4, KTDocumentInterface::FlagLockAll);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);

    Ungroup({5});
    EXPECT_EQ(Names(), QStringList({"Clip", "Photo", "Title", "Tone", "Solid", "Gradient", "Background"}));
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(HiddenRows(), QList<int>({5, 6}));

    {
        LogCapture capture;
        UngroupCommandData partial(document, {5, 2, 5});
        EXPECT_TRUE(capture.Has(QStringLiteral("Cannot redo ungroup group index.")));
        EXPECT_EQ(partial.GetGroups().size(), 1);
    }
    auto* stale = new UngroupCommandData(document, {5});
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("New"), 0, QColor(), 1.0, {1}, 1));
    const KestDocumentSnapshot moved = KestDocumentSnapshot::Take(document);
    LogCapture capture;
    Push(new UngroupCommand(model.get(), view.get()), stale);
    EXPECT_TRUE(capture.Has(QStringLiteral("Cannot redo ungroup group index.")));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(moved), "");
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(moved), "");
}

// An empty group inside another group, dissolved alone or with the group
// around it and brought back: it returns into the group it was in, so the
// outer group keeps all of its members behind it.
TEST_F(LayerStructureTest, AnEmptyGroupInsideAGroupComesBackInsideIt)
{
    BuildEveryKind();
    // Table: 5 Group (6 Solid, 7 Gradient); an empty group between them.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Empty"), 0, QColor(Qt::green), 1.0, {}, 7));
    document->SetLayerGroup(7, 5, false);
    ASSERT_EQ(document->GetGroupLayerCount(5), 3u);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);

    for (const QList<int>& groups : {QList<int>({7}), QList<int>({5, 7})}) {
        Ungroup(groups);
        EXPECT_EQ(document->GetLayerCount(), 10u - unsigned(groups.size()));
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << groups.size();
        EXPECT_EQ(document->GetGroupLayerCount(5), 3u);
    }
}

// What the panel changes on a group without an undo step (its visibility,
// its collapsed state, its locks) after its dissolving was undone is what
// the group has again when the dissolving is redone and undone.
TEST_F(LayerStructureTest, AGroupChangedAfterItsUngroupWasUndoneComesBackSo)
{
    BuildEveryKind();
    Ungroup({5});
    Flush();
    stack->undo();
    ASSERT_TRUE(document->IsGroupCollapsed(5));
    model->SetLayerGroupVisibility(5, false);
    document->SetGroupCollapsed(5, false);
    model->SetLockFlags(4, KTDocumentInterface::FlagLockPosition);
    const KestDocumentSnapshot left = KestDocumentSnapshot::Take(document);
    Flush();
    stack->redo();
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(left), "");
    EXPECT_TRUE(HiddenRows().isEmpty());
}

// The panel's rows of a group dissolved inside another group: rows without a
// label show the outer group's while the group is gone; undo, also after
// the record went through the undo file, shows every row with its own name
// and label again, as the document has them.
TEST_F(LayerStructureTest, UndoingAnUngroupShowsEveryRowsLabelAsItWas)
{
    for (const char* name : {"Bottom", "B", "A", "Top"})
        ASSERT_TRUE(document->InsertLayer(QString::fromLatin1(name), 1));
    Group(QStringLiteral("Inner"), 0, QColor(Qt::transparent), {2, 3}, Identity(5));
    Group(QStringLiteral("Outer"), 0, QColor(Qt::red), {2, 3, 4}, Identity(6));
    document->SetLayerColor(4, QColor(Qt::transparent));
    document->SetLayerColor(5, QColor(Qt::green));
    // "name label" of every row, top to bottom.
    auto rows = [this] {
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->item(row)->text() + QLatin1Char(' ') +
                         model->item(row)->data(KTDocumentModel::ColorLabelRole).value<QColor>().name(QColor::HexArgb);
        return shown.join(", ").toStdString();
    };
    auto labels = [this] {
        QStringList stored;
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            stored << document->GetLayerName(i) + QLatin1Char(' ') + document->GetLayerColor(i).name(QColor::HexArgb);
        return stored.join(", ").toStdString();
    };
    const std::string before = rows();
    ASSERT_EQ(before, labels());
    ASSERT_EQ(before, "Top #00000000, Outer #ffff0000, Inner #00000000, A #00000000, B #ff00ff00, Bottom #00000000");
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            Ungroup({3});
        else
            stack->redo();
        EXPECT_EQ(rows(), "Top #00000000, Outer #ffff0000, A #ffff0000, B #ff00ff00, Bottom #00000000") << round;
        Flush();
        stack->undo();
        EXPECT_EQ(rows(), before) << round;
        EXPECT_EQ(labels(), before) << round;
        Flush();
    }
}
