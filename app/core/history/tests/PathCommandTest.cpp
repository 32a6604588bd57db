// Whole paths and sub-paths under undo: rows and names, copies of a path as
// it stands, transforms of chosen sub-paths after an offset, selected points
// moved by the editor, and several sub-paths at once.
#include "KestDocumentFixture.h"
#include "KestUndoFileTesting.h"

#include "PathCommand.h"
#include "PathCommandData.h"
#include "SubpathCommand.h"
#include "SubpathCommandData.h"

#include <KTPathsListModel.h>

namespace {

// Three paths, "Path 1" to "Path 3", stand in the model before each test, put there directly and
// so outside the history. A test fills a data object, pushes it with the matching command, which
// already carries out the change, and then steps the stack back and forth and compares the model
// with copies taken earlier.
class PathCommandTest : public KestDocumentFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the document used on the next lines belongs to it.
        KestDocumentFixture::SetUp();
        document->SetDocumentSize(QSize(200, 200));
        // The row p equals the number of paths so far, so each insert appends. The second argument
        // of MakePath is 0, 5 and 10, which keeps the three paths apart, so a change made to the
        // wrong row shows up.
        model = document->GetPathListModel();
        for (int p = 0; p < 3; ++p)
            model->InsertPath(p, MakePath(3, 5.0 * p), QStringLiteral("Path %1").arg(p + 1));
    }

    // Command and data are chosen separately here, which lets the last test pair a command with
    // data of the other kind. No test touches its data again after pushing it.
    void PushPath(KestCommandData* data) { Push(new PathCommand(document), data); }
    void PushSub(KestCommandData* data) { Push(new SubpathCommand(document), data); }

    // Builds the expected path on its own copy, so the caller's path stays as it was. Only the
    // elements of a sub-path change, not its operation. An empty list means every sub-path, so it
    // can't be used to say "none".
    static KTPath Moved(KTPath path, const QTransform& t, QList<int> subpaths = {})
    {
        for (int s = 0; s < path.size(); ++s)
            if (subpaths.isEmpty() || subpaths.contains(s))
                TransformPath(path[s].first, t);
        return path;
    }

    // Taken from the document in SetUp and null until then.
    KTPathsListModel* model = nullptr;
};

} // namespace

TEST_F(PathCommandTest, PathsComeBackAtTheirRowsWithTheirNames)
{
    const QList<KTPath> paths = model->GetPaths();
    const QStringList names = model->GetPathsNames();

    auto* insert = new InsertPathCommandData;
    // Three paths fill rows 0 to 2, so row 3 appends. The path itself is empty, which still has to
    // give a row with a name.
    insert->SetPathIndex(3);
    insert->SetPathName(QStringLiteral("New"));
    insert->SetPath(KTPath());
    PushPath(insert);
    EXPECT_EQ(model->GetPathsNames().last(), "New");
    stack->undo();
    EXPECT_EQ(model->GetPathsNames(), names);
    Flush();
    stack->redo();
    EXPECT_EQ(model->rowCount(), 4);
    // Back to three rows, so that row 1 of the removal below is still "Path 2".
    stack->undo();

    auto* remove = new RemovePathCommandData;
    // The record carries the row, name and path that the undo needs to rebuild what was removed.
    remove->SetPathIndex(1);
    remove->SetPathName(names[1]);
    remove->SetPath(paths[1]);
    PushPath(remove);
    EXPECT_EQ(model->GetPathsNames(), QStringList({names[0], names[2]}));
    Flush();
    stack->undo();
    EXPECT_EQ(model->GetPaths(), paths);
    EXPECT_EQ(model->GetPathsNames(), names);
}

TEST_F(PathCommandTest, AnUndoPutsBackOnlyAPathItsRedoRemoved)
{
    const QList<KTPath> paths = model->GetPaths();
    const QStringList names = model->GetPathsNames();
    // One row before the first, the row just past the last (rows are 0 to 2), and one far outside.
    for (int index : {-1, 3, 9}) {
        SCOPED_TRACE(index);
        // A new capture for each index, so a message from an earlier round can't satisfy the
        // check.
        LogCapture log;
        auto* remove = new RemovePathCommandData;
        remove->SetPathIndex(index);
        remove->SetPathName(QStringLiteral("Ghost"));
        remove->SetPath(MakePath(1, 60));
        PushPath(remove);
        EXPECT_EQ(model->GetPaths(), paths);
        Flush();
        // The record does hold a path and a name, but its redo removed nothing, so putting "Ghost"
        // back here would add a path that never existed.
        stack->undo();
        EXPECT_EQ(model->GetPaths(), paths);
        EXPECT_EQ(model->GetPathsNames(), names);
        EXPECT_TRUE(log.Has(QStringLiteral("Remove error.")));
    }
}

