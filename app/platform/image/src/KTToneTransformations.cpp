/*
 * Turns tone settings into three 256-entry byte tables in the constructors, so the costly maths
 * runs once for each table value and not for each pixel. ProcessRow reads only the packed words
 * that UpdateWords derives from those tables, so code that writes m_tables directly has to call
 * UpdateWords afterwards. Levels and curves run each channel's map and then a composite map.
 * Threshold and desaturate need no tables and pass their rows straight to the row loops. Settings
 * out of range are clamped, not rejected.
 */
#include "KTToneTransformations.h"

#include "VLAdjustKernels_p.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

double ToneClamp(double v, double lo, double hi)
{
    // NaN (a broken record) takes the low end.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

int ToneClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

double ToneSRGBToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Inverse of ToneSRGBToLinear. The break 0.0031308 is 0.04045 / 12.92, the same point seen from
// the linear side.
double ToneLinearToSRGB(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Channel c's own map followed by the composite map, mixed with the old
// value by amount percent, into the three tables.
template <class ChannelMap>
void ToneFillComposed(quint8 (&tables)[3][256], int amount, ChannelMap map)
{
    // An amount of 0 keeps the identity table and 100 takes the mapped value in full.
    const double weight = ToneClampInt(amount, 0, 100) / 100.0;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            // Map 0 is the composite, maps 1 to 3 are red, green and blue. The channel result
            // enters the composite unrounded, so rounding happens once, at the end. With amount
            // 50, v = 100 mapped to 140 is stored as 120.
            const double mapped = map(0, map(c + 1, double(v)));
            const double mixed = v + (mapped - v) * weight;
            tables[c][v] = quint8(std::lround(ToneClamp(mixed, 0.0, 255.0)));
        }
}

} // namespace

// ---- the table loop -------------------------------------------------------------

VLTableTransformation::VLTableTransformation()
{
    // Starts as the identity, so a table nobody fills leaves its channel unchanged.
    for (int v = 0; v < 256; ++v)
        m_tables[0][v] = m_tables[1][v] = m_tables[2][v] = quint8(v);
    UpdateWords();
}

// Shifts each entry to its channel's place in the pixel, so the row loop only has to OR three
// words: red 0x80 is stored as 0x800000. The order red, green, blue must match the offsets 0, 256
// and 512 that the lookup loop uses.
void VLTableTransformation::UpdateWords()
{
    for (int v = 0; v < 256; ++v) {
        m_words[v] = quint32(m_tables[0][v]) << 16;
        m_words[256 + v] = quint32(m_tables[1][v]) << 8;
        m_words[512 + v] = quint32(m_tables[2][v]);
    }
}

void VLTableTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    VLAdjustRows().lookup(reinterpret_cast<quint32*>(pixels), count, m_words);
}

quint8 VLTableTransformation::RoundToByte(double v)
{
    return quint8(std::lround(ToneClamp(v, 0.0, 255.0)));
}

// ---- the maps -------------------------------------------------------------------

KTBrightnessContrastTransformation::KTBrightnessContrastTransformation(int brightness, int contrast)
{
    const double b = ToneClampInt(brightness, -255, 255);
    const double c = 2.55 * ToneClampInt(contrast, -100, 100);
    // c stays within -255..255, so the divisor never drops below 255 * 4. Contrast 0 gives factor
    // 1, contrast -100 gives 0 and sends all values to 128 + b, contrast 100 gives 129.5.
    const double factor = 259.0 * (c + 255.0) / (255.0 * (259.0 - c));
    SetAll([&](double v) { return factor * (v - 128.0) + 128.0 + b; });
}

KTGammaCorrectionTransformation::KTGammaCorrectionTransformation(double gamma)
{
    // The lower limit keeps 1 / g finite. Gamma 2 lifts 64 to about 127.75.
    const double g = ToneClamp(gamma, 0.01, 100.0);
    SetAll([&](double v) { return 255.0 * std::pow(v / 255.0, 1.0 / g); });
}

KTExposureTransformation::KTExposureTransformation(double exposure, double offset)
{
    const double scale = std::exp2(ToneClamp(exposure, -20.0, 20.0));
    const double shift = ToneClamp(offset, -0.5, 0.5);
    SetAll([&](double v) {
        // Works in linear light, where one unit of exposure doubles the value; the offset is added
        // after the scaling. The result is clamped to 0..1 before it is encoded again.
        const double linear = ToneSRGBToLinear(v / 255.0) * scale + shift;
        return 255.0 * ToneLinearToSRGB(ToneClamp(linear, 0.0, 1.0));
    });
}

KTPosterizeTransformation::KTPosterizeTransformation(int levels)
{
    // At least one step, so the division below never meets zero. Four levels give three steps and
    // the outputs 0, 85, 170 and 255; v = 100 scales to 1.18, rounds to 1 and becomes 85.
    const double steps = ToneClampInt(levels, 2, 255) - 1;
    SetAll([&](double v) { return std::round(std::round(v * steps / 255.0) * 255.0 / steps); });
}

double KTLevelsTransformation::LevelValue(int inLow, int inHigh, int outLow, int outHigh, double gamma, double v)
{
    int lo = ToneClampInt(inLow, 0, 255);
    int hi = ToneClampInt(inHigh, 0, 255);
    // Keeps the input range at least 2 wide, so hi - lo cannot be zero. Inputs 100 and 50 become
    // 100 and 102; 255 and 255 become 253 and 255.
    if (hi < lo + 2) {
        hi = std::min(255, lo + 2);
        lo = hi - 2;
    }
    const double g = ToneClamp(gamma, 0.01, 10.0);
    const double t = ToneClamp((v - lo) / double(hi - lo), 0.0, 1.0);
    const double oLo = ToneClampInt(outLow, 0, 255);
    const double oHi = ToneClampInt(outHigh, 0, 255);
    // The output ends are not put in order: outLow above outHigh inverts the ramp.
    return oLo + (oHi - oLo) * std::pow(t, 1.0 / g);
}

