// The vector builds of the transfer build-up over a row (VLTransferRow):
// one pixel a lane, VLTransferPixel's operations in its order in doubles
// (no contraction into fused multiply-adds), so every build gives the
// plain loop's bits; compiled once per instruction set by Highway from this
// one source, the processor's best one chosen at run time (or the one
// VL_SIMD_TARGET names; "plain" the plain loop).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLTransferRowSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLBrushPixels.h"

HWY_BEFORE_NAMESPACE();
namespace VLTransferRowKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Vectors are built only for the x86 sets the choice below lists (the
// plain loop runs for every other target).
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
using TrDD = hn::ScalableTag<double>;
using TrDU = hn::Rebind<uint32_t, TrDD>;
using TrDI = hn::Rebind<int32_t, TrDD>;
using TrDF = hn::Rebind<float, TrDD>;
using TrDB = hn::Rebind<uint8_t, TrDD>;
using TrV = hn::Vec<TrDD>;

HWY_INLINE TrV Level(hn::Vec<TrDU> p, int shift)
{
    const TrDU du;
    return hn::PromoteTo(TrDD(), hn::BitCast(TrDI(), hn::And(hn::ShiftRightSame(p, shift), hn::Set(du, 0xFFu))));
}

// std::min(255.0, std::max(0.0, x)) truncated (x is never NaN here).
HWY_INLINE hn::Vec<TrDU> Kept(TrV x)
{
    const TrDD dd;
    const TrV kept = hn::Min(hn::Set(dd, 255.0), hn::Max(hn::Zero(dd), x));
    return hn::BitCast(TrDU(), hn::DemoteTo(TrDI(), kept));
}

void Row(quint32* dst, const quint32* src, const quint8* levels, int n, double a, double b, double f)
{
    const TrDD dd;
    const TrDU du;
    const int lanes = int(hn::Lanes(dd));
    constexpr double eps = 2.220446049250313e-16; // as VLTransferPixel
    const TrV one = hn::Set(dd, 1.0), level = hn::Set(dd, 255.0), half = hn::Set(dd, 0.5);
    const TrV va = hn::Set(dd, a), vb = hn::Set(dd, b), vf = hn::Set(dd, f);
    const bool belowCeiling = a < b + eps;
    const bool noCeiling = b < eps;
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        const auto layer = hn::LoadU(du, dst + i);
        const auto source = hn::LoadU(du, src + i);
        const auto coverage = hn::PromoteTo(du, hn::LoadU(TrDB(), levels + i));
        // The dab pixel's alpha: (level x source alpha + 127) / 255.
        // x / 255 for x below 2^16 as (x + 1 + x / 256) / 256.
        const auto x = hn::Add(hn::Mul(coverage, hn::ShiftRight<24>(source)), hn::Set(du, 127u));
        const auto s = hn::ShiftRight<8>(hn::Add(hn::Add(x, hn::Set(du, 1u)), hn::ShiftRight<8>(x)));
        const auto drawn = hn::Gt(hn::BitCast(TrDI(), s), hn::Zero(TrDI()));
        const TrV t = hn::Div(hn::PromoteTo(dd, hn::BitCast(TrDI(), s)), level);
        const TrV u = hn::Mul(t, va);
        const TrV v = hn::Div(Level(layer, 24), level);
        const TrV keep = hn::Sub(one, u);
        const TrV w = hn::Add(hn::Mul(keep, v), u);
        const auto covered = hn::Gt(w, hn::Zero(dd));
        const TrV divisor = hn::IfThenElse(covered, w, one);
        auto colour = hn::Zero(du);
        for (int shift = 0; shift <= 16; shift += 8) {
            const TrV l = Level(layer, shift);
            const TrV d = Level(source, shift);
            const TrV c = hn::Add(hn::Div(hn::Add(hn::Mul(hn::Mul(l, v), keep), hn::Mul(d, u)), divisor), half);
            colour = hn::Or(colour, hn::ShiftLeftSame(Kept(c), shift));
        }
        // The mask in the pixels' lanes (a double's mask is twice as wide).
        const auto coveredPixels =
            hn::RebindMask(du, hn::Gt(hn::DemoteTo(TrDI(), hn::IfThenElseZero(covered, one)), hn::Zero(TrDI())));
        colour = hn::IfThenElse(coveredPixels, colour, hn::And(layer, hn::Set(du, 0x00FFFFFFu)));
        const TrV A = v;
        TrV N;
        if (belowCeiling) {
            if (noCeiling) {
                N = A;
            } else {
                const TrV built = hn::Add(hn::Mul(hn::Div(A, vb), hn::Sub(vb, u)), u);
                N = hn::IfThenElse(hn::Lt(A, hn::Set(dd, b + eps)), built, A);
            }
        } else {
            const TrV built = hn::Add(hn::Mul(hn::Sub(va, A), t), A);
            N = hn::IfThenElse(hn::Lt(A, hn::Set(dd, a + eps)), built, A);
        }
        if (f != 1.0) {
            const TrV a0 = hn::PromoteTo(dd, hn::DemoteTo(TrDF(), A));
            N = hn::Add(a0, hn::Mul(hn::Sub(N, a0), vf));
        }
        const auto alpha = Kept(hn::Add(hn::Mul(N, level), half));
        const auto pixel = hn::Or(hn::ShiftLeft<24>(alpha), colour);
        hn::StoreU(hn::IfThenElse(hn::RebindMask(du, drawn), pixel, layer), du, dst + i);
    }
    for (; i < n; ++i) {
        const quint32 alpha = (quint32(levels[i]) * (src[i] >> 24) + 127) / 255;
        dst[i] = VLTransferPixel(dst[i], (src[i] & 0x00FFFFFFu) | (alpha << 24), a, b, f);
    }
}
#endif

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLTransferRowKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLTransferRowKernels {
namespace {

using RowRoutine = void (*)(quint32*, const quint32*, const quint8*, int, double, double, double);

// The build this processor runs, chosen once, as for the composition loops.
RowRoutine Chosen()
{
    static const RowRoutine routine = VLSimdChoose<RowRoutine>({VL_SIMD_BUILDS(Row)});
    return routine;
}

} // namespace
} // namespace VLTransferRowKernels

void VLTransferRowPlain(quint32* dst, const quint32* src, const quint8* levels, int n, double a, double b, double f)
{
    for (int i = 0; i < n; ++i) {
        const quint32 alpha = (quint32(levels[i]) * (src[i] >> 24) + 127) / 255;
        dst[i] = VLTransferPixel(dst[i], (src[i] & 0x00FFFFFFu) | (alpha << 24), a, b, f);
    }
}

void VLTransferRow(quint32* dst, const quint32* src, const quint8* levels, int n, double a, double b, double f)
{
    if (const VLTransferRowKernels::RowRoutine routine = VLTransferRowKernels::Chosen())
        routine(dst, src, levels, n, a, b, f);
    else
        VLTransferRowPlain(dst, src, levels, n, a, b, f);
}

#endif // HWY_ONCE
