#pragma once

// The tint: every pixel moves toward a colour between a black tone and a
// white tone by its weighted luminance, mixed with its own colour by an
// amount. The three averaging tints differ only in their luminance weights
// (red, green, blue, adding up to 1000) and compute in integers with two
// truncating divisions a channel, which are part of the result. The RGB tint
// ramps each channel on its own. Alpha is never read or written; the tones'
// alpha is ignored.

#include "BaseTransformation.h"

#include <QRgb>

#include <memory>

// The vector routine of the averaging tints (weights, tones, amount, pixels,
// flag). No vector library ships, so the holder stays empty and the block
// operator leaves pixels as they are; the row loop carries the speed.
using KTAverageTintRoutine = void (*)(int red, int green, int blue, const KTRGBA32i& black, const KTRGBA32i& white,
                                      int amount, unsigned char* pixels, bool flag);
KTAverageTintRoutine KTGetAverageTintRoutine();
void KTSetAverageTintRoutine(KTAverageTintRoutine routine);

// The averaging tint's row loop (weights red, green, blue adding up to
// 1000, amount 0..255000), in the vector build this processor runs; the
// bits of the pixel operator below.
void KTAverageTintRow(KTRGBA32i* pixels, int count, int red, int green, int blue, const KTRGBA32i& black,
                      const KTRGBA32i& white, int amount);

template <int R, int G, int B>
class KTAverageTintRGB32 : public VLRowTransformation<KTAverageTintRGB32<R, G, B>>
{
    static_assert(R + G + B == 1000, "tint weights add up to 1000");

public:
    static constexpr int Full = 255000;

    // amount 0..255000 (255000: the tone alone); a value beyond is clamped,
    // so that the mix stays a convex combination.
    KTAverageTintRGB32(const KTRGBA32i& black, const KTRGBA32i& white, int amount)
        : m_black(black), m_white(white), m_amount(amount < 0 ? 0 : (amount > Full ? Full : amount))
    {
        this->SetVectorisable(KTGetAverageTintRoutine() != nullptr);
    }

    void Apply(KTRGBA32i& pixel) const { pixel.value = Tinted(pixel.value, Constants()); }

    void ProcessRow(KTRGBA32i* pixels, int count) const override
    {
        KTAverageTintRow(pixels, count, R, G, B, m_black, m_white, m_amount);
    }

    void operator()(unsigned char* pixels, bool flag) const override
    {
        if (const KTAverageTintRoutine routine = KTGetAverageTintRoutine())
            routine(R, G, B, m_black, m_white, m_amount, pixels, flag);
    }
    using VLRowTransformation<KTAverageTintRGB32<R, G, B>>::operator();

    const KTRGBA32i& BlackTone() const { return m_black; }
    const KTRGBA32i& WhiteTone() const { return m_white; }
    int Amount() const { return m_amount; }

private:
    struct TintConstants
    {
        quint32 blackR, blackG, blackB, whiteR, whiteG, whiteB, amount, keep;
    };
    TintConstants Constants() const
    {
        return {quint32(m_black.r()), quint32(m_black.g()), quint32(m_black.b()), quint32(m_white.r()),
                quint32(m_white.g()), quint32(m_white.b()), quint32(m_amount), quint32(Full - m_amount)};
    }
    static quint32 Tinted(quint32 v, const TintConstants& c)
    {
        constexpr quint32 full = Full;
        const quint32 r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        const quint32 light = R * r + G * g + B * b;
        const quint32 dark = full - light;
        const quint32 toneR = (c.blackR * dark + c.whiteR * light) / full;
        const quint32 toneG = (c.blackG * dark + c.whiteG * light) / full;
        const quint32 toneB = (c.blackB * dark + c.whiteB * light) / full;
        const quint32 outR = (toneR * c.amount + c.keep * r) / full;
        const quint32 outG = (c.keep * g + toneG * c.amount) / full;
        const quint32 outB = (c.keep * b + toneB * c.amount) / full;
        return (v & 0xFF000000u) | (outR << 16) | (outG << 8) | outB;
    }

