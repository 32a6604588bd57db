// The vector builds of the bicubic and bilinear samplers' sums
// (VLSampling::Bicubic's operations in its order, a vector of samples at a
// time) and of the map of a span of target pixels into the source, compiled
// once per instruction set by Highway from this one source; the processor's
// best one runs (or the one VL_SIMD_TARGET names). No contraction into fused
// multiply-adds, so every build gives the plain sampler's bits.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLBicubicKernelsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLBicubicKernels_p.h"

HWY_BEFORE_NAMESPACE();
namespace VLBicubicKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using BicDF = hn::ScalableTag<float>;
using BicDU = hn::RebindToUnsigned<BicDF>;
using BicDI = hn::RebindToSigned<BicDF>;
using BicV = hn::Vec<BicDF>;

// VLSampling::CubicWeights on every lane.
HWY_INLINE void BicWeights(BicV t, BicV w[4])
{
    const BicDF df;
    const BicV one = hn::Set(df, 1.0f), two = hn::Set(df, 2.0f);
    auto outer = [&](BicV s) {
        BicV v = hn::Add(hn::Mul(hn::Set(df, -0.5f), s), hn::Set(df, 2.5f));
        v = hn::Sub(hn::Mul(v, s), hn::Set(df, 4.0f));
        return hn::Add(hn::Mul(v, s), two);
    };
    auto inner = [&](BicV s) {
        const BicV v = hn::Sub(hn::Mul(hn::Set(df, 1.5f), s), hn::Set(df, 2.5f));
        return hn::Add(hn::Mul(hn::Mul(v, s), s), one);
    };
    w[0] = outer(hn::Add(one, t));
    w[1] = inner(t);
    w[2] = inner(hn::Sub(one, t));
    w[3] = outer(hn::Sub(two, t));
}

HWY_INLINE BicV BicByte(hn::Vec<BicDU> v)
{
    return hn::ConvertTo(BicDF(), hn::BitCast(BicDI(), hn::And(v, hn::Set(BicDU(), 0xFFu))));
}

// A byte of [0, 255] rounded as VLSampling::Sum::Pixel rounds it.
HWY_INLINE hn::Vec<BicDU> BicRound(BicV v)
{
    const BicDF df;
    const BicV clamped = hn::Min(hn::Set(df, 255.0f), hn::Max(hn::Zero(df), v));
    return hn::BitCast(BicDU(), hn::ConvertTo(BicDI(), hn::Add(clamped, hn::Set(df, 0.5f))));
}

// The pixel of alpha-weighted sums, as VLSampling::Sum::Pixel makes it.
HWY_INLINE void Pack(BicV tb, BicV tg, BicV tr, BicV ta, quint32* out)
{
    const BicDF df;
    const BicDU du;
    const auto alpha = BicRound(ta);
    const auto drawn = hn::And(hn::Gt(hn::BitCast(BicDI(), alpha), hn::Zero(BicDI())),
                               hn::RebindMask(BicDI(), hn::Gt(ta, hn::Zero(df))));
    // Lanes of no alpha divide by zero or less; their result is masked.
    const BicV inverse = hn::Div(hn::Set(df, 1.0f), hn::IfThenElse(hn::RebindMask(df, drawn), ta, hn::Set(df, 1.0f)));
    auto pixel = hn::Or(hn::ShiftLeft<24>(alpha), hn::ShiftLeft<16>(BicRound(hn::Mul(tr, inverse))));
    pixel = hn::Or(pixel, hn::Or(hn::ShiftLeft<8>(BicRound(hn::Mul(tg, inverse))), BicRound(hn::Mul(tb, inverse))));
    hn::Store(hn::IfThenElseZero(hn::RebindMask(du, drawn), pixel), du, out);
}

