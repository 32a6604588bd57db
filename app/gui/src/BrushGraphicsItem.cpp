/*
 * Draws one brush as a cell of a graphics scene, its thumbnail centred and a highlight behind it
 * while selected. The constructor and SetSize judge whether the brush's pixmap is too large for
 * the cell, and TakeThumbnail then copies, shrinks and strengthens it. paint works from that
 * prepared copy and doesn't ask the brush again.
 */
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
    // Without a brush the cell gets no flags and no tooltip, and its null thumbnail makes paint
    // draw nothing.
    if (!m_brush)
        return;
    if (m_size.width() > 0 && m_size.height() > 0) {
        const QPixmap& source = m_brush->GetThumbnail();
        // At a ratio of 2, a source 100 pixels wide counts as 50 here and still fits a cell of 50.
        TakeThumbnail(source.width() / m_pixelRatio > m_size.width() ||
                      source.height() / m_pixelRatio > m_size.height());
    }
    setToolTip(m_brush->GetName());
    setFlags(QGraphicsItem::ItemIsSelectable);
}

void BrushGraphicsItem::SetSize(const QSize& size)
{
    // Must come before m_size changes, because boundingRect is computed from it and the scene
    // needs the old area.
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
    if (m_thumbnail.isNull())
        return;
    if (tooLarge) {
        // Leaves one logical pixel free on either side: a cell of 50 at ratio 2 gives 96 device
        // pixels.
        const int width = static_cast<int>((m_size.width() - 2) * m_pixelRatio);
        const int height = static_cast<int>((m_size.height() - 2) * m_pixelRatio);
        m_thumbnail = m_thumbnail.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_thumbnail.setDevicePixelRatio(m_pixelRatio);
    }
    Strengthen(m_thumbnail);
}

// The tip of a pixel or a few, a soft one above all, covers its pixels so
// little (a soft round of 1 px: 4 %) that its cell looks empty. Its
// coverage is raised until its strongest pixel is opaque: the cell shows
// the tip's shape and place, the canvas shows its strength.
void BrushGraphicsItem::Strengthen(QPixmap& thumbnail)
{
    // In this format colour is stored apart from alpha, so alpha can be raised without touching
    // the colour.
    QImage image = thumbnail.toImage().convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = qMax(strongest, qAlpha(row[x]));
    }
    // A fully transparent picture would divide by zero below; a strong one needs no help.
    if (strongest == 0 || strongest >= 192)
        return;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // With a strongest alpha of 10, 10 becomes 255 and 5 becomes 127.
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qMin(255, qAlpha(row[x]) * 255 / strongest));
    }
    const qreal ratio = thumbnail.devicePixelRatio();
    thumbnail = QPixmap::fromImage(image);
    thumbnail.setDevicePixelRatio(ratio);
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
    // Dividing by m_pixelRatio, not by the pixmap's own ratio, gives scaled and unscaled
    // thumbnails the same measure.
    const double width = m_thumbnail.width() / m_pixelRatio;
    const double height = m_thumbnail.height() / m_pixelRatio;
    const QPointF topLeft(m_size.width() * 0.5 - width * 0.5, m_size.height() * 0.5 - height * 0.5);
    painter->drawPixmap(QRectF(topLeft, QSizeF(width, height)), m_thumbnail, QRectF(m_thumbnail.rect()));
}
