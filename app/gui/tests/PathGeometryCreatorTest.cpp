// The path creation item: 45-degree snapping, element types from the
// handles, the closing rule, symmetric handle drags on a real scene, the
// current edit node through removals, and indexes out of range.

#include "PathGeometryCreator.h"
#include "PathItemsTestSupport.h"
#include "VLLogCapture.h"

#include <ControlNode.h>

#include <QGraphicsScene>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds paths point by point in the creation item and checks both its points and the element list
// made from them. The two can differ: some edits change the points at once, while GetPath keeps
// the old elements until a rebuild, which InvalidatePath forces. Setting the current edit node
// gives access to the anchor and handle nodes, which the tests then drag on a real scene. The
// tests also follow that index through removals and loading, and check that bad indexes leave the
// points alone.
QList<int> Types(const PathGeometryCreator& creator)
{
    QList<int> types;
    for (const KTPathElement& element : creator.GetPath())
        types << element.GetType();
    return types;
}

class PathGeometryCreatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scene takes ownership on addItem, so the item is destroyed with the scene and not by
        // the fixture.
        creator = new PathGeometryCreator;
        scene.addItem(creator);
    }
    void TearDown() override { RunDeferredDeletions(); }

    QGraphicsScene scene;
    PathGeometryCreator* creator = nullptr;
};

} // namespace

// The new point is projected onto the nearest 45-degree line through the point before it. (10, 9)
// goes to the diagonal at (10 + 9) / 2 = 9.5. (10, -4) is 21.8 degrees off the horizontal and
// drops onto it, while (10, -5) at 26.6 degrees already takes the diagonal.
TEST_F(PathGeometryCreatorTest, PointsAddedByFortyFiveDegreesSnapToTheNearestLine)
{
    const std::pair<QPointF, QPointF> cases[] = {
        {QPointF(10, 9), QPointF(9.5, 9.5)},
        {QPointF(10, -4), QPointF(10, 0)},
        {QPointF(10, -5), QPointF(7.5, -7.5)},
        {QPointF(1, 10), QPointF(0, 10)},
    };
    for (const auto& c : cases) {
        PathGeometryCreator local;
        // Snapping needs an earlier point to measure from, so without one the call adds nothing.
        local.AddPointBy45(QPointF(3, 3));
        EXPECT_EQ(local.GetPointCount(), 0) << "nothing without a first point";
        local.AddPoint(QPointF(100, 100));
        local.AddPointBy45(QPointF(100, 100) + c.first);
        EXPECT_EQ(local.GetPointAt(1), QPointF(100, 100) + c.second) << c.first.x() << "," << c.first.y();
    }
}

TEST_F(PathGeometryCreatorTest, TypesFollowTheHandlesAndTheThirdPointOnTheFirstClosesThePath)
{
    creator->AddPoint(QPointF(0, 0));
    // The same place twice still counts as a separate second point. It is removed again below so
    // that the path can go on with a real segment.
    creator->AddPoint(QPointF(0, 0));
    EXPECT_EQ(creator->GetPointCount(), 2) << "the second point never closes";
    creator->RemoveLastPoint();
    creator->AddPoint(QPointF(100, 0));
    EXPECT_EQ(Types(*creator), QList<int>({0, 1}));

    // The handle nodes belong to the current edit node, so the index is set before they are asked
    // for and dragged.
    creator->SetCurrentEditNodeIndex(1);
    ASSERT_NE(creator->GetOutNode(), nullptr);
    QSignalSpy changed(creator, &PathGeometryCreator::PathChanged);
    SceneDrag(scene, QPointF(100, 0), QPointF(110, 0)); // the out node lies on top
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(creator->GetOutGuidPoint(1), QPointF(110, 0));
    // Mirrored through the point at x = 100: 2 * 100 - 110 = 90. The handle also gives the element
    // a new type in the list below.
    EXPECT_EQ(creator->GetInGuidPoint(1), QPointF(90, 0)) << "the other handle mirrors the dragged one";
    EXPECT_EQ(Types(*creator), QList<int>({0, 3}));
    EXPECT_TRUE(creator->GetPath()[1].IsActive() == false) << "a rebuild clears the active flag";

    // Without Alt the in handle would mirror to (90, -20).
    SceneDrag(scene, QPointF(110, 0), QPointF(110, 20), Qt::AltModifier);
    EXPECT_EQ(creator->GetOutGuidPoint(1), QPointF(110, 20));
    EXPECT_EQ(creator->GetInGuidPoint(1), QPointF(90, 0)) << "Alt keeps the other handle";

    creator->RemoveInGuide(1);
    creator->RemoveOutGuide(1);
    EXPECT_EQ(Types(*creator), QList<int>({0, 3})) << "no rebuild yet";
    // Removing handles changes the points alone; the element types follow when the path is rebuilt
    // here.
    creator->InvalidatePath();
    EXPECT_EQ(Types(*creator), QList<int>({0, 1}));

    creator->RestoreOutGuide(1, QPointF(120, 0));
    // Called without a position, it mirrors the out handle restored just before: 2 * 100 - 120 =
    // 80. The order of the two calls therefore matters.
    creator->RestoreInGuide(1);
    creator->InvalidatePath();
    EXPECT_EQ(creator->GetInGuidPoint(1), QPointF(80, 0));

    creator->AddPoint(QPointF(50, 50));
    // Two more points exist after the first one by now, so landing on the first point closes the
    // path. The closing point is stored as a point of its own, which makes the count 4.
    creator->AddPoint(QPointF(0, 0));
    ASSERT_EQ(creator->GetPointCount(), 4);
    const KTPathElement closing = creator->GetPath().last();
    EXPECT_EQ(closing.GetCenterPoint(), QPointF(0, 0));
    EXPECT_EQ(closing.GetType(), KTPathElement::LineToElement);
}

