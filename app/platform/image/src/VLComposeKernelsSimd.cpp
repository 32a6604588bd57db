// The vector builds of the composition loops: the same formulas as the plain
// loops (VLComposeFormulas.inc) on whole vectors of pixels, compiled once per
// instruction set (SSE4, AVX2, AVX-512) by Highway from this one source; the
// processor picks the best at run time (VLComposeKernels.cpp). Each lane
// runs exactly the float operations of the plain loop in the same order, so
// every build gives the plain loop's bits.
//
// Highway compiles this file once per target: everything of one build lives
// in that target's namespace (HWY_NAMESPACE) and in an unnamed namespace
// inside it, so builds for different instruction sets never meet at link
// time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLComposeKernelsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLComposeKernels_p.h"
#include "VLCompositionMode.h"

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace VLComposeKernelsSimd {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using DU = hn::ScalableTag<uint32_t>;
using DF = hn::Rebind<float, DU>;
using DI = hn::Rebind<int32_t, DU>;
using VU = hn::Vec<DU>;
using VF = hn::Vec<DF>;
using MF = hn::Mask<DF>;

// The widest vector of any target: the buffer of a row's last partial
// vector.
constexpr int MaxLanes = 16;

constexpr float kInv255 = 1.0f / 255.0f;

// The operations the formulas use, on vectors of floats.
HWY_INLINE VF VSplat(VF, float c) { return hn::Set(DF(), c); }
HWY_INLINE VF VMin(VF a, VF b) { return hn::Min(a, b); }
HWY_INLINE VF VMax(VF a, VF b) { return hn::Max(a, b); }
HWY_INLINE VF VAbs(VF a) { return hn::Abs(a); }
HWY_INLINE VF VSqrt(VF a) { return hn::Sqrt(a); }
HWY_INLINE MF VLe(VF a, VF b) { return a <= b; }
HWY_INLINE MF VGe(VF a, VF b) { return a >= b; }
HWY_INLINE MF VGt(VF a, VF b) { return a > b; }
HWY_INLINE VF VSelect(MF condition, VF a, VF b) { return hn::IfThenElse(condition, a, b); }

#include "private/VLComposeFormulas.inc"

// ---- pixels as lanes ---------------------------------------------------------

template <int Shift>
HWY_INLINE VF Channel(VU p)
{
    return hn::ConvertTo(DF(), hn::BitCast(DI(), hn::And(hn::ShiftRight<Shift>(p), hn::Set(DU(), 0xFFu))));
}
HWY_INLINE VF AlphaOf(VU p) { return hn::ConvertTo(DF(), hn::BitCast(DI(), hn::ShiftRight<24>(p))); }
// Float to integer, rounding toward zero. Every caller's values lie well
// inside the int range, where the bare instruction gives what ConvertTo
// gives without its overflow fix-up (four more operations per vector).
HWY_INLINE VU Truncate(VF v)
{
#if HWY_TARGET == HWY_AVX3
    return hn::BitCast(DU(), hn::Vec<DI>{_mm512_cvttps_epi32(v.raw)});
#elif HWY_TARGET == HWY_AVX2
    return hn::BitCast(DU(), hn::Vec<DI>{_mm256_cvttps_epi32(v.raw)});
#elif HWY_TARGET == HWY_SSE4
    return hn::BitCast(DU(), hn::Vec<DI>{_mm_cvttps_epi32(v.raw)});
#else
    return hn::BitCast(DU(), hn::ConvertTo(DI(), v));
#endif
}
// v is 0..1 give or take rounding; clamped so that it can never wrap.
HWY_INLINE VU ToByte(VF v)
{
    return Truncate(VMin(VMax(v * VSplat(v, 255.0f) + VSplat(v, 0.5f), VSplat(v, 0.0f)), VSplat(v, 255.0f)));
}
HWY_INLINE VU Pack(VU a, VU r, VU g, VU b)
{
    return hn::Or(hn::Or(hn::ShiftLeft<24>(a), hn::ShiftLeft<16>(r)), hn::Or(hn::ShiftLeft<8>(g), b));
}
HWY_INLINE hn::Mask<DU> IsZero(VU v) { return v == hn::Zero(DU()); }

// The result of an operation that may change the alpha, as the plain loops
// settle it: keep transparency leaves a fully transparent destination as it
// is; elsewhere a result that rounds to alpha 0 is the word 0, unless the
// destination was transparent already (its word is kept).
template <bool Keep>
HWY_INLINE VU Settle(VU d, VU a, VU out)
{
    const auto transparent = IsZero(hn::ShiftRight<24>(d));
    if (Keep)
        return hn::IfThenElse(transparent, d, out);
    return hn::IfThenElse(IsZero(a), hn::IfThenElseZero(transparent, d), out);
}

// Runs kernel(source, destination, coverage) over n pixels, a vector at a
// time; the last partial vector goes through buffers, so every lane runs the
// same code.
template <bool Cov, class Kernel>
HWY_INLINE void ForPixels(quint32* dst, const quint32* src, const float* cov, int n, float opacity, Kernel kernel)
{
    const DU du;
    const DF df;
    const int lanes = int(hn::Lanes(du));
    const VF uniform = hn::Set(df, opacity);
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        const VF c = Cov ? hn::LoadU(df, cov + i) : uniform;
        hn::StoreU(kernel(hn::LoadU(du, src + i), hn::LoadU(du, dst + i), c), du, dst + i);
    }
    if (i < n) {
        const std::size_t rest = std::size_t(n - i);
        HWY_ALIGN quint32 s[MaxLanes] = {};
        HWY_ALIGN quint32 d[MaxLanes] = {};
        HWY_ALIGN float c[MaxLanes] = {};
        std::memcpy(s, src + i, rest * sizeof(quint32));
        std::memcpy(d, dst + i, rest * sizeof(quint32));
        if (Cov)
            std::memcpy(c, cov + i, rest * sizeof(float));
        const VF coverage = Cov ? hn::Load(df, c) : uniform;
        hn::Store(kernel(hn::Load(du, s), hn::Load(du, d), coverage), du, d);
        std::memcpy(dst + i, d, rest * sizeof(quint32));
    }
}

