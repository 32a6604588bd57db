// The vector builds of the adjustment row loops: the formulas of the plain
// loops (VLAdjustFormulas.inc) on whole vectors of pixels, compiled once per
// instruction set by Highway from this one source. Integer arithmetic, and
// for hue and saturation float steps in the plain loop's order (the library
// builds without contraction), so every build gives the plain loop's bits. Everything of one build lives
// in its target's namespace and an unnamed namespace inside it.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLAdjustKernelsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLAdjustKernels_p.h"

#include <algorithm>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace VLAdjustKernelsSimd {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using AdjDU = hn::ScalableTag<uint32_t>;
using AdjDI = hn::RebindToSigned<AdjDU>;
using AdjVU = hn::Vec<AdjDU>;

constexpr int AdjMaxLanes = 16;

HWY_INLINE AdjVU AdjSplat(AdjVU, quint32 c) { return hn::Set(AdjDU(), c); }
HWY_INLINE AdjVU AdjAnd(AdjVU a, AdjVU b) { return hn::And(a, b); }
HWY_INLINE AdjVU AdjOr(AdjVU a, AdjVU b) { return hn::Or(a, b); }
HWY_INLINE AdjVU AdjAdd(AdjVU a, AdjVU b) { return hn::Add(a, b); }
HWY_INLINE AdjVU AdjMul(AdjVU a, AdjVU b) { return hn::Mul(a, b); }
HWY_INLINE AdjVU AdjMax(AdjVU a, AdjVU b) { return hn::Max(a, b); }
HWY_INLINE AdjVU AdjMin(AdjVU a, AdjVU b) { return hn::Min(a, b); }
template <int N>
HWY_INLINE AdjVU AdjShr(AdjVU a) { return hn::ShiftRight<N>(a); }
template <int N>
HWY_INLINE AdjVU AdjShl(AdjVU a) { return hn::ShiftLeft<N>(a); }
// The values compared stay far below 2^31: a signed comparison is exact.
HWY_INLINE AdjVU AdjSelectGe(AdjVU a, AdjVU b, AdjVU yes, AdjVU no)
{
    const AdjDI di;
    const auto less = hn::Lt(hn::BitCast(di, a), hn::BitCast(di, b));
    return hn::IfThenElse(hn::RebindMask(AdjDU(), less), no, yes);
}

#include "private/VLAdjustFormulas.inc"

// Runs kernel over n pixels a vector at a time; the last partial vector
// goes through a buffer, so every lane runs the same code.
template <class Kernel>
HWY_INLINE void AdjForPixels(quint32* pixels, int n, Kernel kernel)
{
    const AdjDU du;
    const int lanes = int(hn::Lanes(du));
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(kernel(hn::LoadU(du, pixels + i)), du, pixels + i);
    if (i < n) {
        HWY_ALIGN quint32 rest[AdjMaxLanes] = {};
        const std::size_t count = std::size_t(n - i);
        std::memcpy(rest, pixels + i, count * sizeof(quint32));
        hn::Store(kernel(hn::Load(du, rest)), du, rest);
        std::memcpy(pixels + i, rest, count * sizeof(quint32));
    }
}

void VectorLookup(quint32* pixels, int count, const quint32* tables)
{
    const AdjDU du;
    const AdjDI di;
    const auto* red = reinterpret_cast<const int32_t*>(tables);
    const auto* green = red + 256;
    const auto* blue = red + 512;
    AdjForPixels(pixels, count, [&](AdjVU p) {
        const auto r = hn::GatherIndex(di, red, hn::BitCast(di, AdjRed(p)));
        const auto g = hn::GatherIndex(di, green, hn::BitCast(di, AdjGreen(p)));
        const auto b = hn::GatherIndex(di, blue, hn::BitCast(di, AdjBlue(p)));
        return hn::Or(AdjAlpha(p), hn::BitCast(du, hn::Or(hn::Or(r, g), b)));
    });
}

void VectorThreshold(quint32* pixels, int count, int limit)
{
    const AdjVU l = hn::Set(AdjDU(), quint32(limit));
    AdjForPixels(pixels, count, [&](AdjVU p) { return AdjThresholdPixel(p, l); });
}

void VectorDesaturate(quint32* pixels, int count)
{
    AdjForPixels(pixels, count, [](AdjVU p) { return AdjDesaturatePixel(p); });
}

