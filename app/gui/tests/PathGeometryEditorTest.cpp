// The node editor and the node display on a real scene: closed sub-paths
// shown and read back, handles around the selected node, node insertion by
// de Casteljau's split, multi-node moves, deletions, and replaced node lists
// that leave no node behind.

#include "PathElement.h"
#include "PathGeometryEditor.h"
#include "PathItemsTestSupport.h"
#include "PathNodesCreator.h"

#include <ControlNode.h>

#include <QGraphicsScene>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The arguments come in the order centre, in, out, as the KTPathElement constructor takes them;
// the tables below rely on that order.
KTPathElement Curve(QPointF centre, QPointF in, QPointF out, KTPathElement::ElementType type = KTPathElement::CurveToElement)
{
    return KTPathElement(centre, in, out, type, false);
}

// Both control points sit on the centre, so a segment between two such nodes is straight even when
// its type is a curve.
KTPathElement Plain(QPointF centre, KTPathElement::ElementType type = KTPathElement::LineToElement)
{
    return KTPathElement(centre, centre, centre, type, false);
}

// A closed triangle of curve nodes: the last element repeats the first.
QList<KTPathElement> ClosedTriangle()
{
    // The first and last elements share their centre and out point but differ in the in point,
    // (-10, 20) against (-30, 30), so a test can tell which of the two the merged node has taken.
    return {Curve({0, 0}, {-10, 20}, {10, -20}, KTPathElement::CurveStartElement), Curve({100, 0}, {80, -20}, {120, 20}),
            Curve({50, 80}, {70, 90}, {30, 90}), Curve({0, 0}, {-30, 30}, {10, -20})};
}

// Counts nodes whichever item owns them. QGraphicsScene::items() lists hidden items and children
// too, so a node that was hidden but not yet deleted still counts.
int PathElementsOnScene(QGraphicsScene& scene)
{
    int count = 0;
    // toGraphicsObject() gives null for an item that is no QGraphicsObject, and qobject_cast
    // passes null through, so such items add 0.
    for (QGraphicsItem* item : scene.items())
        count += qobject_cast<PathElement*>(item->toGraphicsObject()) ? 1 : 0;
    return count;
}

// Allows 1e-6 per coordinate, because the split points it checks come from floating-point
// arithmetic.
void ExpectPoint(QPointF got, QPointF want, const char* what)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-6) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-6) << what;
}

class PathGeometryEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = new PathGeometryEditor;
        // The scene takes ownership here and deletes the editor with itself, so the fixture keeps
        // a plain pointer and never deletes it.
        scene.addItem(editor);
    }
    // Runs while the scene and the editor still exist, so that objects waiting for deferred
    // deletion are gone before either is destroyed.
    void TearDown() override { RunDeferredDeletions(); }

    QGraphicsScene scene;
    PathGeometryEditor* editor = nullptr;
};

} // namespace

TEST_F(PathGeometryEditorTest, AClosedSubPathShowsOneNodeFewerAndReadsBackWithItsClosingElement)
{
    // Four elements go in, and the last centre equals the first, so the editor keeps three nodes
    // and marks sub-path 0 as closed.
    editor->AddNewPath(ClosedTriangle(), 0, -1);
    ASSERT_EQ(editor->GetNodes(0).size(), 3);
    EXPECT_TRUE(editor->IsClosed(0));
    // The first node stands for both ends of the path. The segment arriving at it is the closing
    // one, so it shows (-30, 30) and not the opening element's (-10, 20).
    EXPECT_EQ(editor->GetNodes(0).first()->GetInGuidline(), QPointF(-30, 30)) << "the closing element's in point";
    const QList<KTPathElement> path = editor->GetPath(0);
    ASSERT_EQ(path.size(), 4);
    EXPECT_EQ(path.last().GetCenterPoint(), QPointF(0, 0));
    EXPECT_EQ(path.last().GetType(), KTPathElement::CurveToElement);

    // The closing element's type by the first and the last node's types.
    struct Case
    {
        KTPathElement::ElementType first, last, closing;
    };
    // In these rows the closing element is a line only if the first node is a MoveToElement and
    // the last one is not a curve; a straight last node alone is not enough, as the two bottom
    // rows show.
    const Case cases[] = {
        {KTPathElement::MoveToElement, KTPathElement::LineToElement, KTPathElement::LineToElement},
        {KTPathElement::MoveToElement, KTPathElement::MoveToElement, KTPathElement::LineToElement},
        {KTPathElement::MoveToElement, KTPathElement::CurveToElement, KTPathElement::CurveToElement},
        {KTPathElement::LineToElement, KTPathElement::LineToElement, KTPathElement::CurveToElement},
        {KTPathElement::CurveStartElement, KTPathElement::LineToElement, KTPathElement::CurveToElement},
    };
    for (const Case& c : cases) {
        // The third element is the last node once the fourth has been folded into the first. The
        // fourth is a LineToElement in every row, so a CurveToElement read back was worked out
        // from the nodes and not simply remembered. Sub-path 1 is replaced on each pass.
        editor->AddNewPath({Plain({0, 0}, c.first), Plain({50, 0}), Plain({50, 50}, c.last), Plain({0, 0})}, 1, -1);
        EXPECT_EQ(editor->GetPath(1).last().GetType(), c.closing) << c.first << " " << c.last;
    }

    // One element leaves the closed flag of its index as it was.
    editor->AddNewPath({Plain({5, 5})}, 0, -1);
    EXPECT_TRUE(editor->IsClosed(0));
}

