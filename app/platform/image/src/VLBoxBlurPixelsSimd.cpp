// The vector build of BoxBlurStraightPixels (the plain loops' formulas,
// every result the same integer), compiled once per instruction set by
// Highway from this one source; the processor's best one runs (or the one
// VL_SIMD_TARGET names). The premultiplied channels stay four ints a pixel
// in storage order, so every 128-bit block of a vector holds one pixel.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLBoxBlurPixelsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLBoxBlurPixels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace VLBoxBlurKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using BoxDI = hn::ScalableTag<int32_t>;
using BoxDF = hn::RebindToFloat<BoxDI>;
using BoxDB = hn::Rebind<uint8_t, BoxDI>;
using BoxV = hn::Vec<BoxDI>;

// The scalar forms, for the pixels past the last whole vector.
inline int PremultipliedLevel(int v, int a)
{
    return (v * a + 127) / 255;
}

inline int StraightLevel(int v, int a)
{
    return a ? std::min(255, (std::min(v, 255) * 255 + a / 2) / a) : 0;
}

// x / 255 for x of [0, 65535): (x + 1 + x / 256) / 256.
HWY_INLINE BoxV Div255(BoxV x)
{
    const BoxDI di;
    return hn::ShiftRight<8>(hn::Add(hn::Add(x, hn::Set(di, 1)), hn::ShiftRight<8>(x)));
}

// The mean of a sum of taps, rounded: (sum + taps / 2) / taps as
// (x x ceil(2^16 / taps)) / 2^16, the same quotient as the plain loops'
// 32-bit form for sums of at most 255 x taps with taps up to 15.
HWY_INLINE BoxV Mean(BoxV sum, BoxV half, BoxV reciprocal)
{
    return hn::ShiftRight<16>(hn::Mul(hn::Add(sum, half), reciprocal));
}

