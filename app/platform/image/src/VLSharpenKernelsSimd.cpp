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
inline quint32 PlainPixel(quint32 c, quint32 l, quint32 r, qint32 side)
{
    const qint32 al = qint32(l >> 24), ar = qint32(r >> 24);
    const auto channel = [&](int shift) {
        const qint32 cc = qint32((c >> shift) & 0xFF);
        const qint32 num =
            side * (al * (cc - qint32((l >> shift) & 0xFF)) + ar * (cc - qint32((r >> shift) & 0xFF))) + 12750;
        const qint32 step = num >= 0 ? num / 25500 : -((-num + 25499) / 25500);
        return quint32(std::min(std::max(cc + step, 0), 255)) << shift;
    };
    return (c & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

bool RowVectors(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
                qint64 side)
{
    if (side > MaxVectorSide)
        return false;
    const ShDU du;
    const ShDI di;
    const ShDF df;
    const int lanes = int(hn::Lanes(du));
    const auto* l = reinterpret_cast<const uint32_t*>(left);
    const auto* c = reinterpret_cast<const uint32_t*>(centre);
    const auto* r = reinterpret_cast<const uint32_t*>(right);
    auto* o = reinterpret_cast<uint32_t*>(out);
    const auto mask = hn::Set(du, 0xFFu);
    const auto vs = hn::Set(di, qint32(side)), half = hn::Set(di, 12750);
    const auto whole = hn::Set(df, 25500.0f);
    const auto top = hn::Set(di, 255);
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        const auto pc = hn::LoadU(du, c + i), pl = hn::LoadU(du, l + i), pr = hn::LoadU(du, r + i);
        const auto al = hn::BitCast(di, hn::ShiftRight<24>(pl)), ar = hn::BitCast(di, hn::ShiftRight<24>(pr));
        auto pixel = hn::And(pc, hn::Set(du, 0xFF000000u));
        for (int shift = 0; shift <= 16; shift += 8) {
            const auto cc = hn::BitCast(di, hn::And(hn::ShiftRightSame(pc, shift), mask));
            const auto lc = hn::BitCast(di, hn::And(hn::ShiftRightSame(pl, shift), mask));
            const auto rc = hn::BitCast(di, hn::And(hn::ShiftRightSame(pr, shift), mask));
            const auto pull = hn::Add(hn::Mul(al, hn::Sub(cc, lc)), hn::Mul(ar, hn::Sub(cc, rc)));
            const auto num = hn::Add(hn::Mul(pull, vs), half);
            const auto step = hn::ConvertTo(di, hn::Floor(hn::Div(hn::ConvertTo(df, num), whole)));
            const auto level = hn::Min(hn::Max(hn::Add(cc, step), hn::Zero(di)), top);
            pixel = hn::Or(pixel, hn::ShiftLeftSame(hn::BitCast(du, level), shift));
        }
        hn::StoreU(pixel, du, o + i);
    }
    for (; i < count; ++i)
        o[i] = PlainPixel(c[i], l[i], r[i], qint32(side));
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

using RowRoutine = bool (*)(const KTRGBA32i*, const KTRGBA32i*, const KTRGBA32i*, KTRGBA32i*, int, qint64);

// The build this processor runs, chosen once, as for the composition loops.
RowRoutine Chosen()
{
    static const RowRoutine routine = VLSimdChoose<RowRoutine>({VL_SIMD_BUILDS(RowVectors)});
    return routine;
}

} // namespace

bool Row(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
         qint64 side)
{
    const RowRoutine routine = Chosen();
    return routine && routine(left, centre, right, out, count, side);
}

} // namespace VLSharpenKernels

#endif // HWY_ONCE