// The plain loop's HSL steps on a vector of pixels: both sides of every
// branch computed, the lane's side selected (a lane whose delta is 0 may
// divide by 0 on the side it discards).
using AdjDF = hn::Rebind<float, AdjDU>;
using AdjVF = hn::Vec<AdjDF>;

HWY_INLINE AdjVF HslHueToChannel(AdjVF p, AdjVF q, AdjVF t)
{
    const AdjDF df;
    const auto one = hn::Set(df, 1.0f);
    t = hn::IfThenElse(hn::Lt(t, hn::Zero(df)), hn::Add(t, one), t);
    t = hn::IfThenElse(hn::Gt(t, one), hn::Sub(t, one), t);
    const auto qp = hn::Sub(q, p);
    const auto rising = hn::Add(p, hn::Mul(hn::Mul(qp, hn::Set(df, 6.0f)), t));
    const auto falling = hn::Add(p, hn::Mul(hn::Mul(qp, hn::Sub(hn::Set(df, 2.0f / 3.0f), t)), hn::Set(df, 6.0f)));
    auto out = hn::IfThenElse(hn::Lt(t, hn::Set(df, 2.0f / 3.0f)), falling, p);
    out = hn::IfThenElse(hn::Lt(t, hn::Set(df, 0.5f)), q, out);
    return hn::IfThenElse(hn::Lt(t, hn::Set(df, 1.0f / 6.0f)), rising, out);
}

// round(value x 255) half away from zero, held to 0..255: for the clamped,
// non-negative value, the floor plus one when the fraction reaches a half
// (the fraction of a float below 2^23 is exact).
HWY_INLINE AdjVU HslToByte(AdjVF value)
{
    const AdjDF df;
    const AdjDI di;
    const auto x = hn::Min(hn::Max(hn::Mul(value, hn::Set(df, 255.0f)), hn::Zero(df)), hn::Set(df, 255.0f));
    const auto whole = hn::Floor(x);
    const auto up = hn::Ge(hn::Sub(x, whole), hn::Set(df, 0.5f));
    const auto rounded = hn::IfThenElse(up, hn::Add(whole, hn::Set(df, 1.0f)), whole);
    return hn::BitCast(AdjDU(), hn::ConvertTo(di, rounded));
}

void VectorHueSaturation(quint32* pixels, int count, const VLHueSaturationRow& row)
{
    const AdjDU du;
    const AdjDF df;
    const AdjDI di;
    const auto scale = hn::Set(df, 255.0f);
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto two = hn::Set(df, 2.0f);
    const auto third = hn::Set(df, 1.0f / 3.0f);
    const auto byte = hn::Set(du, 0xFFu);
    const auto turn = hn::Set(df, row.hueTurn);
    const auto satScale = hn::Set(df, row.saturationScale);
    const auto colorSat = hn::Set(df, row.colorizeSaturation);
    const auto light = hn::Set(df, row.lightness01);
    const auto lightDown = hn::Set(df, 1.0f + row.lightness01);
    const bool darker = row.lightness01 < 0.0f;
    const bool colorize = row.colorize;
    AdjForPixels(pixels, count, [&](AdjVU v) {
        const auto r = hn::Div(hn::ConvertTo(df, hn::BitCast(di, hn::And(hn::ShiftRight<16>(v), byte))), scale);
        const auto g = hn::Div(hn::ConvertTo(df, hn::BitCast(di, hn::And(hn::ShiftRight<8>(v), byte))), scale);
        const auto b = hn::Div(hn::ConvertTo(df, hn::BitCast(di, hn::And(v, byte))), scale);
        const auto maximum = hn::Max(hn::Max(r, g), b);
        const auto minimum = hn::Min(hn::Min(r, g), b);
        const auto delta = hn::Sub(maximum, minimum);
        const auto sum = hn::Add(maximum, minimum);
        auto l = hn::Mul(sum, half);
        const auto grey = hn::Le(delta, zero);
        auto h = zero;
        auto s = zero;
        if (!hn::AllTrue(df, grey)) {
            // Each lane's numerator and denominator chosen first, then one
            // division: the same operation on the same values as the plain
            // loop's branch.
            s = hn::Div(delta, hn::IfThenElse(hn::Lt(l, half), sum, hn::Sub(hn::Sub(two, maximum), minimum)));
            const auto isR = hn::Eq(maximum, r);
            const auto isG = hn::Eq(maximum, g);
            const auto numerator = hn::IfThenElse(isR, hn::Sub(g, b), hn::IfThenElse(isG, hn::Sub(b, r), hn::Sub(r, g)));
            const auto offset =
                hn::IfThenElse(isR, hn::IfThenElseZero(hn::Lt(g, b), hn::Set(df, 6.0f)),
                               hn::IfThenElse(isG, two, hn::Set(df, 4.0f)));
            h = hn::Add(hn::Div(numerator, delta), offset);
            h = hn::Div(h, hn::Set(df, 6.0f));
            h = hn::IfThenElse(grey, zero, h);
            s = hn::IfThenElse(grey, zero, s);
        }
        if (colorize) {
            h = turn;
            s = colorSat;
        } else {
            h = hn::Add(h, turn);
            h = hn::IfThenElse(hn::Ge(h, one), hn::Sub(h, one), h);
            s = hn::Min(one, hn::Mul(s, satScale));
        }
        l = darker ? hn::Mul(l, lightDown) : hn::Add(l, hn::Mul(hn::Sub(one, l), light));
        const auto q = hn::IfThenElse(hn::Lt(l, half), hn::Mul(l, hn::Add(one, s)),
                                      hn::Sub(hn::Add(l, s), hn::Mul(l, s)));
        const auto p = hn::Sub(hn::Mul(two, l), q);
        const auto flat = hn::Le(s, zero);
        const auto outR = HslToByte(hn::IfThenElse(flat, l, HslHueToChannel(p, q, hn::Add(h, third))));
        const auto outG = HslToByte(hn::IfThenElse(flat, l, HslHueToChannel(p, q, h)));
        const auto outB = HslToByte(hn::IfThenElse(flat, l, HslHueToChannel(p, q, hn::Sub(h, third))));
        return hn::Or(hn::And(v, hn::Set(du, 0xFF000000u)),
                      hn::Or(hn::ShiftLeft<16>(outR), hn::Or(hn::ShiftLeft<8>(outG), outB)));
    });
}

