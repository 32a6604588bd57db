#include "PathStrokeItem.h"

#include "VLInverseColor.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace {

constexpr int kStroke = 1;
constexpr int kFill = 2;
constexpr int kDashed = 3;

QPen DefaultPen()
{
    QPen pen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// The stroke of a path one device pixel wide at the painter's current
// scale, as an area each pixel of which is filled once.
QPainterPath DeviceStroke(const QPainterPath& path, const QTransform& transform, bool dashed)
{
    QPainterPathStroker stroker;
    stroker.setWidth(1.0);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    if (dashed)
        stroker.setDashPattern(Qt::DashLine);
    QPainterPath outline = stroker.createStroke(transform.map(path));
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

} // namespace

PathStrokeItem::PathStrokeItem(QGraphicsItem* parent) : QGraphicsPathItem(parent)
{
    setPen(DefaultPen());
}

PathStrokeItem::PathStrokeItem(const QPainterPath& path, QGraphicsItem* parent) : QGraphicsPathItem(path, parent)
{
    setPen(DefaultPen());
}

QRectF PathStrokeItem::boundingRect() const
{
    // Room for a one-pixel stroke at any zoom; the view adds its own margin.
    return QGraphicsPathItem::boundingRect().adjusted(-1, -1, 1, 1);
}

QPainterPath PathStrokeItem::shape() const
{
    if (m_type == kFill)
        return path();
    return QGraphicsPathItem::shape();
}

void PathStrokeItem::useInverseColor(bool on)
{
    m_inverse = on;
    update();
}

void PathStrokeItem::setType(int type)
{
    m_type = type;
    update();
}

void PathStrokeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    const bool inverse = m_inverse && VLInverseColor::Begin(painter);
    if (inverse) {
        // Drawn in device pixels, so that no pixel is inverted twice where
        // the path crosses itself or a wide pen would overlap.
        const QTransform transform = painter->worldTransform();
        painter->resetTransform();
        const QPainterPath area =
            m_type == kFill ? transform.map(path()) : DeviceStroke(path(), transform, m_type == kDashed);
        painter->fillPath(area, VLInverseColor::Ink());
    } else if (m_type == kFill) {
        painter->fillPath(path(), brush().style() != Qt::NoBrush ? brush() : QBrush(pen().color()));
    } else {
        QPen stroke = pen();
        if (m_type == kDashed)
            stroke.setStyle(Qt::DashLine);
        painter->setPen(stroke);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path());
    }
    painter->restore();
}