void ResampleVectors(Stage* stage, int count)
{
    const BicDF df;
    const BicDU du;
    const int lanes = int(hn::Lanes(df));
    for (int i = 0; i < count; i += lanes) {
        BicV wx[4], wy[4];
        BicWeights(hn::Load(df, stage->fx + i), wx);
        BicWeights(hn::Load(df, stage->fy + i), wy);
        BicV tb = hn::Zero(df), tg = tb, tr = tb, ta = tb;
        for (int j = 0; j < 4; ++j) {
            BicV rb = hn::Zero(df), rg = rb, rr = rb, ra = rb;
            for (int k = 0; k < 4; ++k) {
                const auto p = hn::Load(du, stage->taps + (j * 4 + k) * Stage::Capacity + i);
                const BicV a = hn::ConvertTo(df, hn::BitCast(BicDI(), hn::ShiftRight<24>(p)));
                const BicV wa = hn::Mul(a, wx[k]);
                rb = hn::Add(rb, hn::Mul(BicByte(p), wa));
                rg = hn::Add(rg, hn::Mul(BicByte(hn::ShiftRight<8>(p)), wa));
                rr = hn::Add(rr, hn::Mul(BicByte(hn::ShiftRight<16>(p)), wa));
                ra = hn::Add(ra, hn::Mul(a, wx[k]));
            }
            tb = hn::Add(tb, hn::Mul(rb, wy[j]));
            tg = hn::Add(tg, hn::Mul(rg, wy[j]));
            tr = hn::Add(tr, hn::Mul(rr, wy[j]));
            ta = hn::Add(ta, hn::Mul(ra, wy[j]));
        }
        Pack(tb, tg, tr, ta, stage->out + i);
    }
}

// The bilinear sums, as VLSampling::Bilinear adds its four taps.
void ResampleBilinearVectors(Stage* stage, int count)
{
    const BicDF df;
    const BicDU du;
    const BicV one = hn::Set(df, 1.0f);
    const int lanes = int(hn::Lanes(df));
    for (int i = 0; i < count; i += lanes) {
        const BicV ax = hn::Load(df, stage->fx + i);
        const BicV ay = hn::Load(df, stage->fy + i);
        const BicV bx = hn::Sub(one, ax), by = hn::Sub(one, ay);
        const BicV w[4] = {hn::Mul(bx, by), hn::Mul(ax, by), hn::Mul(bx, ay), hn::Mul(ax, ay)};
        BicV tb = hn::Zero(df), tg = tb, tr = tb, ta = tb;
        for (int k = 0; k < 4; ++k) {
            const auto p = hn::Load(du, stage->taps + k * Stage::Capacity + i);
            const BicV wa = hn::Mul(hn::ConvertTo(df, hn::BitCast(BicDI(), hn::ShiftRight<24>(p))), w[k]);
            ta = hn::Add(ta, wa);
            tr = hn::Add(tr, hn::Mul(BicByte(hn::ShiftRight<16>(p)), wa));
            tg = hn::Add(tg, hn::Mul(BicByte(hn::ShiftRight<8>(p)), wa));
            tb = hn::Add(tb, hn::Mul(BicByte(p), wa));
        }
        Pack(tb, tg, tr, ta, stage->out + i);
    }
}

