#pragma once

// A small node item of a graphics scene: the handles of the tools (crop and
// transform frames, gradient ends, text frames, path nodes, curve points,
// colour-sample and ruler markers). Its item type is 65537
// (QGraphicsItem::UserType + 1), by which the tools recognise it.
//
// Defaults: the node keeps its screen size at every zoom
// (ItemIgnoresTransformations), is movable and selectable and sends
// geometry changes; its rectangle is (-3.5, -3.5, 7, 7); white with a
// "#327BF5" edge.
//
// Looks:
// - setNodeColors(fill, edge, litFill): a square node is filled with fill and
//   edged with edge; while it is sunken, selected or active (SetActive) it is
//   filled with litFill. setColor(color, sunkenColor) is the same as
//   setNodeColors(color, color, sunkenColor); a node with its own shape
//   (setShape) strokes the shape with the edge colour, or litFill when lit.
// - useInverseColor(true): everything is drawn by inverting what lies
//   under it (QPainter::RasterOp_SourceXorDestination on raster targets,
//   else CompositionMode_Difference); a square node shows its edge, or is
//   inverted whole while lit. The colours then serve targets that cannot
//   invert.
// - setAnchor(true) adds a dot in the middle; setOverflowMark(true) a plus
//   sign inside the rectangle (the text frame's "more text" handle);
//   setLabel draws a text at an offset from the node's origin.
// - useShapeAsBoundRect(true): the bounding rectangle and the hit area are
//   the node's shape exactly; otherwise both have a 3-pixel margin that makes
//   the node easier to grab.
//
// Mouse: a press the node takes (it takes presses when it is movable, and
// left presses when it is selectable) emits both mousePressed overloads;
// the release emits both mouseReleased overloads. mouseButtonState() is the
// set of buttons held on the node as an int (1 while the left button is
// held). A drag moves the node only while it is movable and
// defualtMoveEventProcess() holds. positionChanged comes after every move,
// the user's or a setPos; callers that move a node themselves cut their
// connection for that move.

#include <QGraphicsObject>

#include <memory>

class ControlNodePrivate;

class ControlNode : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = QGraphicsItem::UserType + 1 };

    explicit ControlNode(QGraphicsItem* parent = nullptr);
    ~ControlNode() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setRect(const QRectF& rect);
    QRectF rect() const;
    void setNodeColors(const QColor& fill, const QColor& edge, const QColor& litFill);
    void setColor(const QColor& color, const QColor& sunkenColor);
    void useShapeAsBoundRect(bool on);
    bool isShapeAsBoundRect() const;
    void useInverseColor(bool on);
    bool isInverseColor() const;
    void setSunken(bool on);
    bool isSunken() const;
    void setAnchor(bool on);
    bool isAnchor() const;
    void SetActive(bool on);
    bool IsActive() const;
    void setOverflowMark(bool on);
    bool overflowMark() const;
    void setShape(const QPainterPath& shape);
    void setLabel(const QString& text, const QPointF& offset, const QFont& font);
    QString label() const;

    void setDefualtMoveEventProcess(bool on);
    bool defualtMoveEventProcess() const;
    int mouseButtonState() const;

signals:
    void positionChanged(ControlNode* node, QPointF position);
    void mousePressed(ControlNode* node);
    void mousePressed(ControlNode* node, Qt::MouseButton button);
    void mouseReleased(ControlNode* node);
    void mouseReleased(ControlNode* node, Qt::MouseButton button);
    void itemSelectionChange(ControlNode* node, bool selected);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool sceneEvent(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    friend class ControlNodePrivate;
    std::unique_ptr<ControlNodePrivate> d;
};
