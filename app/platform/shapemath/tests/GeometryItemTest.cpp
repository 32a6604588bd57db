/*
 * Checks the geometry items as a family: what the factory makes, how nodes and outlines follow
 * each other, how animation repaints, and who deletes the paint hook. Items without a scene are
 * enough for the geometry and ownership checks, while dragging and animation use SceneTest's view
 * and renders. Animation frames are stepped by hand through Tick(), so the results do not depend
 * on real time. CountingPaint reports its calls through its members and its deletion through a
 * counter held by the test, which can still be read once the hook is gone.
 */
#include "ControlNode.h"
#include "CustomGeometryPaint.h"
#include "EllipseItem.h"
#include "GeometryItem.h"
#include "PolylineItem.h"
#include "RectangleItem.h"
#include "ShapeItem.h"

#include "ShapeMathTestHelpers.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

using ShapeMathTest::SceneTest;

// A paint hook that counts its calls and its deletion.
class CountingPaint : public CustomGeometryPaint
{
public:
    explicit CountingPaint(int* deleted) : m_deleted(deleted) {}
    ~CountingPaint() override { ++*m_deleted; }
    void Paint(QPainter* painter) override
    {
        ++calls;
        painted = painter != nullptr && painter->isActive();
    }

    int calls = 0;
    bool painted = false;

private:
    int* m_deleted;
};

// A hook that can also have a QObject parent and whose deletion can be noticed through a QPointer.
// These are the two cases where another owner could delete it.
class CountingPaintObject : public QObject, public CountingPaint
{
public:
    CountingPaintObject(int* deleted, QObject* parent) : QObject(parent), CountingPaint(deleted) {}
};

// One factory kind with the expected class, the number of nodes and their visibility. With zero
// nodes the visibility is never looked at.
struct FactoryCase
{
    int kind;
    const char* className; // null: no item
    int nodes;
    bool nodesShown;
};