// Whether every destination pixel of the row is opaque; stops at the first
// vector that is not.
HWY_INLINE bool RowOpaque(const quint32* dst, int n)
{
    const DU du;
    const int lanes = int(hn::Lanes(du));
    const VU opaque = hn::Set(du, 0xFF000000u);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        if (!hn::AllTrue(du, hn::And(hn::LoadU(du, dst + i), opaque) == opaque))
            return false;
    quint32 rest = 0xFFFFFFFFu;
    for (; i < n; ++i)
        rest &= dst[i];
    return (rest >> 24) == 0xFFu;
}

// ---- whole-number forms: full opacity over an opaque destination -----------
// With no coverage and the opacity exactly 1, the plain loop's
//   co = cb + as (X - cb),  as = a x (1 / 255)
// rounds, for every source alpha a and every pair of channel bytes, to the
// exact (a X + (255 - a) cb) / 255 whenever X = B(cb, cs) is itself a whole
// byte (normal, darken, lighten, difference, linear burn, hard mix); and
// addition's plain result is min(255, cb + a cs / 255) rounded. The float
// errors of those formulas stay far below the distance of the exact value
// to the nearest rounding edge, which is never closer than 1 / 510 (255 is
// odd, so no exact value ends in a half). The tests compare both with the
// plain loops over all 2^24 alphas and byte pairs. On 16-bit lanes these
// take half the operations of the float lanes and hold twice the channels.
// (The other blend functions give a float X whose float rounding differs
// from the exact result in a handful of the 2^24 cases: they keep the float
// form.)

template <class Blend>
struct Whole
{
    static constexpr bool value = false;
};

// Built for the x86 sets only (their byte packing instructions).
#undef VL_WHOLE_FORMS
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
#define VL_WHOLE_FORMS 1

