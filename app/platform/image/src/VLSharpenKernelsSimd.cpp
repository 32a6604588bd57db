// The vector builds of Sharpen's row loop (see VLSharpenKernels_p.h),
// compiled once per instruction set by Highway from this one source.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLSharpenKernelsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "private/VLSharpenKernels_p.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace VLSharpenKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Built only for the x86 sets the choice below lists; every other target
// (the scalar one, or the emulated vectors a compiler may add) runs the
// plain loops.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
using ShDU = hn::ScalableTag<uint32_t>;
using ShDI = hn::RebindToSigned<ShDU>;
using ShDF = hn::RebindToFloat<ShDU>;

// The scalar form, for the pixels past the last whole vector.
inline quint32 PlainPixel(quint32 c, quint32 l, quint32 r, qint32 centre, qint32 side)
{
    const auto channel = [&](int shift) {
        const qint32 num =
            qint32((c >> shift) & 0xFF) * centre - qint32(((l >> shift) & 0xFF) + ((r >> shift) & 0xFF)) * side + 50;
        return std::min<quint32>(quint32(std::max(num, 0)) / 100u, 255u) << shift;
    };
    return (c & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

bool RowVectors(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
                qint32 centreTap, qint32 sideTap)
{
    const ShDU du;
    const ShDI di;
    const ShDF df;
    const int lanes = int(hn::Lanes(du));
    const auto* l = reinterpret_cast<const uint32_t*>(left);
    const auto* c = reinterpret_cast<const uint32_t*>(centre);
    const auto* r = reinterpret_cast<const uint32_t*>(right);
    auto* o = reinterpret_cast<uint32_t*>(out);
    const auto mask = hn::Set(du, 0xFFu);
    const auto vc = hn::Set(di, centreTap), vs = hn::Set(di, sideTap), fifty = hn::Set(di, 50);
    const auto twentyFive = hn::Set(df, 25.0f);
    const auto top = hn::Set(di, 255);
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        const auto pc = hn::LoadU(du, c + i), pl = hn::LoadU(du, l + i), pr = hn::LoadU(du, r + i);
        auto pixel = hn::And(pc, hn::Set(du, 0xFF000000u));
        for (int shift = 0; shift <= 16; shift += 8) {
            const auto cc = hn::BitCast(di, hn::And(hn::ShiftRightSame(pc, shift), mask));
            const auto sides = hn::BitCast(di, hn::Add(hn::And(hn::ShiftRightSame(pl, shift), mask),
                                                       hn::And(hn::ShiftRightSame(pr, shift), mask)));
            const auto num = hn::Max(hn::Add(hn::Sub(hn::Mul(cc, vc), hn::Mul(sides, vs)), fifty), hn::Zero(di));
            // num / 100 as (num / 4) / 25: below 2^24 the quarter is exact in a
            // float, and its quotient by 25 lies at least 1/25 from the next
            // whole number unless it is one.
            const auto quarter = hn::ConvertTo(df, hn::ShiftRight<2>(num));
            const auto level = hn::Min(hn::ConvertTo(di, hn::Div(quarter, twentyFive)), top);
            pixel = hn::Or(pixel, hn::ShiftLeftSame(hn::BitCast(du, level), shift));
        }
        hn::StoreU(pixel, du, o + i);
    }
    for (; i < count; ++i)
        o[i] = PlainPixel(c[i], l[i], r[i], centreTap, sideTap);
    return true;
}
#endif

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLSharpenKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLSharpenKernels {
namespace {

using RowRoutine = bool (*)(const KTRGBA32i*, const KTRGBA32i*, const KTRGBA32i*, KTRGBA32i*, int, qint32, qint32);

// The build this processor runs, chosen once, as for the composition loops.
RowRoutine Chosen()
{
    static const RowRoutine routine = VLSimdChoose<RowRoutine>({VL_SIMD_BUILDS(RowVectors)});
    return routine;
}

} // namespace

bool Row(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
         qint32 centreTap, qint32 sideTap)
{
    const RowRoutine routine = Chosen();
    return routine && routine(left, centre, right, out, count, centreTap, sideTap);
}

} // namespace VLSharpenKernels

#endif // HWY_ONCE
