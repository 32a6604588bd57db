#include "BatchTreeFixtures.h"
#include "KTBatchInputModel.h"
#include "VLBatchInputTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace BatchTest;
using Node = TreeNode<BatchNodeData>;

TEST(KTBatchInputModel, SiblingsSortFoldersFirstThenByCodeUnits)
{
    KTBatchInputModel model;
    for (Node* node : { File("b.jpg"), File("A.jpg"), File("a.jpg"), Folder("z", {}) })
        model.InsertBranch(node, QModelIndex());
    EXPECT_EQ(Names(model), QStringList({ "z", "A.jpg", "a.jpg", "b.jpg" }));

    // An equal entry (same kind and name, another path) lands after the ones
    // already there.
    const QModelIndex second = model.InsertBranch(File("a.jpg", "/elsewhere/a.jpg"), QModelIndex());
    EXPECT_EQ(second.row(), 3);
    const QModelIndex third = model.InsertBranch(File("a.jpg", "/third/a.jpg"), QModelIndex());
    EXPECT_EQ(third.row(), 4);
    EXPECT_EQ(model.getNodeData(model.index(2, 0))->fileName, "/in/a.jpg");
    EXPECT_EQ(model.getNodeData(model.index(3, 0))->fileName, "/elsewhere/a.jpg");

    // The order as a table of pairs.
    BatchNodeData folder;
    folder.type = BatchNodeData::FolderNode;
    folder.inputText = "z";
    BatchNodeData file;
    file.type = BatchNodeData::FileNode;
    file.inputText = "A";
    EXPECT_TRUE(folder < file);
    EXPECT_TRUE(file > folder);
    EXPECT_TRUE(folder <= folder && folder >= folder && !(folder < folder));
    EXPECT_NE(folder, file);
    file.fileName = "/other";
    BatchNodeData same = file;
    same.fileName = "/x";
    EXPECT_EQ(file, same);

    // A kind number that is neither a folder's nor a file's (a batch text may
    // hold one) sorts among the files by name, then by number, in whatever
    // order the entries come.
    auto odd = [](const char* name, int type) {
        Node* node = File(name);
        node->data.type = type;
        return node;
    };
    for (const bool reversed : { false, true }) {
        KTBatchInputModel mixed;
        QList<Node*> nodes { odd("G", 5), File("a.jpg"), File("G"), Folder("z", {}), odd("B", 7) };
        if (reversed)
            std::reverse(nodes.begin(), nodes.end());
        for (Node* node : nodes)
            mixed.InsertBranch(node, QModelIndex());
        EXPECT_EQ(Names(mixed), QStringList({ "z", "B", "G", "G", "a.jpg" })) << reversed;
        EXPECT_EQ(mixed.getNodeData(mixed.index(2, 0))->type, BatchNodeData::FileNode) << reversed;
        EXPECT_EQ(mixed.getNodeData(mixed.index(3, 0))->type, 5) << reversed;
    }

    // AddChild on its own: null nodes and a child moved from another parent.
    Node parent;
    Node other;
    Node* child = File("c");
    EXPECT_EQ(AddChild(nullptr, child), -1);
    EXPECT_EQ(AddChild(&parent, nullptr), -1);
    EXPECT_EQ(AddChild(&other, child), 0);
    EXPECT_EQ(AddChild(&parent, child), 0);
    EXPECT_TRUE(other.children.isEmpty());
    EXPECT_EQ(child->parent, &parent);
}