using D8 = hn::Repartition<uint8_t, DU>;
using D16 = hn::Repartition<uint16_t, DU>;
using V8 = hn::Vec<D8>;
using V16 = hn::Vec<D16>;

// 16-bit lanes (each at most 255) back to bytes: the inverse of widening
// the lower and upper halves of each 128-bit block with ZipLower and
// ZipUpper, so the bytes come back in their places.
HWY_INLINE V8 PackBytes(V16 lower, V16 upper)
{
#if HWY_TARGET == HWY_AVX3
    return V8{_mm512_packus_epi16(lower.raw, upper.raw)};
#elif HWY_TARGET == HWY_AVX2
    return V8{_mm256_packus_epi16(lower.raw, upper.raw)};
#else
    return V8{_mm_packus_epi16(lower.raw, upper.raw)};
#endif
}

// The bytes of four-byte pixels as 16-bit lanes, and the source alpha in
// every lane of its pixel.
struct Widened
{
    V16 lower, upper;
    HWY_INLINE explicit Widened(V8 bytes)
        : lower(hn::ZipLower(D16(), bytes, hn::Zero(D8()))), upper(hn::ZipUpper(D16(), bytes, hn::Zero(D8())))
    {
    }
    HWY_INLINE Widened AlphaInEveryLane() const
    {
        // Per 128-bit block: two pixels of four 16-bit lanes, alpha in
        // lanes 3 and 7.
        HWY_ALIGN static constexpr uint8_t kAlpha[16] = {6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15};
        const V16 pattern = hn::BitCast(D16(), hn::LoadDup128(D8(), kAlpha));
        Widened a = *this;
        a.lower = hn::TableLookupBytes(lower, pattern);
        a.upper = hn::TableLookupBytes(upper, pattern);
        return a;
    }
};

// v / 255 rounded, as ((v + 128) x 257) >> 16: exact for v from 0 to
// 255 x 255.
HWY_INLINE V16 Div255(V16 v)
{
    return hn::MulHigh(hn::Add(v, hn::Set(D16(), 128)), hn::Set(D16(), 257));
}

// X = B(cb, cs) on whole bytes.
template <>
struct Whole<Normal>
{
    static constexpr bool value = true;
    static HWY_INLINE V8 X(V8 s, V8) { return s; }
};
template <>
struct Whole<Darken>
{
    static constexpr bool value = true;
    static HWY_INLINE V8 X(V8 s, V8 b) { return hn::Min(s, b); }
};
template <>
struct Whole<Lighten>
{
    static constexpr bool value = true;
    static HWY_INLINE V8 X(V8 s, V8 b) { return hn::Max(s, b); }
};
template <>
struct Whole<Difference>
{
    static constexpr bool value = true;
    static HWY_INLINE V8 X(V8 s, V8 b) { return hn::Or(hn::SaturatedSub(s, b), hn::SaturatedSub(b, s)); }
};
template <>
struct Whole<LinearBurn>
{
    // max(0, cb + cs - 255) = cb - (255 - cs), stopping at 0.
    static constexpr bool value = true;
    static HWY_INLINE V8 X(V8 s, V8 b) { return hn::SaturatedSub(b, hn::Not(s)); }
};
template <>
struct Whole<HardMix>
{
    // 255 where cb + cs reaches 255, that is where cs >= 255 - cb.
    static constexpr bool value = true;
    static HWY_INLINE V8 X(V8 s, V8 b) { return hn::VecFromMask(D8(), hn::Max(s, hn::Not(b)) == s); }
};

// (a X + (255 - a) cb) / 255 rounded in each colour channel, alpha 255.
template <class Blend>
HWY_INLINE VU WholeBlendOpaque(VU s, VU d)
{
    const V8 s8 = hn::BitCast(D8(), s), b8 = hn::BitCast(D8(), d);
    const Widened x(Whole<Blend>::X(s8, b8)), b(b8);
    const Widened a = Widened(s8).AlphaInEveryLane();
    const V16 byte = hn::Set(D16(), 0xFF);
    const V16 lower = Div255(hn::Add(hn::Mul(x.lower, a.lower), hn::Mul(b.lower, hn::Xor(a.lower, byte))));
    const V16 upper = Div255(hn::Add(hn::Mul(x.upper, a.upper), hn::Mul(b.upper, hn::Xor(a.upper, byte))));
    return hn::Or(hn::BitCast(DU(), PackBytes(lower, upper)), hn::Set(DU(), 0xFF000000u));
}