// The lightness of each lane indexes the three offset tables (gathers);
// the products and sums stay within signed 32 bits.
void VectorLightnessMix(quint32* pixels, int count, const qint32* offsets, qint32 keep)
{
    const AdjDI di;
    const auto k = hn::Set(di, keep);
    const auto low = hn::Zero(di);
    const auto high = hn::Set(di, 65535);
    const auto* red = reinterpret_cast<const int32_t*>(offsets);
    AdjForPixels(pixels, count, [&](AdjVU p) {
        const auto r = hn::BitCast(di, AdjRed(p));
        const auto g = hn::BitCast(di, AdjGreen(p));
        const auto b = hn::BitCast(di, AdjBlue(p));
        const auto l = hn::ShiftRight<1>(hn::Add(hn::Max(r, hn::Max(g, b)), hn::Min(r, hn::Min(g, b))));
        const auto channel = [&](hn::Vec<AdjDI> c, const int32_t* table) {
            const auto sum = hn::Add(hn::Mul(c, k), hn::GatherIndex(di, table, l));
            return hn::ShiftRight<8>(hn::Min(hn::Max(sum, low), high));
        };
        const auto out = hn::Or(hn::ShiftLeft<16>(channel(r, red)),
                                hn::Or(hn::ShiftLeft<8>(channel(g, red + 256)), channel(b, red + 512)));
        return hn::Or(AdjAlpha(p), hn::BitCast(AdjDU(), out));
    });
}

// The three weights gathered and summed; the encoding table (bytes) read a
// word at each lane's byte offset, its low byte taken.
void VectorWeightedGrey(quint32* pixels, int count, const qint32* weights, const quint8* encode, int steps)
{
    const AdjDU du;
    const AdjDI di;
    const auto* red = reinterpret_cast<const int32_t*>(weights);
    const auto* words = reinterpret_cast<const int32_t*>(encode);
    const auto last = hn::Set(di, steps - 1);
    const auto byte = hn::Set(di, 255);
    const auto half = hn::Set(di, 32768);
    const auto sumOf = [&](AdjVU p) {
        return hn::Add(hn::Add(hn::GatherIndex(di, red, hn::BitCast(di, AdjRed(p))),
                               hn::GatherIndex(di, red + 256, hn::BitCast(di, AdjGreen(p)))),
                       hn::GatherIndex(di, red + 512, hn::BitCast(di, AdjBlue(p))));
    };
    const auto out = [&](AdjVU p, hn::Vec<AdjDI> grey) {
        const auto g = hn::BitCast(du, grey);
        return hn::Or(AdjAlpha(p), hn::Or(hn::Or(hn::ShiftLeft<16>(g), hn::ShiftLeft<8>(g)), g));
    };
    if (encode)
        AdjForPixels(pixels, count, [&](AdjVU p) {
            const auto index = hn::Min(hn::ShiftRight<4>(sumOf(p)), last);
            return out(p, hn::And(hn::GatherOffset(di, words, index), byte));
        });
    else
        AdjForPixels(pixels, count, [&](AdjVU p) { return out(p, hn::Min(hn::ShiftRight<16>(hn::Add(sumOf(p), half)), byte)); });
}

