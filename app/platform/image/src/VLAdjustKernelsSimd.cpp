// The vector builds of the adjustment row loops: the formulas of the plain
// loops (VLAdjustFormulas.inc) on whole vectors of pixels, compiled once per
// instruction set by Highway from this one source. Integer arithmetic only,
// so every build gives the plain loop's bits. Everything of one build lives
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

} // namespace

void FillAdjustTable(VLAdjustRowTable& t)
{
    t.lookup = &VectorLookup;
    t.threshold = &VectorThreshold;
    t.desaturate = &VectorDesaturate;
    t.convolve = &VectorConvolve;
}

} // namespace HWY_NAMESPACE
} // namespace VLAdjustKernelsSimd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace {

const VLAdjustBuild* AdjustBuildList(int* count)
{
    // Best first; only the x86 sets are listed (elsewhere the plain loops
    // run).
    static const VLAdjustBuild builds[] = {
#if HWY_ARCH_X86
#if HWY_TARGETS & HWY_AVX3
        {HWY_AVX3, "AVX3", &VLAdjustKernelsSimd::N_AVX3::FillAdjustTable},
#endif
#if HWY_TARGETS & HWY_AVX2
        {HWY_AVX2, "AVX2", &VLAdjustKernelsSimd::N_AVX2::FillAdjustTable},
#endif
#if HWY_TARGETS & HWY_SSE4
        {HWY_SSE4, "SSE4", &VLAdjustKernelsSimd::N_SSE4::FillAdjustTable},
#endif
#endif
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
