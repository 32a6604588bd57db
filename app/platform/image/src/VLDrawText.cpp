/*
 * Draws text through QPainter: the image is converted to a premultiplied QImage, painted on, then
 * converted back with the tiling it had and assigned over the original. An empty image, rectangle
 * or text returns false and leaves the image untouched.
 */
#include "VLDrawText.h"

#include "VLConvertImage.h"

#include <QFontMetricsF>

bool DrawTextW(VLImage<KTRGBA32i, 128, 128>& image, QPainter::CompositionMode mode, double opacity,
               const QRectF& rect, const QString& text, const QBrush& brush, const QFont& font, double angle,
               const QTextOption& option)
{
    if (image.Width() <= 0 || image.Height() <= 0 || rect.isEmpty() || text.isEmpty())
        return false;
    const bool tiled = image.IsTiled();
    QImage canvas = ConvertImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the painter before the canvas is converted.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Set before the translation and rotation, so the clip stays upright in image coordinates
        // while the text turns inside it.
        painter.setClipRect(rect);
        painter.setCompositionMode(mode);
        painter.setOpacity(opacity);
        painter.setFont(font);
        painter.setPen(QPen(brush, 0));
        painter.translate(rect.center());
        painter.rotate(angle);
        // The text's own box around the centre, unturned: the layout never
        // wraps or clips at rect's turned sides.
        const QSizeF extent = QFontMetricsF(font).boundingRect(text).size();
        const qreal side = 2.0 * (extent.width() + extent.height() + rect.width() + rect.height());
        painter.drawText(QRectF(-side / 2, -side / 2, side, side), text, option);
    }
    VLImage<KTRGBA32i, 128, 128> result = ConvertImage(canvas.convertToFormat(QImage::Format_ARGB32), tiled);
    image = result;
    return true;
}
