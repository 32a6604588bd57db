#include "BrushGraphicsItem.h"

#include "IBrush.h"

#include <KTResource.h>
#include <VLPixelRatioRound.h>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

BrushGraphicsItem::BrushGraphicsItem(IBrush* brush, const QSize& size)
    : m_brush(brush)
    , m_size(size)
    , m_selectedColor(KTResource::GetData(KTResource::BrushSelectedColor).value<QColor>())
    , m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
    if (!m_brush)
        return;
    if (m_size.width() > 0 && m_size.height() > 0) {
        const QPixmap& source = m_brush->GetThumbnail();
        TakeThumbnail(source.width() / m_pixelRatio > m_size.width() ||
                      source.height() / m_pixelRatio > m_size.height());
    }
    setToolTip(m_brush->GetName());
    setFlags(QGraphicsItem::ItemIsSelectable);
}

void BrushGraphicsItem::SetSize(const QSize& size)
{
    prepareGeometryChange();
    m_size = size;
    if (!m_brush || m_size.width() == 0 || m_size.height() == 0)
        return;
    // Here the cell is compared with the device size itself.
    const QPixmap& source = m_brush->GetThumbnail();
    TakeThumbnail(source.width() > m_size.width() || source.height() > m_size.height());
    update();
}

void BrushGraphicsItem::TakeThumbnail(bool tooLarge)
{
    m_thumbnail = m_brush->GetThumbnail();
    if (!tooLarge || m_thumbnail.isNull())
        return;
    const int width = static_cast<int>((m_size.width() - 2) * m_pixelRatio);
    const int height = static_cast<int>((m_size.height() - 2) * m_pixelRatio);
    m_thumbnail = m_thumbnail.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_thumbnail.setDevicePixelRatio(m_pixelRatio);
}

QRectF BrushGraphicsItem::boundingRect() const
{
    return QRectF(0, 0, m_size.width(), m_size.height());
}

void BrushGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (m_thumbnail.isNull())
        return;
    if (option->state & QStyle::State_Selected)
        painter->fillRect(boundingRect(), QBrush(m_selectedColor, Qt::SolidPattern));
    const double width = m_thumbnail.width() / m_pixelRatio;
    const double height = m_thumbnail.height() / m_pixelRatio;
    const QPointF topLeft(m_size.width() * 0.5 - width * 0.5, m_size.height() * 0.5 - height * 0.5);
    painter->drawPixmap(QRectF(topLeft, QSizeF(width, height)), m_thumbnail, QRectF(m_thumbnail.rect()));
}
