#pragma once

#include <QPointF>
#include <QRectF>

// The process-wide device pixel ratio and the mapping between canvas
// (device-independent) and device pixels.
class VLPixelRatioRound
{
public:
    VLPixelRatioRound() = delete;

    static void SetPixelRatio(double ratio);
    static double GetPixelRatio();

    static QPointF MapFromCanvas(const QPointF& point);
    static QRectF MapFromCanvas(const QRectF& rect);
    static double MapFromCanvas(double length);

    static QPointF MapToCanvas(const QPointF& point);
    static QRectF MapToCanvas(const QRectF& rect);
    static double MapToCanvas(double length);

    // Snaps to the device pixel grid by truncation toward zero.
    static QPointF RatioRound(const QPointF& point);
    static QRectF RatioRound(const QRectF& rect);
    static double RatioRound(double value);

private:
    static double m_pixelRatio;
};