KTLevelsTransformation::KTLevelsTransformation(const int inputs[4][2], const int outputs[4][2],
                                               const double gammas[4], int amount)
{
    ToneFillComposed(m_tables, amount, [&](int ch, double v) {
        return LevelValue(inputs[ch][0], inputs[ch][1], outputs[ch][0], outputs[ch][1], gammas[ch], v);
    });
    UpdateWords();
}

// ---- curves -----------------------------------------------------------------------

QVector<KTSplinePart> BuildSplineParts(const QVector<QPoint>& points)
{
    // Sorted by x, equal x merged (the later point wins).
    std::map<int, int> byX;
    // Clamping comes before the merge, so points at x = 255 and x = 300 count as the same x.
    for (const QPoint& p : points)
        byX[ToneClampInt(p.x(), 0, 255)] = ToneClampInt(p.y(), 0, 255);
    std::vector<double> xs, ys;
    for (const auto& entry : byX) {
        xs.push_back(entry.first);
        ys.push_back(entry.second);
    }
    // A curve needs two distinct x; an empty or single-point list becomes the identity line.
    if (xs.size() < 2) {
        xs = {0.0, 255.0};
        ys = {0.0, 255.0};
    }
    const int n = int(xs.size()) - 1;
    // The map keys are distinct integers in rising order, so each width is at least 1 and can be
    // divided by.
    std::vector<double> h(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        h[std::size_t(i)] = xs[std::size_t(i) + 1] - xs[std::size_t(i)];
    // Second derivatives m[0..n] with m[0] = m[n] = 0 (the natural spline),
    // by the tridiagonal elimination.
    std::vector<double> m(std::size_t(n) + 1, 0.0), diag(std::size_t(n) + 1, 1.0), rhs(std::size_t(n) + 1, 0.0);
    // Forward pass over the inner points only. With two points it does not run, the second
    // derivatives stay 0 and the curve is a straight line.
    for (int i = 1; i < n; ++i) {
        const std::size_t k = std::size_t(i);
        const double sub = h[k - 1];
        diag[k] = 2.0 * (h[k - 1] + h[k]);
        rhs[k] = 6.0 * ((ys[k + 1] - ys[k]) / h[k] - (ys[k] - ys[k - 1]) / h[k - 1]);
        if (i > 1) {
            const double f = sub / diag[k - 1];
            diag[k] -= f * h[k - 1];
            rhs[k] -= f * rhs[k - 1];
        }
    }
    // Back substitution from the last inner point; its right neighbour is the fixed zero end, so
    // that term is dropped.
    for (int i = n - 1; i >= 1; --i) {
        const std::size_t k = std::size_t(i);
        m[k] = (rhs[k] - (i + 1 < n ? h[k] * m[k + 1] : 0.0)) / diag[k];
    }
    QVector<KTSplinePart> parts;
    parts.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        const std::size_t k = std::size_t(i);
        KTSplinePart part;
        part.x = xs[k];
        part.a = ys[k];
        // The coefficients are relative to the segment's left end: a + b*t + c*t^2 + d*t^3 with t
        // = x - part.x, which reaches ys[k + 1] at t = h[k].
        part.b = (ys[k + 1] - ys[k]) / h[k] - h[k] * (2.0 * m[k] + m[k + 1]) / 6.0;
        part.c = m[k] / 2.0;
        part.d = (m[k + 1] - m[k]) / (6.0 * h[k]);
        parts.push_back(part);
    }
    // The end point, a constant segment.
    KTSplinePart last;
    last.x = xs.back();
    last.a = ys.back();
    parts.push_back(last);
    return parts;
}

// An empty list acts as the identity. Left of the first point the curve stays at that point's
// value, and the final clamp catches a cubic that overshoots between points.
double SplineValue(const QVector<KTSplinePart>& parts, double x)
{
    if (parts.isEmpty())
        return ToneClamp(x, 0.0, 255.0);
    if (x <= parts.front().x)
        return ToneClamp(parts.front().a, 0.0, 255.0);
    // Searches from the back for the last part starting at or before x, so the parts must be
    // sorted by x.
    int i = parts.size() - 1;
    while (i > 0 && parts[i].x > x)
        --i;
    const KTSplinePart& p = parts[i];
    const double t = x - p.x;
    return ToneClamp(p.a + t * (p.b + t * (p.c + t * p.d)), 0.0, 255.0);
}

KTCurvesTransformation::KTCurvesTransformation(const QVector<QPoint> curves[4], int amount)
{
    // The splines are solved once here; filling the tables then evaluates them 1536 times.
    QVector<KTSplinePart> parts[4];
    for (int ch = 0; ch < 4; ++ch)
        parts[ch] = BuildSplineParts(curves[ch]);
    ToneFillComposed(m_tables, amount, [&](int ch, double v) { return SplineValue(parts[ch], v); });
    UpdateWords();
}

// ---- the others -----------------------------------------------------------------

KTThresholdRGB32::KTThresholdRGB32(int level) : m_level(ToneClampInt(level, 0, 255)) {}

void KTThresholdRGB32::ProcessRow(KTRGBA32i* pixels, int count) const
{
    // The row loop takes the limit scaled by 100: level 128 is passed as 12800.
    VLAdjustRows().threshold(reinterpret_cast<quint32*>(pixels), count, 100 * m_level);
}

void KTDesaturateTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    VLAdjustRows().desaturate(reinterpret_cast<quint32*>(pixels), count);
}
