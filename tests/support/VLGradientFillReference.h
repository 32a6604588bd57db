/*
 * Paints a gradient record in one pass as the yardstick for another renderer's pixels. The style
 * number picks a linear (0), radial (1), diamond (2) or conical (3) fill, and any other value
 * leaves the image transparent. The shared ApplyStopsToGradient supplies the colour stops, while
 * the fills' geometry is worked out here.
 */
#pragma once

// A gradient fill record painted the plain way: one QPainter over a QImage
// of the canvas (Format_ARGB32, source composition), the whole canvas in
// one fill, the diamond as its four triangles over its end colour. The
// document's render must give these pixels; its benchmark times this as
// the peer.

#include "GradientFillLayerData.h"
#include "GradientFillRendering.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

inline QImage PaintGradientFillReference(const QSize& canvas, const GradientFillLayerData& data)
{
    QPainterPath whole;
    whole.addRect(QRectF(QPointF(0, 0), QSizeF(canvas)));
    const QVector<QPair<double, QColor>>& stops = data.gradientStops;
    const bool reverse = data.gradientReverse;
    const bool scaledInside = data.gradientScale != 100 && !data.gradientDrawOutside;
    QImage image(canvas, QImage::Format_ARGB32);
    QColor ground(Qt::transparent);
    // Outside the diamond the end colour continues; reversing makes that the first stop's colour.
    // With no stops, or a scaled gradient kept inside, the ground stays transparent.
    if (data.gradientStyle == 2 && !scaledInside && !stops.isEmpty())
        ground = reverse ? stops.first().second : stops.last().second;
    image.fill(ground);
    QPainter painter(&image);
    // Source mode replaces the ground, so translucent stops keep their own alpha instead of
    // blending with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (data.gradientStyle == 0) {
        QLinearGradient gradient(data.baseLine.p1(), data.baseLine.p2());
        if (scaledInside) {
            gradient.setColorAt(0, Qt::transparent);
            gradient.setColorAt(1, Qt::transparent);
        }
        ApplyStopsToGradient(gradient, stops, reverse);
        painter.fillPath(whole, gradient);
    } else if (data.gradientStyle == 1) {
        QRadialGradient gradient(data.baseLine.p1(), data.additionalValue);
        if (scaledInside)
            gradient.setColorAt(1, Qt::transparent);
        ApplyStopsToGradient(gradient, stops, reverse);
        painter.fillPath(whole, gradient);
    } else if (data.gradientStyle == 2) {
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(data.baseLine.p1(), data.baseLine.p2());
        ApplyStopsToGradient(gradient, stops, reverse);
        // Set after the stops, because setColorAt replaces a stop at the same position: the
        // diamond's rim must end transparent.
        if (scaledInside)
            gradient.setColorAt(1, Qt::transparent);
        QLineF line = data.baseLine;
        for (int side = 0; side < 4; ++side) {
            QLineF turned = line;
            turned.setAngle(line.angle() + 90);
            // The final stop is the middle of the triangle's outer edge, so the colour runs at
            // right angles to that edge and reaches 1 all along it. With the centre at (0, 0) and
            // a corner at (10, 0), the turned corner is (0, -10) and the stop (5, -5).
            gradient.setFinalStop((line.p2() + turned.p2()) / 2);
            QPainterPath triangle;
            triangle.moveTo(line.p1());
            triangle.lineTo(line.p2());
            triangle.lineTo(turned.p2());
            triangle.closeSubpath();
            painter.fillPath(triangle.intersected(whole), gradient);
            line = turned;
        }
    } else if (data.gradientStyle == 3) {
        QConicalGradient gradient(data.baseLine.p1(), data.additionalValue);
        ApplyStopsToGradient(gradient, stops, reverse);
        painter.fillPath(whole, gradient);
    }
    return image;
}