class Factory : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(Factory, MakesTheKindsTheToolsAskFor)
{
    std::unique_ptr<GeometryItem> item(GeometryItem::ItemFactory(GetParam().kind));
    if (!GetParam().className) {
        EXPECT_EQ(item, nullptr);
        // Kinds 0, 5 and 7 stop here, because there is no item to inspect.
        return;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->metaObject()->className(), GetParam().className);
    const QList<ControlNode*> nodes = item->controlNodes();
    ASSERT_EQ(nodes.size(), GetParam().nodes);
    for (const ControlNode* node : nodes) {
        EXPECT_EQ(node->parentItem(), item.get());
        EXPECT_EQ(node->isVisible(), GetParam().nodesShown);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Factory,
                         ::testing::Values(FactoryCase{1, "RectangleItem", 4, true},
                                           FactoryCase{2, "RectangleItem", 4, false},
                                           FactoryCase{3, "EllipseItem", 4, false},
                                           FactoryCase{4, "PolylineItem", 0, false},
                                           FactoryCase{6, "ShapeItem", 0, false}, FactoryCase{0, nullptr, 0, false},
                                           FactoryCase{5, nullptr, 0, false}, FactoryCase{7, nullptr, 0, false}));

TEST(RectangleItem, CornerNodesFollowTheRectangleAndDraggingOneMovesTheRest)
{
    RectangleItem band(true);
    band.setRect(QRectF(10, 20, 100, 50));
    const QList<ControlNode*> nodes = band.controlNodes();
    ASSERT_EQ(nodes.size(), 4);
    // Nodes run from the top left corner through top right and bottom right to bottom left; the
    // index-based checks below rely on this order.
    EXPECT_EQ(nodes.at(0)->pos(), QPointF(10, 20));
    EXPECT_EQ(nodes.at(1)->pos(), QPointF(110, 20));
    EXPECT_EQ(nodes.at(2)->pos(), QPointF(110, 70));
    EXPECT_EQ(nodes.at(3)->pos(), QPointF(10, 70));
    EXPECT_EQ(band.getCNodeByIndex(2), nodes.at(2));
    EXPECT_EQ(band.getCNodeByIndex(4), nullptr);
    EXPECT_EQ(band.NodesBounds(), QRectF(10, 20, 100, 50));

    // The red-eye tool drags node 2 from a point, also up and left of node 0.
    band.setRect(QRectF(50, 50, 0, 0));
    // Node 0 stays at (50, 50) while node 2 goes to (20, 30), so the rectangle is normalised to x
    // 20 to 50 and y 30 to 50. The nodes keep their indices and are not sorted again: node 1 takes
    // x from node 2 and y from node 0, giving (20, 50), and node 3 the reverse, (50, 30).
    band.getCNodeByIndex(2)->setPos(20, 30);
    EXPECT_EQ(band.rect(), QRectF(20, 30, 30, 20));
    EXPECT_EQ(band.getCNodeByIndex(0)->pos(), QPointF(50, 50));
    EXPECT_EQ(band.getCNodeByIndex(1)->pos(), QPointF(20, 50));
    EXPECT_EQ(band.getCNodeByIndex(3)->pos(), QPointF(50, 30));

    // Node 1 shares its x with node 2 and its y with node 0, so they become (80, 30) and (50, 10).
    // The rectangle then spans x 50 to 80 and y 10 to 30.
    band.getCNodeByIndex(1)->setPos(80, 10); // a side corner moves two sides
    EXPECT_EQ(band.rect(), QRectF(50, 10, 30, 20));
    EXPECT_EQ(band.NodesBounds(), band.rect());
}

TEST(GeometryItems, PathsMatchTheirGeometry)
{
    RectangleItem rectangle(false);
    rectangle.setRect(QRectF(5, 5, 40, 30));
    QPainterPath expectedRect;
    expectedRect.addRect(QRectF(5, 5, 40, 30));
    EXPECT_EQ(rectangle.path(), expectedRect);

    EllipseItem ellipse;
    ellipse.setRect(QRectF(5, 5, 40, 30));
    QPainterPath expectedEllipse;
    expectedEllipse.addEllipse(QRectF(5, 5, 40, 30));
    EXPECT_EQ(ellipse.path(), expectedEllipse);

    PolylineItem line;
    EXPECT_TRUE(line.path().isEmpty());
    ControlNode* first = line.addPoint(QPointF(0, 0));
    // A second point at the same place must give a node of its own, not be merged with the first,
    // since it is the one that gets moved away next.
    ControlNode* moving = line.addPoint(QPointF(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(line.controlNodes(), QList<ControlNode*>({first, moving}));
    moving->setPos(30, 40); // the polygon's moving corner
    line.addPoint(QPointF(60, 0));
    QPainterPath expectedLine;
    // The polygon is not closed, so the expected path has two segments and no line back to (0, 0).
    expectedLine.addPolygon(QPolygonF({QPointF(0, 0), QPointF(30, 40), QPointF(60, 0)}));
    EXPECT_EQ(line.path(), expectedLine);

    ShapeItem shape;
    QPainterPath outline;
    outline.addEllipse(QRectF(0, 0, 10, 10));
    outline.addRect(QRectF(20, 0, 5, 5));
    shape.setShape(outline);
    EXPECT_EQ(shape.path(), outline);
    EXPECT_TRUE(shape.boundingRect().contains(outline.boundingRect()));
}

class PolylineEditing : public SceneTest
{
};

TEST_F(PolylineEditing, ActiveNodesAreShownAndDraggedAndTheLineFollows)
{
    auto* line = static_cast<PolylineItem*>(GeometryItem::ItemFactory(4));
    scene.addItem(line);
    // Editing is switched on before any point exists, so nodes added later must come out visible
    // and movable too.
    line->editActivate(true);
    ControlNode* start = line->addPoint(QPointF(20, 20));
    ControlNode* end = line->addPoint(QPointF(150, 60));
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(end->flags() & QGraphicsItem::ItemIsMovable);
    QSignalSpy moved(end, &ControlNode::positionChanged);
    Press(QPointF(150, 60));
    Move(QPointF(170, 80));
    Release(QPointF(170, 80));
    EXPECT_GE(moved.count(), 1);
    // The line has to take its last point from the dragged node, not from the position given to
    // addPoint().
    EXPECT_EQ(line->points().last(), QPointF(170, 80));

    line->editActivate(false);
    EXPECT_FALSE(start->isVisible());
    EXPECT_FALSE(start->flags() & QGraphicsItem::ItemIsMovable);
}

class GeometryAnimation : public SceneTest
{
protected:
    // Calls the slot by name, at once and on the same thread, in place of waiting for the timer.
    void Tick(GeometryItem* item) { QMetaObject::invokeMethod(item, "OnAnimationTick"); }
    // Finds the timer by its object name among the item's children; gives null when there is none.
    QTimer* Timer(GeometryItem* item) { return item->findChild<QTimer*>(QStringLiteral("GeometryItemAnimation")); }
};

TEST_F(GeometryAnimation, TheHookPaintsEveryRepaintWhileAnimatedAndStopStopsTheRepaints)
{
    int deleted = 0;
    auto* item = static_cast<RectangleItem*>(GeometryItem::ItemFactory(2));
    item->setRect(QRectF(20, 20, 100, 50));
    scene.addItem(item);
    auto* hook = new CountingPaint(&deleted);
    // Sets an interval of 40 ms, a cycle of 6 frames and the hook, but does not start the
    // animation.
    item->setAnimated(40, 6, hook);
    EXPECT_EQ(item->customPaint(), hook);
    EXPECT_FALSE(item->isAnimated());

    item->startAnimate();
    ASSERT_NE(Timer(item), nullptr);
    EXPECT_TRUE(Timer(item)->isActive());
    EXPECT_EQ(Timer(item)->interval(), 40);

    // The shown view paints the item too; each render adds one call.
    int before = hook->calls;
    Render();
    EXPECT_EQ(hook->calls, before + 1);
    EXPECT_TRUE(hook->painted);

    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    // The scene emits changed() later, from the event loop. Pending changes have to be delivered
    // and cleared first, or the region from adding the item would be taken for the tick's repaint.
    QCoreApplication::processEvents(); // what adding the item asked for
    changed.clear();
    Tick(item);
    QCoreApplication::processEvents();
    QRectF repainted;
    for (const QList<QVariant>& emission : changed) {
        // One tick may be reported as several regions, so they are united before checking that the
        // whole rectangle was repainted.
        for (const QRectF& region : emission.at(0).value<QList<QRectF>>())
            repainted |= region;
    }
    EXPECT_TRUE(repainted.contains(QRectF(20, 20, 100, 50)));
    before = hook->calls;
    Render();
    EXPECT_EQ(hook->calls, before + 1);

    item->stopAnimate();
    EXPECT_FALSE(item->isAnimated());
    EXPECT_FALSE(Timer(item)->isActive());
    // The item leaves the scene in its destructor and takes the hook with it.
    delete item;
    EXPECT_EQ(deleted, 1);
}

TEST_F(GeometryAnimation, WithoutAHookADashedPenMarchesFromFrameToFrame)
{
    auto* item = static_cast<RectangleItem*>(GeometryItem::ItemFactory(2));
    item->setRect(QRectF(20, 20, 150, 60));
    item->setPen(QPen(QBrush(Qt::black), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    scene.addItem(item);
    item->setAnimated(40, 6, nullptr);
    item->startAnimate();
    const QImage first = Render(Qt::white);
    Tick(item);
    const QImage second = Render(Qt::white);
    EXPECT_NE(first, second);
    // Five more ticks after the one above make six in all, which must bring the dashes back to
    // their starting offset.
    for (int frame = 1; frame < 6; ++frame)
        Tick(item);
    EXPECT_EQ(Render(Qt::white), first); // six frames make one period
}

// The item owns its hook: deleted exactly once, when replaced or with the
// item, never when set again; a hook deleted elsewhere is forgotten.
TEST(GeometryItemHook, IsDeletedExactlyOnce)
{
    int deletedA = 0;
    int deletedB = 0;
    auto item = std::make_unique<ShapeItem>();
    auto* a = new CountingPaint(&deletedA);
    item->setAnimated(40, 6, a);
    // Setting the same pointer again must not delete it first, or the item would be left holding a
    // dead hook.
    item->setAnimated(40, 6, a);
    EXPECT_EQ(deletedA, 0);
    item->setAnimated(40, 6, new CountingPaint(&deletedB));
    EXPECT_EQ(deletedA, 1);
    item.reset();
    EXPECT_EQ(deletedB, 1);

    // A hook that is a QObject with a parent of its own loses that parent.
    int deletedC = 0;
    auto owner = std::make_unique<QObject>();
    auto shape = std::make_unique<ShapeItem>();
    auto* c = new CountingPaintObject(&deletedC, owner.get());
    shape->setAnimated(40, 6, c);
    EXPECT_EQ(c->parent(), nullptr);
    // Had the hook kept its parent, this would delete it while the shape still uses it.
    owner.reset();
    EXPECT_EQ(deletedC, 0);
    shape.reset();
    EXPECT_EQ(deletedC, 1);

    int deletedD = 0;
    ShapeItem survivor;
    QPainterPath square;
    square.addRect(0, 0, 10, 10);
    survivor.setShape(square);
    auto* d = new CountingPaintObject(&deletedD, nullptr);
    survivor.setAnimated(40, 6, d);
    // The item must notice this deletion: customPaint() turns null, painting falls back to the
    // pen, and the counter stays at one.
    delete d;
    EXPECT_EQ(survivor.customPaint(), nullptr);
    QImage image(20, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    survivor.paint(&painter, nullptr, nullptr); // draws its pen, not the dead hook
    EXPECT_EQ(deletedD, 1);
}

} // namespace