TEST(KTBatchInputModel, FileCountsFollowInsertAndRemove)
{
    KTBatchInputModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy folders(&model, &KTBatchInputModel::FolderInserted);
    QSignalSpy updated(&model, &KTBatchInputModel::ModelUpdated);

    const QModelIndex f = model.InsertBranch(
        Folder("F", { File("1"), File("2"), Folder("G", { File("3"), File("4"), File("5") }) }), QModelIndex());
    EXPECT_EQ(model.GetFileNodesCount(), 5);
    ASSERT_EQ(folders.count(), 1); // only the top of a branch is announced
    EXPECT_EQ(folders.at(0).at(0).toModelIndex(), f);
    model.InsertBranch(File("x"), QModelIndex());
    EXPECT_EQ(folders.count(), 1);
    EXPECT_EQ(model.GetFileNodesCount(), 6);

    // A branch under a nested folder adds up to the root.
    const QModelIndex g = model.index(0, 0, f);
    ASSERT_EQ(model.getNodeData(g)->inputText, "G");
    model.InsertBranch(Folder("H", { File("6"), File("7") }), g);
    EXPECT_EQ(model.getNodeData(g)->filesCount, 5);
    EXPECT_EQ(model.getNodeData(f)->filesCount, 7);
    EXPECT_EQ(model.GetFileNodesCount(), 8);
    EXPECT_EQ(model.parent(model.index(0, 0, g)), g);

    model.removeRows(0, 1, f); // G with H
    EXPECT_EQ(model.getNodeData(f)->filesCount, 2);
    EXPECT_EQ(model.GetFileNodesCount(), 3);
    model.removeRows(0, model.rowCount());
    EXPECT_EQ(model.GetFileNodesCount(), 0);
    EXPECT_EQ(updated.count(), 0); // never emitted by the model itself
    EXPECT_FALSE(model.InsertBranch(nullptr, QModelIndex()).isValid());
}

TEST(KTBatchInputModel, RemoveRowsClampsItsRange)
{
    struct Case { int row; int count; QStringList left; };
    const Case cases[] = {
        { -2, 3, { "b", "c", "d", "e", "f", "g" } },
        { 7, 1, { "a", "b", "c", "d", "e", "f", "g" } },
        { 5, 10, { "a", "b", "c", "d", "e" } },
        { -5, 3, { "a", "b", "c", "d", "e", "f", "g" } },
        { 2, 0, { "a", "b", "c", "d", "e", "f", "g" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        KTBatchInputModel model;
        for (const char* name : { "a", "b", "c", "d", "e", "f", "g" })
            model.InsertBranch(File(name), QModelIndex());
        EXPECT_TRUE(model.removeRows(c.row, c.count));
        EXPECT_EQ(Names(model), c.left);
        EXPECT_EQ(model.GetFileNodesCount(), c.left.size());
    }
}

TEST(KTBatchInputModel, BlankRowsDataAndIndexes)
{
    KTBatchInputModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex folder = model.InsertBranch(Folder("F", { File("a", "/in/F/a") }), QModelIndex());
    model.InsertBranch(File("b", "/in/b"), QModelIndex());

    // Blank entries are enabled folders without files: no count moves.
    EXPECT_TRUE(model.insertRows(99, 2, folder));
    EXPECT_EQ(model.rowCount(folder), 3);
    const BatchNodeData* blank = model.getNodeData(model.index(2, 0, folder));
    EXPECT_EQ(blank->type, BatchNodeData::FolderNode);
    EXPECT_TRUE(blank->enabled);
    EXPECT_EQ(blank->filesCount, 0);
    EXPECT_EQ(model.GetFileNodesCount(), 2);
    EXPECT_FALSE(model.insertColumns(0, 1));
    EXPECT_FALSE(model.removeColumns(0, 1));

    const QModelIndex file = model.index(1, 0);
    EXPECT_EQ(model.data(file, Qt::DisplayRole).toString(), "/in/b");
    EXPECT_EQ(model.data(file, Qt::ToolTipRole).toString(), "/in/b");
    EXPECT_FALSE(model.data(file, Qt::EditRole).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setToolTip(file, "tip");
    model.setLastModification(file, "yesterday");
    model.setEnabled(file, true); // unchanged: silent
    model.setEnabled(file, false);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model.data(file, Qt::ToolTipRole).toString(), "tip");
    EXPECT_EQ(model.getNodeData(file)->lastModification, "yesterday");

    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_EQ(model.getNodeData(QModelIndex()), nullptr);
    Node* inner = static_cast<Node*>(model.index(0, 0, folder).internalPointer());
    EXPECT_EQ(model.indexFromNode(inner), model.index(0, 0, folder));
    EXPECT_FALSE(model.indexFromNode(nullptr).isValid());
    Node loose;
    EXPECT_FALSE(model.indexFromNode(&loose).isValid());
}

TEST(KTBatchInputModel, HeicIsFoundByTheLastSuffixAnywhere)
{
    struct Case { const char* path; bool heic; };
    const Case cases[] = {
        { "/in/deep/photo.HEIC", true }, { "/in/deep/photo.heif", false }, { "/in/deep/photo", false },
        { "/in/deep/photo.heic.jpg", false }, { "/in/a.b/photo", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        KTBatchInputModel model;
        model.InsertBranch(Folder("deep", { Folder("in", { File("photo", c.path) }) }), QModelIndex());
        EXPECT_EQ(model.IsHeicFormatExisting(), c.heic);
    }
}

TEST(KTBatchInputModel, DeepBranchGoesWithoutRecursion)
{
    // Deeper than any stack would take recursively.
    Node* top = Folder("0", {});
    Node* bottom = top;
    for (int depth = 1; depth < 200000; ++depth) {
        Node* next = Folder(QString::number(depth), {});
        AddChild(bottom, next);
        bottom = next;
    }
    AddChild(bottom, File("leaf"));
    KTBatchInputModel model;
    model.InsertBranch(top, QModelIndex());
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 0);
}

// ---- table -----------------------------------------------------------------

QStringList Cells(const VLBatchInputTableModel& table, int row)
{
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column) {
        const QVariant value = table.data(table.index(row, column));
        if (value.isValid())
            cells << value.toString().section('/', -1);
    }
    return cells;
}

QList<QStringList> Layout(const VLBatchInputTableModel& table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table.rowCount(); ++row)
        rows << (table.isFolderRow(row) ? QStringList({ "[" + Cells(table, row).join("") + "]" }) : Cells(table, row));
    return rows;
}