// Addition: cb + a cs / 255 rounded, stopping at 255 (the alpha reaches
// 255 by the same sum).
HWY_INLINE VU WholePlusOpaque(VU s, VU d)
{
    const V8 s8 = hn::BitCast(D8(), s);
    const Widened w(s8);
    const Widened a = w.AlphaInEveryLane();
    const V8 added = PackBytes(Div255(hn::Mul(w.lower, a.lower)), Div255(hn::Mul(w.upper, a.upper)));
    return hn::BitCast(DU(), hn::SaturatedAdd(added, hn::BitCast(D8(), d)));
}
#else
#define VL_WHOLE_FORMS 0
#endif

// ---- loops: the plain loops' arithmetic, lane by lane ------------------------

// Source-over family over an opaque destination: co = cb + as (B(cb, cs) -
// cb) in byte units, alpha 255.
template <class Blend, bool Cov>
void BlendRowOpaque(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
#if VL_WHOLE_FORMS
    if constexpr (!Cov && Whole<Blend>::value) {
        if (opacity == 1.0f) {
            ForPixels<false>(dst, src, cov, n, opacity,
                             [](VU s, VU d, VF) HWY_ATTR { return WholeBlendOpaque<Blend>(s, d); });
            return;
        }
    }
#endif
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU s, VU d, VF c) HWY_ATTR {
        const VF sa = AlphaOf(s) * VSplat(c, kInv255) * c;
        const VF rs = Channel<16>(s), rb = Channel<16>(d);
        const VF gs = Channel<8>(s), gb = Channel<8>(d);
        const VF bs = Channel<0>(s), bb = Channel<0>(d);
        const VF half = VSplat(c, 0.5f);
        const VF ro = rb + sa * (Blend::template B<Unit255>(rb, rs) - rb);
        const VF go = gb + sa * (Blend::template B<Unit255>(gb, gs) - gb);
        const VF bo = bb + sa * (Blend::template B<Unit255>(bb, bs) - bb);
        return Pack(hn::Set(DU(), 0xFFu), Truncate(ro + half), Truncate(go + half), Truncate(bo + half));
    });
}

template <class Blend, bool Cov, bool Keep>
void BlendRow(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
    if (RowOpaque(dst, n)) {
        BlendRowOpaque<Blend, Cov>(dst, src, cov, n, opacity);
        return;
    }
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU s, VU d, VF c) HWY_ATTR {
        const VF inv255 = VSplat(c, kInv255);
        const VF one = VSplat(c, 1.0f);
        const VF sa = AlphaOf(s) * inv255 * c;
        const VF da = AlphaOf(d) * inv255;
        const VF ao = sa + da - sa * da;
        const VF inv = one / VMax(ao, VSplat(c, 1e-9f));
        const VF w3 = (one - sa) * da;
        const VF rs = Channel<16>(s) * inv255, rb = Channel<16>(d) * inv255;
        const VF gs = Channel<8>(s) * inv255, gb = Channel<8>(d) * inv255;
        const VF bs = Channel<0>(s) * inv255, bb = Channel<0>(d) * inv255;
        VF ro, go, bo;
        if (IsNormalBlend<Blend>::value) {
            ro = (sa * rs + w3 * rb) * inv;
            go = (sa * gs + w3 * gb) * inv;
            bo = (sa * bs + w3 * bb) * inv;
        } else {
            const VF w1 = sa * (one - da);
            const VF w2 = sa * da;
            ro = (w1 * rs + w2 * Blend::template B<Unit1>(rb, rs) + w3 * rb) * inv;
            go = (w1 * gs + w2 * Blend::template B<Unit1>(gb, gs) + w3 * gb) * inv;
            bo = (w1 * bs + w2 * Blend::template B<Unit1>(bb, bs) + w3 * bb) * inv;
        }
        const VU a = Keep ? hn::ShiftRight<24>(d) : ToByte(ao);
        return Settle<Keep>(d, a, Pack(a, ToByte(ro), ToByte(go), ToByte(bo)));
    });
}

