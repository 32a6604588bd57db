/*
 * Tests the item model that shows a document's layer table as rows, where layer i is row i - 1
 * because layer 0 has no row. Many tests edit the document, let its signals change the rows, and
 * compare the two through Names, Role and Mismatches; others call the model directly or look at
 * the hidden rows of a list view. Thumbnails are made by jobs in the global thread pool and
 * delivered through the event loop, so a test calls Drain before it reads them. KTHookGate holds a
 * batch midway while a test changes the document or asks for more.
 */
#include "KTDocumentModel.h"

#include "DocumentTestSupport.h"
#include "KTDocumentParamProxyObject.h"
#include "KTHookGate.h"
#include "VLLogCapture.h"

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QListView>
#include <QLoggingCategory>
#include <QMimeData>
#include <QSignalSpy>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace {

// A document of layers "L1".."Ln" (L1 on top), each a 40 x 20 image of its
// own colour, and a model bound to it.
class KTDocumentModelTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Capturing starts before a model exists, so nothing a model tester logs is missed.
        m_log = std::make_unique<VLTest::LogCapture>();
    }
    void TearDown() override
    {
        // The hooks go first because tests install lambdas that refer to their own locals, which
        // are gone by now. Jobs still in the pool then finish and deliver while the model is
        // alive, and only after that is it deleted.
        KTModelTestHooks::SetBatchHook(nullptr);
        KTModelTestHooks::SetJobHook(nullptr);
        if (m_model)
            Drain();
        delete m_model;
        m_model = nullptr;
        m_log.reset();
        DocumentTest::TearDown();
    }

    // Binds the model after the layers are in, so the first rows come from binding and not from
    // insert signals. The fixed pixel ratio keeps thumbnail sizes independent of the screen, and
    // the final Drain leaves no first thumbnails pending that a test could count as its own. An
    // earlier model is not deleted here: a test that calls this again deletes it first.
    void Make(int layers, QSize canvas = QSize(400, 200))
    {
        document = NewDocument(canvas);
        for (int i = 1; i <= layers; ++i)
            ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L%1").arg(i),
                                                       Filled(40, 20, Colour(i)), QPoint(0, 0), 0, 1.0, uint(i)));
        m_model = new KTDocumentModel;
        m_model->SetDevicePixelRatio(1.0);
        m_model->SetDocument(document);
        Drain();
    }

    // Opaque, with red rising and blue falling, so thumbnails can be told apart by colour: layer 1
    // has red 40 and blue 225. Red fits its byte up to i = 6; the tests go up to 5.
    static quint32 Colour(int i) { return 0xFF000000u | quint32(i * 40) << 16 | quint32(255 - i * 30); }

    // Runs every thumbnail job to its end and delivers its results.
    static void Drain()
    {
        // Delivering a result can start the next batch, so a single wait followed by a single
        // delivery is not enough. The repeated rounds let such a chain run out.
        for (int i = 0; i < 20; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < m_model->rowCount(); ++row)
            names << m_model->item(row)->text();
        return names;
    }
    QVariant Role(int row, int role) const { return m_model->item(row)->data(role); }

    // Where the rows differ from the document's layer table: their count,
    // names, groups, parents, depths and clipping.
    QStringList Mismatches() const
    {
        QStringList found;
        const int layers = int(document->GetLayerCount());
        // Layer 0 has no row, so the model has one row fewer than the document has layers.
        if (m_model->rowCount() != layers - 1)
            found << QStringLiteral("%1 rows for %2 layers").arg(m_model->rowCount()).arg(layers - 1);
        for (int i = 1; i < layers && i <= m_model->rowCount(); ++i) {
            const QStandardItem* it = m_model->item(i - 1);
            const uint group = document->GetLayerGroup(uint(i));
            int depth = 0;
            // Climbs from group to enclosing group until the top level, which is group 0. The
            // bound on depth ends the walk even if the groups led back to themselves.
            for (uint g = group; g > 0 && depth < layers; g = document->GetLayerGroup(g))
                ++depth;
            // The parent is compared by address: a row must point at the very item that now shows
            // its group, and at nothing on the top level. A pointer left over from a removed row
            // shows up here even when names and depths agree.
            const void* parent = group > 0 ? m_model->item(int(group) - 1) : nullptr;
            if (it->text() != document->GetLayerName(uint(i)))
                found << QStringLiteral("%1 name %2").arg(i).arg(it->text());
            if (it->data(KTDocumentModel::GroupRole).toBool() != document->IsGroup(uint(i)))
                found << QStringLiteral("%1 group").arg(i);
            if (it->data(KTDocumentModel::ParentGroupRole).value<void*>() != parent)
                found << QStringLiteral("%1 parent").arg(i);
            if (it->data(KTDocumentModel::GroupDepthRole).toInt() != depth)
                found << QStringLiteral("%1 depth").arg(i);
            if (it->data(KTDocumentModel::ClippingMaskRole).toBool() != document->IsClippingMask(uint(i)))
                found << QStringLiteral("%1 clipping").arg(i);
        }
        return found;
    }

    KTDocumentInterface* document = nullptr;
    KTDocumentModel* m_model = nullptr;
    // The item model tester's reports.
    std::unique_ptr<VLTest::LogCapture> m_log;
};