TEST(VLBatchInputTableModel, FolderSectionsAndFilesThreeToARow)
{
    KTBatchInputModel model;
    VLBatchInputTableModel table(&model);
    QSignalSpy selection(&table, &VLBatchInputTableModel::UpdateSelectionModel);
    const QModelIndex f = model.InsertBranch(
        Folder("F", { File("a", "/F/a"), File("b", "/F/b"), File("c", "/F/c"), File("d", "/F/d"),
                      Folder("G", { File("e", "/F/G/e") }, "/F/G") }, "/F"), QModelIndex());
    model.InsertBranch(File("x", "/x"), QModelIndex());
    model.InsertBranch(File("y", "/y"), QModelIndex());
    EXPECT_EQ(table.rowCount(), 0); // rows come with the filler's notice
    emit model.ModelUpdated();

    using Rows = QList<QStringList>;
    const Rows collapsed { { "[F]" }, { "[G]" }, { "x", "y" } };
    EXPECT_EQ(Layout(table), collapsed);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_TRUE(table.HasFolder());

    table.toggleFolder(f);
    EXPECT_EQ(Layout(table), Rows({ { "[F]" }, { "a", "b", "c" }, { "d" }, { "[G]" }, { "x", "y" } }));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(table.isFolderExpanded(f));

    // Mapping both ways.
    EXPECT_EQ(table.mapToSource(table.index(0, 1)), QModelIndex(f));
    EXPECT_EQ(table.mapToSource(table.index(2, 0)), model.index(4, 0, f)); // G comes first in F
    EXPECT_FALSE(table.mapToSource(table.index(2, 1)).isValid());
    EXPECT_FALSE(table.data(table.index(4, 2)).isValid());
    EXPECT_FALSE(table.data(table.index(0, 1)).isValid());
    EXPECT_EQ(table.mapFromSource(model.index(3, 0, f)), table.index(1, 2));
    EXPECT_EQ(table.mapFromSource(f), table.index(0, 0));
    EXPECT_FALSE(table.mapFromSource(QModelIndex()).isValid());
    EXPECT_FALSE(table.isFolderRow(-1));
    EXPECT_FALSE(table.isFolderRow(table.rowCount()));

    table.toggleFolder(f);
    EXPECT_EQ(Layout(table), collapsed);
    EXPECT_EQ(selection.count(), 2);

    // An invalid index changes nothing and rebuilds nothing.
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
    table.toggleFolder(QModelIndex());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(selection.count(), 2);
}