    KTRGBA32i m_black;
    KTRGBA32i m_white;
    int m_amount;
};

using KTAverageTintAverage = KTAverageTintRGB32<333, 334, 333>;
using KTAverageTintNTSC = KTAverageTintRGB32<300, 590, 110>;
using KTAverageTintLUMA = KTAverageTintRGB32<212, 715, 73>;

// The RGB tint: each channel on its own, tone = (black (255 - v) + white v)
// / 255, then mixed by the amount in percent (0..100, clamped), both
// divisions truncating.
class KTTintRGB32 : public VLRowTransformation<KTTintRGB32>
{
public:
    KTTintRGB32(const KTRGBA32i& black, const KTRGBA32i& white, int percent);

    void Apply(KTRGBA32i& pixel) const
    {
        const quint32 v = pixel.value;
        pixel.value = (v & 0xFF000000u) | (Channel(m_black.r(), m_white.r(), int((v >> 16) & 0xFF)) << 16) |
                      (Channel(m_black.g(), m_white.g(), int((v >> 8) & 0xFF)) << 8) |
                      Channel(m_black.b(), m_white.b(), int(v & 0xFF));
    }
    int Amount() const { return m_percent; }

private:
    quint32 Channel(int black, int white, int v) const
    {
        const int tone = (black * (255 - v) + white * v) / 255;
        return quint32((tone * m_percent + v * (100 - m_percent)) / 100);
    }

    KTRGBA32i m_black;
    KTRGBA32i m_white;
    int m_percent;
};

// The transformation the jobs carry: T itself.
template <class T>
class KTTintTransformation : public T
{
public:
    using T::T;
};

// The preview's form: T over a plain pixel buffer, by index (row x width +
// column).
template <class T>
class KTIterativeTintTransformation : public KTTintTransformation<T>
{
public:
    KTIterativeTintTransformation(const KTRGBA32i& black, const KTRGBA32i& white, int amount)
        : KTTintTransformation<T>(black, white, amount)
    {
    }
    void SetBuffer(KTRGBA32i* buffer) { m_buffer = buffer; }
    KTRGBA32i* Buffer() const { return m_buffer; }

    void operator()(int index) override { T::Apply(m_buffer[index]); }
    using T::operator();

private:
    KTRGBA32i* m_buffer = nullptr;
};

// The tint types of the parameter record.
enum KTTintType
{
    KTTintType_Average = 0,
    KTTintType_NTSC = 1,
    KTTintType_LUMA = 2,
    KTTintType_RGB = 3,
};

// The transformation of a tint type from the record's tones (QColor::rgba()
// values), amount (percent, clamped to 0..100 before scaling) and type; the
// iterative form when asked. Null for an unknown type.
std::unique_ptr<BaseTransformation> KTMakeTintTransformation(QRgb black, QRgb white, int percent, int type,
                                                             bool iterative = false);

// Calls visit with the tint of the type as its own transformation class
// (KTTintTransformation over the type's pixel class), from the record's
// tones (QColor::rgba() values) and amount in percent (clamped to 0..100;
// the averaging tints take it x 2550). False, without a call, for a type
// outside 0..3.
template <class Visit>
bool KTVisitTint(QRgb black, QRgb white, int percent, int type, Visit visit)
{
    const int amount = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    const KTRGBA32i b(black), w(white);
    switch (type) {
    case KTTintType_Average:
        visit(KTTintTransformation<KTAverageTintAverage>(b, w, amount * 2550));
        return true;
    case KTTintType_NTSC:
        visit(KTTintTransformation<KTAverageTintNTSC>(b, w, amount * 2550));
        return true;
    case KTTintType_LUMA:
        visit(KTTintTransformation<KTAverageTintLUMA>(b, w, amount * 2550));
        return true;
    case KTTintType_RGB:
        visit(KTTintTransformation<KTTintRGB32>(b, w, amount));
        return true;
    default:
        return false;
    }
}
