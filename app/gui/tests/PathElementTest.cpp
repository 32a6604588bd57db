// One path node on a real scene: smooth, snapped and broken handle drags,
// the direction table, curve and plain nodes, selection by a press, and a
// node that ignores scene events.

#include "PathElement.h"
#include "PathItemsTestSupport.h"

#include <ControlNode.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts single path nodes on a real graphics scene and drives them with scene mouse events, so hit
// testing and the movable flags take part as they do in use. CurveNode builds a node at the origin
// with both handles visible; a test then drags from a handle's position and reads the handles, the
// anchor and the signals. Handle positions are relative to the anchor, and scene y grows
// downwards, so a negative y points up. Rotated results are compared with a small tolerance,
// unmoved ones exactly.
class PathElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scene owns the item once it is added, so the fixture keeps a plain pointer and never
        // deletes it.
        root = new QGraphicsRectItem;
        scene.addItem(root);
    }
    // Runs while the scene and the root are still alive, since the fixture's members are destroyed
    // after TearDown.
    void TearDown() override { RunDeferredDeletions(); }

    // A smooth curve node at (0, 0) with both handles shown.
    PathElement* CurveNode(QPointF in, QPointF out)
    {
        auto* node = new PathElement(root, KTPathElement::CurveToElement);
        node->SetInGuidline(in);
        node->SetOutGuidline(out);
        // Hidden graphics items get no mouse events, so without these two calls a drag would miss
        // the handles.
        node->ShowInGuidline(true);
        node->ShowOutGuidline(true);
        return node;
    }

    QGraphicsScene scene;
    QGraphicsRectItem* root = nullptr;
};

void ExpectNear(QPointF got, QPointF want, const char* what)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-3) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-3) << what;
}

} // namespace

// The in handle starts with length sqrt(50) = 7.0710678. Dragging the out handle to (20, 0) makes
// it point the opposite way, but its length stays as it was and does not grow to 20.
TEST_F(PathElementTest, DraggingAHandleOfASmoothNodeTurnsTheOtherAndKeepsItsLength)
{
    PathElement* node = CurveNode(QPointF(-5, -5), QPointF(5, 5));
    QSignalSpy changed(node, &PathElement::GuidlinesChanged);
    QSignalSpy released(node, &PathElement::Released);
    SceneDrag(scene, QPointF(5, 5), QPointF(20, 0));
    ExpectNear(node->GetOutGuidline(), QPointF(20, 0), "out");
    ExpectNear(node->GetInGuidline(), QPointF(-7.0710678, 0), "in");
    EXPECT_EQ(node->pos(), QPointF(0, 0)) << "the anchor stays";
    EXPECT_EQ(changed.count(), 2) << "the move and the release";
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(node->IsUnderMousePressed());
}

TEST_F(PathElementTest, ShiftSlidesTheHandleAlongTheNearestFortyFiveDegreeLine)
{
    // The position is projected onto the nearest of the 45-degree lines. (10, -3) is 16.7 degrees
    // off the horizontal and drops to (10, 0). (10, -5) is 26.6 degrees off and goes to the
    // diagonal, where (10 + 5) / 2 = 7.5. The handle's length is therefore not kept.
    const std::pair<QPointF, QPointF> cases[] = {
        {QPointF(10, -3), QPointF(10, 0)},
        {QPointF(10, -5), QPointF(7.5, -7.5)},
        {QPointF(-2, 9), QPointF(0, 9)},
    };
    for (const auto& c : cases) {
        PathElement* node = CurveNode(QPointF(-5, 0), QPointF(5, 0));
        SceneDrag(scene, QPointF(5, 0), c.first, Qt::ShiftModifier);
        ExpectNear(node->GetOutGuidline(), c.second, "snapped");
        // Deleted before the next round, whose press at the same point could otherwise land on
        // this node's handle.
        delete node;
    }
}

// The limits sit at 22.5, 67.5 and 112.5 degrees, but the left sector begins at 147.5 and not at
// 157.5. It is thus 65 degrees wide, and the two diagonals beside it have 35 each. The pairs of
// angles test just inside and just outside each limit.
TEST_F(PathElementTest, TheDirectionTableKeepsItsWideLeftSector)
{
    const std::pair<double, QPointF> cases[] = {
        {0, {1, 0}},       {22.4, {1, 0}},      {22.6, {1, -1}},    {67.4, {1, -1}},   {67.6, {0, -1}},
        {112.4, {0, -1}},  {112.6, {-1, -1}},   {140, {-1, -1}},    {147.4, {-1, -1}}, {147.6, {-1, 0}},
        {150, {-1, 0}},    {180, {-1, 0}},      {-150, {-1, 0}},    {-147.6, {-1, 0}}, {-147.4, {-1, 1}},
        {-112.6, {-1, 1}}, {-112.4, {0, 1}},    {-67.6, {0, 1}},    {-67.4, {1, 1}},   {-22.6, {1, 1}},
        {-22.4, {1, 0}},
    };
    for (const auto& c : cases) {
        // fromPolar counts angles anticlockwise, so 90 degrees has a negative y and matches the
        // direction (0, -1). The offset (3, 4) shows that the direction is taken from the first
        // point and not from the origin.
        const QPointF to = QLineF::fromPolar(10, c.first).p2() + QPointF(3, 4);
        EXPECT_EQ(PathElement::GetLineDirectionForShiftModifier(QPointF(3, 4), to), c.second) << c.first;
    }
    // With (0, 0) in the middle the third point comes back unchanged.
    EXPECT_EQ(PathElement::ProjectOnLine(QPointF(4, 9), QPointF(0, 0), QPointF(1, 2)), QPointF(1, 2));
}