TEST_F(KTDocumentModelTest, RowsFollowScriptedEditsAndSatisfyTheModelChecks)
{
    Make(4);
    // The tester checks the model's consistency on every change signal. In warning mode it logs
    // what it finds and lets the test go on, so the log is read at the end.
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(Names(), QStringList({"L1", "L2", "L3", "L4"}));
    EXPECT_EQ(document->GetModel(), m_model);

    ASSERT_TRUE(document->InsertLayer(QStringLiteral("New"), 2));
    // The insertion at 2 pushed the old layers down by one: 3 is now L2 and 4 is L3, which is row
    // 3.
    ASSERT_TRUE(document->SetLayerName(3, QStringLiteral("Second")));
    ASSERT_TRUE(document->SetLayerVisible(4, false));
    ASSERT_TRUE(document->SetLayerBlendMode(1, 3));
    EXPECT_EQ(Names(), QStringList({"L1", "New", "Second", "L3", "L4"}));
    EXPECT_FALSE(Role(3, KTDocumentModel::VisibleRole).toBool());
    EXPECT_EQ(Role(0, KTDocumentModel::BlendModeRole).toUInt(), 3u);

    ASSERT_TRUE(document->CreateClippingMasks({1}));
    EXPECT_TRUE(Role(0, KTDocumentModel::ClippingMaskRole).toBool());

    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {3, 4}, 3));
    // The header takes index 3 and pushes its members to 4 and 5, so the group is followed
    // directly by what it holds.
    EXPECT_EQ(Names(), QStringList({"L1", "New", "G", "Second", "L3", "L4"}));
    EXPECT_TRUE(Role(2, KTDocumentModel::GroupRole).toBool());
    EXPECT_EQ(Role(3, KTDocumentModel::GroupDepthRole).toInt(), 1);
    int groupRow = -1;
    EXPECT_TRUE(m_model->GetGroupIndex(4, groupRow));
    EXPECT_EQ(groupRow, 2);
    EXPECT_FALSE(Role(4, KTDocumentModel::VisibleRole).toBool()); // L3 is switched off itself

    // Move "L4" to the top.
    ASSERT_TRUE(document->SetLayersSequence({0, 6, 1, 2, 3, 4, 5}));
    // The sequence lists old indices in their new order: place 1 takes old layer 6, which is L4,
    // and the others move down by one. Layer 0 stays first.
    EXPECT_EQ(Names(), QStringList({"L4", "L1", "New", "G", "Second", "L3"}));

    // G has moved from 3 to 4 with the reorder. Ungrouping removes the header alone; the members
    // stay and return to depth 0.
    document->Ungroup(4);
    EXPECT_EQ(Names(), QStringList({"L4", "L1", "New", "Second", "L3"}));
    EXPECT_EQ(Role(3, KTDocumentModel::GroupDepthRole).toInt(), 0);

    ASSERT_TRUE(document->DeleteLayer(1));
    EXPECT_EQ(Names(), QStringList({"L1", "New", "Second", "L3"}));
    const QStringList reports = m_log->Reports("qt.modeltest");
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(KTDocumentModelTest, BindingTheSameDocumentAgainChangesNothingAndViewsCannotRemoveRows)
{
    Make(2);
    QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
    m_model->SetDocument(document);
    // A reset would make attached views drop their selection and scroll position for nothing.
    EXPECT_EQ(reset.size(), 0);
    EXPECT_FALSE(m_model->removeRows(0, 2));
    EXPECT_EQ(m_model->rowCount(), 2);
    // 47 is 1 + 2 + 4 + 8 + 32: selectable, editable, draggable, droppable and enabled, but not
    // user checkable.
    EXPECT_EQ(m_model->flags(m_model->index(0, 0)), Qt::ItemFlags(47));
    // The invalid index stands for the empty area of the view, which takes drops and nothing else.
    EXPECT_EQ(m_model->flags(QModelIndex()), Qt::ItemIsDropEnabled);

    QSignalSpy selected(m_model, &KTDocumentModel::LayerSelectedChanged);
    m_model->SetLayerSelected(1, false); // unchanged: no signal
    m_model->SetLayerSelected(1, true);
    m_model->SetLayerSelected(1, true);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_TRUE(selected[0][0].toBool());

    // A document that goes away empties the model.
    KTDocumentFactory::Instance()->Release(document);
    // The model must let go of the released document by itself, and its getters must then answer
    // with empty values instead of reaching for a document.
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_model->GetDocument(), nullptr);
    EXPECT_EQ(m_model->GetName(0), QString());
}

TEST_F(KTDocumentModelTest, DeletingAGroupRemovesItsWholeSubtree)
{
    Make(5);
    // N holds L3; G holds L2, N and L4.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {3}, 3));
    // The member list names the nested group and its member too: with N in place, 2 to 5 are L2,
    // N, L3 and L4. The new header then takes index 2.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3, 4, 5}, 2));
    ASSERT_EQ(Names(), QStringList({"L1", "G", "L2", "N", "L3", "L4", "L5"}));
    EXPECT_EQ(Role(4, KTDocumentModel::GroupDepthRole).toInt(), 2);
    ASSERT_TRUE(document->DeleteLayer(2));
    EXPECT_EQ(Names(), QStringList({"L1", "L5"}));
}

