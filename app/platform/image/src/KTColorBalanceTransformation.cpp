/*
 * Turns a few colour settings into tables with 256 entries a channel and runs them over rows of
 * pixels. Colour balance, colorize and photo filter only fill the offsets of a common base, which
 * passes them with the factor m_keep to a lightness mix; black and white has weight tables of its
 * own. The constructors do the floating-point work, and the row functions are const and just hand
 * the finished tables on.
 */
#include "KTColorBalanceTransformation.h"

#include "VLAdjustKernels_p.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// One channel of the HSL colour (h 0..1, s 0..1, l 0..1) for its hue offset t.
double HslChannel(double p, double q, double t)
{
    // The caller's offset is a hue in 0..1 plus or minus a third, so one step of 1 brings it back
    // into range: -1/3 becomes 2/3.
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    // Over the hue circle a channel climbs from p to q in the first sixth, holds q up to a half,
    // falls back to p at two thirds and stays there.
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

} // namespace

// ---- the row loop ---------------------------------------------------------------

VLLightnessMixTransformation::VLLightnessMixTransformation()
{
    // 128 is what SetOffset stores for a value of 0, so an entry nobody sets means no shift.
    std::fill(std::begin(m_offsets), std::end(m_offsets), 128);
}

void VLLightnessMixTransformation::SetOffset(int channel, int l, double value)
{
    // Stored in 1/256 units plus 128, which is one half, so that dropping the low eight bits
    // rounds to nearest: 2.5 becomes 640 + 128 = 768.
    m_offsets[256 * channel + l] = qint32(std::lround(value * 256.0)) + 128;
}

void VLLightnessMixTransformation::Apply(KTRGBA32i& pixel) const
{
    // Single pixels and rows use different function sets with the same tables, so a change to what
    // an offset means has to reach both.
    VLAdjustPlainRows().lightnessMix(&pixel.value, 1, m_offsets, m_keep);
}

void VLLightnessMixTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    VLAdjustRows().lightnessMix(reinterpret_cast<quint32*>(pixels), count, m_offsets, m_keep);
}

// ---- colour balance -------------------------------------------------------------

double KTColorBalanceTransformation::ToneWeight(int range, int lightness)
{
    const double l = std::clamp(lightness, 0, 255) / 255.0;
    // The dark, middle and bright weights add up to 1 at each lightness: a quarter of the way up
    // they are 0.5, 0.5 and 0. A range other than 0 or 1 counts as the bright one.
    switch (range) {
    case 0:
        return std::max(0.0, 1.0 - 2.0 * l);
    case 1:
        return 1.0 - std::abs(2.0 * l - 1.0);
    default:
        return std::max(0.0, 2.0 * l - 1.0);
    }
}

// Each pointer must lead to three values, for the dark, middle and bright range in that order.
KTColorBalanceTransformation::KTColorBalanceTransformation(const qint32* cyanRed, const qint32* magentaGreen,
                                                           const qint32* yellowBlue)
{
    const qint32* axes[3] = {cyanRed, magentaGreen, yellowBlue};
    for (int channel = 0; channel < 3; ++channel)
        for (int l = 0; l < 256; ++l) {
            double shift = 0.0;
            for (int range = 0; range < 3; ++range)
                shift += std::clamp(axes[channel][range], -100, 100) * ToneWeight(range, l);
            // The weights add up to 1, so shift stays within -100..100 and the offset within
            // -127.5..127.5.
            SetOffset(channel, l, shift * 255.0 / 200.0);
        }
}

// ---- colorize -------------------------------------------------------------------

double KTColorizeTransformation::ColorizedChannel(KTRGBA32i colour, int channel, int l)
{
    const double r = ((colour.value >> 16) & 0xFF) / 255.0;
    const double g = ((colour.value >> 8) & 0xFF) / 255.0;
    const double b = (colour.value & 0xFF) / 255.0;
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    const double delta = maximum - minimum;
    const double lightness = std::clamp(l, 0, 255) / 255.0;
    // A grey has no hue, and the divisions by delta below need it above zero; each channel is then
    // the lightness itself.
    if (delta <= 0.0)
        return lightness * 255.0;
    const double sum = maximum + minimum;
    // Neither divisor can be zero here: a sum of 0 or 2 means black or white, which have no delta.
    const double s = sum < 1.0 ? delta / sum : delta / (2.0 - sum);
    double h = 0.0;
    // The hue is counted in sixths of the circle. Between red and blue the quotient is negative,
    // and adding 6 keeps it in range: red 1, green 0, blue 0.5 give -0.5 + 6 = 5.5.
    if (maximum == r)
        h = (g - b) / delta + (g < b ? 6.0 : 0.0);
    else if (maximum == g)
        h = (b - r) / delta + 2.0;
    else
        h = (r - g) / delta + 4.0;
    h /= 6.0;
    // p and q lie evenly around the lightness. Pure red at l = 51 has lightness 0.2, q = 0.4 and p
    // = 0, so the channels come out as 102, 0 and 0.
    const double q = lightness < 0.5 ? lightness * (1.0 + s) : lightness + s - lightness * s;
    const double p = 2.0 * lightness - q;
    const double offsets[3] = {1.0 / 3.0, 0.0, -1.0 / 3.0};
    return HslChannel(p, q, h + offsets[std::clamp(channel, 0, 2)]) * 255.0;
}