TEST_F(PathGeometryEditorTest, TheSelectedNodeShowsTheControlPointsOfBothItsSegments)
{
    editor->AddNewPath(ClosedTriangle(), 0, -1);
    const QList<PathElement*> nodes = editor->GetNodes(0);
    // The node index comes first, then the sub-path index. Selecting node 2 shows four handles:
    // its own two, the out handle of node 1 before it and the in handle of node 0, which follows
    // it by wrapping round.
    ASSERT_TRUE(editor->SetSelected(2, 0));
    EXPECT_TRUE(nodes[2]->GetInNode()->isVisible());
    EXPECT_TRUE(nodes[2]->GetOutNode()->isVisible());
    EXPECT_TRUE(nodes[0]->GetInNode()->isVisible()) << "the next node across the closing segment";
    EXPECT_TRUE(nodes[1]->GetOutNode()->isVisible());
    // This handle shapes the segment from node 0 to node 1, which does not touch the selected
    // node.
    EXPECT_FALSE(nodes[0]->GetOutNode()->isVisible());
    EXPECT_EQ(editor->GetCurrentEditNodeIndex(), 2);

    ASSERT_TRUE(editor->SetSelected(0, 0));
    EXPECT_FALSE(nodes[2]->IsSelected()) << "the selection moved";
    // It belongs to the segment from node 1 to node 2, which no longer touches the selection, so
    // it has to be hidden again.
    EXPECT_FALSE(nodes[1]->GetOutNode()->isVisible());
    EXPECT_TRUE(nodes[2]->GetOutNode()->isVisible()) << "the last node's out handle across the closing segment";
    EXPECT_TRUE(nodes[1]->GetInNode()->isVisible());

    // Sub-path 1 does not exist, 3 is one past the last node and -1 lies below the range; each is
    // refused with false.
    EXPECT_FALSE(editor->SetSelected(0, 1));
    EXPECT_FALSE(editor->SetSelected(3, 0));
    EXPECT_FALSE(editor->SetSelected(-1, 0));
}

TEST_F(PathGeometryEditorTest, InsertingSplitsTheNearestSegmentButNotOnANode)
{
    // A curve whose point at t = 0.5 is (50, 75).
    editor->AddNewPath({Curve({0, 0}, {0, 0}, {0, 100}, KTPathElement::CurveStartElement), Curve({100, 0}, {100, 100}, {100, 0})},
                       0, -1);
    // Both signals write into one list, so the comparison checks their order as well as their
    // number.
    QStringList heard;
    QObject::connect(editor, &PathGeometryEditor::PathsChanged, [&] { heard << "changed"; });
    QObject::connect(editor, &PathGeometryEditor::PathsReleased, [&] { heard << "released"; });

    // The point is the centre of the first node. A refused insertion must leave the node count
    // alone and send no signal.
    EXPECT_FALSE(editor->InsertNode(QPointF(0, 0), 0));
    EXPECT_EQ(editor->ElementCount(), 2);
    EXPECT_TRUE(heard.isEmpty());

    // The control points are (0, 0), (0, 100), (100, 100), (100, 0). Halving gives (0, 50), (50,
    // 100), (100, 50), then (25, 75), (75, 75), and last (50, 75). The outer values of the first
    // step become the out point of the first node and the in point of the last; the second step
    // gives the new node's in and out points.
    ASSERT_TRUE(editor->InsertNode(QPointF(50, 75), 0));
    EXPECT_EQ(heard, QStringList({"changed", "released"}));
    const QList<KTPathElement> path = editor->GetPath(0);
    ASSERT_EQ(path.size(), 3);
    ExpectPoint(path[0].GetOutPoint(), QPointF(0, 50), "first out");
    ExpectPoint(path[1].GetCenterPoint(), QPointF(50, 75), "new centre");
    ExpectPoint(path[1].GetInPoint(), QPointF(25, 75), "new in");
    ExpectPoint(path[1].GetOutPoint(), QPointF(75, 75), "new out");
    EXPECT_EQ(path[1].GetType(), KTPathElement::CurveToElement);
    ExpectPoint(path[2].GetInPoint(), QPointF(100, 50), "last in");
}