// A deleted group takes with it the run of layers that follows it inside it.
// Members moved away from that run stay: the document puts them at the top
// level, and the rows show them there, not hidden by the group that went.
TEST_F(KTDocumentModelTest, DeletingAGroupRemovesTheRunTheDocumentRemovesAndLiftsTheRest)
{
    // One arrangement of groups on a fresh document of five layers. The build step arranges it,
    // group is the layer index deleted afterwards, and before and after are the row names on
    // either side of the deletion.
    struct Case
    {
        const char* what;
        std::function<void(KTDocumentInterface*, KTDocumentModel*)> build;
        uint group;
        QStringList before;
        QStringList after;
    };
    const QList<Case> cases = {
        {"members in one run",
         [](KTDocumentInterface* d, KTDocumentModel*) {
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {3}, 3));
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3, 4, 5}, 2));
         },
         2,
         {"L1", "G", "L2", "N", "L3", "L4", "L5"},
         {"L1", "L5"}},
        {"a member moved below a layer of the top level",
         [](KTDocumentInterface* d, KTDocumentModel*) {
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2}, 1));
             // Swaps old layers 3 and 4. L2 is still a member of G but now lies below L3, which is
             // not, so G's run ends after L1. Deleting G takes G and L1 and leaves L2.
             ASSERT_TRUE(d->SetLayersSequence({0, 1, 2, 4, 3, 5, 6}));
         },
         1,
         {"G", "L1", "L3", "L2", "L4", "L5"},
         {"L3", "L2", "L4", "L5"}},
        {"a hidden collapsed group's member moved away",
         [](KTDocumentInterface* d, KTDocumentModel* m) {
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2}, 1));
             // L2 starts out hidden twice over, by the collapsed group and by the group's
             // switched-off eye. Once G is gone neither reason holds, and both must be cleared
             // from its row and from the view.
             d->SetGroupCollapsed(1, true);
             m->SetLayerGroupVisibility(1, false);
             ASSERT_TRUE(d->SetLayersSequence({0, 1, 2, 4, 3, 5, 6}));
         },
         1,
         {"G", "L1", "L3", "L2", "L4", "L5"},
         {"L3", "L2", "L4", "L5"}},
        {"a nested group moved away with its member",
         [](KTDocumentInterface* d, KTDocumentModel*) {
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {3}, 3));
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2, 3, 4}, 1));
             // Puts L4, which is outside G, in front of N and L3. The run of G is then L1 and L2;
             // N survives the deletion and keeps L3 as its member.
             ASSERT_TRUE(d->SetLayersSequence({0, 1, 2, 3, 6, 4, 5, 7}));
         },
         1,
         {"G", "L1", "L2", "L4", "N", "L3", "L5"},
         {"L4", "N", "L3", "L5"}},
        {"a nested group's member moved away",
         [](KTDocumentInterface* d, KTDocumentModel*) {
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {2, 3}, 2));
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2, 3, 4}, 1));
             // Puts L4 between L2 and L3. N lies in G's run and is deleted with it, so L3 loses
             // its own group and not just the outer one.
             ASSERT_TRUE(d->SetLayersSequence({0, 1, 2, 3, 4, 6, 5, 7}));
         },
         1,
         {"G", "L1", "N", "L2", "L4", "L3", "L5"},
         {"L4", "L3", "L5"}},
        {"an inner group's member moved away inside the outer group",
         [](KTDocumentInterface* d, KTDocumentModel*) {
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2}, 1));
             ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("O"), 0, Qt::green, 1.0, {1, 2, 3, 4}, 1));
             // Puts L3 between L1 and L2 inside O. Index 2 is G, so its header and L1 go while O
             // stays, and L2's row must take the group and depth the document now gives it.
             ASSERT_TRUE(d->SetLayersSequence({0, 1, 2, 3, 5, 4, 6, 7}));
         },
         2,
         {"O", "G", "L1", "L3", "L2", "L4", "L5"},
         {"O", "L3", "L2", "L4", "L5"}},
    };
    for (const Case& c : cases) {
        Make(5);
        QListView view;
        view.setModel(m_model);
        m_model->SetListView(&view);
        // Where the rows' hiding differs from what the document's groups
        // say (clipping masks have rules of their own and are left out).
        auto hiding = [&view, this] {
            QStringList found;
            for (int row = 0; row < m_model->rowCount(); ++row) {
                const uint index = uint(row + 1);
                const bool collapsed = document->IsInCollapsedGroup(index);
                if (Role(row, KTDocumentModel::CollapsedHiddenRole).toBool() != collapsed)
                    found << QStringLiteral("%1 collapsed").arg(index);
                if (view.isRowHidden(row) != collapsed)
                    found << QStringLiteral("%1 row hidden").arg(index);
                if (!document->IsClippingMask(index) &&
                    Role(row, KTDocumentModel::InheritedHiddenRole).toBool() != !document->IsGroupChainVisible(index))
                    found << QStringLiteral("%1 shown hidden").arg(index);
            }
            return found;
        };
        c.build(document, m_model);
        // A reorder alone leaves the view's hidden rows where they were;
        // handing the view over again shows them as the rows say.
        m_model->SetListView(&view);
        // The arrangement is checked in full before the deletion, so a failure further down can
        // only come from the deletion.
        ASSERT_EQ(Names(), c.before) << c.what;
        ASSERT_EQ(Mismatches().join("; ").toStdString(), "") << c.what;
        ASSERT_EQ(hiding().join("; ").toStdString(), "") << c.what;

        ASSERT_TRUE(document->DeleteLayer(c.group)) << c.what;
        EXPECT_EQ(Names(), c.after) << c.what;
        EXPECT_EQ(Mismatches().join("; ").toStdString(), "") << c.what;
        EXPECT_EQ(hiding().join("; ").toStdString(), "") << c.what;

        // The view is a local of this pass: the model lets go of it, and its jobs finish, before
        // model and document are taken down for the next case.
        m_model->SetListView(nullptr);
        Drain();
        delete m_model;
        m_model = nullptr;
        KTDocumentFactory::Instance()->Release(document);
        document = nullptr;
    }
}

// A copy of a group comes with copies of everything inside it: the rows show
// them all, nested groups with their own members, and the copy's removal
// takes them all away again.
TEST_F(KTDocumentModelTest, ACopiedGroupShowsARowForEveryLayerItHolds)
{
    Make(5);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {3}, 3));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3, 4, 5}, 2));
    ASSERT_EQ(Names(), QStringList({"L1", "G", "L2", "N", "L3", "L4", "L5"}));
    // DuplicateLayer takes a row where DeleteLayer takes a layer index: row 1 here and index 2
    // below both name the upper G.
    m_model->DuplicateLayer(1);
    EXPECT_EQ(Names(), QStringList({"L1", "G", "L2", "N", "L3", "L4", "G", "L2", "N", "L3", "L4", "L5"}));
    EXPECT_EQ(Mismatches().join("; ").toStdString(), "");
    m_model->DuplicateLayer(8); // the inner group of the original
    EXPECT_EQ(Mismatches().join("; ").toStdString(), "");
    ASSERT_TRUE(document->DeleteLayer(2));
    // Deleting the upper G removes rows 1 to 5. What is left is the lower G, whose inner group now
    // appears twice, each time with its own L3.
    EXPECT_EQ(Names(), QStringList({"L1", "G", "L2", "N", "L3", "N", "L3", "L4", "L5"}));
    EXPECT_EQ(Mismatches().join("; ").toStdString(), "");
}

TEST_F(KTDocumentModelTest, ReorderListsThatAreNoPermutationKeepTheRows)
{
    Make(3);
    const QStringList before = Names();
    // Three rows need a list of four entries that starts with 0 and names each layer once. These
    // lists are one too short, name layer 1 twice, name a layer 9 that does not exist, and move
    // layer 0 from its place.
    for (const QList<uint>& order : QList<QList<uint>>{{0, 1, 2}, {0, 1, 1, 2}, {0, 3, 9, 1}, {1, 0, 2, 3}}) {
        m_model->OnLayersSequenceChanged(order);
        EXPECT_EQ(Names(), before);
    }
    m_model->OnLayersSequenceChanged({0, 3, 1, 2});
    EXPECT_EQ(Names(), QStringList({"L3", "L1", "L2"}));
}

