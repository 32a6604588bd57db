/*
 * Writes a gradient layer record's base line and additional value in place, choosing the formula
 * by the gradient style; a style outside 0 to 3 leaves both as they were.
 */
#include "VLGradientFillGeometry.h"

#include "GradientFillLayerData.h"
#include "GradientFillRendering.h"

#include <cmath>

void ComputeGradientGeometry(GradientFillLayerData& record, const QSize& canvas)
{
    const QRectF R(QPointF(0, 0), QSizeF(canvas));
    const QPointF z(double(canvas.width() / 2), double(canvas.height() / 2));
    switch (record.gradientStyle) {
    case 0:
        record.baseLine = GradientBaseLine(R, record.gradientAngle, record.gradientScale * 0.01);
        record.additionalValue = 0;
        break;
    case 1:
        record.baseLine.setP1(z);
        // The 0.005 halves the diagonal and takes the scale as a percentage: a 300 x 400 canvas at
        // scale 100 gives 500 * 0.005 * 100 = 250.
        record.additionalValue =
            int(std::sqrt(double(canvas.width()) * canvas.width() + double(canvas.height()) * canvas.height()) * 0.005 *
                record.gradientScale);
        break;
    case 2:
        record.baseLine = GradientBaseLine(R, record.gradientAngle, record.gradientScale * 0.01);
        record.baseLine.setP1(z);
        record.additionalValue = 0;
        break;
    case 3:
        record.baseLine = QLineF(z, z);
        record.additionalValue = record.gradientAngle < 0 ? record.gradientAngle + 360 : record.gradientAngle;
        break;
    default:
        break;
    }
}