// The span's map a vector of pixels at a time, each operation the
// per-pixel sampler's in doubles, in its order.
template <bool Affine>
void MapVectors(const MapParameters& p, int x, int count, int y, SpanMap* map)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<qint32, decltype(dd)> di;
    const hn::Rebind<float, decltype(dd)> df;
    using VD = hn::Vec<decltype(dd)>;
    const int lanes = int(hn::Lanes(dd));
    const double cy = y + 0.5;
    const VD rowU = hn::Set(dd, p.m21 * cy), rowV = hn::Set(dd, p.m22 * cy), rowW = hn::Set(dd, p.m23 * cy);
    const VD m11 = hn::Set(dd, p.m11), m12 = hn::Set(dd, p.m12), m13 = hn::Set(dd, p.m13);
    const VD dx = hn::Set(dd, p.dx), dy = hn::Set(dd, p.dy), m33 = hn::Set(dd, p.m33);
    const VD zero = hn::Zero(dd), half = hn::Set(dd, 0.5), one = hn::Set(dd, 1.0);
    const VD width = hn::Set(dd, p.width), height = hn::Set(dd, p.height);
    const bool reduced = p.kx > 1 || p.ky > 1;
    const VD kx = hn::Set(dd, double(p.kx)), ky = hn::Set(dd, double(p.ky));
    // x + i + 0.5 for lane i: whole numbers and halves, exact either way.
    const VD step = hn::Iota(dd, 0.0);
    for (int i = 0; i < count; i += lanes) {
        const VD cx = hn::Add(hn::Set(dd, double(x + i) + 0.5), step);
        VD u = hn::Add(hn::Add(hn::Mul(m11, cx), rowU), dx);
        VD v = hn::Add(hn::Add(hn::Mul(m12, cx), rowV), dy);
        auto inside = hn::Gt(one, zero);
        if (!Affine) {
            const VD w = hn::Add(hn::Add(hn::Mul(m13, cx), rowW), m33);
            inside = hn::Gt(w, zero);
            u = hn::Div(u, w);
            v = hn::Div(v, w);
        }
        inside = hn::And(inside, hn::And(hn::And(hn::Ge(u, zero), hn::Ge(v, zero)),
                                         hn::And(hn::Lt(u, width), hn::Lt(v, height))));
        if (reduced) {
            u = hn::Div(u, kx);
            v = hn::Div(v, ky);
        }
        // Lanes outside are zeroed first: their floors need not fit.
        const VD fx = hn::IfThenElseZero(inside, hn::Sub(u, half));
        const VD fy = hn::IfThenElseZero(inside, hn::Sub(v, half));
        const VD x0 = hn::Floor(fx), y0 = hn::Floor(fy);
        hn::Store(hn::DemoteTo(di, hn::IfThenElseZero(inside, one)), di, map->inside + i);
        hn::Store(hn::DemoteTo(di, x0), di, map->x0 + i);
        hn::Store(hn::DemoteTo(di, y0), di, map->y0 + i);
        hn::Store(hn::DemoteTo(df, hn::Sub(fx, x0)), df, map->ax + i);
        hn::Store(hn::DemoteTo(df, hn::Sub(fy, y0)), df, map->ay + i);
    }
}

void MapSpanVectors(const MapParameters& parameters, int x, int count, int y, SpanMap* map)
{
    if (parameters.affine)
        MapVectors<true>(parameters, x, count, y, map);
    else
        MapVectors<false>(parameters, x, count, y, map);
}

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLBicubicKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLBicubicKernels {

namespace {

using ResampleRoutine = void (*)(Stage*, int);
using MapRoutine = void (*)(const MapParameters&, int, int, int, SpanMap*);

struct Routines
{
    ResampleRoutine bicubic;
    ResampleRoutine bilinear;
    MapRoutine map;
};

// The build this processor runs, chosen once: the best it supports, or the
// one VL_SIMD_TARGET names, as for the composition and adjustment loops
// ("plain" and a build the processor lacks run the baseline build).
const Routines& Chosen()
{
    static const Routines routines = VLSimdChoose<Routines>(
        {
            VL_SIMD_BUILD_AVX3({&N_AVX3::ResampleVectors, &N_AVX3::ResampleBilinearVectors, &N_AVX3::MapSpanVectors})
            VL_SIMD_BUILD_AVX2({&N_AVX2::ResampleVectors, &N_AVX2::ResampleBilinearVectors, &N_AVX2::MapSpanVectors})
            VL_SIMD_BUILD_SSE4({&N_SSE4::ResampleVectors, &N_SSE4::ResampleBilinearVectors, &N_SSE4::MapSpanVectors})
        },
        Routines{&HWY_STATIC_DISPATCH(ResampleVectors), &HWY_STATIC_DISPATCH(ResampleBilinearVectors),
                 &HWY_STATIC_DISPATCH(MapSpanVectors)});
    return routines;
}

} // namespace

void Resample(Stage* stage, int count)
{
    Chosen().bicubic(stage, count);
}

void ResampleBilinear(Stage* stage, int count)
{
    Chosen().bilinear(stage, count);
}

void MapSpan(const MapParameters& parameters, int x, int count, int y, SpanMap* map)
{
    Chosen().map(parameters, x, count, y, map);
}

} // namespace VLBicubicKernels

#endif // HWY_ONCE