TEST_F(KTDocumentModelTest, LayersTakeTheLabelOfTheGroupTheyJoinUnlessTheyHaveOne)
{
    Make(4);
    // Set while L3 is still layer 3; the header made next pushes it to layer 4.
    document->SetLayerColor(3, Qt::blue);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1}, 1));
    // G, L1, L2, L3 (blue), L4: move L2 and L3 into G as a drop below its header.
    m_model->SetDropIndicator(2);
    QList<uint> sequence;
    QList<int> rows{2, 3};
    m_model->CheckGroup({3, 4}, sequence, rows);
    // L2 had no label and takes the group's red, while L3 keeps the blue it came with.
    EXPECT_EQ(Role(2, KTDocumentModel::ColorLabelRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(Role(3, KTDocumentModel::ColorLabelRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(document->GetLayerGroup(3), 1u);
    EXPECT_EQ(document->GetLayerGroup(4), 1u);

    // Dropped on the empty area: back to the top level.
    m_model->SetDropIndicator(3);
    m_model->CheckGroup({4}, sequence, rows = {3});
    EXPECT_EQ(document->GetLayerGroup(4), 0u);
    EXPECT_EQ(Role(3, KTDocumentModel::GroupDepthRole).toInt(), 0);

    // Layer indices run from 1 to the number of rows, so 0 and the number of rows plus one lie
    // just outside on either side. Neither may colour a row.
    m_model->ColorChanged(0, Qt::green);
    m_model->ColorChanged(uint(m_model->rowCount() + 1), Qt::green);
    for (int row = 0; row < m_model->rowCount(); ++row)
        EXPECT_NE(Role(row, KTDocumentModel::ColorLabelRole).value<QColor>(), QColor(Qt::green));
}

// A group dropped into itself or into a group it holds: the document
// refuses the move, and the rows keep showing the group where the document
// keeps it, not inside itself. A drop the document takes still shows.
TEST_F(KTDocumentModelTest, AGroupDroppedIntoItselfStaysWhereTheDocumentKeepsIt)
{
    struct Case
    {
        const char* what;
        // The values agree with the drop positions of Qt's item views: 0 is on an item, 2 below an
        // item and 3, used in the test before, on the empty viewport.
        int indicator;
        QList<int> rows;
    };
    const Case cases[] = {
        {"below one of its own members", 2, {3}},
        {"on a group it holds", 0, {4}},
    };
    for (const Case& c : cases) {
        delete m_model;
        m_model = nullptr;
        Make(4);
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {3}, 3));
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3, 4}, 2));
        ASSERT_EQ(Names(), QStringList({"L1", "G", "L2", "N", "L3", "L4"}));
        m_model->SetDropIndicator(c.indicator);
        QList<uint> sequence;
        QList<int> rows = c.rows;
        m_model->CheckGroup({2, 3, 4, 5}, sequence, rows);
        // G is layer 2 and N is layer 4. Had the move been taken, G would be inside N and N inside
        // G, and climbing the groups from either would never reach the top level.
        EXPECT_EQ(document->GetLayerGroup(2), 0u) << c.what;
        EXPECT_EQ(document->GetLayerGroup(4), 2u) << c.what;
        EXPECT_EQ(Mismatches().join("; ").toStdString(), "") << c.what;
    }
    // L4 dropped below L3, into N.
    m_model->SetDropIndicator(2);
    QList<uint> sequence;
    QList<int> rows{5};
    m_model->CheckGroup({6}, sequence, rows);
    // L4 lay outside G until now. Dropped below a member of N, it joins N, the innermost group
    // there, and not G.
    EXPECT_EQ(document->GetLayerGroup(6), 4u);
    EXPECT_EQ(Mismatches().join("; ").toStdString(), "");
}

TEST_F(KTDocumentModelTest, CollapsingHidesMembersAndExpandingKeepsNestedCollapsedGroupsHidden)
{
    Make(3);
    QListView view;
    view.setModel(m_model);
    m_model->SetListView(&view);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {2, 3}, 2));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2, 3, 4}, 1));
    ASSERT_EQ(Names(), QStringList({"G", "L1", "N", "L2", "L3"}));
    // The inner group is collapsed first, so its members are hidden for two reasons once G is
    // collapsed too.
    document->SetGroupCollapsed(3, true);
    document->SetGroupCollapsed(1, true);
    for (int row = 1; row < 5; ++row)
        EXPECT_TRUE(view.isRowHidden(row)) << row;
    // Opening G takes away one reason only: L1 and the header of N come back, while L2 and L3 in
    // rows 3 and 4 stay hidden because N is still collapsed.
    document->SetGroupCollapsed(1, false);
    EXPECT_FALSE(view.isRowHidden(1));
    EXPECT_FALSE(view.isRowHidden(2));
    EXPECT_TRUE(view.isRowHidden(3));
    EXPECT_TRUE(view.isRowHidden(4));
}

// A document opened with a collapsed group, and a panel that shows the model
// of such a document: the group's members are out of sight as its collapsed
// state says.
TEST_F(KTDocumentModelTest, MembersOfACollapsedGroupStayHiddenWhenTheModelIsBoundOrShown)
{
    Make(3);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3}, 2));
    document->SetGroupCollapsed(2, true);
    // Binding the document a model already has changes nothing, so it is unbound first to have the
    // rows built anew, as on opening a document.
    m_model->SetDocument(nullptr);
    m_model->SetDocument(document);
    ASSERT_EQ(Names(), QStringList({"L1", "G", "L2", "L3"}));
    QListView view;
    auto hidden = [&view, this] {
        QList<int> rows;
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (view.isRowHidden(row))
                rows << row;
        return rows;
    };
    view.setModel(m_model);
    m_model->SetListView(&view);
    EXPECT_EQ(hidden(), QList<int>({2, 3}));
    // The other order of events: the view is attached already when the document is bound, so the
    // binding itself must hide the new rows.
    m_model->SetDocument(nullptr);
    m_model->SetDocument(document);
    Drain();
    EXPECT_EQ(hidden(), QList<int>({2, 3}));
    m_model->SetListView(nullptr);
}

// An opacity reaches the rows from the document's opacity thread, queued:
// when a layer above went away in between, the value still shows on the
// layer it was set for and nowhere else.
TEST_F(KTDocumentModelTest, AnOpacityThatArrivesAfterTheLayersMovedShowsOnItsOwnLayer)
{
    Make(3);
    // A worker on this thread: its batch runs when this thread hands it its
    // event, and the announcement it sends waits in this thread's queue.
    KTDocumentParamProxyObject worker;
    worker.SetDocument(Concrete(document));
    worker.SetOpacity(2, 0.25); // L2
    // Delivers the worker's batch event and nothing else. The document has the new opacity after
    // this, but the announcement to the model is still queued when the layer above is deleted.
    QCoreApplication::sendPostedEvents(&worker, KTDocumentParamProxyObject::ProcessEventType);
    ASSERT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.25);
    ASSERT_TRUE(document->DeleteLayer(1)); // L2 moves up to index 1
    QCoreApplication::processEvents();
    ASSERT_EQ(Names(), QStringList({"L2", "L3"}));
    // Matched by the index it was set for, the value would land on layer 2, which is L3 by now, in
    // row 1.
    EXPECT_DOUBLE_EQ(m_model->GetOpacity(0), 0.25);
    EXPECT_DOUBLE_EQ(m_model->GetOpacity(1), 1.0);
    worker.SetDocument(nullptr);
}