TEST(VLBatchInputTableModel, LooseFilesAndRemovedFolders)
{
    KTBatchInputModel model;
    VLBatchInputTableModel table(&model);
    for (const char* name : { "1", "2", "3", "4", "5" })
        model.InsertBranch(File(name), QModelIndex());
    emit model.ModelUpdated();
    EXPECT_EQ(Layout(table), QList<QStringList>({ { "1", "2", "3" }, { "4", "5" } }));
    EXPECT_FALSE(table.HasFolder());

    // An expanded folder that goes leaves nothing behind that matches.
    const QModelIndex folder = model.InsertBranch(Folder("F", { File("a") }), QModelIndex());
    table.toggleFolder(folder);
    EXPECT_EQ(table.rowCount(), 4);
    model.removeRows(0, 1);
    model.InsertBranch(Folder("F", { File("b") }), QModelIndex());
    emit model.ModelUpdated();
    EXPECT_FALSE(table.isFolderExpanded(model.index(0, 0)));
    EXPECT_EQ(table.rowCount(), 3);
}

// Every cell maps to its entry and back, whatever the layout; an entry that
// is gone since the last rebuild maps to no cell.
TEST(VLBatchInputTableModel, EveryCellMapsBackToItself)
{
    KTBatchInputModel model;
    VLBatchInputTableModel table(&model);
    for (int f = 0; f < 20; ++f) {
        Node* folder = Folder(QStringLiteral("F%1").arg(f), {}, QStringLiteral("/F%1").arg(f));
        for (int i = 0; i < f % 5; ++i)
            AddChild(folder, File(QStringLiteral("f%1").arg(i), QStringLiteral("/F%1/f%2").arg(f).arg(i)));
        model.InsertBranch(folder, QModelIndex());
    }
    for (int i = 0; i < 7; ++i)
        model.InsertBranch(File(QStringLiteral("loose%1").arg(i)), QModelIndex());
    emit model.ModelUpdated();
    int shown = 20 + 7;
    for (int row = 0; row < 20; row += 2) {
        table.toggleFolder(model.index(row, 0));
        shown += model.rowCount(model.index(row, 0));
    }
    int cells = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        // A section is one cell, spanned by the view.
        const int columns = table.isFolderRow(row) ? 1 : table.columnCount();
        for (int column = 0; column < columns; ++column) {
            const QModelIndex source = table.mapToSource(table.index(row, column));
            if (!source.isValid())
                continue;
            ++cells;
            EXPECT_EQ(table.mapFromSource(source), table.index(row, column)) << row << " " << column;
        }
    }
    EXPECT_EQ(cells, shown);
    const QModelIndex collapsedFile = model.index(0, 0, model.index(1, 0));
    EXPECT_FALSE(table.mapFromSource(collapsedFile).isValid()) << "a file of a collapsed folder has no cell";
    const QModelIndex loose = model.index(26, 0);
    ASSERT_TRUE(table.mapFromSource(loose).isValid());
    model.removeRows(26, 1);
    model.InsertBranch(File("zz"), QModelIndex());
    EXPECT_FALSE(table.mapFromSource(model.index(26, 0)).isValid()) << "not shown before the next rebuild";
}

} // namespace