// The three entries as multiplications of whole numbers, exact in 32 bits.
void VectorFixedGrey(quint32* pixels, int count, const VLFixedGreyRow& row)
{
    const AdjDU du;
    const hn::Vec<AdjDU> mul[3] = {hn::Set(du, row.mul[0]), hn::Set(du, row.mul[1]), hn::Set(du, row.mul[2])};
    const hn::Vec<AdjDU> round[3] = {hn::Set(du, row.round[0]), hn::Set(du, row.round[1]), hn::Set(du, row.round[2])};
    const auto byte = hn::Set(du, 255u);
    const auto half = hn::Set(du, 32768u);
    AdjForPixels(pixels, count, [&](AdjVU p) {
        const auto entry = [&](hn::Vec<AdjDU> c, int k) {
            return hn::ShiftRightSame(hn::Add(hn::Mul(c, mul[k]), round[k]), row.shift[k]);
        };
        const auto sum = hn::Add(hn::Add(entry(AdjRed(p), 0), entry(AdjGreen(p), 1)), entry(AdjBlue(p), 2));
        const auto g = hn::Min(hn::ShiftRight<16>(hn::Add(sum, half)), byte);
        return hn::Or(AdjAlpha(p), hn::Or(hn::Or(hn::ShiftLeft<16>(g), hn::ShiftLeft<8>(g)), g));
    });
}

// n / 255000 truncated for 0 <= n < 2^26: a float estimate, off by at most
// one either way, corrected by the exact remainder.
HWY_INLINE hn::Vec<AdjDI> DivideBy255000(hn::Vec<AdjDI> n)
{
    const AdjDI di;
    const AdjDF df;
    const auto full = hn::Set(di, 255000);
    auto q = hn::ConvertTo(di, hn::Mul(hn::ConvertTo(df, n), hn::Set(df, 1.0f / 255000.0f)));
    const auto rest = hn::Sub(n, hn::Mul(q, full));
    // A true mask is -1 in every lane it holds.
    q = hn::Add(q, hn::VecFromMask(di, hn::Lt(rest, hn::Zero(di))));
    return hn::Sub(q, hn::VecFromMask(di, hn::Gt(rest, hn::Set(di, 254999))));
}

void VectorAverageTint(quint32* pixels, int count, const VLAverageTintRow& row)
{
    const AdjDI di;
    const auto full = hn::Set(di, 255000);
    const auto amount = hn::Set(di, int32_t(row.amount));
    const auto keep = hn::Set(di, int32_t(255000 - row.amount));
    hn::Vec<AdjDI> weight[3], black[3], white[3];
    for (int k = 0; k < 3; ++k) {
        weight[k] = hn::Set(di, int32_t(row.weights[k]));
        black[k] = hn::Set(di, int32_t(row.black[k]));
        white[k] = hn::Set(di, int32_t(row.white[k]));
    }
    AdjForPixels(pixels, count, [&](AdjVU p) {
        const hn::Vec<AdjDI> c[3] = {hn::BitCast(di, AdjRed(p)), hn::BitCast(di, AdjGreen(p)),
                                     hn::BitCast(di, AdjBlue(p))};
        const auto light = hn::Add(hn::Add(hn::Mul(weight[0], c[0]), hn::Mul(weight[1], c[1])), hn::Mul(weight[2], c[2]));
        const auto dark = hn::Sub(full, light);
        hn::Vec<AdjDI> out[3];
        for (int k = 0; k < 3; ++k) {
            const auto tone = DivideBy255000(hn::Add(hn::Mul(black[k], dark), hn::Mul(white[k], light)));
            out[k] = DivideBy255000(hn::Add(hn::Mul(tone, amount), hn::Mul(keep, c[k])));
        }
        const auto rgb = hn::Or(hn::ShiftLeft<16>(out[0]), hn::Or(hn::ShiftLeft<8>(out[1]), out[2]));
        return hn::Or(AdjAlpha(p), hn::BitCast(AdjDU(), rgb));
    });
}