TEST_F(PathGeometryCreatorTest, TheCurrentEditNodeThroughRemovalsAndLoading)
{
    for (int i = 0; i < 4; ++i)
        creator->AddPoint(QPointF(i * 10, 0));
    creator->SetCurrentEditNodeIndex(3);
    EXPECT_TRUE(creator->GetPath()[3].IsActive());
    creator->RemoveLastPoint();
    // Index 3 now points past the last of three points, so callers must expect a null anchor node
    // although the index is not -1.
    EXPECT_EQ(creator->GetCurrentEditNodeIndex(), 3) << "kept, now equal to the point count";
    EXPECT_EQ(creator->GetAnchorNode(), nullptr);

    creator->SetCurrentEditNodeIndex(2);
    creator->RemovePoint(0);
    // Removing an earlier point shifts the index down, so that it still names the same point.
    EXPECT_EQ(creator->GetCurrentEditNodeIndex(), 1);
    creator->RemovePoint(1);
    // Removing the edited point itself clears the index.
    EXPECT_EQ(creator->GetCurrentEditNodeIndex(), -1);
    EXPECT_TRUE(creator->boundingRect().isEmpty());

    const QList<KTPathElement> before = creator->GetPath();
    // An empty path drops the points and the edit index at once, but not the elements already
    // built.
    creator->MakeFromPath({}, false);
    EXPECT_EQ(creator->GetPointCount(), 0);
    EXPECT_EQ(creator->GetCurrentEditNodeIndex(), -1);
    EXPECT_EQ(creator->GetPath().size(), before.size()) << "the element list waits for a rebuild";

    // With true the points are loaded from last to first. The old end (50, 0) becomes point 0, and
    // its out handle (55, 0) becomes its in handle.
    creator->MakeFromPath({KTPathElement({0, 0}, {0, 0}, {5, 0}, KTPathElement::CurveStartElement, false),
                           KTPathElement({50, 0}, {45, 0}, {55, 0}, KTPathElement::CurveToElement, false)},
                          true);
    // Loading makes the last point the current one, which after the reversal is the old start at
    // (0, 0).
    EXPECT_EQ(creator->GetCurrentEditNodeIndex(), 1);
    EXPECT_EQ(creator->GetPointAt(0), QPointF(50, 0));
    EXPECT_EQ(creator->GetInGuidPoint(0), QPointF(55, 0)) << "reversed: in and out exchanged";
    ASSERT_NE(creator->GetAnchorNode(), nullptr);
    EXPECT_EQ(creator->GetAnchorNode()->pos(), QPointF(0, 0));
}

TEST_F(PathGeometryCreatorTest, IndexesOutOfRangeAreLoggedAndChangeNothing)
{
    // With one point, 0 is the one valid index. The calls below go past it on both sides.
    creator->AddPoint(QPointF(1, 1));
    auto log = std::make_unique<VLTest::LogCapture>();
    creator->MovePoint(4, QPointF(9, 9));
    // Calls that return a point give back a default (0, 0) for a bad index, which a caller cannot
    // tell from a real point at the origin.
    const QPointF removed = creator->RemoveInGuide(-1);
    const QPointF point = creator->GetPointAt(1);
    creator->RestoreOutGuide(7);
    creator->RemovePoint(5);
    // This call logs the arithmetic error counted below and returns its third argument.
    EXPECT_EQ(PathGeometryCreator::ProjectOnLine(QPointF(3, 3), QPointF(0, 0), QPointF(1, 2)), QPointF(1, 2));
    const QStringList lines = log->Lines();
    // The lines are copied first and the capture is ended before the expectations run.
    log.reset();
    EXPECT_EQ(removed, QPointF());
    EXPECT_EQ(point, QPointF());
    EXPECT_EQ(creator->GetPointAt(0), QPointF(1, 1));
    EXPECT_EQ(creator->GetPointCount(), 1);
    // Five calls above carry a bad index but four lines are expected, so adding or dropping such a
    // call does not simply change this number by one.
    EXPECT_EQ(lines.filter(QStringLiteral("Index out of range.")).size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Arithmetic error.")).size(), 1);
}
