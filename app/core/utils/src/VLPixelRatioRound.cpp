/*
 * Converts points, rectangles and lengths between canvas and device units by one process-wide
 * ratio, and snaps canvas values to whole device pixels. MapFromCanvas multiplies and MapToCanvas
 * divides, so the ratio must not be zero. Results depend on the ratio at the time of the call; set
 * it before mapping.
 */
#include "VLPixelRatioRound.h"

#include <algorithm>
#include <cmath>
#include <limits>

double VLPixelRatioRound::m_pixelRatio = 1.0;

namespace {

// Truncation as a 32-bit integer would do it, without the undefined
// behaviour of converting an out-of-range double.
double TruncateInt(double v)
{
    // NaN would pass through the clamp below unchanged, so it is settled first.
    if (std::isnan(v))
        return 0.0;
    const double t = std::trunc(v);
    return std::clamp(t, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
}

} // namespace

void VLPixelRatioRound::SetPixelRatio(double ratio)
{
    m_pixelRatio = ratio;
}

double VLPixelRatioRound::GetPixelRatio()
{
    return m_pixelRatio;
}

QPointF VLPixelRatioRound::MapFromCanvas(const QPointF& point)
{
    return QPointF(point.x() * m_pixelRatio, point.y() * m_pixelRatio);
}

QRectF VLPixelRatioRound::MapFromCanvas(const QRectF& rect)
{
    return QRectF(MapFromCanvas(rect.topLeft()), MapFromCanvas(rect.bottomRight()));
}

double VLPixelRatioRound::MapFromCanvas(double length)
{
    return length * m_pixelRatio;
}

QPointF VLPixelRatioRound::MapToCanvas(const QPointF& point)
{
    return QPointF(point.x() / m_pixelRatio, point.y() / m_pixelRatio);
}

QRectF VLPixelRatioRound::MapToCanvas(const QRectF& rect)
{
    return QRectF(MapToCanvas(rect.topLeft()), MapToCanvas(rect.bottomRight()));
}

double VLPixelRatioRound::MapToCanvas(double length)
{
    return length / m_pixelRatio;
}

double VLPixelRatioRound::RatioRound(double value)
{
    if (m_pixelRatio == 1.0)
        return TruncateInt(value);
    // Snaps toward zero in device pixels, then returns to canvas units: at ratio 1.5, 3.0 becomes
    // 4.5, then 4, then about 2.67.
    return TruncateInt(value * m_pixelRatio) / m_pixelRatio;
}

QPointF VLPixelRatioRound::RatioRound(const QPointF& point)
{
    return QPointF(RatioRound(point.x()), RatioRound(point.y()));
}

QRectF VLPixelRatioRound::RatioRound(const QRectF& rect)
{
    // The corners snap separately, so the size can change: at ratio 1, a span from 0.2 to 0.8
    // shrinks to nothing.
    return QRectF(RatioRound(rect.topLeft()), RatioRound(rect.bottomRight()));
}