// Alt changes the mode by the release alone, even with no move between. After that a plain drag no
// longer turns the other handle.
TEST_F(PathElementTest, AnAltReleaseBreaksTheNodeWithoutAMoveAndLaterDragsMoveOneHandle)
{
    PathElement* node = CurveNode(QPointF(-5, 0), QPointF(5, 0));
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(5, 0), Qt::AltModifier);
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(5, 0), Qt::AltModifier);
    EXPECT_TRUE(node->GetBrokenFlag());
    SceneDrag(scene, QPointF(5, 0), QPointF(0, 8));
    ExpectNear(node->GetOutGuidline(), QPointF(0, 8), "out");
    ExpectNear(node->GetInGuidline(), QPointF(-5, 0), "in stays");
    // Alt on a broken node turns both handles together.
    SceneDrag(scene, QPointF(0, 8), QPointF(8, 0), Qt::AltModifier);
    // The out handle went from (0, 8) to (8, 0), a quarter turn. The same turn takes (-5, 0) to
    // (0, 5), so the angle between the handles and the length of 5 both stay.
    ExpectNear(node->GetInGuidline(), QPointF(0, 5), "in turned by the same angle");
}

TEST_F(PathElementTest, PlainNodesDrawNothingAndShowNoHandles)
{
    for (auto type : {KTPathElement::MoveToElement, KTPathElement::LineToElement}) {
        PathElement node(root, type);
        // A handle position is set and shown on purpose: the node's type must win over these
        // calls.
        node.SetInGuidline(QPointF(-5, -5));
        node.ShowInGuidline(true);
        node.ShowOutGuidline(true);
        EXPECT_FALSE(node.IsCurveElement());
        EXPECT_TRUE(node.boundingRect().isEmpty());
        EXPECT_FALSE(node.GetInNode()->isVisible());
        QImage target(16, 16, QImage::Format_ARGB32);
        // Starts fully transparent, so a single painted pixel would make the comparison below
        // fail.
        target.fill(0);
        QPainter painter(&target);
        node.paint(&painter, nullptr, nullptr);
        painter.end();
        EXPECT_EQ(target, [] { QImage empty(16, 16, QImage::Format_ARGB32); empty.fill(0); return empty; }());
    }
    // The counterpart: a curve start with a visible out handle does have an area to draw.
    PathElement curve(root, KTPathElement::CurveStartElement);
    curve.SetOutGuidline(QPointF(10, 0));
    curve.ShowOutGuidline(true);
    EXPECT_FALSE(curve.boundingRect().isEmpty());
}

TEST_F(PathElementTest, APressSelectsOnceAndRaisesTheNodeUntilTheRelease)
{
    PathElement* node = CurveNode(QPointF(-20, 0), QPointF(20, 0));
    // The handles now lie at (10, 30) and (50, 30), well away from the press on the anchor.
    node->setPos(30, 30);
    // Selected is overloaded, so qOverload has to name the signature to spy on.
    QSignalSpy selected(node, qOverload<PathElement*, bool>(&PathElement::Selected));
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(30, 30));
    EXPECT_EQ(selected.count(), 1);
    // The anchor rests at 10 and is lifted to 11 while this press is held.
    EXPECT_EQ(node->GetMainNode()->zValue(), 11);
    EXPECT_TRUE(node->IsUnderMousePressed());
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 30));
    EXPECT_EQ(node->GetMainNode()->zValue(), 10);
    // The node is still selected, so this press neither signals nor lifts the anchor.
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(30, 30));
    EXPECT_EQ(selected.count(), 1) << "already selected";
    EXPECT_EQ(node->GetMainNode()->zValue(), 10);
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 30));

    // SetPos places relative to the start, MoveElement adds up.
    node->SetStartPos(QPointF(30, 30));
    node->SetPos(QPointF(5, 0));
    // The second call replaces the first instead of adding to it: 30 + 10 = 40, not 45.
    node->SetPos(QPointF(10, 0));
    EXPECT_EQ(node->pos(), QPointF(40, 30));
    node->MoveElement(QPointF(1, 1));
    node->MoveElement(QPointF(1, 1));
    EXPECT_EQ(node->pos(), QPointF(42, 32));
}

// Covers both ways in: the item flags, which Qt itself reads, and real drags on the anchor and on
// a visible handle.
TEST_F(PathElementTest, ANodeThatIgnoresSceneEventsNeitherMovesNorSignals)
{
    PathElement* node = CurveNode(QPointF(-5, 0), QPointF(5, 0));
    node->IgnoreSceneEvents(true);
    for (ControlNode* control : {node->GetMainNode(), node->GetInNode(), node->GetOutNode()}) {
        EXPECT_FALSE(control->flags() & QGraphicsItem::ItemIsMovable);
        EXPECT_FALSE(control->flags() & QGraphicsItem::ItemIsSelectable);
    }
    QSignalSpy selected(node, qOverload<bool>(&PathElement::Selected));
    QSignalSpy changed(node, &PathElement::GuidlinesChanged);
    QSignalSpy released(node, &PathElement::Released);
    SceneDrag(scene, QPointF(0, 0), QPointF(9, 9));
    SceneDrag(scene, QPointF(5, 0), QPointF(9, 9));
    // Counts cannot be negative, so a sum of 0 means that none of the three signals was sent.
    EXPECT_EQ(selected.count() + changed.count() + released.count(), 0);
    EXPECT_EQ(node->pos(), QPointF(0, 0));
    EXPECT_EQ(node->GetOutGuidline(), QPointF(5, 0));
}