KTColorizeTransformation::KTColorizeTransformation(KTRGBA32i colour, int amount)
{
    const double a = std::clamp(amount, 0, 100) / 100.0;
    // The kept share in 1/256 units, matching the share a in the offsets: amount 25 keeps 192 and
    // adds a quarter of the colorized value.
    m_keep = qint32(std::lround(256.0 * (1.0 - a)));
    for (int channel = 0; channel < 3; ++channel)
        for (int l = 0; l < 256; ++l)
            SetOffset(channel, l, a * ColorizedChannel(colour, channel, l));
}

// ---- photo filter ---------------------------------------------------------------

KTPhotoFilterTransformation::KTPhotoFilterTransformation(KTRGBA32i colour, int density)
{
    const double d = std::clamp(density, 0, 100) / 100.0;
    const int filter[3] = {int((colour.value >> 16) & 0xFF), int((colour.value >> 8) & 0xFF), int(colour.value & 0xFF)};
    // The filter's own HSL lightness, taken off below so that its colour moves to lightness l. A
    // filter of 200, 100, 0 has 100; at l = 150 and full density the offsets are 250, 150 and 50.
    // They are not clamped here and can pass 255.
    const double own = (std::max({filter[0], filter[1], filter[2]}) + std::min({filter[0], filter[1], filter[2]})) / 2.0;
    m_keep = qint32(std::lround(256.0 * (1.0 - d)));
    for (int channel = 0; channel < 3; ++channel)
        for (int l = 0; l < 256; ++l)
            SetOffset(channel, l, d * (filter[channel] + l - own));
}

// ---- black and white ------------------------------------------------------------

namespace {

double ToLinear(double v)
{
    // The sRGB decoding curve, straight near black and a power above; ToEncoded is its inverse.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double ToEncoded(double l)
{
    return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

float Weight(float w)
{
    // NaN is tested first because std::clamp would let it through, and rounding it to a whole
    // number has no defined result.
    return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
}

} // namespace

KTBlackAndWhiteTransformation::KTBlackAndWhiteTransformation(bool linear, float red, float green, float blue)
    : m_linear(linear)
{
    const float weights[3] = {Weight(red), Weight(green), Weight(blue)};
    // In linear mode an entry is the channel's share of light as an m_encode index in sixteenths.
    // Otherwise it is the share of the byte in 1/65536 units: weight 0.5 and v = 100 give 3276800.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            m_weights[c][v] = qint32(std::lround(linear ? weights[c] * ToLinear(v / 255.0) * 16.0 * (kEncodeSteps - 1)
                                                        : double(weights[c]) * v * 65536.0));
    for (int i = 0; i < kEncodeSteps; ++i)
        m_encode[i] = quint8(std::lround(std::clamp(ToEncoded(i / double(kEncodeSteps - 1)), 0.0, 1.0) * 255.0));
    std::fill(m_encode + kEncodeSteps, std::end(m_encode), quint8(0));
    if (linear)
        return;
    // An encoded entry is weight x v x 65536 rounded, the product exact in a
    // double: with the float weight as f x 2^e (f of 24 bits), it is f x v
    // / 2^(8 - e) rounded, a sum and a shift of whole numbers.
    m_fixed = true;
    for (int c = 0; c < 3 && m_fixed; ++c) {
        int e = 0;
        const float f = std::frexp(weights[c], &e);
        const auto mul = quint64(std::ldexp(double(f), 24));
        // Weight 0.5 has e = 0, so the multiplier is 8388608 and the shift 8; for v = 100 that
        // gives 3276800 again. Weight 0 gets a shift of 1 just to stay in range, and non-zero
        // weights below 2^-16 need more than 23 and fall back to the tables.
        const int shift = weights[c] == 0.0f ? 1 : 8 - e;
        if (shift < 1 || shift > 23) {
            m_fixed = false;
            break;
        }
        const quint64 round = quint64(1) << (shift - 1);
        for (int v = 0; v < 256 && m_fixed; ++v) {
            const quint64 sum = quint64(v) * mul + round;
            // The short form is kept only if it repeats every table entry and its sums fit in 32
            // bits; one mismatch sends the whole transformation back to the tables.
            m_fixed = sum < (quint64(1) << 32) && qint64(sum >> shift) == m_weights[c][v];
        }
        m_fixedMul[c] = quint32(mul);
        m_fixedRound[c] = quint32(round);
        m_fixedShift[c] = shift;
    }
}

void KTBlackAndWhiteTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    if (m_fixed) {
        const VLFixedGreyRow row{{m_fixedMul[0], m_fixedMul[1], m_fixedMul[2]},
                                 {m_fixedRound[0], m_fixedRound[1], m_fixedRound[2]},
                                 {m_fixedShift[0], m_fixedShift[1], m_fixedShift[2]}};
        VLAdjustRows().fixedGrey(reinterpret_cast<quint32*>(pixels), count, row);
        return;
    }
    // Reached in linear mode, or when the short form was refused. A null encode table marks
    // weights that already apply to encoded values.
    VLAdjustRows().weightedGrey(reinterpret_cast<quint32*>(pixels), count, &m_weights[0][0],
                                m_linear ? m_encode : nullptr, kEncodeSteps);
}
