#pragma once

// Sliding-window accumulators of the shadow blur: fed the pixels of a window
// of 2r + 1 along a line (Add the entering pixel, Remove the leaving one),
// they answer the box average of the window's alpha, rounded to the nearest
// (Average). The plain one keeps the centre pixel's colour; the colouring
// one gives the shadow colour (its alpha is not used: the shadow's opacity
// is applied when drawing). The shadow blur itself sweeps whole planes of
// alpha with the same arithmetic.

#include "KTRGBA32i.h"

#include <QtGlobal>

class KTAlphaBlurAccumulator
{
public:
    explicit KTAlphaBlurAccumulator(int radius) : m_count(2 * radius + 1) {}

    void Reset() { m_sum = 0; }
    void Add(KTRGBA32i pixel) { m_sum += pixel.value >> 24; }
    void Remove(KTRGBA32i pixel) { m_sum -= pixel.value >> 24; }
    // The average of a window's sum, rounded to the nearest.
    static int Average(int sum, int count) { return (sum + count / 2) / count; }
    quint32 Alpha() const { return quint32(Average(m_sum, m_count)); }
    KTRGBA32i Output(KTRGBA32i centre) const { return (centre.value & 0x00FFFFFFu) | (Alpha() << 24); }

protected:
    int m_count;
    int m_sum = 0;
};

class KTAlphaBlurAccumulatorWithRGBColorize : public KTAlphaBlurAccumulator
{
public:
    KTAlphaBlurAccumulatorWithRGBColorize(int radius, QRgb color)
        : KTAlphaBlurAccumulator(radius), m_rgb(quint32(color) & 0x00FFFFFFu)
    {
    }

    KTRGBA32i Output(KTRGBA32i) const { return Colour(Alpha()); }
    KTRGBA32i Colour(quint32 alpha) const { return m_rgb | (alpha << 24); }

private:
    quint32 m_rgb;
};