#if HWY_TARGET == HWY_SCALAR
// One lane holds no pixel: the plain loops.
void BlurVectors(quint32* pixels, int width, int height, int reach, int32_t*, int32_t*, int32_t*, int32_t*)
{
    VLBoxBlurPixelsPlain::BoxBlurStraightPixels(pixels, width, height, reach);
}
#else
void BlurVectors(quint32* pixels, int width, int height, int reach, int32_t* values, int32_t* rows, int32_t* line,
                 int32_t* sums)
{
    const BoxDI di;
    const BoxDF df;
    const BoxDB db;
    const int lanes = int(hn::Lanes(di));
    const int pixelsPerVector = lanes / 4;
    const std::size_t stride = std::size_t(width) * 4;
    const auto isAlpha = hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3));
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    const int taps = 2 * reach + 1;
    const BoxV half = hn::Set(di, taps / 2);
    const BoxV reciprocal = hn::Set(di, int32_t(((1 << 16) + taps - 1) / taps));
    const std::size_t pixelStep = std::size_t(pixelsPerVector) * 4;

    // Along the rows, a row at a time while it is at hand: the row
    // premultiplied (four ints a pixel) into the line with its ends
    // repeated, then the sums of taps slid a vector at a time (what enters
    // the window of the vector's pixels added, what leaves taken away; a
    // vector's last lanes may run past the row into the next, which that
    // row writes again, or into the padding).
    for (int y = 0; y < height; ++y) {
        const std::size_t first = std::size_t(y) * std::size_t(width);
        int32_t* middle = line + std::size_t(reach) * 4;
        int x = 0;
        for (; x + pixelsPerVector <= width; x += pixelsPerVector) {
            const BoxV v = hn::PromoteTo(di, hn::LoadU(db, bytes + (first + std::size_t(x)) * 4));
            const BoxV a = hn::Broadcast<3>(v);
            const BoxV premultiplied = Div255(hn::Add(hn::Mul(v, a), hn::Set(di, 127)));
            hn::StoreU(hn::IfThenElse(isAlpha, v, premultiplied), di, middle + std::size_t(x) * 4);
        }
        for (; x < width; ++x) {
            const quint32 p = pixels[first + std::size_t(x)];
            const int a = int(p >> 24);
            for (int c = 0; c < 3; ++c)
                middle[std::size_t(x) * 4 + std::size_t(c)] = PremultipliedLevel(int((p >> (8 * c)) & 0xFF), a);
            middle[std::size_t(x) * 4 + 3] = a;
        }
        for (int p = 0; p < reach; ++p) {
            std::copy(middle, middle + 4, line + std::size_t(p) * 4);
            std::copy(middle + stride - 4, middle + stride, middle + stride + std::size_t(p) * 4);
        }
        int32_t* to = rows + std::size_t(y) * stride;
        BoxV sum = hn::LoadU(di, line);
        for (int t = 1; t < taps; ++t)
            sum = hn::Add(sum, hn::LoadU(di, line + std::size_t(t) * 4));
        for (std::size_t k = 0;; k += pixelStep) {
            hn::StoreU(Mean(sum, half, reciprocal), di, to + k);
            if (k + pixelStep >= stride)
                break;
            for (int j = 0; j < pixelsPerVector; ++j) {
                const std::size_t at = k + std::size_t(j) * 4;
                sum = hn::Sub(hn::Add(sum, hn::LoadU(di, line + at + std::size_t(taps) * 4)), hn::LoadU(di, line + at));
            }
        }
    }
    // Down the columns: every column's running sum over the window of rows;
    // each output row made straight again while it is at hand: v x 255 / a
    // as a float quotient, whose integer part is the integer quotient's for
    // every level pair.
    const auto row = [&](int y) { return rows + std::size_t(std::clamp(y, 0, height - 1)) * stride; };
    std::fill(sums, sums + stride + std::size_t(lanes), 0);
    for (int r = -reach; r <= reach; ++r) {
        const int32_t* source = row(r);
        for (std::size_t k = 0; k < stride; k += std::size_t(lanes))
            hn::StoreU(hn::Add(hn::LoadU(di, sums + k), hn::LoadU(di, source + k)), di, sums + k);
    }
    auto* outBytes = reinterpret_cast<uint8_t*>(pixels);
    int32_t* out = values;
    for (int y = 0; y < height; ++y) {
        const bool more = y + 1 < height;
        const int32_t* enter = row(y + reach + 1);
        const int32_t* leave = row(y - reach);
        for (std::size_t k = 0; k < stride; k += std::size_t(lanes)) {
            const BoxV sum = hn::LoadU(di, sums + k);
            hn::StoreU(Mean(sum, half, reciprocal), di, out + k);
            if (more)
                hn::StoreU(hn::Sub(hn::Add(sum, hn::LoadU(di, enter + k)), hn::LoadU(di, leave + k)), di, sums + k);
        }
        const std::size_t first = std::size_t(y) * std::size_t(width);
        int x = 0;
        for (; x + pixelsPerVector <= width; x += pixelsPerVector) {
            const BoxV v = hn::LoadU(di, out + std::size_t(x) * 4);
            const BoxV a = hn::Broadcast<3>(v);
            uint8_t* to = outBytes + (first + std::size_t(x)) * 4;
            // Opaque pixels keep their levels: (v x 255 + 127) / 255 is v.
            if (hn::AllTrue(di, hn::Eq(a, hn::Set(di, 255)))) {
                hn::StoreU(hn::DemoteTo(db, hn::Min(v, hn::Set(di, 255))), db, to);
                continue;
            }
            const BoxV xs = hn::Add(hn::Mul(hn::Min(v, hn::Set(di, 255)), hn::Set(di, 255)), hn::ShiftRight<1>(a));
            const auto some = hn::Gt(a, hn::Zero(di));
            const BoxV q = hn::ConvertTo(
                di, hn::Div(hn::ConvertTo(df, xs), hn::ConvertTo(df, hn::IfThenElse(some, a, hn::Set(di, 1)))));
            const BoxV straight = hn::IfThenElseZero(some, hn::Min(q, hn::Set(di, 255)));
            hn::StoreU(hn::DemoteTo(db, hn::IfThenElse(isAlpha, v, straight)), db, to);
        }
        for (; x < width; ++x) {
            const int a = out[std::size_t(x) * 4 + 3];
            quint32 p = quint32(a) << 24;
            for (int c = 0; c < 3; ++c)
                p |= quint32(StraightLevel(out[std::size_t(x) * 4 + std::size_t(c)], a)) << (8 * c);
            pixels[first + std::size_t(x)] = p;
        }
    }
}
#endif

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLBoxBlurKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLBoxBlurKernels {
namespace {

using BlurRoutine = void (*)(quint32*, int, int, int, int32_t*, int32_t*, int32_t*, int32_t*);

// The build this processor runs, chosen once: the best it supports, or the
// one VL_SIMD_TARGET names, as for the composition loops (a build the
// processor lacks runs the baseline build; "plain" the plain loops).
BlurRoutine Chosen()
{
    static const BlurRoutine routine =
        VLSimdChoose<BlurRoutine>({VL_SIMD_BUILDS(BlurVectors)}, nullptr, &HWY_STATIC_DISPATCH(BlurVectors));
    return routine;
}

} // namespace
} // namespace VLBoxBlurKernels

void BoxBlurStraightPixels(quint32* pixels, int width, int height, int reach)
{
    if (reach <= 0 || width <= 0 || height <= 0)
        return;
    const VLBoxBlurKernels::BlurRoutine routine = VLBoxBlurKernels::Chosen();
    // The vector means hold for windows of up to 15 taps.
    if (!routine || reach > 7) {
        VLBoxBlurPixelsPlain::BoxBlurStraightPixels(pixels, width, height, reach);
        return;
    }
    // Buffers kept between calls, one set a thread, each with a vector's
    // room (at most 16 ints) past its end.
    constexpr std::size_t room = 16;
    thread_local std::vector<int32_t> values;
    thread_local std::vector<int32_t> rows;
    thread_local std::vector<int32_t> line;
    thread_local std::vector<int32_t> sums;
    const std::size_t ints = std::size_t(width) * std::size_t(height) * 4 + room;
    values.resize(std::size_t(width) * 4 + room);
    rows.resize(ints);
    line.resize((std::size_t(width) + 2 * std::size_t(reach)) * 4 + room + std::size_t(2 * reach) * 4);
    sums.resize(std::size_t(width) * 4 + room);
    routine(pixels, width, height, reach, values.data(), rows.data(), line.data(), sums.data());
}

#endif // HWY_ONCE
