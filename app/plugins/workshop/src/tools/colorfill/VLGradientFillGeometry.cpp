#include "VLGradientFillGeometry.h"

#include "GradientFillLayerData.h"

#include <QVector>

#include <cmath>

QLineF GradientBaseLine(const QRectF& rectangle, double angle, double factor)
{
    const QPointF m(rectangle.width() * 0.5, rectangle.height() * 0.5);
    QRectF S(0, 0, rectangle.width() * factor, rectangle.height() * factor);
    S.moveCenter(m);
    const double theta = angle * 0.017453292519943295;
    const double L = 1.5 * std::sqrt(S.width() * S.width() + S.height() * S.height());
    const QPointF direction(std::cos(theta), -std::sin(theta));
    const QPointF E = m + L * direction;
    const QLineF longLine(m - L * direction, E);
    const QLineF edges[] = {QLineF(S.topLeft(), S.topRight()), QLineF(S.topRight(), S.bottomRight()),
                            QLineF(S.bottomRight(), S.bottomLeft()), QLineF(S.bottomLeft(), S.topLeft())};
    QVector<QPointF> points;
    for (const QLineF& edge : edges) {
        QPointF at;
        if (longLine.intersects(edge, &at) == QLineF::BoundedIntersection)
            points.append(at);
    }
    if (points.size() >= 2) {
        const QPointF P0 = points[0], P1 = points[1];
        return QLineF(E, P0).length() >= QLineF(E, P1).length() ? QLineF(P0, P1) : QLineF(P1, P0);
    }
    return QLineF(m - (L / 2) * direction, m + (L / 2) * direction);
}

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
