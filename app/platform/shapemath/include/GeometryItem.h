#pragma once

// The tools' temporary shapes on a document view's scene: marquee and crop
// rectangles, ellipses, lasso and gradient polylines, quick-selection
// outlines. A geometry item strokes its outline (path()) with its pen, or
// lets a paint hook draw it (setAnimated), and may carry control nodes
// (controlNodes(), in creation order) that are child items: moving a node
// reshapes the item.
//
// ItemFactory(kind) makes the items by the numbers the tools use:
//   1  RectangleItem with its four corner nodes shown (the crop's band)
//   2  RectangleItem, nodes hidden (still there: a tool may move node 2)
//   3  EllipseItem: a rectangle item whose ellipse fills its rectangle
//   4  PolylineItem
//   6  ShapeItem
// and answers null for any other number.
//
// Animation: setAnimated(interval, steps, painter) takes the paint hook (the
// item owns it from then on: it deletes it with itself or when another
// replaces it; a hook that is also a QObject loses its QObject parent, and
// one deleted elsewhere is forgotten, never called again); startAnimate()
// repaints the item every interval milliseconds, stopAnimate() stops that.
// Without a hook the item draws its pen, and a dashed pen then marches by
// one pen width per repaint, starting over after steps repaints (the tools
// give 40 ms and 6, one period of Qt's dash pattern). With a hook the item
// draws nothing of its own; the hook is called with the item's painter
// whenever the item repaints.

#include <QGraphicsObject>
#include <QList>
#include <QPen>

#include <memory>

class ControlNode;
class CustomGeometryPaint;
class GeometryItemPrivate;

class GeometryItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = QGraphicsItem::UserType + 2 };

    static GeometryItem* ItemFactory(int kind);

    ~GeometryItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The outline in item coordinates: what the item and its hook stroke.
    virtual QPainterPath path() const = 0;

    void setPen(const QPen& pen);
    QPen pen() const;

    void setAnimated(int interval, int steps, CustomGeometryPaint* painter);
    CustomGeometryPaint* customPaint() const;
    void startAnimate();
    void stopAnimate();
    bool isAnimated() const;

    QList<ControlNode*> controlNodes() const;

protected:
    explicit GeometryItem(QGraphicsItem* parent = nullptr);

    // A node at a position, a child of the item; the item hears of its
    // moves (controlNodeMoved) whatever the node's signals are connected to.
    ControlNode* addControlNode(const QPointF& position);
    // A node moved; the outline has already been announced as changing.
    virtual void controlNodeMoved(ControlNode* node);
    // Moves nodes for the item itself without reporting them back.
    void moveNodeQuietly(ControlNode* node, const QPointF& position);

private slots:
    void OnAnimationTick();

private:
    std::unique_ptr<GeometryItemPrivate> d;
};
