// The plain build of the adjustment row loops (any processor).
#include "VLAdjustKernels_p.h"

#include <algorithm>
#include <cmath>

namespace VLAdjustKernelsGeneric {
namespace {

// One-pixel versions of the operations for the included formulas, so they have to stand before the
// include. The first argument is unused here.
inline quint32 AdjSplat(quint32, quint32 c) { return c; }
inline quint32 AdjAnd(quint32 a, quint32 b) { return a & b; }
inline quint32 AdjOr(quint32 a, quint32 b) { return a | b; }
inline quint32 AdjAdd(quint32 a, quint32 b) { return a + b; }
inline quint32 AdjMul(quint32 a, quint32 b) { return a * b; }
inline quint32 AdjMax(quint32 a, quint32 b) { return std::max(a, b); }
inline quint32 AdjMin(quint32 a, quint32 b) { return std::min(a, b); }
template <int N>
inline quint32 AdjShr(quint32 a) { return a >> N; }
template <int N>
inline quint32 AdjShl(quint32 a) { return a << N; }
inline quint32 AdjSelectGe(quint32 a, quint32 b, quint32 yes, quint32 no) { return a >= b ? yes : no; }

#include "VLAdjustFormulas.inc"

// The tables hold 256 words each for red, green and blue, already shifted into place. An entry
// with bits outside its own channel would spoil the others, alpha included, through the OR.
void PlainLookup(quint32* pixels, int count, const quint32* tables)
{
    const quint32* red = tables;
    const quint32* green = tables + 256;
    const quint32* blue = tables + 512;
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        pixels[i] = (v & 0xFF000000u) | red[(v >> 16) & 0xFF] | green[(v >> 8) & 0xFF] | blue[v & 0xFF];
    }
}

void PlainThreshold(quint32* pixels, int count, int limit)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = AdjThresholdPixel(pixels[i], quint32(limit));
}

void PlainDesaturate(quint32* pixels, int count)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = AdjDesaturatePixel(pixels[i]);
}

// Taps are fixed point with 14 fraction bits, so a set summing to 16384 keeps the brightness, and
// 8192 is the half that rounds. Taps 8192 and 8192 over 100 and 101 give 101. The step counts
// 32-bit lanes between taps, not bytes. Negative taps can push the sum out of the byte range,
// hence the clamp.
void PlainConvolve(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count, quint8* dst)
{
    for (int e = 0; e < count; ++e) {
        qint32 acc = 8192;
        const qint32* p = src + e;
        for (int k = 0; k < tapCount; ++k)
            acc += qint32(taps[k]) * p[qint64(k) * step];
        dst[e] = quint8(std::clamp(acc >> 14, 0, 255));
    }
}

// Expects colour lanes already multiplied by alpha, as PlainWeighLanes leaves them, and divides by
// the summed alpha. An opaque 200 averaged equally with a fully transparent pixel thus stays 200,
// while alpha becomes 128. Lanes go in fours; a remainder below four is not written.
void PlainConvolveWeighted(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count, quint8* dst)
{
    for (int e = 0; e + 3 < count; e += 4) {
        // One product of 255 * 255 * 16384 already fills about half the range of a qint32, and the
        // sums are doubled below, so they need 64 bits.
        qint64 sums[4] = {0, 0, 0, 0};
        const qint32* p = src + e;
        for (int k = 0; k < tapCount; ++k)
            for (int c = 0; c < 4; ++c)
                sums[c] += qint64(taps[k]) * p[qint64(k) * step + c];
        const qint64 alpha = sums[3];
        // Doubling both sides adds half the divisor, which rounds to nearest. With no alpha left
        // there is nothing to divide by, and the colour becomes 0.
        for (int c = 0; c < 3; ++c)
            dst[e + c] = alpha > 0 ? quint8(std::clamp<qint64>((2 * sums[c] + alpha) / (2 * alpha), 0, 255)) : 0;
        dst[e + 3] = quint8(std::clamp<qint64>((alpha + 8192) >> 14, 0, 255));
    }
}

// Multiplies in place and leaves alpha as it is, so running it twice on the same lanes would
// weight them twice.
void PlainWeighLanes(qint32* lanes, int count)
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            lanes[4 * i + c] *= lanes[4 * i + 3];
}

// Hue t is in whole turns. A single wrap each way is enough for a hue in 0..1 shifted by a third.
// The channel climbs from p to q in the first sixth, holds q up to one half, falls back by two
// thirds and then rests at p.
float HueToChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

quint32 ToByte(float value)
{
    return quint32(std::clamp(int(std::lround(value * 255.0f)), 0, 255));
}

// Each table has 256 offsets indexed by the pixel's lightness, the mean of its largest and
// smallest channel. Both keep and offsets are in 256ths: keep 128 with offset 12800 turns 200 into
// (25600 + 12800) >> 8 = 150.
void PlainLightnessMix(quint32* pixels, int count, const qint32* offsets, qint32 keep)
{
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        const qint32 r = qint32((v >> 16) & 0xFF), g = qint32((v >> 8) & 0xFF), b = qint32(v & 0xFF);
        const qint32 l = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
        const auto channel = [&](qint32 c, const qint32* table) {
            return quint32(std::clamp(c * keep + table[l], 0, 65535) >> 8);
        };
        pixels[i] = (v & 0xFF000000u) | (channel(r, offsets) << 16) | (channel(g, offsets + 256) << 8) |
                    channel(b, offsets + 512);
    }
}

