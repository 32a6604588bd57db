#pragma once

// The tone adjustments as transformations: each works on the colour channels
// only and leaves alpha as it is (except the alpha inversion). The maps that
// treat every channel on its own (brightness and contrast, gamma, exposure,
// posterize, levels, curves) are built once into three 256-entry tables and
// run by one table loop; the others are a few integer operations a pixel.
// Every constructor accepts any parameter values: the ones outside their
// meaningful range are clamped to the nearest meaningful value
// (docs/adjustments.md gives each formula and each clamp).

#include "BaseTransformation.h"

#include <QPoint>
#include <QVector>

#include <algorithm>

// Three per-channel tables (red, green, blue; index = the old value).
class VLTableTransformation : public VLRowTransformation<VLTableTransformation>
{
public:
    VLTableTransformation();

    void Apply(KTRGBA32i& pixel) const
    {
        const quint32 v = pixel.value;
        pixel.value = (v & 0xFF000000u) | (quint32(m_tables[0][(v >> 16) & 0xFF]) << 16) |
                      (quint32(m_tables[1][(v >> 8) & 0xFF]) << 8) | quint32(m_tables[2][v & 0xFF]);
    }
    // The dispatched loop (the same result as Apply).
    void ProcessRow(KTRGBA32i* pixels, int count) const override;

    // channel 0 red, 1 green, 2 blue.
    const quint8* Table(int channel) const { return m_tables[channel]; }

protected:
    // Fills all three tables from one map of 0..255 (the result clamped to
    // 0..255 and rounded).
    template <class Map>
    void SetAll(Map map)
    {
        for (int v = 0; v < 256; ++v)
            m_tables[0][v] = m_tables[1][v] = m_tables[2][v] = RoundToByte(map(double(v)));
        UpdateWords();
    }
    static quint8 RoundToByte(double v);
    // Makes the row loop's shifted words from the tables; called by every
    // constructor after it has filled them.
    void UpdateWords();

    quint8 m_tables[3][256];
    quint32 m_words[3 * 256];
};

// v' = F (v - 128) + 128 + brightness with F = 259 (C + 255) / (255 (259 - C))
// and C = 2.55 x contrast; brightness -255..255, contrast -100..100.
class KTBrightnessContrastTransformation : public VLTableTransformation
{
public:
    KTBrightnessContrastTransformation(int brightness, int contrast);
};

// v' = 255 (v / 255)^(1 / gamma); gamma 0.01..100.
class KTGammaCorrectionTransformation : public VLTableTransformation
{
public:
    explicit KTGammaCorrectionTransformation(double gamma);
};

// In linear light: l' = l x 2^exposure + offset, the sRGB curve both ways;
// exposure -20..20, offset -0.5..0.5.
class KTExposureTransformation : public VLTableTransformation
{
public:
    KTExposureTransformation(double exposure, double offset);
};

// n evenly spaced levels: v' = round(round(v (n - 1) / 255) x 255 / (n - 1));
// n 2..255.
class KTPosterizeTransformation : public VLTableTransformation
{
public:
    explicit KTPosterizeTransformation(int levels);
};

// Levels: per channel (0 the composite, 1 red, 2 green, 3 blue) an input
// range, an output range and a gamma; a channel's own map runs first, the
// composite map after it. amount (percent, 0..100) mixes the result with the
// old value.
class KTLevelsTransformation : public VLTableTransformation
{
public:
    KTLevelsTransformation(const int inputs[4][2], const int outputs[4][2], const double gammas[4], int amount = 100);
    // One channel's map of v (0..255), unrounded, after clamping the
    // parameters as the constructor does.
    static double LevelValue(int inLow, int inHigh, int outLow, int outHigh, double gamma, double v);
};

// One segment of the natural cubic spline through a curve's points: for x in
// [x, next segment's x], value = a + b t + c t^2 + d t^3 with t = x - this x.
struct KTSplinePart
{
    double x = 0;
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
};

// The segments of the natural cubic spline through the points, after the
// points are clamped to 0..255, sorted by x and points of equal x merged
// (the last one stays). Fewer than two distinct points give the identity
// line.
QVector<KTSplinePart> BuildSplineParts(const QVector<QPoint>& points);
// The spline's value at x, constant beyond the end points, clamped to 0..255.
double SplineValue(const QVector<KTSplinePart>& parts, double x);

// Curves: per channel (0 the composite, 1 red, 2 green, 3 blue) a curve; a
// channel's own curve runs first, the composite after it; amount as for
// levels.
class KTCurvesTransformation : public VLTableTransformation
{
public:
    KTCurvesTransformation(const QVector<QPoint> curves[4], int amount = 100);
};

// Black or white by the luminance (30 R + 59 G + 11 B) / 100 (truncated, as
// the histogram counts it): white where it is at least the level; level
// 0..255.
class KTThresholdRGB32 : public VLRowTransformation<KTThresholdRGB32>
{
public:
    explicit KTThresholdRGB32(int level);
    void Apply(KTRGBA32i& pixel) const
    {
        const quint32 v = pixel.value;
        const int luminance = int(30 * ((v >> 16) & 0xFF) + 59 * ((v >> 8) & 0xFF) + 11 * (v & 0xFF)) / 100;
        pixel.value = (v & 0xFF000000u) | (luminance >= m_level ? 0x00FFFFFFu : 0u);
    }
    // The dispatched loop (the same result as Apply).
    void ProcessRow(KTRGBA32i* pixels, int count) const override;
    int Level() const { return m_level; }

private:
    int m_level;
};

// 255 - v on each colour channel.
class KTInvertTransformation : public VLRowTransformation<KTInvertTransformation>
{
public:
    KTInvertTransformation() = default;
    void Apply(KTRGBA32i& pixel) const { pixel.value ^= 0x00FFFFFFu; }
};

// 255 - alpha (the level of a mask pixel); the colour stays.
class KTInvertAlphaTransformation : public VLRowTransformation<KTInvertAlphaTransformation>
{
public:
    KTInvertAlphaTransformation() = default;
    void Apply(KTRGBA32i& pixel) const { pixel.value ^= 0xFF000000u; }
};

// Grey (max + min) / 2 (truncated) of the three colour channels.
class KTDesaturateTransformation : public VLRowTransformation<KTDesaturateTransformation>
{
public:
    KTDesaturateTransformation() = default;
    void Apply(KTRGBA32i& pixel) const
    {
        const quint32 v = pixel.value;
        const quint32 r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        const quint32 hi = std::max(r, std::max(g, b));
        const quint32 lo = std::min(r, std::min(g, b));
        const quint32 grey = (hi + lo) >> 1;
        pixel.value = (v & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
    // The dispatched loop (the same result as Apply).
    void ProcessRow(KTRGBA32i* pixels, int count) const override;
};

// Every colour becomes the fill colour; alpha stays.
class VLFillTransformation : public VLRowTransformation<VLFillTransformation>
{
public:
    explicit VLFillTransformation(KTRGBA32i colour) : m_colour(colour.value & 0x00FFFFFFu) {}
    void Apply(KTRGBA32i& pixel) const { pixel.value = (pixel.value & 0xFF000000u) | m_colour; }

private:
    quint32 m_colour;
};
