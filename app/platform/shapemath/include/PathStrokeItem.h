#pragma once

// A path drawn over the document as an overlay: path outlines of the path
// panel, the text tool's caret, underline, frame and selection highlight,
// the ruler's line and vertex. Its pen defaults to black, cosmetic (one
// screen pixel at every zoom), solid, square caps, bevel joins.
//
// setType chooses how the path is drawn:
//   1  stroked with the pen (the default)
//   2  filled: the pen's colour, or the brush when one is set
//   3  stroked with the pen dashed
// useInverseColor(true) draws each of them by inverting what lies under the
// path (QPainter::RasterOp_SourceXorDestination on raster targets, else
// CompositionMode_Difference), so it shows over dark and light pictures
// alike; a stroke is then one device pixel wide.

#include <QGraphicsPathItem>

class PathStrokeItem : public QGraphicsPathItem
{
public:
    enum { Type = QGraphicsItem::UserType + 3 };

    explicit PathStrokeItem(QGraphicsItem* parent = nullptr);
    explicit PathStrokeItem(const QPainterPath& path, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void useInverseColor(bool on);
    bool isInverseColor() const { return m_inverse; }
    void setType(int type);
    int strokeType() const { return m_type; }

private:
    bool m_inverse = false;
    int m_type = 1;
};