// Ungrouping a collapsed group whose inner group is open shows the inner
// group's members again; those of an inner group that is collapsed itself
// stay out of sight.
TEST_F(KTDocumentModelTest, UngroupingACollapsedGroupShowsWhatNoCollapsedGroupHoldsAnyMore)
{
    Make(5);
    QListView view;
    view.setModel(m_model);
    m_model->SetListView(&view);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("N"), 0, Qt::blue, 1.0, {2, 3}, 2));
    // N has pushed L5 to index 6, so C holds L5 alone and becomes layer 6. Once G is made around
    // everything, C is layer 7.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("C"), 0, Qt::blue, 1.0, {6}, 6));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2, 3, 4, 5, 6, 7}, 1));
    ASSERT_EQ(Names(), QStringList({"G", "L1", "N", "L2", "L3", "L4", "C", "L5"}));
    document->SetGroupCollapsed(7, true);
    document->SetGroupCollapsed(1, true);
    document->Ungroup(1);
    ASSERT_EQ(Names(), QStringList({"L1", "N", "L2", "L3", "L4", "C", "L5"}));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // The document's groups are the measure, for the role and for the view separately: the
        // role could be right while the view still hides the row.
        const bool collapsed = document->IsInCollapsedGroup(uint(row + 1));
        EXPECT_EQ(Role(row, KTDocumentModel::CollapsedHiddenRole).toBool(), collapsed) << row;
        EXPECT_EQ(view.isRowHidden(row), collapsed) << row;
    }
    // L5 in row 6 is still held by the collapsed C. Without this check the loop would also pass if
    // ungrouping had opened every group.
    EXPECT_TRUE(view.isRowHidden(6));
    m_model->SetListView(nullptr);
}

TEST_F(KTDocumentModelTest, TheEyeOfAClippingMaskOverAHiddenBaseShowsTheBase)
{
    Make(3);
    ASSERT_TRUE(document->CreateClippingMasks({1})); // L1 clips to L2
    ASSERT_TRUE(document->SetLayerVisible(2, false));
    m_model->UpdateClippingMaskRole();
    EXPECT_TRUE(m_model->GetClippingMaskGroupEnable(0));
    // Row 0 is the mask L1. Its eye does not switch the mask off: the call returns false and turns
    // on the hidden base instead, leaving L1's own visibility as it was.
    EXPECT_FALSE(m_model->SetClippingMaskGroupEnable(0));
    EXPECT_TRUE(document->IsLayerVisible(2));
    EXPECT_TRUE(document->IsLayerVisible(1));
    EXPECT_FALSE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool());
    EXPECT_TRUE(m_model->SetClippingMaskGroupEnable(1)); // the base itself toggles its own eye

    // Hiding the base through the protocol shows its mask hidden.
    m_model->SetLayerGroupVisibility(2, false);
    EXPECT_FALSE(document->IsLayerVisible(2));
    EXPECT_TRUE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool());
}

// A clipping mask over a hidden base is shown hidden; moving it, or giving
// it a mask or taking that away, keeps it so.
TEST_F(KTDocumentModelTest, AClippingMaskOverAHiddenBaseStaysShownHiddenWhenItsRowIsRefreshed)
{
    Make(3);
    ASSERT_TRUE(document->CreateClippingMasks({1})); // L1 clips to L2
    m_model->UpdateClippingMaskRole();
    m_model->SetLayerGroupVisibility(2, false);
    ASSERT_TRUE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool());
    // Each of these edits makes the model refresh L1's row. L1 itself is switched on, so a refresh
    // that looked at the layer alone would show it visible although its base L2 is hidden.
    document->SetLayerPosition(1, QPoint(5, 5));
    EXPECT_TRUE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool()) << "moved";
    document->SetMaskPosition(1, QPoint(2, 2));
    EXPECT_TRUE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool()) << "mask moved";
    m_model->CreateMask(0, true);
    EXPECT_TRUE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool()) << "mask made";
    m_model->RemoveMask(0);
    EXPECT_TRUE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool()) << "mask removed";
    // The counterpart: with the base shown again, the same kind of refresh must leave the row
    // shown. A flag that simply stuck would fail here.
    m_model->SetLayerGroupVisibility(2, true);
    document->SetLayerPosition(1, QPoint(6, 6));
    EXPECT_FALSE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool()) << "base shown";
}

TEST_F(KTDocumentModelTest, HidingAGroupShowsItsMembersHiddenAndUngroupingClearsIt)
{
    Make(3);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {1, 2}, 1));
    m_model->SetLayerGroupVisibility(1, false);
    EXPECT_FALSE(document->IsLayerVisible(1));
    // Hiding G marks rows 1 and 2, its members, as hidden by inheritance. L3 in row 3 is outside
    // the group and keeps its state.
    EXPECT_TRUE(Role(1, KTDocumentModel::InheritedHiddenRole).toBool());
    EXPECT_TRUE(Role(2, KTDocumentModel::InheritedHiddenRole).toBool());
    EXPECT_FALSE(Role(3, KTDocumentModel::InheritedHiddenRole).toBool());
    document->Ungroup(1);
    // With the header gone, L1 and L2 are rows 0 and 1, and nothing above them is switched off any
    // more.
    EXPECT_FALSE(Role(0, KTDocumentModel::InheritedHiddenRole).toBool());
    EXPECT_FALSE(Role(1, KTDocumentModel::InheritedHiddenRole).toBool());
}

