/*
 * Holds one guide line as a graphics line item together with its colour, start line and
 * orientation, and streams it. The line and pen live in the item itself, while the other values
 * are plain members. Copies build or update their own item, so two guides never share one.
 */
#include "GuideItem.h"

#include <QBrush>
#include <QGraphicsLineItem>

GuideItem::GuideItem() : m_lineItem(new QGraphicsLineItem()), m_startLine(0, 0, 0, 0) {}

GuideItem::GuideItem(const QPen& pen, const QColor& color, const QLineF& line, Qt::Orientation orientation)
    : m_lineItem(new QGraphicsLineItem(line)), m_color(color), m_startLine(line), m_orientation(int(orientation))
{
    m_lineItem->setPen(pen);
}

GuideItem::GuideItem(const GuideItem& other)
    : m_lineItem(new QGraphicsLineItem(other.GetLine())), m_color(other.m_color), m_startLine(other.m_startLine),
      m_orientation(other.m_orientation)
{
    m_lineItem->setPen(other.GetPen());
}

GuideItem& GuideItem::operator=(const GuideItem& other)
{
    if (this != &other) {
        m_lineItem->setLine(other.GetLine());
        m_lineItem->setPen(other.GetPen());
        m_color = other.m_color;
        m_startLine = other.m_startLine;
        m_orientation = other.m_orientation;
    }
    return *this;
}

GuideItem::~GuideItem() = default;

// The pen is left out of the comparison, so guides that differ only in pen are equal.
bool GuideItem::operator==(const GuideItem& other) const
{
    return GetLine() == other.GetLine() && m_color == other.m_color && m_startLine == other.m_startLine &&
           m_orientation == other.m_orientation;
}

// The guide keeps ownership; the pointer is valid only while the guide lives.
QGraphicsLineItem* GuideItem::GetLineItem() const { return m_lineItem.get(); }

QLineF GuideItem::GetLine() const { return m_lineItem->line(); }

void GuideItem::SetLine(const QLineF& line) { m_lineItem->setLine(line); }

QPen GuideItem::GetPen() const { return m_lineItem->pen(); }

void GuideItem::SetPen(const QPen& pen) { m_lineItem->setPen(pen); }

// Width 0 makes a cosmetic pen: one pixel wide at any zoom.
QPen GuideItem::MakeGuidePen(const QColor& color)
{
    return QPen(QBrush(color), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The pen and the colour's alpha are not written; reading rebuilds the pen from the colour. The
// field order must match operator>>.
QDataStream& operator<<(QDataStream& stream, const GuideItem& guide)
{
    int red = 0, green = 0, blue = 0;
    guide.GetColor().getRgb(&red, &green, &blue);
    stream << guide.GetLine() << qint32(red) << qint32(green) << qint32(blue) << guide.GetStartLine()
           << qint32(guide.GetOrientation());
    return stream;
}

QDataStream& operator>>(QDataStream& stream, GuideItem& guide)
{
    QLineF line, startLine;
    qint32 red = 0, green = 0, blue = 0, orientation = 0;
    stream >> line >> red >> green >> blue >> startLine >> orientation;
    // Everything is read into locals first, so a short or corrupt stream leaves the guide
    // unchanged.
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (orientation != Qt::Horizontal && orientation != Qt::Vertical) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // Components are clamped, so a stored 300 becomes 255, and the colour is opaque.
    const QColor color(qBound(0, int(red), 255), qBound(0, int(green), 255), qBound(0, int(blue), 255), 255);
    guide.SetLine(line);
    guide.SetColor(color);
    guide.SetPen(GuideItem::MakeGuidePen(color));
    guide.SetStartLine(startLine);
    guide.SetOrientation(Qt::Orientation(orientation));
    return stream;
}