TEST_F(PathGeometryEditorTest, InMultiSelectModeActiveNodesMoveTogetherAndTheCurrentNodeIsKept)
{
    QList<KTPathElement> line = {Plain({0, 0}, KTPathElement::MoveToElement), Plain({50, 0}), Plain({100, 0}),
                                 Plain({150, 0})};
    // Nodes 0 to 2 are active; node 3 stays inactive to show that a group move leaves it alone.
    for (int i = 0; i < 3; ++i)
        line[i].SetActive(true);
    // The rectangle is null, so the active state can only come from the flags set on the elements
    // above.
    editor->MakeFromPath(line, 0, QRectF(), true);
    editor->SetMultiselect(true);
    editor->UpdateStartPositions();
    // The press lands on node 1, and its shift of (5, 0) is applied to each active node: 0 to 5,
    // 50 to 55, 100 to 105.
    SceneDrag(scene, QPointF(50, 0), QPointF(55, 0));
    const QList<PathElement*> nodes = editor->GetNodes(0);
    EXPECT_EQ(nodes[0]->pos(), QPointF(5, 0));
    EXPECT_EQ(nodes[1]->pos(), QPointF(55, 0));
    EXPECT_EQ(nodes[2]->pos(), QPointF(105, 0));
    EXPECT_EQ(nodes[3]->pos(), QPointF(150, 0)) << "not active";

    ASSERT_NE(editor->GetCurrentElement(), nullptr) << "the press selected the dragged node";
    // While multi-select is on this call deletes nothing, although there is a current node. Once
    // the mode is off the same call removes that node, so switching the mode must not clear it.
    editor->DeleteCurrentNode();
    EXPECT_EQ(editor->ElementCount(), 4);
    editor->SetMultiselect(false);
    // Created after the drag, so the single signal counted belongs to the deletion below.
    QSignalSpy released(editor, &PathGeometryEditor::PathsReleased);
    editor->DeleteCurrentNode();
    EXPECT_EQ(editor->ElementCount(), 3);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(editor->GetCurrentElement(), nullptr);
}

TEST_F(PathGeometryEditorTest, ActivePointsAndQueriesFollowTheNodesMainItems)
{
    QList<KTPathElement> line = {Plain({0, 0}, KTPathElement::MoveToElement), Plain({50, 0}), Plain({100, 0})};
    // No element was set active here, so the rectangle decides: it spans x 40 to 140 and y -10 to
    // 10, which takes in the nodes at 50 and 100 but not the one at 0.
    const QList<PathElement*> nodes = editor->MakeFromPath(line, 0, QRectF(40, -10, 100, 20), false);
    EXPECT_FALSE(nodes[0]->IsActive());
    EXPECT_TRUE(nodes[1]->IsActive());
    EXPECT_TRUE(nodes[2]->IsActive());
    EXPECT_EQ(editor->GetMainEditorItemIndex(nodes[2]->GetMainNode()), 2);
    // Only a node's main item maps to an index. A handle gives -1 here and is recognised by
    // IsInOutEditorItem instead.
    EXPECT_EQ(editor->GetMainEditorItemIndex(nodes[2]->GetInNode()), -1);
    EXPECT_TRUE(editor->IsInOutEditorItem(nodes[2]->GetInNode()));
    EXPECT_EQ(editor->CentralNodeOf(nodes[1]->GetMainNode()), nodes[1]);
    // Nodes 1 and 2 are still active from the rectangle; without this release node 1 would move as
    // well and miss the (50, 0) expected at the end.
    editor->ReleaseActivePoints();
    editor->SetActivePoint(line, 0);
    EXPECT_TRUE(editor->IsMainEditorItemActive(nodes[0]->GetMainNode()));
    // Two equal moves add up to 14, so each one starts from the node's present position and not
    // from a remembered start.
    editor->MoveActivePoints(QPointF(0, 7));
    editor->MoveActivePoints(QPointF(0, 7));
    EXPECT_EQ(nodes[0]->pos(), QPointF(0, 14));
    EXPECT_EQ(nodes[1]->pos(), QPointF(50, 0));
}