// A reorder carries the rows of a collapsed group's members with them: the
// panel hides the rows those members land on and shows the rows the others
// land on.
TEST_F(KTDocumentModelTest, AReorderKeepsTheMembersOfACollapsedGroupOutOfSight)
{
    // A reorder and its outcome: order lists old layer indices in their new order, names are the
    // rows afterwards and hidden the rows out of sight by then.
    struct Case
    {
        const char* what;
        QList<uint> order;
        QStringList names;
        QList<int> hidden;
    };
    // L1, G (L2, L3), L4 with G collapsed.
    const Case cases[] = {
        {"a layer from above to below the group", {0, 2, 3, 4, 1, 5}, {"G", "L2", "L3", "L1", "L4"}, {1, 2}},
        {"a layer from below to the top", {0, 5, 1, 2, 3, 4}, {"L4", "L1", "G", "L2", "L3"}, {3, 4}},
    };
    for (const Case& c : cases) {
        delete m_model;
        m_model = nullptr;
        Make(4);
        QListView view;
        view.setModel(m_model);
        m_model->SetListView(&view);
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {2, 3}, 2));
        document->SetGroupCollapsed(2, true);
        // Before the reorder rows 2 and 3 are hidden. In the first case L1 goes below the group,
        // so L2 and L3 move up to rows 1 and 2, and row 3, which shows L1 now, must come into
        // view.
        ASSERT_TRUE(document->SetLayersSequence(c.order)) << c.what;
        EXPECT_EQ(Names(), c.names) << c.what;
        QList<int> hidden;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            EXPECT_EQ(view.isRowHidden(row), document->IsInCollapsedGroup(uint(row + 1))) << c.what << ", row " << row;
            if (view.isRowHidden(row))
                hidden << row;
        }
        EXPECT_EQ(hidden, c.hidden) << c.what;
        m_model->SetListView(nullptr);
    }
}

// Ungrouping a group that layers are clipped to leaves them unclipped, and
// the rows say so; clipping masks inside the group keep their base and stay
// clipping masks in the rows too.
TEST_F(KTDocumentModelTest, UngroupingShowsTheClippingMasksTheDocumentKeeps)
{
    // Both lists hold layer indices, masks before the ungrouping and after once it is done. The
    // header at 3 is gone by then, so a mask inside the group that was layer 5 is layer 4, while
    // masks over the group have lost their base and drop out.
    struct Case
    {
        const char* what;
        QList<uint> masks;
        QList<uint> after;
    };
    // L1, L2, G (L3, L4, L5), then the masks.
    const Case cases[] = {
        {"one mask over the group", {2}, {}},
        {"two masks over the group", {1, 2}, {}},
        {"a mask inside the group", {4}, {3}},
        {"masks over and inside the group", {2, 5}, {4}},
    };
    for (const Case& c : cases) {
        delete m_model;
        m_model = nullptr;
        Make(5);
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {3, 4, 5}, 3));
        QList<uint> over, inside;
        // Layers 1 and 2 lie above the header at 3, so they clip to the group; higher indices are
        // members that clip to the member below them. Each kind gets a call of its own.
        for (uint mask : c.masks)
            (mask < 3 ? over : inside) << mask;
        if (!over.isEmpty()) {
            ASSERT_TRUE(document->CreateClippingMasks(over)) << c.what;
        }
        if (!inside.isEmpty()) {
            ASSERT_TRUE(document->CreateClippingMasks(inside)) << c.what;
        }
        ASSERT_EQ(document->GetClippingMaskLayers(), c.masks) << c.what;
        ASSERT_EQ(Mismatches().join("; ").toStdString(), "") << c.what;
        document->Ungroup(3);
        EXPECT_EQ(document->GetClippingMaskLayers(), c.after) << c.what;
        EXPECT_EQ(Mismatches().join("; ").toStdString(), "") << c.what;
        // The role tells a row whether the row under it is a clipping mask. Row r is layer r + 1,
        // so its lower neighbour is layer r + 2; for the last row that index lies just past the
        // end of the table.
        for (int row = 0; row < m_model->rowCount(); ++row)
            EXPECT_EQ(Role(row, KTDocumentModel::ClippedBelowRole).toBool(), document->IsClippingMask(uint(row + 2)))
                << c.what << ", row " << row;
    }
}

// ---- drag and drop ---------------------------------------------------------------

TEST_F(KTDocumentModelTest, DragPayloadHoldsTheRowsBigEndian)
{
    Make(3);
    std::unique_ptr<QMimeData> data(m_model->mimeData({m_model->index(2, 0), m_model->index(0, 0)}));
    EXPECT_EQ(m_model->mimeTypes(), QStringList{"application/layers"});
    // Two 32-bit numbers, 2 and then 0, in the order the indexes were passed and not sorted.
    EXPECT_EQ(data->data("application/layers"), QByteArray::fromHex("0000000200000000"));
    QList<int> rows;
    ASSERT_TRUE(m_model->GetDraggedRows(data.get(), rows));
    EXPECT_EQ(rows, QList<int>({2, 0}));
    EXPECT_EQ(m_model->supportedDropActions(), Qt::MoveAction);

    // A model without a document still offers the format but writes no rows into it.
    KTDocumentModel unbound;
    std::unique_ptr<QMimeData> empty(unbound.mimeData({m_model->index(0, 0)}));
    EXPECT_TRUE(empty->hasFormat("application/layers"));
    EXPECT_TRUE(empty->data("application/layers").isEmpty());
}