// Source pixel rewrites applied before a Porter-Duff operation.
struct SrcAsIs
{
    static HWY_INLINE VU S(VU s) { return s; }
};
// A mask pixel (level in alpha) as an opaque grey pixel.
struct SrcMaskToGrey
{
    static HWY_INLINE VU S(VU s)
    {
        return hn::Or(hn::Set(DU(), 0xFF000000u), hn::ShiftRight<24>(s) * hn::Set(DU(), 0x010101u));
    }
};

// Premultiplied colour channels of a pixel: channel x (1 / 255) x alpha.
struct Premultiplied
{
    VF r, g, b;
    HWY_INLINE Premultiplied(VU p, VF alpha, VF inv255)
        : r(Channel<16>(p) * inv255 * alpha), g(Channel<8>(p) * inv255 * alpha), b(Channel<0>(p) * inv255 * alpha)
    {
    }
};

// Porter-Duff family on premultiplied values, mixed with the destination by
// the coverage: O = D + c (R - D).
template <class PD, class Src, bool Cov, bool Keep>
void PorterDuffRow(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU sIn, VU d, VF c) HWY_ATTR {
        const VU s = Src::S(sIn);
        const VF inv255 = VSplat(c, kInv255);
        const VF sa = AlphaOf(s) * inv255;
        const VF da = AlphaOf(d) * inv255;
        VF fa, fb;
        PD::F(sa, da, fa, fb);
        const VF ra = fa * sa + fb * da;
        const VF oa = da + c * (ra - da);
        const VF inv = VSplat(c, 1.0f) / VMax(oa, VSplat(c, 1e-9f));
        const Premultiplied ps(s, sa, inv255), pd(d, da, inv255);
        const VF ro = (pd.r + c * (fa * ps.r + fb * pd.r - pd.r)) * inv;
        const VF go = (pd.g + c * (fa * ps.g + fb * pd.g - pd.g)) * inv;
        const VF bo = (pd.b + c * (fa * ps.b + fb * pd.b - pd.b)) * inv;
        const VU a = Keep ? hn::ShiftRight<24>(d) : ToByte(oa);
        return Settle<Keep>(d, a, Pack(a, ToByte(ro), ToByte(go), ToByte(bo)));
    });
}

// Plus (12): R = min(1, S + D) on premultiplied values, mixed by the
// coverage like the Porter-Duff family.
// Plus over an opaque destination: its alpha is exactly 1 (255 x kInv255
// rounds to 1), so is the result's, and dividing by it changes nothing; the
// general loop's bits without the division (the plain loops keep the
// general form, so the tests compare this against it).
template <bool Cov>
void PlusRowOpaque(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
#if VL_WHOLE_FORMS
    if (!Cov && opacity == 1.0f) {
        ForPixels<false>(dst, src, cov, n, opacity, [](VU s, VU d, VF) HWY_ATTR { return WholePlusOpaque(s, d); });
        return;
    }
#endif
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU s, VU d, VF c) HWY_ATTR {
        const VF inv255 = VSplat(c, kInv255);
        const VF one = VSplat(c, 1.0f);
        const VF sa = AlphaOf(s) * inv255;
        const Premultiplied ps(s, sa, inv255), pd(d, one, inv255);
        const VF ro = pd.r + c * (VMin(one, ps.r + pd.r) - pd.r);
        const VF go = pd.g + c * (VMin(one, ps.g + pd.g) - pd.g);
        const VF bo = pd.b + c * (VMin(one, ps.b + pd.b) - pd.b);
        return Pack(hn::Set(DU(), 0xFFu), ToByte(ro), ToByte(go), ToByte(bo));
    });
}

