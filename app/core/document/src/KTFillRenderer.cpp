#include "KTFillRenderer.h"

#include "GradientFillLayerData.h"
#include "GradientFillRendering.h"
#include "VLParallel.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

constexpr int kBandRows = 128;

// Fills the path with the brush into the flat image as QPainter fills a
// QImage of Format_ARGB32 (the image's own layout), with source
// composition. Without antialiasing it goes band by band of 128 rows on
// the global pool, each band by a QPainter of its own over the whole
// buffer, clipped to the band's rows: every band works in the canvas's own
// coordinates, so each pixel comes out exactly as one fill of the whole
// canvas makes it. An antialiased path is rasterized whole for every clip,
// so it is filled once. The caller takes bands itself and waits for no pool
// thread that has not begun one: the fill layer's dialog renders inside a
// pool task, which on a pool of one thread is the only thread there is, and
// a fill layer is made under the layer table's lock, which a composition on
// the pool may be waiting for.
void FillCanvas(VLImageRGBA32& image, const QPainterPath& path, const QBrush& brush, bool antialias)
{
    uchar* bits = reinterpret_cast<uchar*>(image.Bits());
    const int width = image.Width();
    const int height = image.Height();
    const auto fill = [&](const QRect& clip) {
        QImage canvas(bits, width, height, width * 4, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        painter.setClipRect(clip);
        painter.setRenderHint(QPainter::Antialiasing, antialias);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // A path of its own: painting caches its outline in the path's
        // shared data, which bands on other threads would write at once.
        QPainterPath own;
        own.addPath(path);
        painter.fillPath(own, brush);
    };
    if (antialias) {
        fill(QRect(0, 0, width, height));
        return;
    }
    VLParallelFor((height + kBandRows - 1) / kBandRows,
                  [&](int band) { fill(QRect(0, band * kBandRows, width, kBandRows)); });
}

} // namespace

VLImageRGBA32 KTFillRenderer::RenderSolid(const QSize& canvas, const QColor& color)
{
    VLImageRGBA32 image(canvas.width(), canvas.height(), true);
    image.SetFillLayerImage(true);
    image.FillUniform(KTRGBA32i(color.red(), color.green(), color.blue(), color.alpha()));
    return image;
}

VLImageRGBA32 KTFillRenderer::RenderGradient(const QSize& canvas, const GradientFillLayerData& data)
{
    VLImageRGBA32 image(canvas.width(), canvas.height(), false);
    image.SetFillLayerImage(true);
    if (canvas.isEmpty())
        return image;
    QPainterPath canvasPath;
    canvasPath.addRect(QRectF(0, 0, canvas.width(), canvas.height()));
    const auto fill = [&image](const QPainterPath& path, const QBrush& brush, bool antialias) {
        FillCanvas(image, path, brush, antialias);
    };
    const QVector<QPair<double, QColor>>& stops = data.gradientStops;
    const bool reverse = data.gradientReverse;
    // Scaled inside: beyond the gradient's ends the canvas stays transparent.
    const bool scaledInside = data.gradientScale != 100 && !data.gradientDrawOutside;
    const QPointF start = data.baseLine.p1();

    switch (data.gradientStyle) {
    case 0: {
        QLinearGradient gradient(data.baseLine.p1(), data.baseLine.p2());
        if (scaledInside) {
            gradient.setColorAt(0, Qt::transparent);
            gradient.setColorAt(1, Qt::transparent);
        }
        ApplyStopsToGradient(gradient, stops, reverse);
        gradient.setSpread(QGradient::PadSpread);
        fill(canvasPath, gradient, false);
        break;
    }
    case 1: {
        QRadialGradient gradient(start, data.additionalValue);
        if (scaledInside)
            gradient.setColorAt(1, Qt::transparent);
        ApplyStopsToGradient(gradient, stops, reverse);
        gradient.setSpread(QGradient::PadSpread);
        fill(canvasPath, gradient, false);
        break;
    }
    case 2: {
        // Four triangles about the centre, each a linear gradient from the
        // centre to the middle of its outer side.
        QLinearGradient gradient(data.baseLine.p1(), data.baseLine.p2());
        ApplyStopsToGradient(gradient, stops, reverse);
        if (scaledInside)
            gradient.setColorAt(1, Qt::transparent);
        gradient.setSpread(QGradient::PadSpread);
        if (!scaledInside && !stops.isEmpty()) {
            // The ground in bands on the pool, as the plain fills go.
            const QColor end = reverse ? stops.first().second : stops.last().second;
            const KTRGBA32i ground(end.red(), end.green(), end.blue(), end.alpha());
            KTRGBA32i* bits = image.Bits();
            const int width = canvas.width();
            VLParallelFor((canvas.height() + kBandRows - 1) / kBandRows, [&](int band) {
                const int rows = std::min(kBandRows, canvas.height() - band * kBandRows);
                KTRGBA32i* first = bits + std::size_t(band) * kBandRows * width;
                std::fill(first, first + std::size_t(rows) * width, ground);
            });
        }
        QLineF current = data.baseLine;
        for (int side = 0; side < 4; ++side) {
            QLineF turned = current;
            turned.setAngle(current.angle() + 90.0);
            gradient.setFinalStop((current.p2() + turned.p2()) / 2.0);
            QPainterPath triangle;
            triangle.moveTo(start);
            triangle.lineTo(current.p2());
            triangle.lineTo(turned.p2());
            triangle.closeSubpath();
            const QPainterPath piece = triangle.intersected(canvasPath);
            if (!piece.isEmpty())
                fill(piece, gradient, true);
            current = turned;
        }
        break;
    }
    case 3: {
        QConicalGradient gradient(start, data.additionalValue);
        ApplyStopsToGradient(gradient, stops, reverse);
        fill(canvasPath, gradient, false);
        break;
    }
    default:
        break;
    }
    return image;
}
