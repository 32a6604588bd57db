// The vector builds of the premultiplied box window's loops, compiled once
// per instruction set by Highway from this one source (see
// VLBoxWindowKernels_p.h).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLBoxWindowKernelsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "private/VLBoxWindowKernels_p.h"

#include <algorithm>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace VLBoxWindowKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Built only for the x86 sets the choice below lists; every other target
// (the scalar one, or the emulated vectors a compiler may add) runs the
// plain loops.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
using WinD = hn::FixedTag<int32_t, 4>;
using WinDB = hn::FixedTag<uint8_t, 4>;
using WinDD = hn::FixedTag<double, 2>;
using WinDI2 = hn::FixedTag<int32_t, 2>;
using WinV = hn::Vec<WinD>;

// A pixel's premultiplied terms: blue, green and red times alpha, alpha.
HWY_INLINE WinV Terms(const KTRGBA32i& p)
{
    const WinD d;
    const WinV v = hn::PromoteTo(d, hn::LoadU(WinDB(), reinterpret_cast<const uint8_t*>(&p)));
    const auto isAlpha = hn::Eq(hn::Iota(d, 0), hn::Set(d, 3));
    return hn::IfThenElse(isAlpha, v, hn::Mul(v, hn::Broadcast<3>(v)));
}

// StorePremulSums: the average alpha and the straight colour, each
// double(sum) x factor + 0.5 truncated and kept to 255; no alpha, no pixel.
HWY_INLINE void Store(WinV sums, int alpha, const Window& w, KTRGBA32i* out)
{
    if (alpha <= 0) {
        out->value = 0;
        return;
    }
    const WinD d;
    const double inverse = w.reciprocals[alpha];
#if HWY_TARGET != HWY_SSE4
    // The four doubles in one vector.
    const hn::FixedTag<double, 4> d4;
    const auto isAlpha = hn::Eq(hn::Iota(d4, 0.0), hn::Set(d4, 3.0));
    const auto factors = hn::IfThenElse(isAlpha, hn::Set(d4, w.inverseCount), hn::Set(d4, inverse));
    const auto all = hn::Add(hn::Mul(hn::PromoteTo(d4, sums), factors), hn::Set(d4, 0.5));
    const WinV levels = hn::Min(hn::DemoteTo(d, all), hn::Set(d, 255));
    hn::StoreU(hn::DemoteTo(WinDB(), levels), WinDB(), reinterpret_cast<uint8_t*>(out));
#else
    const WinDD dd;
    const WinDI2 di2;
    const auto half = hn::Set(dd, 0.5);
    const auto low = hn::PromoteTo(dd, hn::LowerHalf(sums));  // blue, green
    const auto high = hn::PromoteTo(dd, hn::UpperHalf(hn::Half<WinD>(), sums)); // red, alpha
    const auto lowFactor = hn::Set(dd, inverse);
    const auto highFactor = hn::InterleaveLower(dd, hn::Set(dd, inverse), hn::Set(dd, w.inverseCount));
    const auto lowLevels = hn::DemoteTo(di2, hn::Add(hn::Mul(low, lowFactor), half));
    const auto highLevels = hn::DemoteTo(di2, hn::Add(hn::Mul(high, highFactor), half));
    const WinV levels = hn::Min(hn::Combine(d, highLevels, lowLevels), hn::Set(d, 255));
    hn::StoreU(hn::DemoteTo(WinDB(), levels), WinDB(), reinterpret_cast<uint8_t*>(out));
#endif
}

bool Line(const KTRGBA32i* input, KTRGBA32i* output, const Window& w)
{
    const WinD d;
    WinV sums = hn::Zero(d);
    int alpha = 0;
    for (int i = -w.radius; i <= w.radius; ++i) {
        const KTRGBA32i& p = input[std::clamp(w.first + i, w.start, w.end) - w.start];
        sums = hn::Add(sums, Terms(p));
        alpha += int(p.value >> 24);
    }
    Store(sums, alpha, w, output);
    int k = 1;
    for (int x = w.first + 1; x <= w.last; ++x, ++k) {
        const KTRGBA32i& leaving = input[std::max(x - w.radius - 1, w.start) - w.start];
        const KTRGBA32i& entering = input[std::min(x + w.radius, w.end) - w.start];
        sums = hn::Add(hn::Sub(sums, Terms(leaving)), Terms(entering));
        alpha += int(entering.value >> 24) - int(leaving.value >> 24);
        Store(sums, alpha, w, output + k);
    }
    return true;
}

bool Columns(const KTRGBA32i* band, int width, KTRGBA32i* output, const Window& w, int32_t* sums)
{
    const WinD d;
    const std::size_t columns = std::size_t(width);
    std::fill(sums, sums + columns * 4, 0);
    for (int i = -w.radius; i <= w.radius; ++i) {
        const KTRGBA32i* row = band + std::size_t(std::clamp(w.first + i, w.start, w.end) - w.start) * columns;
        for (std::size_t c = 0; c < columns; ++c)
            hn::StoreU(hn::Add(hn::LoadU(d, sums + 4 * c), Terms(row[c])), d, sums + 4 * c);
    }
    for (std::size_t c = 0; c < columns; ++c)
        Store(hn::LoadU(d, sums + 4 * c), sums[4 * c + 3], w, output + c);
    std::size_t k = 1;
    for (int x = w.first + 1; x <= w.last; ++x, ++k) {
        const KTRGBA32i* leaving = band + std::size_t(std::max(x - w.radius - 1, w.start) - w.start) * columns;
        const KTRGBA32i* entering = band + std::size_t(std::min(x + w.radius, w.end) - w.start) * columns;
        KTRGBA32i* out = output + k * columns;
        for (std::size_t c = 0; c < columns; ++c) {
            const WinV next =
                hn::Add(hn::Sub(hn::LoadU(d, sums + 4 * c), Terms(leaving[c])), Terms(entering[c]));
            hn::StoreU(next, d, sums + 4 * c);
            Store(next, sums[4 * c + 3], w, out + c);
        }
    }
    return true;
}
#endif

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLBoxWindowKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLBoxWindowKernels {
namespace {

struct Routines
{
    bool (*line)(const KTRGBA32i*, KTRGBA32i*, const Window&);
    bool (*columns)(const KTRGBA32i*, int, KTRGBA32i*, const Window&, int32_t*);
};

// The build this processor runs, chosen once: the best it supports, or the
// one VL_SIMD_TARGET names, as for the composition loops ("plain" and a
// build the processor lacks run the plain loops).
const Routines& Chosen()
{
    static const Routines routines = VLSimdChoose<Routines>({
        VL_SIMD_BUILD_AVX3({&N_AVX3::Line, &N_AVX3::Columns})
        VL_SIMD_BUILD_AVX2({&N_AVX2::Line, &N_AVX2::Columns})
        VL_SIMD_BUILD_SSE4({&N_SSE4::Line, &N_SSE4::Columns})
    });
    return routines;
}

} // namespace

bool PremulLine(const KTRGBA32i* input, KTRGBA32i* output, const Window& window)
{
    const Routines& routines = Chosen();
    return routines.line && window.reciprocals && routines.line(input, output, window);
}

bool PremulColumns(const KTRGBA32i* band, int width, KTRGBA32i* output, const Window& window,
                   std::vector<int32_t>& sums)
{
    const Routines& routines = Chosen();
    if (!routines.line || !window.reciprocals)
        return false;
    sums.resize(std::size_t(width) * 4);
    return routines.columns(band, width, output, window, sums.data());
}

} // namespace VLBoxWindowKernels

#endif // HWY_ONCE