template <bool Cov, bool Keep>
void PlusRow(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
    if (RowOpaque(dst, n)) {
        PlusRowOpaque<Cov>(dst, src, cov, n, opacity);
        return;
    }
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU s, VU d, VF c) HWY_ATTR {
        const VF inv255 = VSplat(c, kInv255);
        const VF one = VSplat(c, 1.0f);
        const VF sa = AlphaOf(s) * inv255;
        const VF da = AlphaOf(d) * inv255;
        const VF ra = VMin(one, sa + da);
        const VF oa = da + c * (ra - da);
        const VF inv = one / VMax(oa, VSplat(c, 1e-9f));
        const Premultiplied ps(s, sa, inv255), pd(d, da, inv255);
        const VF ro = (pd.r + c * (VMin(one, ps.r + pd.r) - pd.r)) * inv;
        const VF go = (pd.g + c * (VMin(one, ps.g + pd.g) - pd.g)) * inv;
        const VF bo = (pd.b + c * (VMin(one, ps.b + pd.b) - pd.b)) * inv;
        const VU a = Keep ? hn::ShiftRight<24>(d) : ToByte(oa);
        return Settle<Keep>(d, a, Pack(a, ToByte(ro), ToByte(go), ToByte(bo)));
    });
}

// Keep inside the selection (38, 55): O = S + c (D - S) on premultiplied
// values.
template <bool Cov, bool Keep>
void KeepInsideRow(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU s, VU d, VF c) HWY_ATTR {
        const VF inv255 = VSplat(c, kInv255);
        const VF sa = AlphaOf(s) * inv255;
        const VF da = AlphaOf(d) * inv255;
        const VF oa = sa + c * (da - sa);
        const VF inv = VSplat(c, 1.0f) / VMax(oa, VSplat(c, 1e-9f));
        const Premultiplied ps(s, sa, inv255), pd(d, da, inv255);
        const VF ro = (ps.r + c * (pd.r - ps.r)) * inv;
        const VF go = (ps.g + c * (pd.g - ps.g)) * inv;
        const VF bo = (ps.b + c * (pd.b - ps.b)) * inv;
        const VU a = Keep ? hn::ShiftRight<24>(d) : ToByte(oa);
        return Settle<Keep>(d, a, Pack(a, ToByte(ro), ToByte(go), ToByte(bo)));
    });
}

template <class Level, bool Cov, bool Keep>
void LevelRow(quint32* dst, const quint32* src, const float* cov, int n, float opacity)
{
    if (Keep)
        return; // the level is the alpha: keeping it leaves nothing to do
    ForPixels<Cov>(dst, src, cov, n, opacity, [](VU s, VU d, VF c) HWY_ATTR {
        const VF sa = AlphaOf(s) * VSplat(c, kInv255);
        const VF da = AlphaOf(d) * VSplat(c, kInv255);
        const VF lum = Level::NeedsLuma ? Luma(Channel<16>(s), Channel<8>(s), Channel<0>(s)) : VSplat(c, 0.0f);
        return hn::Or(hn::And(d, hn::Set(DU(), 0x00FFFFFFu)), hn::ShiftLeft<24>(ToByte(Level::A(lum, sa, da, c))));
    });
}

// ---- table ---------------------------------------------------------------------

template <class Blend>
void PutBlend(VLComposeRowTable& t, int code)
{
    t.rows[code][0][0] = &BlendRow<Blend, false, false>;
    t.rows[code][0][1] = &BlendRow<Blend, false, true>;
    t.rows[code][1][0] = &BlendRow<Blend, true, false>;
    t.rows[code][1][1] = &BlendRow<Blend, true, true>;
}

template <class Level>
void PutLevel(VLComposeRowTable& t, int code)
{
    t.rows[code][0][0] = &LevelRow<Level, false, false>;
    t.rows[code][0][1] = &LevelRow<Level, false, true>;
    t.rows[code][1][0] = &LevelRow<Level, true, false>;
    t.rows[code][1][1] = &LevelRow<Level, true, true>;
}