// Two vectors of sums at a time, the taps in the inner loop; the tail of
// fewer than a vector goes through the plain formula.
void VectorConvolve(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count, quint8* dst)
{
    const AdjDI di;
    const hn::Rebind<uint8_t, AdjDI> d8;
    const int lanes = int(hn::Lanes(di));
    const auto round = hn::Set(di, 8192);
    const auto low = hn::Zero(di);
    const auto high = hn::Set(di, 255);
    int e = 0;
    for (; e + 2 * lanes <= count; e += 2 * lanes) {
        auto a0 = round;
        auto a1 = round;
        const int32_t* p = src + e;
        for (int k = 0; k < tapCount; ++k, p += step) {
            const auto t = hn::Set(di, int32_t(taps[k]));
            a0 = hn::Add(a0, hn::Mul(t, hn::LoadU(di, p)));
            a1 = hn::Add(a1, hn::Mul(t, hn::LoadU(di, p + lanes)));
        }
        a0 = hn::Min(hn::Max(hn::ShiftRight<14>(a0), low), high);
        a1 = hn::Min(hn::Max(hn::ShiftRight<14>(a1), low), high);
        hn::StoreU(hn::DemoteTo(d8, a0), d8, dst + e);
        hn::StoreU(hn::DemoteTo(d8, a1), d8, dst + e + lanes);
    }
    for (; e < count; ++e) {
        int32_t acc = 8192;
        const int32_t* p = src + e;
        for (int k = 0; k < tapCount; ++k)
            acc += int32_t(taps[k]) * p[qint64(k) * step];
        dst[e] = quint8(std::min(std::max(acc >> 14, 0), 255));
    }
}

// The weighed convolution is built for the x86 sets the choice lists (a
// pixel to a 128-bit block); every other target keeps the plain loop.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4

// The plain formula of one pixel, for the tail.
void WeighedPixel(const qint32* src, qint64 step, const qint16* taps, int tapCount, quint8* dst)
{
    qint64 sums[4] = {0, 0, 0, 0};
    for (int k = 0; k < tapCount; ++k)
        for (int c = 0; c < 4; ++c)
            sums[c] += qint64(taps[k]) * src[qint64(k) * step + c];
    const qint64 alpha = sums[3];
    for (int c = 0; c < 3; ++c)
        dst[c] = alpha > 0 ? quint8(std::min<qint64>(std::max<qint64>((2 * sums[c] + alpha) / (2 * alpha), 0), 255))
                           : 0;
    dst[3] = quint8(std::min<qint64>(std::max<qint64>((alpha + 8192) >> 14, 0), 255));
}

// The pixels of one vector of sums (whole pixels, each in one 128-bit
// block, alpha its last lane): colour (2 Sc + Sa) / (2 Sa), alpha (Sa +
// 8192) >> 14. The quotient comes from floats and the processor's
// approximate reciprocal, at most one off (its relative error, at most
// 2^-11, is far below a step at 256), and is then put right with whole
// numbers: every product stays below 2^31 for non-negative taps summing to
// 16384, so every build gives the plain loop's bits.
HWY_INLINE hn::Vec<AdjDI> WeighedMeans(hn::Vec<AdjDI> sums)
{
    const AdjDI di;
    const hn::RebindToFloat<AdjDI> df;
    const auto one = hn::Set(di, 1);
    const auto alpha = hn::Broadcast<3>(sums);
    const auto num = hn::Add(hn::Add(sums, sums), alpha);
    // No alpha: a divisor of 1 keeps the lanes finite; they are cleared.
    const auto den = hn::Max(hn::Add(alpha, alpha), one);
    auto q = hn::ConvertTo(
        di, hn::Floor(hn::Mul(hn::ConvertTo(df, num), hn::ApproximateReciprocal(hn::ConvertTo(df, den)))));
    q = hn::Sub(q, hn::IfThenElseZero(hn::Gt(hn::Mul(q, den), num), one));
    q = hn::Add(q, hn::IfThenZeroElse(hn::Gt(hn::Mul(hn::Add(q, one), den), num), one));
    const auto colour = hn::IfThenElseZero(hn::Gt(alpha, hn::Zero(di)), q);
    const auto alphaLane = hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3));
    const auto out = hn::IfThenElse(alphaLane, hn::ShiftRight<14>(hn::Add(alpha, hn::Set(di, 8192))), colour);
    return hn::Min(hn::Max(out, hn::Zero(di)), hn::Set(di, 255));
}