TEST_F(PathCommandTest, ADuplicateCopiesThePathAsItStandsAndItsUndoRemovesOnlyTheCopy)
{
    auto* duplicate = new DuplicatePathCommandData;
    duplicate->SetPathIndex(0);
    duplicate->SetPathName(QStringLiteral("Copy"));
    const KTPath changed = MakePath(1, 50);
    // Changed after the record was filled and before the push: a copy taken when the index was set
    // would still show the old path.
    model->SetPath(0, changed);
    PushPath(duplicate);
    EXPECT_EQ(model->GetPath(3), changed) << "the path at the time of the redo";
    EXPECT_EQ(model->GetPathName(3), "Copy");
    // Another path appended meanwhile (outside the history) stays.
    model->InsertPath(4, MakePath(2, 1), QStringLiteral("Later"));
    // The copy sits at row 3 and "Later" at row 4. Removing the last row instead of the copy's own
    // would take "Later" away.
    stack->undo();
    EXPECT_EQ(model->GetPathsNames(), QStringList({"Path 1", "Path 2", "Path 3", "Later"}));

    // A duplicate of a path that is not there makes nothing to remove.
    LogCapture log;
    auto* missing = new DuplicatePathCommandData;
    missing->SetPathIndex(9);
    missing->SetPathName(QStringLiteral("Ghost"));
    PushPath(missing);
    stack->undo();
    // Four rows are the three first paths and "Later".
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(log.Has(QStringLiteral("Wrong path index = 9")));
}

TEST_F(PathCommandTest, TransformsMoveByMinusTheOffsetThenThroughTheTransform)
{
    const KTPath before = model->GetPath(1);
    const QTransform t = QTransform::fromTranslate(5, 0);
    // p - (10, 20) + (5, 0) on sub-paths 2 and 0 only.
    auto* transform = new TransformPathCommandData;
    transform->SetPathIndex(1);
    // This copy serves both ways: the undo puts it back, and the redo transforms it.
    transform->SetPath(before);
    // Given out of order on purpose; the expected path below lists the same two as 0 and 2.
    transform->SetSubpathIndexes({2, 0});
    transform->SetTransformOffset(QPoint(10, 20));
    transform->SetTransform(t);
    PushPath(transform);
    // Offset and transform joined into one move: -10 + 5 = -5 across and -20 + 0 = -20 down.
    const KTPath moved = Moved(before, QTransform::fromTranslate(-5, -20), {0, 2});
    EXPECT_EQ(model->GetPath(1), moved);
    EXPECT_EQ(model->GetPath(1)[1], before[1]);
    Flush();
    stack->undo();
    EXPECT_EQ(model->GetPath(1), before);
    Flush();
    stack->redo();
    EXPECT_EQ(model->GetPath(1), moved) << "every redo starts from the stored path";

    // Selected points: the editor moved them; the push only records it.
    auto* points = new TransformPointsCommandData;
    points->SetPathIndex(2);
    points->SetPath(model->GetPath(2));
    // Scaling is about the origin, so a point at (3, 4) would go to (6, 8).
    points->SetTransform(QTransform().scale(2, 2));
    const KTPath stored = model->GetPath(2);
    PushPath(points);
    // Unlike the transform above, the first redo leaves the model alone; applying the scale here
    // would move points that are already in place. Only a redo after an undo applies it.
    EXPECT_EQ(model->GetPath(2), stored);
    stack->undo();
    EXPECT_EQ(model->GetPath(2), stored);
    stack->redo();
    KTPath scaled = stored;
    for (KTSubPath& sub : scaled)
        TransformPoints(sub.first, QTransform().scale(2, 2));
    EXPECT_EQ(model->GetPath(2), scaled);
    // Makes sure that the scale changes something, or the check above would also pass for a redo
    // that did nothing.
    EXPECT_NE(scaled, stored);
}