template <class PD, class Src = SrcAsIs>
void PutPD(VLComposeRowTable& t, int code)
{
    t.rows[code][0][0] = &PorterDuffRow<PD, Src, false, false>;
    t.rows[code][0][1] = &PorterDuffRow<PD, Src, false, true>;
    t.rows[code][1][0] = &PorterDuffRow<PD, Src, true, false>;
    t.rows[code][1][1] = &PorterDuffRow<PD, Src, true, true>;
}

void PutPlus(VLComposeRowTable& t, int code)
{
    t.rows[code][0][0] = &PlusRow<false, false>;
    t.rows[code][0][1] = &PlusRow<false, true>;
    t.rows[code][1][0] = &PlusRow<true, false>;
    t.rows[code][1][1] = &PlusRow<true, true>;
}

void PutKeepInside(VLComposeRowTable& t, int code)
{
    t.rows[code][0][0] = &KeepInsideRow<false, false>;
    t.rows[code][0][1] = &KeepInsideRow<false, true>;
    t.rows[code][1][0] = &KeepInsideRow<true, false>;
    t.rows[code][1][1] = &KeepInsideRow<true, true>;
}

#include "private/VLComposeCodes.inc"

// ---- coverage of masks and clips ---------------------------------------------

void CoverageFill(float* cov, int n, float value)
{
    const DF df;
    const int lanes = int(hn::Lanes(df));
    const VF v = hn::Set(df, value);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(v, df, cov + i);
    for (; i < n; ++i)
        cov[i] = value;
}

void CoverageScale(float* cov, int n, float factor)
{
    const DF df;
    const int lanes = int(hn::Lanes(df));
    const VF f = hn::Set(df, factor);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(hn::LoadU(df, cov + i) * f, df, cov + i);
    for (; i < n; ++i)
        cov[i] *= factor;
}

void CoverageMultiplyAlpha(float* cov, const quint32* pixels, int n)
{
    const DF df;
    const DU du;
    const int lanes = int(hn::Lanes(df));
    const VF inv255 = hn::Set(df, kInv255);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(hn::LoadU(df, cov + i) * (AlphaOf(hn::LoadU(du, pixels + i)) * inv255), df, cov + i);
    for (; i < n; ++i)
        cov[i] *= float(int(pixels[i] >> 24)) * kInv255;
}

bool CoverageAny(const float* cov, int n)
{
    const DF df;
    const int lanes = int(hn::Lanes(df));
    const VF zero = hn::Zero(df);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        if (!hn::AllFalse(df, hn::LoadU(df, cov + i) > zero))
            return true;
    for (; i < n; ++i)
        if (cov[i] > 0.0f)
            return true;
    return false;
}

// ---- straight to premultiplied, weighted column sums -----------------------

// The plain loop's integer formula (the window system's rounding) on whole
// vectors: blue and red in one word, green in another.
HWY_INLINE VU Premultiplied(VU p)
{
    const DU du;
    const VU low = hn::Set(du, 0x00FF00FFu);
    const VU a = hn::ShiftRight<24>(p);
    VU rb = hn::Mul(hn::And(p, low), a);
    rb = hn::And(hn::ShiftRight<8>(hn::Add(hn::Add(rb, hn::And(hn::ShiftRight<8>(rb), low)), hn::Set(du, 0x00800080u))),
                 low);
    VU g = hn::Mul(hn::And(hn::ShiftRight<8>(p), hn::Set(du, 0xFFu)), a);
    g = hn::And(hn::Add(hn::Add(g, hn::ShiftRight<8>(g)), hn::Set(du, 0x80u)), hn::Set(du, 0xFF00u));
    return hn::Or(hn::Or(hn::ShiftLeft<24>(a), rb), g);
}

