/*
 * Fills a path by letting QPainter draw straight into the image's own pixel memory. An untiled
 * image is painted once through one QImage view; a tiled one is painted tile by tile, the whole
 * path drawn again for each tile and clipped by that tile's view.
 */
#include "VLFillPath.h"

#include <QImage>

#include <cmath>

namespace {

void Paint(QImage& target, const QPoint& origin, const QPainterPath& path, QPainter::CompositionMode mode,
           const QBrush& brush, bool antialias)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.setCompositionMode(mode);
    // Path and brush stay in image coordinates: with an origin x of 256, a point at x 260 lands on
    // column 4 of the view.
    painter.translate(-origin);
    painter.fillPath(path, brush);
}

} // namespace

bool FillPath(VLImageRGBA32& image, const QPainterPath& path, QPainter::CompositionMode mode, const QBrush& brush,
              bool antialias)
{
    if (image.IsEmpty() || path.isEmpty())
        return false;
    if (!image.IsTiled()) {
        QImage view(reinterpret_cast<uchar*>(image.Bits()), image.Width(), image.Height(), image.Width() * 4,
                    QImage::Format_ARGB32);
        Paint(view, QPoint(0, 0), path, mode, brush, antialias);
        return true;
    }
    // One pixel of margin: an antialiased edge reaches the pixel beyond the
    // bounds' integer part.
    const QRectF bounds = path.controlPointRect();
    // Bounds from 10.3 to 20.2 give columns 9 to 22, both inclusive, hence the <= in the loops.
    const QRect area = QRect(QPoint(int(std::floor(bounds.left())) - 1, int(std::floor(bounds.top())) - 1),
                             QPoint(int(std::ceil(bounds.right())) + 1, int(std::ceil(bounds.bottom())) + 1))
                           .intersected(image.GetImageRect());
    // A path wholly off the image counts as success; false means an empty image or path.
    if (area.isEmpty())
        return true;
    constexpr int TW = VLImageRGBA32::TileWidth;
    constexpr int TH = VLImageRGBA32::TileHeight;
    for (int ty = area.top() / TH; ty <= area.bottom() / TH; ++ty) {
        for (int tx = area.left() / TW; tx <= area.right() / TW; ++tx) {
            KTRGBA32i* tile = image.TileForWrite(tx, ty);
            // Edge tiles are painted only where the image is.
            const int width = std::min(TW, image.Width() - tx * TW);
            const int height = std::min(TH, image.Height() - ty * TH);
            // The row step stays a full tile's even where an edge tile's view is narrower.
            QImage view(reinterpret_cast<uchar*>(tile), width, height, TW * 4, QImage::Format_ARGB32);
            Paint(view, QPoint(tx * TW, ty * TH), path, mode, brush, antialias);
        }
    }
    return true;
}