TEST_F(KTDocumentModelTest, OnlyDragsOfThisModelWithValidRowsAreDropped)
{
    Make(3);
    QSignalSpy drops(m_model, &KTDocumentModel::dropMimeDataSignal);
    std::unique_ptr<QMimeData> own(m_model->mimeData({m_model->index(1, 0)}));
    // An ignored drop is reported as handled, yet it must not announce a drop.
    EXPECT_TRUE(m_model->dropMimeData(own.get(), Qt::IgnoreAction, 0, 0, QModelIndex()));
    EXPECT_EQ(drops.size(), 0);
    EXPECT_TRUE(m_model->canDropMimeData(own.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_TRUE(m_model->dropMimeData(own.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(drops.size(), 1);

    // Writes rows in the encoding of the model's own payload, so a refusal below cannot be put
    // down to malformed bytes.
    auto payload = [](const QList<qint32>& rows) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        for (qint32 row : rows)
            stream << row;
        return bytes;
    };
    // The same bytes from another process or panel, text, and rows the
    // model does not have.
    QMimeData foreign;
    foreign.setData("application/layers", payload({1}));
    QMimeData text;
    text.setText("layers");
    KTDocumentInterface* other = NewDocument();
    other->InsertLayer("X", 1);
    KTDocumentModel otherModel;
    otherModel.SetDocument(other);
    std::unique_ptr<QMimeData> otherPanel(otherModel.mimeData({otherModel.index(0, 0)}));
    for (const QMimeData* refused : {static_cast<const QMimeData*>(&foreign), static_cast<const QMimeData*>(&text),
                                     static_cast<const QMimeData*>(otherPanel.get())}) {
        EXPECT_FALSE(m_model->canDropMimeData(refused, Qt::MoveAction, 0, 0, QModelIndex()));
        EXPECT_FALSE(m_model->dropMimeData(refused, Qt::MoveAction, 0, 0, QModelIndex()));
    }
    // This data comes from the model itself and so passes as its own drag; only the rows written
    // into it are at fault. With three rows, 3 is just past the end; the others are an empty list,
    // a negative row and a row named twice.
    std::unique_ptr<QMimeData> bad(m_model->mimeData({}));
    for (const QList<qint32>& rows : QList<QList<qint32>>{{}, {3}, {-1}, {1, 1}}) {
        bad->setData("application/layers", payload(rows));
        EXPECT_FALSE(m_model->dropMimeData(bad.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    }
    EXPECT_EQ(drops.size(), 1);
    // The second model is a local, so it is unbound and its thumbnail jobs are run out before it
    // is destroyed.
    otherModel.SetDocument(nullptr);
    Drain();
}

// ---- thumbnails -------------------------------------------------------------------------

TEST_F(KTDocumentModelTest, ThumbnailSizesFollowTheCanvasAndThePixelRatio)
{
    struct Case
    {
        QSize canvas;
        double ratio;
        QSize pixels;
    };
    // The longer side becomes 128 and the other follows the canvas: 400 x 100 gives 128 x 32. A
    // pixel ratio of 1.5 multiplies both to 192 x 48. A canvas with a zero side has no proportions
    // to follow and gets the full square.
    for (const Case& c : {Case{QSize(400, 100), 1.0, QSize(128, 32)}, Case{QSize(100, 400), 1.0, QSize(32, 128)},
                          Case{QSize(400, 100), 1.5, QSize(192, 48)}, Case{QSize(100, 0), 1.0, QSize(128, 128)}}) {
        Make(1, QSize(400, 400));
        m_model->SetDevicePixelRatio(c.ratio);
        // Called on the model directly: the document keeps its 400 x 400 canvas, and a zero side
        // can be tried that a document would refuse.
        m_model->OnDocumentSizeChanged(c.canvas);
        Drain();
        const QImage thumbnail = Role(0, KTDocumentModel::LayerThumbnailRole).value<QImage>();
        EXPECT_EQ(thumbnail.size(), c.pixels) << c.canvas.width() << "x" << c.canvas.height();
        EXPECT_DOUBLE_EQ(thumbnail.devicePixelRatio(), c.ratio);
        delete m_model;
        m_model = nullptr;
    }
}

TEST_F(KTDocumentModelTest, ABurstDuringABatchBecomesExactlyOneMoreBatch)
{
    Make(2);
    KTHookGate gate(QStringLiteral("layer"));
    document->LayerDataChangedExternal(1);
    gate.WaitEntered();
    // Ten requests for one layer and one for the other arrive while the first batch is held at the
    // gate. They must neither start a batch beside it nor queue up one by one.
    for (int i = 0; i < 10; ++i)
        document->LayerDataChangedExternal(2);
    document->LayerDataChangedExternal(1);
    // Each entry is the number of tasks in a batch. Until the gate opens there is just the first
    // batch, with its single layer.
    EXPECT_EQ(gate.batches, QList<int>({1}));
    gate.Open();
    Drain();
    // The waiting requests of one layer are one task of that batch.
    EXPECT_EQ(gate.batches, QList<int>({1, 2}));
}

TEST_F(KTDocumentModelTest, ResultsFollowTheirLayerByIdentifier)
{
    Make(3);
    // Blank thumbnails make the outcome readable: an image found later can only come from the job
    // started below.
    for (int row = 0; row < 3; ++row)
        m_model->item(row)->setData(QImage(), KTDocumentModel::LayerThumbnailRole);
    {
        // L1 moves to the bottom while its thumbnail is made.
        KTHookGate gate(QStringLiteral("layer"));
        m_model->UpdateLayerThumbnail(0);
        gate.WaitEntered();
        // The job was asked for row 0, but L1 is in row 2 when it ends. A result delivered by row
        // would appear on L2.
        ASSERT_TRUE(document->SetLayersSequence({0, 2, 3, 1}));
        gate.Open();
        Drain();
    }
    ASSERT_EQ(Names(), QStringList({"L2", "L3", "L1"}));
    EXPECT_TRUE(Role(0, KTDocumentModel::LayerThumbnailRole).value<QImage>().isNull());
    const QImage moved = Role(2, KTDocumentModel::LayerThumbnailRole).value<QImage>();
    ASSERT_FALSE(moved.isNull());
    // The colour proves that the image is L1's and not just some thumbnail.
    EXPECT_EQ(moved.pixel(0, 0), Colour(1));

    {
        // L3 is deleted while its thumbnail is made: nothing lands.
        KTHookGate gate(QStringLiteral("layer"));
        m_model->UpdateLayerThumbnail(1);
        gate.WaitEntered();
        // Layer 2 is L3, the one in row 1 whose job is waiting. L1 moves up into that row, so a
        // result delivered by row would replace its thumbnail.
        ASSERT_TRUE(document->DeleteLayer(2));
        gate.Open();
        Drain();
    }
    ASSERT_EQ(Names(), QStringList({"L2", "L1"}));
    EXPECT_TRUE(Role(0, KTDocumentModel::LayerThumbnailRole).value<QImage>().isNull());
    EXPECT_EQ(Role(1, KTDocumentModel::LayerThumbnailRole).value<QImage>().pixel(0, 0), Colour(1));
}

TEST_F(KTDocumentModelTest, HeldThumbnailsWaitAndTheReleaseMakesOnceWhatAnUnheldModelShows)
{
    Make(2);
    const auto top = [this] { return Role(0, KTDocumentModel::LayerThumbnailRole).value<QImage>(); };
    struct Shown
    {
        QImage top, bottom, document, styled;
    };
    // Indexed by held: entry 0 is what a model shows without a hold, the measure for entry 1,
    // which went through hold and release.
    Shown shown[2];
    QImage atOrigin;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        // Both passes start with the top layer at the origin and nothing pending, so they run
        // through the same moves.
        document->SetLayerPositions({{1, QPoint(0, 0)}});
        m_model->OnCompositionChanged(QRect());
        Drain();
        atOrigin = top();
        QStringList batches;
        KTModelTestHooks::SetBatchHook([&batches](const QString& kind, int count) {
            batches << QStringLiteral("%1 %2").arg(kind).arg(count);
        });
        m_model->HoldThumbnails(held);
        // Five moves of the top layer, each with its composition, the pool
        // drained after each as when the machine keeps up.
        for (int i = 1; i <= 5; ++i) {
            document->SetLayerPositions({{1, QPoint(i * 7, i * 3)}});
            m_model->OnCompositionChanged(QRect());
            Drain();
        }
        // Without a hold each of the five moves makes four batches, one each for layer, mask,
        // document and styled thumbnails: 20 in all. A held model makes none.
        EXPECT_EQ(batches.size(), held ? 0 : 20) << batches.join(QStringLiteral(", ")).toStdString();
        if (held) {
            EXPECT_EQ(top(), atOrigin) << "the panel keeps the last thumbnail";
        }
        batches.clear();
        m_model->HoldThumbnails(false);
        Drain();
        // Five held moves come to one batch of each kind, since only the last state is worth
        // showing. Without a hold nothing was waiting, and the release must start nothing.
        EXPECT_EQ(batches, held ? QStringList({"layer 1", "mask 1", "document 1", "styled 1"}) : QStringList());
        // The hook refers to a list that lives for this pass only, so it is removed before the
        // pass ends.
        KTModelTestHooks::SetBatchHook(nullptr);
        shown[held] = {top(), Role(1, KTDocumentModel::LayerThumbnailRole).value<QImage>(),
                       m_model->GetDocumentThumbnail(), m_model->GetStyledThumbnail()};
    }
    ASSERT_FALSE(shown[1].top.isNull());
    ASSERT_FALSE(shown[1].document.isNull());
    EXPECT_NE(shown[1].top, atOrigin) << "the move shows";
    EXPECT_EQ(shown[1].top, shown[0].top);
    EXPECT_EQ(shown[1].bottom, shown[0].bottom);
    EXPECT_EQ(shown[1].document, shown[0].document);
    EXPECT_EQ(shown[1].styled, shown[0].styled);

    // A job running when the hold begins finishes and shows; what was asked
    // after it waits for the release.
    KTHookGate gate(QStringLiteral("layer"));
    document->LayerDataChangedExternal(1);
    gate.WaitEntered();
    m_model->HoldThumbnails(true);
    document->SetLayerPositions({{1, QPoint(30, 10)}});
    gate.Open();
    Drain();
    // The hold does not cancel the batch already running, and the move made meanwhile has started
    // none.
    EXPECT_EQ(gate.batches, QList<int>({1}));
    m_model->HoldThumbnails(false);
    Drain();
    EXPECT_EQ(gate.batches, QList<int>({1, 1}));
    // The released thumbnail is compared with one made afresh on request. Equal images mean that
    // the release already used the last position and not the one at the time the running job
    // began.
    const QImage released = top();
    m_model->UpdateLayerThumbnail(0);
    Drain();
    EXPECT_EQ(released, top());
    // The loop above ended with the layer at (35, 15) and it is at (30, 10) now, so an old image
    // would be caught.
    EXPECT_NE(released, shown[1].top);
}

TEST_F(KTDocumentModelTest, AHoldReleasedWhenComposedEndsWithTheCompositionItWaitsFor)
{
    Make(1);
    // The whole canvas of 400 x 200, and the smaller rectangle of a reduced pass.
    const QRect reduced(0, 0, 120, 60), full(0, 0, 400, 200);
    for (const bool fullSize : {false, true}) {
        SCOPED_TRACE(fullSize ? "full size" : "any");
        QStringList batches;
        KTModelTestHooks::SetBatchHook([&batches](const QString& kind, int) { batches << kind; });
        m_model->HoldThumbnails(true);
        // The position differs between the passes, so the second one moves the layer as well and
        // has thumbnails to wait for.
        document->SetLayerPositions({{1, QPoint(fullSize ? 9 : 5, 3)}});
        // Only arms the release. The hold goes on until a fitting composition is reported, so the
        // Drain that follows must find no batch.
        m_model->ReleaseThumbnailsWhenComposed(fullSize);
        Drain();
        EXPECT_TRUE(batches.isEmpty());
        m_model->OnCompositionChanged(reduced);
        Drain();
        // When any composition will do, the reduced one ends the hold. When full size is asked for
        // it does not, and the thumbnails wait for the 400 x 200 pass.
        EXPECT_EQ(m_model->AreThumbnailsHeld(), fullSize) << "a reduced pass";
        if (fullSize) {
            EXPECT_TRUE(batches.isEmpty());
            m_model->OnCompositionChanged(full);
            Drain();
            EXPECT_FALSE(m_model->AreThumbnailsHeld());
        }
        EXPECT_EQ(batches, QStringList({"layer", "mask", "document", "styled"}));
        KTModelTestHooks::SetBatchHook(nullptr);
    }
}

TEST_F(KTDocumentModelTest, InteractiveEditsScheduleNoDocumentThumbnailUntilThePreviewIsAsked)
{
    Make(1);
    QStringList jobs;
    KTModelTestHooks::SetBatchHook([&jobs](const QString& kind, int) { jobs << kind; });
    document->BeginInteractiveEdit();
    // Composition changes come in quick succession during an interactive edit, and none of them
    // may start a document thumbnail.
    m_model->OnCompositionChanged(QRect());
    Drain();
    EXPECT_TRUE(jobs.isEmpty());
    document->EndInteractiveEdit();
    QSignalSpy changed(m_model, &KTDocumentModel::DocumentThumbnailChanged);
    m_model->UpdateDocumentPreview();
    Drain();
    EXPECT_EQ(jobs, QStringList({"document", "styled"}));
    // The document and the styled image are two batches but are announced with one signal.
    EXPECT_EQ(changed.size(), 1);
    // The preview is larger than the 128 of the rows: the 400 x 200 canvas gives 196 x 98, in the
    // same proportion of 2 to 1.
    EXPECT_EQ(m_model->GetDocumentThumbnail().size(), QSize(196, 98));
}

} // namespace
