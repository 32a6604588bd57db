/*
 * Checks a single control node inside a shown view: its flags and type, the signals it sends when
 * dragged, selected or moved by code, its bounds, and its inverse-colour drawing. Mouse input goes
 * through the Press, Move and Release helpers of SceneTest, so it takes the view's normal route to
 * the item. Signal spies record what the node announces, and pixel checks read an image that
 * Render() draws at one pixel per scene unit.
 */
#include "ControlNode.h"

#include "ShapeMathTestHelpers.h"

#include <QGraphicsRectItem>
#include <QPointer>
#include <QSignalSpy>

namespace {

using ShapeMathTest::SceneTest;

class ControlNodeTest : public SceneTest
{
protected:
    // The scene takes ownership of the node, so callers do not delete it.
    ControlNode* AddNode(const QPointF& at)
    {
        auto* node = new ControlNode;
        node->setPos(at);
        scene.addItem(node);
        return node;
    }
};

TEST_F(ControlNodeTest, IsTheUserTypeAfterTheFirstAndAMovableFixedSizeHandle)
{
    ControlNode* node = AddNode(QPointF(50, 50));
    // QGraphicsItem::UserType is 65536, so this is UserType + 1. The cast on the next line
    // compares type() with the class's Type constant, and would return null if the two disagreed.
    EXPECT_EQ(node->type(), 65537);
    EXPECT_EQ(qgraphicsitem_cast<ControlNode*>(static_cast<QGraphicsItem*>(node)), node);
    const QGraphicsItem::GraphicsItemFlags flags = node->flags();
    EXPECT_TRUE(flags & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_TRUE(flags & QGraphicsItem::ItemIsMovable);
    EXPECT_TRUE(flags & QGraphicsItem::ItemIsSelectable);
    EXPECT_TRUE(flags & QGraphicsItem::ItemSendsGeometryChanges);
    EXPECT_EQ(node->rect(), QRectF(-3.5, -3.5, 7, 7));
    EXPECT_TRUE(node->defualtMoveEventProcess());
    EXPECT_FALSE(node->IsActive());
    node->SetActive(true);
    EXPECT_TRUE(node->IsActive());
}

TEST_F(ControlNodeTest, DraggingEmitsBothPressOverloadsPositionsAndBothReleaseOverloads)
{
    ControlNode* node = AddNode(QPointF(50, 50));
    // mousePressed and mouseReleased are overloaded, so qOverload has to pick the signature each
    // spy listens to. Both forms must fire once for each press or release.
    QSignalSpy pressed(node, qOverload<ControlNode*>(&ControlNode::mousePressed));
    QSignalSpy pressedWith(node, qOverload<ControlNode*, Qt::MouseButton>(&ControlNode::mousePressed));
    QSignalSpy released(node, qOverload<ControlNode*>(&ControlNode::mouseReleased));
    QSignalSpy releasedWith(node, qOverload<ControlNode*, Qt::MouseButton>(&ControlNode::mouseReleased));
    QSignalSpy moved(node, &ControlNode::positionChanged);

    Press(QPointF(50, 50));
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_EQ(pressedWith.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<ControlNode*>(), node);
    EXPECT_EQ(pressedWith.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(node->mouseButtonState(), 1);

    Move(QPointF(60, 55));
    Move(QPointF(80, 70));
    EXPECT_EQ(node->mouseButtonState(), 1);
    EXPECT_EQ(node->pos(), QPointF(80, 70));
    // The number of position signals is left open above two, since only the last position matters
    // to the checks that follow.
    ASSERT_GE(moved.count(), 2);
    EXPECT_EQ(moved.last().at(0).value<ControlNode*>(), node);
    EXPECT_EQ(moved.last().at(1).toPointF(), QPointF(80, 70));

    Release(QPointF(80, 70));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(releasedWith.count(), 1);
    EXPECT_EQ(releasedWith.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(node->mouseButtonState(), 0);

    node->setPos(10, 10); // code moves count too
    EXPECT_EQ(moved.last().at(1).toPointF(), QPointF(10, 10));
}

// One combination of the movable flag and the node's own move switch, with whether a drag should
// then move the node.
struct DragCase
{
    bool movable;
    bool defaultMove;
    bool moves;
};

class ControlNodeDrag : public ControlNodeTest, public ::testing::WithParamInterface<DragCase>
{
};

// Either switch alone is enough to hold the node still. The drag ends at (90, 80), and a node that
// did not move must also have sent no positionChanged, so position and signal are checked against
// the same expected value.
TEST_P(ControlNodeDrag, MovesOnlyWhenMovableAndAllowed)
{
    ControlNode* node = AddNode(QPointF(50, 50));
    node->setFlag(QGraphicsItem::ItemIsMovable, GetParam().movable);
    node->setDefualtMoveEventProcess(GetParam().defaultMove);
    QSignalSpy moved(node, &ControlNode::positionChanged);
    Press(QPointF(50, 50));
    Move(QPointF(90, 80));
    Release(QPointF(90, 80));
    EXPECT_EQ(node->pos() == QPointF(90, 80), GetParam().moves);
    EXPECT_EQ(moved.isEmpty(), !GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(Flags, ControlNodeDrag,
                         ::testing::Values(DragCase{true, true, true}, DragCase{true, false, false},
                                           DragCase{false, true, false}, DragCase{false, false, false}));

// The press on an unselected node gives one signal carrying true, and the release adds none.
// Clearing the scene's selection gives the second, carrying false.
TEST_F(ControlNodeTest, SelectionChangesAreAnnouncedAndAPressSelects)
{
    ControlNode* node = AddNode(QPointF(50, 50));
    QSignalSpy selection(node, &ControlNode::itemSelectionChange);
    Press(QPointF(50, 50));
    Release(QPointF(50, 50));
    ASSERT_EQ(selection.count(), 1);
    EXPECT_TRUE(selection.at(0).at(1).toBool());
    scene.clearSelection();
    ASSERT_EQ(selection.count(), 2);
    EXPECT_FALSE(selection.at(1).at(1).toBool());
}

// The slot runs while the press is still being handled, so the node must not touch its members
// after emitting. The release that follows has to cope with an item that no longer exists.
TEST_F(ControlNodeTest, AReceiverMayDeleteTheNodeWhenItIsPressed)
{
    QPointer<ControlNode> node = AddNode(QPointF(50, 50));
    QObject::connect(node.data(), qOverload<ControlNode*>(&ControlNode::mousePressed),
                     [](ControlNode* pressed) { delete pressed; });
    Press(QPointF(50, 50));
    EXPECT_TRUE(node.isNull());
    Release(QPointF(50, 50));
}

// With both flags off the node must ignore the press, so that the scene offers it to the next item
// down. The rectangle covers the same point and becomes selected, which shows that the press
// arrived there.
TEST_F(ControlNodeTest, ANodeNeitherMovableNorSelectableLetsThePressThrough)
{
    auto* below = scene.addRect(QRectF(0, 0, 200, 100));
    below->setFlag(QGraphicsItem::ItemIsSelectable);
    ControlNode* node = AddNode(QPointF(50, 50));
    node->setFlag(QGraphicsItem::ItemIsMovable, false);
    node->setFlag(QGraphicsItem::ItemIsSelectable, false);
    QSignalSpy pressed(node, qOverload<ControlNode*>(&ControlNode::mousePressed));
    Press(QPointF(50, 50));
    Release(QPointF(50, 50));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(node->mouseButtonState(), 0);
    EXPECT_TRUE(below->isSelected());
}

// By default the 7 by 7 rectangle grows by 3.5 on each side, from -3.5 to -7, giving 14 by 14.
// With the shape as bound it grows by only 0.5, giving 8 by 8, and the 11 by 11 rectangle becomes
// 12 by 12.
TEST_F(ControlNodeTest, BoundsFollowTheShapeWhenAskedAndGiveAGrabMarginOtherwise)
{
    ControlNode node;
    EXPECT_EQ(node.boundingRect(), QRectF(-7, -7, 14, 14));
    node.useShapeAsBoundRect(true);
    EXPECT_EQ(node.boundingRect(), QRectF(-4, -4, 8, 8));
    node.setRect(QRectF(0, 0, 11, 11));
    EXPECT_EQ(node.boundingRect(), QRectF(-0.5, -0.5, 12, 12));

    QPainterPath cross;
    cross.moveTo(-5, 0);
    cross.lineTo(5, 0);
    cross.moveTo(0, -5);
    cross.lineTo(0, 5);
    node.setShape(cross);
    EXPECT_EQ(node.boundingRect(), QRectF(-5.5, -5.5, 11, 11));
    // The cross is two open lines, so the hit shape follows the strokes: (4, 0) lies on an arm,
    // while (4, 4) lies inside the bounding square but between the arms.
    EXPECT_TRUE(node.shape().contains(QPointF(4, 0)));
    EXPECT_FALSE(node.shape().contains(QPointF(4, 4)));
    QFont font;
    font.setPointSize(8);
    node.setLabel(QStringLiteral("1"), QPointF(3, 11), font);
    // The label hangs below the cross, whose own bounds end at 5.5, so the bounds must grow to
    // take in the text or it would be cut off on repaint.
    EXPECT_GT(node.boundingRect().bottom(), 11);
}

// Inverse colour turns what lies under the node into its inverse: white
// over black, black over white.
TEST_F(ControlNodeTest, InverseColourInvertsThePixelsUnderIt)
{
    scene.addRect(QRectF(0, 0, 100, 100), Qt::NoPen, Qt::black);
    scene.addRect(QRectF(100, 0, 100, 100), Qt::NoPen, Qt::white);
    for (const QPointF& at : {QPointF(50, 50), QPointF(150, 50)}) {
        ControlNode* node = AddNode(at);
        node->setNodeColors(Qt::white, Qt::white, Qt::white);
        node->useInverseColor(true);
        node->setSunken(true); // filled whole
    }
    const QImage image = Render();
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(150, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(40, 40), qRgb(0, 0, 0)); // beside the node, untouched
    EXPECT_EQ(image.pixel(160, 60), qRgb(255, 255, 255));

    // The cast skips the two background rectangles, which are in the scene's item list as well.
    for (QGraphicsItem* item : scene.items()) {
        if (auto* node = qgraphicsitem_cast<ControlNode*>(item))
            node->setSunken(false); // only the edge
    }
    const QImage edges = Render();
    EXPECT_EQ(edges.pixel(50, 50), qRgb(0, 0, 0));
    EXPECT_EQ(edges.pixel(150, 50), qRgb(255, 255, 255));
    int inverted = 0;
    // The scan runs from x = 44 to 56 through the centre of the node on the black half, where an
    // inverted pixel is white. An edge drawn twice would turn back to black and lower the count.
    for (int x = 44; x <= 56; ++x)
        inverted += edges.pixel(x, 50) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(inverted, 2); // the left and the right edge, once each
}

} // namespace