// A vector of elements at a time (a pixel to a 128-bit block): the colour
// lanes times the block's alpha lane.
void VectorWeighLanes(qint32* lanes, int count)
{
    const AdjDI di;
    const int n = int(hn::Lanes(di));
    const auto alphaLane = hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3));
    int e = 0;
    for (; e + n <= count * 4; e += n) {
        const auto v = hn::LoadU(di, lanes + e);
        hn::StoreU(hn::IfThenElse(alphaLane, v, hn::Mul(v, hn::Broadcast<3>(v))), di, lanes + e);
    }
    for (; e < count * 4; e += 4)
        for (int c = 0; c < 3; ++c)
            lanes[e + c] *= lanes[e + 3];
}

// Two vectors of sums at a time as VectorConvolve, then the weighed means;
// the pixels that fill no two vectors through the plain formula.
void VectorConvolveWeighted(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count,
                            quint8* dst)
{
    const AdjDI di;
    const hn::Rebind<uint8_t, AdjDI> d8;
    const int lanes = int(hn::Lanes(di));
    int e = 0;
    for (; e + 2 * lanes <= count; e += 2 * lanes) {
        auto a0 = hn::Zero(di);
        auto a1 = hn::Zero(di);
        const int32_t* p = src + e;
        for (int k = 0; k < tapCount; ++k, p += step) {
            const auto t = hn::Set(di, int32_t(taps[k]));
            a0 = hn::Add(a0, hn::Mul(t, hn::LoadU(di, p)));
            a1 = hn::Add(a1, hn::Mul(t, hn::LoadU(di, p + lanes)));
        }
        hn::StoreU(hn::DemoteTo(d8, WeighedMeans(a0)), d8, dst + e);
        hn::StoreU(hn::DemoteTo(d8, WeighedMeans(a1)), d8, dst + e + lanes);
    }
    for (; e + 3 < count; e += 4)
        WeighedPixel(src + e, step, taps, tapCount, dst + e);
}
#endif

} // namespace

void FillAdjustTable(VLAdjustRowTable& t)
{
    t.lookup = &VectorLookup;
    t.threshold = &VectorThreshold;
    t.desaturate = &VectorDesaturate;
    t.hueSaturation = &VectorHueSaturation;
    t.lightnessMix = &VectorLightnessMix;
    t.weightedGrey = &VectorWeightedGrey;
    t.fixedGrey = &VectorFixedGrey;
    t.averageTint = &VectorAverageTint;
    t.convolve = &VectorConvolve;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
    t.convolveWeighted = &VectorConvolveWeighted;
    t.weighLanes = &VectorWeighLanes;
#endif
}

} // namespace HWY_NAMESPACE
} // namespace VLAdjustKernelsSimd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace {

const VLAdjustBuild* AdjustBuildList(int* count)
{
    // Best first; only the x86 sets are listed (elsewhere the plain loops
    // run).
    static const VLAdjustBuild builds[] = {
        VL_SIMD_BUILD_AVX3(&VLAdjustKernelsSimd::N_AVX3::FillAdjustTable)
        VL_SIMD_BUILD_AVX2(&VLAdjustKernelsSimd::N_AVX2::FillAdjustTable)
        VL_SIMD_BUILD_SSE4(&VLAdjustKernelsSimd::N_SSE4::FillAdjustTable)
        {0, nullptr, nullptr}};
    *count = int(sizeof(builds) / sizeof(builds[0])) - 1;
    return builds;
}

} // namespace

int VLAdjustSimdBuildCount()
{
    int count = 0;
    AdjustBuildList(&count);
    return count;
}

VLAdjustBuild VLAdjustSimdBuild(int index)
{
    int count = 0;
    return AdjustBuildList(&count)[index];
}

bool VLAdjustBuildSupported(const VLAdjustBuild& build)
{
    return (hwy::SupportedTargets() & build.target) != 0;
}

#endif // HWY_ONCE
