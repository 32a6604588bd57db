#include "KTFillRenderer.h"

#include "GradientFillLayerData.h"

#include <VLConvertImage.h>

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr double kEndInset = 0.005;

void FillPath(QImage& image, const QPainterPath& path, const QBrush& brush, bool antialias)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(path, brush);
}

void AddStops(QGradient& gradient, const QGradientStops& stops)
{
    for (const QGradientStop& stop : stops)
        gradient.setColorAt(stop.first, stop.second);
}

} // namespace

VLImageRGBA32 KTFillRenderer::RenderSolid(const QSize& canvas, const QColor& color)
{
    VLImageRGBA32 image(canvas.width(), canvas.height(), true);
    image.SetFillLayerImage(true);
    image.FillUniform(KTRGBA32i(color.red(), color.green(), color.blue(), color.alpha()));
    return image;
}

QGradientStops KTFillRenderer::GradientStops(const GradientFillLayerData& data)
{
    QGradientStops stops;
    const int count = data.gradientStops.size();
    for (int n = 0; n < count; ++n) {
        const int i = data.gradientReverse ? count - 1 - n : n;
        double position = data.gradientReverse ? 1.0 - data.gradientStops[i].first : data.gradientStops[i].first;
        if (n == 0)
            position += kEndInset;
        else if (n == count - 1)
            position -= kEndInset;
        stops.append(qMakePair(std::clamp(position, 0.0, 1.0), data.gradientStops[i].second));
    }
    return stops;
}

VLImageRGBA32 KTFillRenderer::RenderGradient(const QSize& canvas, const GradientFillLayerData& data)
{
    if (canvas.isEmpty()) {
        VLImageRGBA32 empty(canvas.width(), canvas.height(), false);
        empty.SetFillLayerImage(true);
        return empty;
    }
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainterPath canvasPath;
    canvasPath.addRect(QRectF(0, 0, canvas.width(), canvas.height()));
    const QGradientStops stops = GradientStops(data);
    const bool clearOutside = data.gradientScale != 100 && !data.gradientDrawOutside;
    const QPointF start = data.baseLine.p1();

    switch (data.gradientStyle) {
    case 0: {
        QLinearGradient gradient(data.baseLine.p1(), data.baseLine.p2());
        if (clearOutside) {
            gradient.setColorAt(0, Qt::transparent);
            gradient.setColorAt(1, Qt::transparent);
        }
        AddStops(gradient, stops);
        gradient.setSpread(QGradient::PadSpread);
        FillPath(image, canvasPath, gradient, false);
        break;
    }
    case 1: {
        QRadialGradient gradient(start, data.additionalValue);
        if (clearOutside)
            gradient.setColorAt(1, Qt::transparent);
        AddStops(gradient, stops);
        gradient.setSpread(QGradient::PadSpread);
        FillPath(image, canvasPath, gradient, false);
        break;
    }
    case 2: {
        QLinearGradient gradient(data.baseLine.p1(), data.baseLine.p2());
        AddStops(gradient, stops);
        if (clearOutside)
            gradient.setColorAt(1, Qt::transparent);
        gradient.setSpread(QGradient::PadSpread);
        if (!clearOutside && !stops.isEmpty())
            image.fill(stops.last().second);
        QLineF current = data.baseLine;
        for (int side = 0; side < 4; ++side) {
            QLineF turned = current;
            turned.setAngle(current.angle() + 90.0);
            const QPointF middle = (current.p2() + turned.p2()) / 2.0;
            gradient.setFinalStop(middle);
            QPainterPath triangle;
            triangle.moveTo(start);
            triangle.lineTo(current.p2());
            triangle.lineTo(turned.p2());
            triangle.closeSubpath();
            const QPainterPath piece = triangle.intersected(canvasPath);
            if (!piece.isEmpty())
                FillPath(image, piece, gradient, true);
            current = turned;
        }
        break;
    }
    case 3: {
        QConicalGradient gradient(start, data.additionalValue);
        AddStops(gradient, stops);
        FillPath(image, canvasPath, gradient, false);
        break;
    }
    default:
        break;
    }
    VLImageRGBA32 result = ConvertImage(image, false);
    result.SetFillLayerImage(true);
    return result;
}
