#pragma once

// One guide line of a document: a horizontal or vertical line that the
// document view draws over the canvas and that snapping consults. The value
// keeps a scene line item (no parent; the view adds it to its scene), the
// guide's colour, the line it had before the current drag (so an undo step
// can record old and new positions) and its orientation.
//
// The stream form is shared by the undo store and the layered file:
// current line, red, green, blue (int32 each), start line, orientation
// (int32). Alpha and pen are not stored; a guide reads back opaque with the
// cosmetic guide pen.

#include <QColor>
#include <QDataStream>
#include <QLineF>
#include <QPen>

#include <memory>

class QGraphicsLineItem;

class GuideItem
{
public:
    GuideItem();
    GuideItem(const QPen& pen, const QColor& color, const QLineF& line, Qt::Orientation orientation);
    GuideItem(const GuideItem& other);
    GuideItem& operator=(const GuideItem& other);
    ~GuideItem();

    // Current lines, colours, start lines and orientations; pens are not
    // compared.
    bool operator==(const GuideItem& other) const;
    bool operator!=(const GuideItem& other) const { return !(*this == other); }

    // The scene item; owned by the guide. Deleting the guide takes the item
    // out of its scene; a scene deletes the items it still holds when it is
    // destroyed, so whoever adds the item to a scene takes it out again
    // (QGraphicsScene::removeItem) before that scene goes.
    QGraphicsLineItem* GetLineItem() const;

    // The current line (the line item's).
    QLineF GetLine() const;
    void SetLine(const QLineF& line);

    QPen GetPen() const;
    void SetPen(const QPen& pen);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color) { m_color = color; }

    // The line before the current drag.
    QLineF GetStartLine() const { return m_startLine; }
    void SetStartLine(const QLineF& line) { m_startLine = line; }

    Qt::Orientation GetOrientation() const { return Qt::Orientation(m_orientation); }
    void SetOrientation(Qt::Orientation orientation) { m_orientation = int(orientation); }

    // The pen every guide reads back with: solid, cosmetic (width 0), square
    // cap, bevel join, of the colour.
    static QPen MakeGuidePen(const QColor& color);

private:
    std::unique_ptr<QGraphicsLineItem> m_lineItem;
    QColor m_color;
    QLineF m_startLine;
    int m_orientation = 0;
};

QDataStream& operator<<(QDataStream& stream, const GuideItem& guide);
// A stream that fails part-way, or an orientation other than horizontal or
// vertical, leaves the guide as it was (the stream reports the failure).
QDataStream& operator>>(QDataStream& stream, GuideItem& guide);