void PremultiplyRow(quint32* pixels, int n)
{
    const DU du;
    const int lanes = int(hn::Lanes(du));
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(Premultiplied(hn::LoadU(du, pixels + i)), du, pixels + i);
    if (i < n) {
        const std::size_t rest = std::size_t(n - i);
        HWY_ALIGN quint32 p[MaxLanes] = {};
        std::memcpy(p, pixels + i, rest * sizeof(quint32));
        hn::Store(Premultiplied(hn::Load(du, p)), du, p);
        std::memcpy(pixels + i, p, rest * sizeof(quint32));
    }
}

void AddWeightedColumns(const quint32* pixels, int n, quint32* alpha, quint32* c0, quint32* c1, quint32* c2)
{
    const DU du;
    const int lanes = int(hn::Lanes(du));
    const VU byte = hn::Set(du, 0xFFu);
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        const VU p = hn::LoadU(du, pixels + i);
        const VU a = hn::ShiftRight<24>(p);
        hn::StoreU(hn::Add(hn::LoadU(du, alpha + i), a), du, alpha + i);
        hn::StoreU(hn::Add(hn::LoadU(du, c0 + i), hn::Mul(hn::And(p, byte), a)), du, c0 + i);
        hn::StoreU(hn::Add(hn::LoadU(du, c1 + i), hn::Mul(hn::And(hn::ShiftRight<8>(p), byte), a)), du, c1 + i);
        hn::StoreU(hn::Add(hn::LoadU(du, c2 + i), hn::Mul(hn::And(hn::ShiftRight<16>(p), byte), a)), du, c2 + i);
    }
    for (; i < n; ++i) {
        const quint32 p = pixels[i];
        const quint32 a = p >> 24;
        alpha[i] += a;
        c0[i] += (p & 0xFFu) * a;
        c1[i] += ((p >> 8) & 0xFFu) * a;
        c2[i] += ((p >> 16) & 0xFFu) * a;
    }
}

void SumChannelPairs(const quint32* const* rows, int count, int n, quint32* low, quint32* high)
{
    const DU du;
    const int lanes = int(hn::Lanes(du));
    const VU pair = hn::Set(du, 0x00FF00FFu);
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        VU l = hn::Zero(du), h = hn::Zero(du);
        for (int k = 0; k < count; ++k) {
            const VU p = hn::LoadU(du, rows[k] + i);
            l = hn::Add(l, hn::And(p, pair));
            h = hn::Add(h, hn::And(hn::ShiftRight<8>(p), pair));
        }
        hn::StoreU(l, du, low + i);
        hn::StoreU(h, du, high + i);
    }
    for (; i < n; ++i) {
        quint32 l = 0, h = 0;
        for (int k = 0; k < count; ++k) {
            const quint32 p = rows[k][i];
            l += p & 0x00FF00FFu;
            h += (p >> 8) & 0x00FF00FFu;
        }
        low[i] = l;
        high[i] = h;
    }
}

bool AllOpaque(const quint32* pixels, int n)
{
    return RowOpaque(pixels, n);
}

} // namespace

void FillTable(VLComposeRowTable& t)
{
    t.coverage = {&CoverageFill, &CoverageScale, &CoverageMultiplyAlpha, &CoverageAny};
    t.pixels = {&PremultiplyRow, &AddWeightedColumns, &SumChannelPairs, &AllOpaque};
    FillCodes(t);
}

} // namespace HWY_NAMESPACE
} // namespace VLComposeKernelsSimd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

std::vector<VLComposeBuild> VLComposeSimdBuilds()
{
    // Best first. Only the x86 sets are listed: elsewhere the plain loops
    // run.
    return {
        VL_SIMD_BUILD_AVX3(&VLComposeKernelsSimd::N_AVX3::FillTable)
        VL_SIMD_BUILD_AVX2(&VLComposeKernelsSimd::N_AVX2::FillTable)
        VL_SIMD_BUILD_SSE4(&VLComposeKernelsSimd::N_SSE4::FillTable)
    };
}

bool VLComposeBuildSupported(const VLComposeBuild& build)
{
    return (hwy::SupportedTargets() & build.target) != 0;
}

#endif // HWY_ONCE