TEST_F(PathCommandTest, SubpathsComeBackAtTheirPlacesWithTheirOperations)
{
    const KTPath start = model->GetPath(0);
    // A sub-path is a pair of its elements and its operation; this takes just the elements of the
    // only sub-path.
    const QList<KTPathElement> fresh = MakePath(1, 80).first().first;
    auto* insert = new InsertSubpathCommandData;
    insert->SetPathIndex(0);
    insert->SetSubpathIndex(0);
    insert->SetLogicalOp(KTPathsListModel::Exclude);
    insert->SetData(fresh);
    PushSub(insert);
    EXPECT_EQ(model->GetPath(0).size(), 4);
    Flush();
    stack->undo();
    EXPECT_EQ(model->GetPath(0), start);
    Flush();
    stack->redo();
    EXPECT_EQ(model->GetPath(0).first(), KTSubPath(fresh, KTPathsListModel::Exclude));
    stack->undo();

    auto* remove = new RemoveSubpathCommandData;
    remove->SetPathIndex(0);
    remove->SetSubpathIndex(1);
    // The operation is stored beside the elements, as the undo has to restore both. Here it is
    // Subtract, checked below by value.
    remove->SetLogicalOp(start[1].second);
    remove->SetUndoData(start[1].first);
    PushSub(remove);
    EXPECT_EQ(model->GetPath(0).size(), 2);
    Flush();
    stack->undo();
    EXPECT_EQ(model->GetPath(0), start);
    EXPECT_EQ(model->GetPath(0)[1].second, int(KTPathsListModel::Subtract));

    auto* several = new ChangeMultiSubpathsCommandData;
    several->SetPathIndex(0);
    // The lists go together by position: index 0 takes the first entry of each data list and index
    // 2 the second. Sub-path 1 is not named and must stay.
    several->SetSubpathsIndexes({0, 2});
    several->SetUndoData({start[0].first, start[2].first});
    several->SetRedoData({fresh, MakePath(1, 90).first().first});
    PushSub(several);
    EXPECT_EQ(model->GetPath(0)[0].first, fresh);
    EXPECT_EQ(model->GetPath(0)[1], start[1]);
    Flush();
    stack->undo();
    EXPECT_EQ(model->GetPath(0), start);
}

// Runs each index through push, undo, redo and undo again, because the undo has to follow what
// really happened and not the index in the record.
TEST_F(PathCommandTest, SubpathsOutsideThePathAreUndoneToThePathAsItWas)
{
    // Path 0 has three sub-paths. The model puts a sub-path inserted outside
    // them at the nearer end and removes nothing outside them.
    const KTPath start = model->GetPath(0);
    const QList<KTPathElement> fresh = MakePath(1, 80).first().first;
    struct Case
    {
        bool insert;
        int subpath;
        int landed;  // where an insert lands; -1 for a remove
    };
    // An insert may land at 0 to 3, so -1 goes to 0, and 4 and 9 go to 3. A remove can only hit 0
    // to 2, so 3 is already outside.
    const Case cases[] = {
        {true, -1, 0}, {true, 4, 3}, {true, 9, 3}, {false, -1, -1}, {false, 3, -1}, {false, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.insert ? "insert" : "remove").arg(c.subpath).toStdString());
        model->SetPath(0, start);
        KestCommandData* data = nullptr;
        if (c.insert) {
            auto* insert = new InsertSubpathCommandData;
            insert->SetPathIndex(0);
            insert->SetSubpathIndex(c.subpath);
            insert->SetLogicalOp(KTPathsListModel::Intersect);
            insert->SetData(fresh);
            data = insert;
        } else {
            auto* remove = new RemoveSubpathCommandData;
            remove->SetPathIndex(0);
            remove->SetSubpathIndex(c.subpath);
            remove->SetLogicalOp(KTPathsListModel::Unite);
            // Data for a sub-path that the redo never finds; the undo must not insert it.
            remove->SetUndoData(fresh);
            data = remove;
        }
        PushSub(data);
        // For a remove the expected path stays equal to the start.
        KTPath expected = start;
        if (c.insert)
            expected.insert(c.landed, KTSubPath(fresh, KTPathsListModel::Intersect));
        EXPECT_EQ(model->GetPath(0), expected);
        Flush();
        stack->undo();
        EXPECT_EQ(model->GetPath(0), start);
        Flush();
        stack->redo();
        EXPECT_EQ(model->GetPath(0), expected);
        stack->undo();
        EXPECT_EQ(model->GetPath(0), start);
    }
}

TEST_F(PathCommandTest, MismatchedListsAndForeignDataChangeNothing)
{
    const QList<KTPath> paths = model->GetPaths();
    auto* several = new ChangeMultiSubpathsCommandData;
    several->SetPathIndex(0);
    // Two indexes and two undo entries, but one redo entry, so sub-path 1 has no new data. The
    // whole change is refused, not carried out for sub-path 0 alone.
    several->SetSubpathsIndexes({0, 1});
    several->SetUndoData({QList<KTPathElement>(), QList<KTPathElement>()});
    several->SetRedoData({MakePath(1, 1).first().first});
    KestFailingWriter writer(0);
    EXPECT_FALSE(several->Serialize(&writer));
    EXPECT_EQ(writer.AfterFailure(), -1) << "nothing was written";
    PushSub(several);
    EXPECT_EQ(model->GetPaths(), paths);

    // A path command given sub-path data, and the other way round: no
    // change, the state still stepped.
    auto* sub = new InsertSubpathCommandData;
    sub->SetPathIndex(0);
    sub->SetData(MakePath(1, 1).first().first);
    PushPath(sub);
    auto* path = new InsertPathCommandData;
    path->SetPathIndex(0);
    path->SetPathName(QStringLiteral("X"));
    PushSub(path);
    EXPECT_EQ(model->GetPaths(), paths);
    // One step for each of the three pushes, though none of them changed a path.
    EXPECT_EQ(document->GetDocumentState(), 3);
}
