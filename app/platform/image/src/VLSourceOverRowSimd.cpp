// The vector builds of VLSourceOverRow, one pixel a lane, compiled once per
// instruction set by Highway from this one source; every build gives the
// plain loop's bits: the divisions by 255 as (x + 1 + x / 256) / 256 (x
// below 2^16), the one by 65025 as a float quotient put right by one
// integer check either way, the one by the alpha as a float quotient (the
// channel's quotient stays below 256, so its integer part is exact).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLSourceOverRowSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLSourceOverRow.h"

#include <algorithm>

// Once, though Highway includes this file once a build.
#ifndef VL_SOURCE_OVER_PLAIN_PIXEL
#define VL_SOURCE_OVER_PLAIN_PIXEL
namespace {

// The plain form of one pixel.
inline quint32 OverAtLevel(quint32 under, quint32 colour, int k)
{
    const int sa = int((colour >> 24) * quint32(k) + 32512) / 65025;
    if (sa >= 255)
        return colour;
    if (sa <= 0)
        return under;
    const int ua = int(under >> 24);
    const int rest = (ua * (255 - sa) + 127) / 255;
    const int outA = sa + rest;
    if (outA <= 0)
        return 0u;
    quint32 out = quint32(outA) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = int((colour >> shift) & 0xFF);
        const int u = int((under >> shift) & 0xFF);
        out |= quint32(std::min(255, (s * sa + u * rest + outA / 2) / outA)) << shift;
    }
    return out;
}

} // namespace
#endif

HWY_BEFORE_NAMESPACE();
namespace VLSourceOverKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Vectors are built only for the x86 sets the choice below lists (the
// plain loop runs for every other target).
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
using SoDI = hn::ScalableTag<int32_t>;
using SoDU = hn::RebindToUnsigned<SoDI>;
using SoDF = hn::RebindToFloat<SoDI>;
using SoDB = hn::Rebind<uint8_t, SoDI>;

HWY_INLINE hn::Vec<SoDI> Div255(hn::Vec<SoDI> x)
{
    const SoDI di;
    return hn::ShiftRight<8>(hn::Add(hn::Add(x, hn::Set(di, 1)), hn::ShiftRight<8>(x)));
}

void Row(quint32* row, const quint32* colour, const quint8* coverage, int count, int level)
{
    const SoDI di;
    const SoDU du;
    const SoDF df;
    const int lanes = int(hn::Lanes(di));
    const auto byte = hn::Set(di, 0xFF);
    const auto full = hn::Set(di, 255);
    const auto square = hn::Set(di, 65025);
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        const auto c = hn::PromoteTo(di, hn::LoadU(SoDB(), coverage + i));
        // Nothing covered: the row stays.
        if (hn::AllTrue(di, hn::Eq(c, hn::Zero(di))))
            continue;
        const auto under = hn::BitCast(di, hn::LoadU(du, row + i));
        const auto source = hn::BitCast(di, hn::LoadU(du, colour + i));
        const auto k = hn::Mul(c, hn::Set(di, level));
        const auto x = hn::Add(hn::Mul(hn::BitCast(di, hn::ShiftRight<24>(hn::BitCast(du, source))), k),
                               hn::Set(di, 32512));
        auto sa = hn::ConvertTo(di, hn::Mul(hn::ConvertTo(df, x), hn::Set(df, 1.0f / 65025.0f)));
        sa = hn::IfThenElse(hn::Gt(hn::Mul(sa, square), x), hn::Sub(sa, hn::Set(di, 1)), sa);
        sa = hn::IfThenElse(hn::Gt(hn::Add(x, hn::Set(di, 1)), hn::Mul(hn::Add(sa, hn::Set(di, 1)), square)),
                            hn::Add(sa, hn::Set(di, 1)), sa);
        // Laid at full strength (inside a hard dab): the colour itself.
        if (hn::AllTrue(di, hn::Gt(sa, hn::Set(di, 254)))) {
            hn::StoreU(hn::BitCast(du, source), du, row + i);
            continue;
        }
        const auto ua = hn::BitCast(di, hn::ShiftRight<24>(hn::BitCast(du, under)));
        const auto partial = hn::Min(hn::Max(sa, hn::Zero(di)), full);
        const auto rest = Div255(hn::Add(hn::Mul(ua, hn::Sub(full, partial)), hn::Set(di, 127)));
        const auto outA = hn::Add(partial, rest);
        const auto some = hn::Gt(outA, hn::Zero(di));
        const auto divisor = hn::ConvertTo(df, hn::IfThenElse(some, outA, hn::Set(di, 1)));
        const auto halfA = hn::ShiftRight<1>(outA);
        auto laid = hn::ShiftLeft<24>(outA);
        for (int shift = 0; shift < 24; shift += 8) {
            const auto s = hn::And(hn::ShiftRightSame(source, shift), byte);
            const auto u = hn::And(hn::ShiftRightSame(under, shift), byte);
            const auto num = hn::Add(hn::Add(hn::Mul(s, partial), hn::Mul(u, rest)), halfA);
            const auto q = hn::Min(hn::ConvertTo(di, hn::Div(hn::ConvertTo(df, num), divisor)), full);
            laid = hn::Or(laid, hn::ShiftLeftSame(q, shift));
        }
        laid = hn::IfThenElseZero(some, laid);
        // At 255 or more the colour; at 0 (or no coverage) the row's pixel.
        auto out = hn::IfThenElse(hn::Gt(sa, hn::Set(di, 254)), source, laid);
        out = hn::IfThenElse(hn::Gt(hn::Set(di, 1), sa), under, out);
        out = hn::IfThenElse(hn::Eq(c, hn::Zero(di)), under, out);
        hn::StoreU(hn::BitCast(du, out), du, row + i);
    }
    for (; i < count; ++i)
        if (coverage[i])
            row[i] = OverAtLevel(row[i], colour[i], coverage[i] * level);
}
#endif

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLSourceOverKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLSourceOverKernels {
namespace {

using RowRoutine = void (*)(quint32*, const quint32*, const quint8*, int, int);

// The build this processor runs, chosen once, as for the composition loops.
RowRoutine Chosen()
{
    static const RowRoutine routine = VLSimdChoose<RowRoutine>({VL_SIMD_BUILDS(Row)});
    return routine;
}

} // namespace
} // namespace VLSourceOverKernels

void VLSourceOverRowPlain(quint32* row, const quint32* colour, const quint8* coverage, int count, int level)
{
    for (int i = 0; i < count; ++i)
        if (coverage[i])
            row[i] = OverAtLevel(row[i], colour[i], coverage[i] * level);
}

void VLSourceOverRow(quint32* row, const quint32* colour, const quint8* coverage, int count, int level)
{
    if (const VLSourceOverKernels::RowRoutine routine = VLSourceOverKernels::Chosen())
        routine(row, colour, coverage, count, level);
    else
        VLSourceOverRowPlain(row, colour, coverage, count, level);
}

#endif // HWY_ONCE