// Each way of showing a sub-path again under an index that holds one leaves
// only the new nodes on the scene once deferred deletions ran, and the old
// nodes take no presses meanwhile.
TEST_F(PathGeometryEditorTest, ReplacedNodeListsLeaveNoNodeOnTheScene)
{
    const QList<KTPathElement> line = {Plain({0, 0}, KTPathElement::MoveToElement), Plain({100, 0})};
    auto* display = new PathNodesCreator;
    scene.addItem(display);
    // Each entry shows sub-path 0 again in one way and returns how many nodes its item must hold
    // afterwards: two for the line, three when a node is inserted between its ends.
    const std::pair<const char*, std::function<int()>> replacements[] = {
        {"AddNewPath", [&] { editor->AddNewPath(line, 0, -1); return 2; }},
        {"MakeFromPath", [&] { editor->MakeFromPath(line, 0, QRectF(), false); return 2; }},
        {"MultiselectInsertNode",
         [&] {
             // The mode is on only for this call, so the entries after it run in the same mode as
             // those before.
             editor->SetMultiselect(true);
             EXPECT_TRUE(editor->MultiselectInsertNode(QPointF(50, 0), 0));
             editor->SetMultiselect(false);
             return 3;
         }},
        {"ShowNodes", [&] { display->ShowNodes(line, 0); return 2; }},
    };
    for (const auto& replacement : replacements) {
        // Every pass empties and refills both items and then runs pending deletions, so it starts
        // from four nodes and nothing left by the previous pass can distort the count.
        editor->Release();
        display->RemoveNodes();
        editor->AddNewPath(line, 0, -1);
        display->ShowNodes(line, 0);
        RunDeferredDeletions();
        // The name is a char pointer; the std::string on the other side makes this a comparison of
        // text, not of addresses.
        const QList<PathElement*> old = replacement.first == std::string("ShowNodes") ? display->GetNodes(0)
                                                                                        : editor->GetNodes(0);
        QSignalSpy pressed(old.first(), qOverload<PathElement*, bool>(&PathElement::Selected));
        const int shown = replacement.second();
        // The old pointers may be used only up to the next RunDeferredDeletions, so visibility and
        // presses are checked before it.
        for (PathElement* node : old)
            EXPECT_FALSE(node->isVisible()) << replacement.first;
        // The old first node sits at (0, 0), right under the press, together with its replacement.
        // Hidden items get no mouse events, so its spy must stay at 0.
        SceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(0, 0));
        SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(0, 0));
        EXPECT_EQ(pressed.count(), 0) << replacement.first;
        RunDeferredDeletions();
        // After an insertion this is 3 + 2 = 5, otherwise 2 + 2 = 4.
        EXPECT_EQ(PathElementsOnScene(scene), shown + 2) << replacement.first << ": the other item's two nodes";
    }
}

TEST_F(PathGeometryEditorTest, TheNodeDisplayTellsNodesApartAndRemovesAPickedNode)
{
    auto* display = new PathNodesCreator;
    scene.addItem(display);
    QList<KTPathElement> square = {Plain({0, 0}, KTPathElement::MoveToElement), Plain({50, 0}), Plain({50, 50}),
                                   Plain({0, 50}), Plain({0, 0})};
    display->ShowNodes(square, 0);
    ASSERT_EQ(display->GetNodes(0).size(), 4);
    // Starting at -1 makes it visible that a failed lookup leaves the output variables untouched.
    int subpath = -1, node = -1, count = -1;
    QGraphicsRectItem other;
    EXPECT_FALSE(display->IsPathNode(&other, subpath, node, count));
    EXPECT_EQ(subpath, -1);
    const QList<PathElement*> nodes = display->GetNodes(0);
    // A handle identifies its node just as the main item does: sub-path 0, node 2, four nodes in
    // all.
    ASSERT_TRUE(display->IsPathNode(nodes[2]->GetOutNode(), subpath, node, count));
    EXPECT_EQ(std::make_tuple(subpath, node, count), std::make_tuple(0, 2, 4));

    // Without node 0 the path runs (50, 0), (50, 50), (0, 50), and the closing element now repeats
    // the new first centre.
    const QList<KTPathElement> rest = display->RemoveNode(nodes[0]->GetMainNode(), square, 0);
    ASSERT_EQ(rest.size(), 4) << "three nodes and the closing element";
    EXPECT_EQ(rest.first().GetCenterPoint(), QPointF(50, 0));
    EXPECT_EQ(rest.first().GetType(), KTPathElement::LineToElement) << "the next node keeps its type";
    EXPECT_EQ(rest.last().GetCenterPoint(), QPointF(50, 0));
    // Both the first and last nodes are now lines, and no MoveToElement is left at the start,
    // which matches the LineToElement row of the editor's closing table.
    EXPECT_EQ(rest.last().GetType(), KTPathElement::CurveToElement);
    // The item is asked for again before deferred deletions run. The display no longer counts it
    // as a node, and the answer is an empty list.
    EXPECT_TRUE(display->RemoveNode(nodes[0]->GetMainNode(), square, 0).isEmpty()) << "gone already";

    // Nodes of the display can be picked but not dragged.
    SceneDrag(scene, QPointF(50, 50), QPointF(70, 70));
    EXPECT_EQ(nodes[2]->pos(), QPointF(50, 50));
}
