#pragma once

// Sliding-window accumulators of the shadow blur and the selection feather:
// fed the pixels of a window of 2r + 1 along a line (Add the entering pixel,
// Remove the leaving one), they answer the box average of the window's alpha,
// rounded to the nearest (Average; Value gives it as a black mask pixel).
// They are called per pixel and pass, so they stay inline and plain: the
// average divides by a reciprocal multiplication, exact for every window
// of up to 4095 pixels (a radius of 2047), longer windows divide. The plain one keeps the centre pixel's colour; the colouring
// one gives the shadow colour (its alpha is not used: the shadow's opacity
// is applied when drawing). The shadow blur itself sweeps whole planes of
// alpha with the same arithmetic.

#include "KTRGBA32i.h"

#include <QRgb>
#include <QtGlobal>

class KTAlphaBlurAccumulator
{
public:
    explicit KTAlphaBlurAccumulator(int radius)
        : m_count(2 * radius + 1),
          m_reciprocal(Reciprocal(m_count))
    {
    }

    void Reset() { m_sum = 0; }
    void Add(KTRGBA32i pixel) { m_sum += pixel.value >> 24; }
    void Remove(KTRGBA32i pixel) { m_sum -= pixel.value >> 24; }
    // The same for a bare alpha value.
    void AddAlpha(int alpha) { m_sum += alpha; }
    void RemoveAlpha(int alpha) { m_sum -= alpha; }
    // The average of a window's sum, rounded to the nearest.
    static int Average(int sum, int count) { return (sum + count / 2) / count; }
    quint32 Alpha() const
    {
        if (m_reciprocal == 0)
            return quint32(Average(m_sum, m_count));
        return quint32(Divide(m_sum + m_count / 2, m_reciprocal));
    }
    // For loops that keep many windows of one count side by side: the
    // reciprocal of a count below 4096 (0 for a longer one), and floor(n / c)
    // as (n * ceil(2^32 / c)) >> 32, exact while n < 256 c and c < 4096 (the
    // error stays below 1 / c).
    static quint64 Reciprocal(int count)
    {
        return count > 0 && count < kExactWindow ? (quint64(1) << 32) / quint64(count) + 1 : 0;
    }
    static int Divide(int n, quint64 reciprocal) { return int((quint64(n) * reciprocal) >> 32); }
    // The same in single precision, which vector units take four or eight at
    // a time: with n < 256 c and c < 4096 the product's error stays below
    // 4e-5, a quotient that is not whole lies at least 1 / c > 2.4e-4 below
    // the next whole number, so the nudge of 1e-4 lifts only the whole ones
    // that came out a hair low.
    static float ReciprocalF(int count) { return 1.0f / float(count); }
    static int DivideF(int n, float reciprocal) { return int(float(n) * reciprocal + 1e-4f); }
    // The window's alpha as a pixel of a selection mask (black).
    KTRGBA32i Value() const { return Alpha() << 24; }
    KTRGBA32i Output(KTRGBA32i centre) const { return (centre.value & 0x00FFFFFFu) | (Alpha() << 24); }

protected:
    static constexpr int kExactWindow = 4096;
    int m_count;
    quint64 m_reciprocal;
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