void PlainWeightedGrey(quint32* pixels, int count, const qint32* weights, const quint8* encode, int steps)
{
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        const qint32 sum = weights[(v >> 16) & 0xFF] + weights[256 + ((v >> 8) & 0xFF)] + weights[512 + (v & 0xFF)];
        // With an encode table the sum picks one of its steps, and only the top is limited, so the
        // weights must not make the sum negative. Without one the sum has 16 fraction bits and is
        // rounded.
        const quint32 grey = encode ? encode[std::min(sum >> 4, steps - 1)] : quint32(std::min((sum + 32768) >> 16, 255));
        pixels[i] = (v & 0xFF000000u) | (grey * 0x010101u);
    }
}

void PlainFixedGrey(quint32* pixels, int count, const VLFixedGreyRow& row)
{
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        const quint32 c[3] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
        quint32 sum = 0;
        // Each channel has its own multiplier, rounding and shift, which together must give a
        // share with 16 fraction bits. Each product plus its rounding has to fit 32 unsigned bits.
        for (int k = 0; k < 3; ++k)
            sum += (c[k] * row.mul[k] + row.round[k]) >> row.shift[k];
        const quint32 grey = std::min((sum + 32768) >> 16, 255u);
        pixels[i] = (v & 0xFF000000u) | (grey * 0x010101u);
    }
}

void PlainAverageTint(quint32* pixels, int count, const VLAverageTintRow& row)
{
    // This is 255 * 1000: weights summing to 1000 turn a channel range of 0..255 into a light of
    // 0..255000.
    constexpr quint32 full = 255000;
    const quint32 keep = full - row.amount;
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        const quint32 c[3] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
        const quint32 light = row.weights[0] * c[0] + row.weights[1] * c[1] + row.weights[2] * c[2];
        quint32 out = v & 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            // Example: a grey of 100 gives light 100000, and black 0 with white 51 gives tone 20.
            // At amount 127500 the result is the middle of 20 and 100, which is 60. Both divisions
            // round down.
            const quint32 tone = (row.black[k] * (full - light) + row.white[k] * light) / full;
            out |= ((tone * row.amount + keep * c[k]) / full) << (16 - 8 * k);
        }
        pixels[i] = out;
    }
}

void PlainHueSaturation(quint32* pixels, int count, const VLHueSaturationRow& row)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = HueSaturationPixel(pixels[i], row);
}

} // namespace

quint32 HueSaturationPixel(quint32 pixel, const VLHueSaturationRow& row)
{
    const float r = float((pixel >> 16) & 0xFF) / 255.0f;
    const float g = float((pixel >> 8) & 0xFF) / 255.0f;
    const float b = float(pixel & 0xFF) / 255.0f;
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    const float delta = maximum - minimum;
    float l = (maximum + minimum) * 0.5f;
    float h = 0.0f;
    float s = 0.0f;
    // A grey pixel has no hue and would divide by zero here, so its hue and saturation stay 0.
    if (delta > 0.0f) {
        s = l < 0.5f ? delta / (maximum + minimum) : delta / (2.0f - maximum - minimum);
        if (maximum == r)
            h = (g - b) / delta + (g < b ? 6.0f : 0.0f);
        else if (maximum == g)
            h = (b - r) / delta + 2.0f;
        else
            h = (r - g) / delta + 4.0f;
        h /= 6.0f;
    }
    if (row.colorize) {
        h = row.hueTurn;
        s = row.colorizeSaturation;
    } else {
        // Only one wrap downwards is done, so hueTurn has to be at least 0 and below 1: 0.75 added
        // to a hue of 0.5 gives 1.25 and then 0.25.
        h += row.hueTurn;
        if (h >= 1.0f)
            h -= 1.0f;
        s = std::min(1.0f, s * row.saturationScale);
    }
    // Negative values scale towards black, positive ones close part of the gap to white: from 0.4,
    // -0.5 gives 0.2 and 0.5 gives 0.7.
    l = row.lightness01 < 0.0f ? l * (1.0f + row.lightness01) : l + (1.0f - l) * row.lightness01;
    quint32 outR, outG, outB;
    if (s <= 0.0f) {
        outR = outG = outB = ToByte(l);
    } else {
        // q is the highest channel and p the lowest; their mean is l, so lightness survives a
        // change of hue.
        const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        outR = ToByte(HueToChannel(p, q, h + 1.0f / 3.0f));
        outG = ToByte(HueToChannel(p, q, h));
        outB = ToByte(HueToChannel(p, q, h - 1.0f / 3.0f));
    }
    return (pixel & 0xFF000000u) | (outR << 16) | (outG << 8) | outB;
}

// ChosenAdjustBuild calls this before a faster build fills the same table, so an entry that build
// leaves alone keeps its plain loop.
void FillAdjustTable(VLAdjustRowTable& table)
{
    table.lookup = &PlainLookup;
    table.threshold = &PlainThreshold;
    table.desaturate = &PlainDesaturate;
    table.hueSaturation = &PlainHueSaturation;
    table.lightnessMix = &PlainLightnessMix;
    table.weightedGrey = &PlainWeightedGrey;
    table.fixedGrey = &PlainFixedGrey;
    table.averageTint = &PlainAverageTint;
    table.convolve = &PlainConvolve;
    table.convolveWeighted = &PlainConvolveWeighted;
    table.weighLanes = &PlainWeighLanes;
}

} // namespace VLAdjustKernelsGeneric
