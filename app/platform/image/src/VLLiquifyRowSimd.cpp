// The vector builds of a liquify row (VLLiquifyRow): one pixel a lane, the
// field's fixed point widened, the plain loop's operations in its order in
// doubles, the new offsets rounded to fixed point as it does (no contraction into
// fused multiply-adds; the clamps as std::clamp's comparisons, so even the
// zeros' signs agree), the pixel weights in 32-bit lanes a channel at a
// time; compiled once per instruction set by Highway from this one source,
// the processor's best one chosen at run time (or the one VL_SIMD_TARGET
// names; "plain" the plain loop).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VLLiquifyRowSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "VLLiquifyRow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#ifndef VL_LIQUIFY_ROW_PIXEL_ONCE
#define VL_LIQUIFY_ROW_PIXEL_ONCE
namespace VLLiquifyRowKernels {
namespace {

// Bilinear sample of the field at (x, y), clamped to the image.
// unit: 2^-bits, the field's unit in pixels.
inline void SampleField(const qint32* field, double unit, int width, int height, double x, double y, double& ox,
                        double& oy)
{
    x = std::clamp(x, 0.0, double(width - 1));
    y = std::clamp(y, 0.0, double(height - 1));
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const auto at = [&](int px, int py) {
        return field + 2 * (std::size_t(py) * std::size_t(width) + std::size_t(px));
    };
    const qint32 *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
    // Each offset in pixels first (exact: a power of two).
    const auto px = [unit](qint32 v) { return double(v) * unit; };
    ox = (px(a[0]) * (1 - fx) + px(b[0]) * fx) * (1 - fy) + (px(c[0]) * (1 - fx) + px(d[0]) * fx) * fy;
    oy = (px(a[1]) * (1 - fx) + px(b[1]) * fx) * (1 - fy) + (px(c[1]) * (1 - fx) + px(d[1]) * fx) * fy;
}

// Bilinear sample of the pixels, colour weighed by alpha, in fixed point:
// corner weights in 1/65536 (products of the 1/256 steps across and down),
// alpha their sum rounded once, each colour the weighed mean rounded half
// up (2 Sc + Sa) / (2 Sa), 0 where no alpha: a transparent corner, whose
// colour is black, lends no colour. Between opaque pixels it is the plain
// bilinear sample bit for bit.
inline quint32 SamplePixels(const quint32* pixels, int width, int height, double x, double y)
{
    // Sources lie within the image (the offsets are clamped so), where the
    // floor is the truncation.
    const double fx0 = x >= 0.0 ? double(int(x)) : std::floor(x);
    const double fy0 = y >= 0.0 ? double(int(y)) : std::floor(y);
    const int x0 = std::clamp(int(fx0), 0, width - 1);
    const int y0 = std::clamp(int(fy0), 0, height - 1);
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const quint64 wx = quint64(std::clamp(x - fx0, 0.0, 1.0) * 256.0 + 0.5);
    const quint64 wy = quint64(std::clamp(y - fy0, 0.0, 1.0) * 256.0 + 0.5);
    const quint32* row0 = pixels + std::size_t(y0) * std::size_t(width);
    const quint32* row1 = pixels + std::size_t(y1) * std::size_t(width);
    const quint32 corner[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
    const quint64 weight[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    quint64 alpha = 0, colour[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const quint64 w = weight[k] * (corner[k] >> 24);
        alpha += w;
        for (int c = 0; c < 3; ++c)
            colour[c] += w * ((corner[k] >> (8 * c)) & 0xFF);
    }
    if (alpha == 0)
        return 0;
    quint32 out = quint32(std::min<quint64>((alpha + 0x8000) >> 16, 255)) << 24;
    for (int c = 0; c < 3; ++c)
        out |= quint32(std::min<quint64>((2 * colour[c] + alpha) / (2 * alpha), 255)) << (8 * c);
    return out;
}

// An offset in pixels to the field's fixed point, to nearest (ties to even).
inline qint32 ToField(double v, double scale)
{
    return qint32(std::nearbyint(v * scale));
}

inline void PlainPixels(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y,
                        int n, const double* mx, const double* my, qint32* next, quint32* out)
{
    const double scale = std::ldexp(1.0, bits), unit = std::ldexp(1.0, -bits);
    for (int i = 0; i < n; ++i, ++x) {
        double ox, oy;
        SampleField(field, unit, width, height, x + mx[i], y + my[i], ox, oy);
        const double nx = std::clamp(mx[i] + ox, -double(x), double(width - 1 - x));
        const double ny = std::clamp(my[i] + oy, -double(y), double(height - 1 - y));
        // Stored rounded; this pass samples the pixels at the offsets
        // before the rounding.
        next[2 * i] = ToField(nx, scale);
        next[2 * i + 1] = ToField(ny, scale);
        out[i] = SamplePixels(pixels, width, height, x + nx, y + ny);
    }
}

// The step offset of pixel (x, y) of the dab's disc.
inline void DabStep(const VLLiquifyDab& dab, int width, int height, int x, int y, double& mx, double& my)
{
    const double dx = x - dab.cx;
    const double dy = y - dab.cy;
    // The caller's pixels lie in the disc; the bound only keeps a stray
    // one inside the table.
    const int entry = std::min(int((dx * dx + dy * dy) * dab.entries / dab.r2), dab.entries - 1);
    const double f = dab.falloff[entry];
    const double s = dab.strength;
    switch (dab.mode) {
    case 0:
        mx = -dab.motionX * f * s;
        my = -dab.motionY * f * s;
        break;
    case 1:
        mx = -dx * f * 0.1 * s;
        my = -dy * f * 0.1 * s;
        break;
    case 2:
        mx = dx * f * 0.1 * s;
        my = dy * f * 0.1 * s;
        break;
    case 3:
        mx = dy * f * 0.5 * s;
        my = -dx * f * 0.5 * s;
        break;
    default:
        mx = -dy * f * 0.5 * s;
        my = dx * f * 0.5 * s;
        break;
    }
    if (dab.edge > 0.0) {
        const double toEdge = std::min({double(x), double(y), double(width - 1 - x), double(height - 1 - y)});
        if (toEdge < dab.edge) {
            const double w = std::max(0.0, toEdge / dab.edge);
            mx *= w;
            my *= w;
        }
    }
}

// A hint only: where the compiler has no prefetch it does nothing.
inline void Prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

inline void PlainDabPixels(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width,
                           int height, int x, int y, int n, qint32* next, quint32* out)
{
    for (int i = 0; i < n; ++i) {
        double mx, my;
        DabStep(dab, width, height, x + i, y, mx, my);
        PlainPixels(field, dab.bits, pixels, width, height, x + i, y, 1, &mx, &my, next + 2 * i, out + i);
    }
}

} // namespace
} // namespace VLLiquifyRowKernels
#endif

HWY_BEFORE_NAMESPACE();
namespace VLLiquifyRowKernels {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Vectors are built only for the x86 sets the choice below lists (the
// plain loop runs for every other target).
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
using LqD = hn::ScalableTag<double>;
using LqDL = hn::RebindToSigned<LqD>;  // int64 lanes, the field's indices
using LqDI = hn::Rebind<int32_t, LqD>; // int32 lanes, one a pixel
using LqDU = hn::Rebind<uint32_t, LqD>;
using LqDW = hn::RebindToUnsigned<LqD>; // 64-bit words, a pixel's offset
using LqV = hn::Vec<LqD>;

// std::clamp(v, lo, hi): lo where v < lo, else hi where hi < v, else v.
HWY_INLINE LqV Clamp(LqV v, LqV lo, LqV hi)
{
    return hn::IfThenElse(hn::Lt(v, lo), lo, hn::IfThenElse(hn::Lt(hi, v), hi, v));
}

HWY_INLINE hn::Vec<LqDU> Channel(hn::Vec<LqDU> p, int shift)
{
    return hn::And(hn::ShiftRightSame(p, shift), hn::Set(LqDU(), 0xFFu));
}

// The row's pixels a vector at a time: steps(i, vx, stepX, stepY) gives
// the step offsets of the vector from pixel i (at columns vx), tail(i)
// does the pixels from i on that fill no vector.
template <class Steps, class Tail>
HWY_INLINE void RowWith(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y,
                        int n, qint32* next, quint32* out, const Steps& steps, const Tail& tail)
{
    const LqD dd;
    const LqDL dl;
    const LqDI di;
    const LqDU du;
    const LqDW dw;
    const int lanes = int(hn::Lanes(dd));
    const LqV zero = hn::Zero(dd), one = hn::Set(dd, 1.0);
    const LqV lastX = hn::Set(dd, double(width - 1)), lastY = hn::Set(dd, double(height - 1));
    const auto lastXi = hn::Set(di, width - 1), lastYi = hn::Set(di, height - 1), onei = hn::Set(di, 1);
    const auto widthi = hn::Set(di, width);
    const LqV vy = hn::Set(dd, double(y));
    const LqV loY = hn::Set(dd, -double(y)), hiY = hn::Set(dd, double(height - 1 - y));
    const LqV scale = hn::Set(dd, 256.0), half = hn::Set(dd, 0.5);
    const auto full = hn::Set(du, 256u), round = hn::Set(du, 0x8000u);
    const LqV unit = hn::Set(dd, std::ldexp(1.0, -bits)), fieldScale = hn::Set(dd, std::ldexp(1.0, bits));
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        const LqV vx = hn::Add(hn::Iota(dd, 0.0), hn::Set(dd, double(x + i))); // exact integers
        LqV stepX, stepY;
        steps(i, vx, stepX, stepY);
        // The field at the moved place.
        const LqV sx = Clamp(hn::Add(vx, stepX), zero, lastX);
        const LqV sy = Clamp(hn::Add(vy, stepY), zero, lastY);
        const auto x0 = hn::DemoteTo(di, sx); // truncation, the place is not negative
        const auto y0 = hn::DemoteTo(di, sy);
        const auto x1 = hn::Min(hn::Add(x0, onei), lastXi);
        const auto y1 = hn::Min(hn::Add(y0, onei), lastYi);
        const LqV fx = hn::Sub(sx, hn::PromoteTo(dd, x0));
        const LqV fy = hn::Sub(sy, hn::PromoteTo(dd, y0));
        const LqV gx = hn::Sub(one, fx), gy = hn::Sub(one, fy);
        const auto r0 = hn::Mul(y0, widthi), r1 = hn::Mul(y1, widthi);
        // A pixel's offset is one 64-bit word, x in its low half (the
        // vectors are built for x86 alone, which is little-endian).
        const auto ia = hn::PromoteTo(dl, hn::Add(r0, x0));
        const auto ib = hn::PromoteTo(dl, hn::Add(r0, x1));
        const auto ic = hn::PromoteTo(dl, hn::Add(r1, x0));
        const auto id = hn::PromoteTo(dl, hn::Add(r1, x1));
        const uint64_t* words = reinterpret_cast<const uint64_t*>(field);
        const auto wa = hn::GatherIndex(dw, words, ia), wb = hn::GatherIndex(dw, words, ib);
        const auto wc = hn::GatherIndex(dw, words, ic), wd = hn::GatherIndex(dw, words, id);
        const auto lowOf = [&](hn::Vec<LqDW> w) {
            return hn::Mul(hn::PromoteTo(dd, hn::BitCast(di, hn::TruncateTo(du, w))), unit);
        };
        const auto highOf = [&](hn::Vec<LqDW> w) {
            return hn::Mul(hn::PromoteTo(dd, hn::BitCast(di, hn::TruncateTo(du, hn::ShiftRight<32>(w)))), unit);
        };
        const LqV ox =
            hn::Add(hn::Mul(hn::Add(hn::Mul(lowOf(wa), gx), hn::Mul(lowOf(wb), fx)), gy),
                    hn::Mul(hn::Add(hn::Mul(lowOf(wc), gx), hn::Mul(lowOf(wd), fx)), fy));
        const LqV oy =
            hn::Add(hn::Mul(hn::Add(hn::Mul(highOf(wa), gx), hn::Mul(highOf(wb), fx)), gy),
                    hn::Mul(hn::Add(hn::Mul(highOf(wc), gx), hn::Mul(highOf(wd), fx)), fy));
        // The new offsets, the source kept in the image, stored rounded to
        // the field's fixed point (the pixels below take them unrounded).
        const LqV nx = Clamp(hn::Add(stepX, ox), hn::Neg(vx), hn::Sub(lastX, vx));
        const LqV ny = Clamp(hn::Add(stepY, oy), loY, hiY);
        const auto fixedX = hn::DemoteTo(di, hn::Round(hn::Mul(nx, fieldScale)));
        const auto fixedY = hn::DemoteTo(di, hn::Round(hn::Mul(ny, fieldScale)));
        const auto bitsX = hn::PromoteTo(dw, hn::BitCast(du, fixedX));
        const auto bitsY = hn::PromoteTo(dw, hn::BitCast(du, fixedY));
        hn::StoreU(hn::Or(bitsX, hn::ShiftLeft<32>(bitsY)), dw, reinterpret_cast<uint64_t*>(next) + i);
        // The pixels at the new source (within the image, where the floor
        // is the plain loop's truncation).
        const LqV px = hn::Add(vx, nx), py = hn::Add(vy, ny);
        const LqV qx = hn::Floor(px), qy = hn::Floor(py);
        const auto u0 = hn::Min(hn::Max(hn::DemoteTo(di, qx), hn::Zero(di)), lastXi);
        const auto v0 = hn::Min(hn::Max(hn::DemoteTo(di, qy), hn::Zero(di)), lastYi);
        const auto u1 = hn::Min(hn::Add(u0, onei), lastXi);
        const auto v1 = hn::Min(hn::Add(v0, onei), lastYi);
        const auto wx =
            hn::BitCast(du, hn::DemoteTo(di, hn::Add(hn::Mul(Clamp(hn::Sub(px, qx), zero, one), scale), half)));
        const auto wy =
            hn::BitCast(du, hn::DemoteTo(di, hn::Add(hn::Mul(Clamp(hn::Sub(py, qy), zero, one), scale), half)));
        const auto s0 = hn::Mul(v0, widthi), s1 = hn::Mul(v1, widthi);
        const auto pa = hn::GatherIndex(du, pixels, hn::Add(s0, u0));
        const auto pb = hn::GatherIndex(du, pixels, hn::Add(s0, u1));
        const auto pc = hn::GatherIndex(du, pixels, hn::Add(s1, u0));
        const auto pd = hn::GatherIndex(du, pixels, hn::Add(s1, u1));
        const auto restX = hn::Sub(full, wx), restY = hn::Sub(full, wy);
        const auto opaqueAlpha = hn::Set(du, 0xFF000000u);
        const auto all = hn::And(hn::And(pa, pb), hn::And(pc, pd));
        hn::Vec<LqDU> pixel;
        if (hn::AllTrue(du, hn::Eq(hn::And(all, opaqueAlpha), opaqueAlpha))) {
            // Four opaque corners in every lane: the plain bilinear sample,
            // which the weighed one equals there.
            pixel = hn::Zero(du);
            for (int shift = 0; shift <= 24; shift += 8) {
                const auto top = hn::Add(hn::Mul(Channel(pa, shift), restX), hn::Mul(Channel(pb, shift), wx));
                const auto bottom = hn::Add(hn::Mul(Channel(pc, shift), restX), hn::Mul(Channel(pd, shift), wx));
                const auto level =
                    hn::ShiftRight<16>(hn::Add(hn::Add(hn::Mul(top, restY), hn::Mul(bottom, wy)), round));
                pixel = hn::Or(pixel, hn::ShiftLeftSame(hn::And(level, hn::Set(du, 0xFFu)), shift));
            }
        } else {
            // SamplePixels' sums: the corners' weights times their alphas
            // (below 2^24), then in doubles, exact, each colour's weighed sum.
            const decltype(pa) corners[4] = {pa, pb, pc, pd};
            const decltype(pa) weights[4] = {hn::Mul(restX, restY), hn::Mul(wx, restY), hn::Mul(restX, wy),
                                             hn::Mul(wx, wy)};
            auto alpha = hn::Zero(du);
            LqV colour[3] = {zero, zero, zero};
            for (int k = 0; k < 4; ++k) {
                const auto w = hn::Mul(weights[k], hn::ShiftRight<24>(corners[k]));
                alpha = hn::Add(alpha, w);
                const LqV wd = hn::PromoteTo(dd, hn::BitCast(di, w));
                for (int c = 0; c < 3; ++c)
                    colour[c] = hn::Add(colour[c],
                                        hn::Mul(wd, hn::PromoteTo(dd, hn::BitCast(di, Channel(corners[k], 8 * c)))));
            }
            const auto drawn = hn::Gt(hn::BitCast(di, alpha), hn::Zero(di));
            const LqV sum = hn::PromoteTo(dd, hn::BitCast(di, alpha));
            // No alpha: a divisor of 1 keeps the lanes finite; they are
            // cleared.
            const LqV twice = hn::Max(hn::Add(sum, sum), one);
            pixel = hn::ShiftLeft<24>(hn::Min(hn::ShiftRight<16>(hn::Add(alpha, round)), hn::Set(du, 0xFFu)));
            for (int c = 0; c < 3; ++c) {
                const LqV mean = hn::Floor(hn::Div(hn::Add(hn::Add(colour[c], colour[c]), sum), twice));
                const auto level = hn::Min(hn::BitCast(du, hn::DemoteTo(di, mean)), hn::Set(du, 0xFFu));
                pixel = hn::Or(pixel, hn::ShiftLeftSame(level, 8 * c));
            }
            pixel = hn::IfThenElseZero(hn::RebindMask(du, drawn), pixel);
        }
        hn::StoreU(pixel, du, out + i);
    }
    tail(i);
}

void Row(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y, int n,
         const double* mx, const double* my, qint32* next, quint32* out)
{
    const LqD dd;
    RowWith(
        field, bits, pixels, width, height, x, y, n, next, out,
        [&](int i, LqV, LqV& stepX, LqV& stepY) {
            stepX = hn::LoadU(dd, mx + i);
            stepY = hn::LoadU(dd, my + i);
        },
        [&](int i) {
            PlainPixels(field, bits, pixels, width, height, x + i, y, n - i, mx + i, my + i, next + 2 * i, out + i);
        });
}

// The steps of DabStep, a vector at a time, each operation in its order.
template <int Mode>
void DabRowOf(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width, int height, int x,
              int y, int n, qint32* next, quint32* out)
{
    const LqD dd;
    const LqDL dl;
    const LqDI di;
    const LqV zero = hn::Zero(dd);
    const LqV cx = hn::Set(dd, dab.cx);
    const double rowDy = y - dab.cy;
    const LqV dy = hn::Set(dd, rowDy), dy2 = hn::Mul(dy, dy);
    const LqV entries = hn::Set(dd, double(dab.entries)), r2 = hn::Set(dd, dab.r2);
    const auto lastEntry = hn::Set(di, dab.entries - 1);
    const LqV s = hn::Set(dd, dab.strength);
    const LqV tenth = hn::Set(dd, 0.1), half = hn::Set(dd, 0.5);
    const LqV moveX = hn::Set(dd, -dab.motionX), moveY = hn::Set(dd, -dab.motionY);
    const LqV edge = hn::Set(dd, dab.edge);
    const LqV vy = hn::Set(dd, double(y));
    const LqV lastX = hn::Set(dd, double(width - 1)), belowY = hn::Set(dd, double(height - 1 - y));
    // A row whose pixels all keep the edge's distance skips the weakening.
    const bool nearEdge = dab.edge > 0.0 && n > 0 &&
                          std::min({double(x), double(y), double(width - x - n), double(height - 1 - y)}) < dab.edge;
    RowWith(
        field, dab.bits, pixels, width, height, x, y, n, next, out,
        [&](int, LqV vx, LqV& mx, LqV& my) {
            const LqV dx = hn::Sub(vx, cx);
            const LqV e = hn::Div(hn::Mul(hn::Add(hn::Mul(dx, dx), dy2), entries), r2);
            const auto entry = hn::Min(hn::DemoteTo(di, e), lastEntry);
            const LqV f = hn::GatherIndex(dd, dab.falloff, hn::PromoteTo(dl, entry));
            if constexpr (Mode == 0) {
                mx = hn::Mul(hn::Mul(moveX, f), s);
                my = hn::Mul(hn::Mul(moveY, f), s);
            } else if constexpr (Mode == 1) {
                mx = hn::Mul(hn::Mul(hn::Mul(hn::Neg(dx), f), tenth), s);
                my = hn::Mul(hn::Mul(hn::Mul(hn::Neg(dy), f), tenth), s);
            } else if constexpr (Mode == 2) {
                mx = hn::Mul(hn::Mul(hn::Mul(dx, f), tenth), s);
                my = hn::Mul(hn::Mul(hn::Mul(dy, f), tenth), s);
            } else if constexpr (Mode == 3) {
                mx = hn::Mul(hn::Mul(hn::Mul(dy, f), half), s);
                my = hn::Mul(hn::Mul(hn::Mul(hn::Neg(dx), f), half), s);
            } else {
                mx = hn::Mul(hn::Mul(hn::Mul(hn::Neg(dy), f), half), s);
                my = hn::Mul(hn::Mul(hn::Mul(dx, f), half), s);
            }
            if (nearEdge) {
                const LqV toEdge = hn::Min(hn::Min(vx, vy), hn::Min(hn::Sub(lastX, vx), belowY));
                const auto near = hn::Lt(toEdge, edge);
                const LqV q = hn::Div(toEdge, edge);
                const LqV w = hn::IfThenElse(hn::Lt(zero, q), q, zero); // std::max(0.0, q)
                mx = hn::IfThenElse(near, hn::Mul(mx, w), mx);
                my = hn::IfThenElse(near, hn::Mul(my, w), my);
            }
        },
        [&](int i) { PlainDabPixels(dab, field, pixels, width, height, x + i, y, n - i, next + 2 * i, out + i); });
}

void DabRow(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width, int height, int x, int y,
            int n, qint32* next, quint32* out)
{
    switch (dab.mode) {
    case 0:
        DabRowOf<0>(dab, field, pixels, width, height, x, y, n, next, out);
        break;
    case 1:
        DabRowOf<1>(dab, field, pixels, width, height, x, y, n, next, out);
        break;
    case 2:
        DabRowOf<2>(dab, field, pixels, width, height, x, y, n, next, out);
        break;
    case 3:
        DabRowOf<3>(dab, field, pixels, width, height, x, y, n, next, out);
        break;
    default:
        DabRowOf<4>(dab, field, pixels, width, height, x, y, n, next, out);
        break;
    }
}
#endif

} // namespace
} // namespace HWY_NAMESPACE
} // namespace VLLiquifyRowKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "VLSimdChoice_p.h"

namespace VLLiquifyRowKernels {
namespace {

using RowRoutine = void (*)(const qint32*, int, const quint32*, int, int, int, int, int, const double*,
                            const double*, qint32*, quint32*);

// The build this processor runs, chosen once, as for the composition loops.
RowRoutine Chosen()
{
    static const RowRoutine routine = VLSimdChoose<RowRoutine>({VL_SIMD_BUILDS(Row)});
    return routine;
}

using DabRowRoutine = void (*)(const VLLiquifyDab&, const qint32*, const quint32*, int, int, int, int, int, qint32*,
                               quint32*);

DabRowRoutine ChosenDab()
{
    static const DabRowRoutine routine = VLSimdChoose<DabRowRoutine>({VL_SIMD_BUILDS(DabRow)});
    return routine;
}

} // namespace
} // namespace VLLiquifyRowKernels

int VLLiquifyFieldBits(int width, int height)
{
    int bits = 0;
    while (bits < 31 && (qint64(1) << bits) < qint64(std::max({width, height, 1})))
        ++bits;
    return std::min(31 - bits, 24);
}

void VLLiquifyRowPlain(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y,
                       int n, const double* mx, const double* my, qint32* next, quint32* out)
{
    VLLiquifyRowKernels::PlainPixels(field, bits, pixels, width, height, x, y, n, mx, my, next, out);
}

void VLLiquifyRow(const qint32* field, int bits, const quint32* pixels, int width, int height, int x, int y, int n,
                  const double* mx, const double* my, qint32* next, quint32* out)
{
    if (const VLLiquifyRowKernels::RowRoutine routine = VLLiquifyRowKernels::Chosen())
        routine(field, bits, pixels, width, height, x, y, n, mx, my, next, out);
    else
        VLLiquifyRowKernels::PlainPixels(field, bits, pixels, width, height, x, y, n, mx, my, next, out);
}

void VLLiquifyDabRowPlain(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width, int height,
                          int x, int y, int n, qint32* next, quint32* out)
{
    VLLiquifyRowKernels::PlainDabPixels(dab, field, pixels, width, height, x, y, n, next, out);
}

void VLLiquifyDabRow(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width, int height, int x,
                     int y, int n, qint32* next, quint32* out)
{
    if (const VLLiquifyRowKernels::DabRowRoutine routine = VLLiquifyRowKernels::ChosenDab())
        routine(dab, field, pixels, width, height, x, y, n, next, out);
    else
        VLLiquifyRowKernels::PlainDabPixels(dab, field, pixels, width, height, x, y, n, next, out);
}

void VLLiquifyDabPrefetch(const VLLiquifyDab& dab, const qint32* field, int width, int height, int x, int y, int n)
{
    // Four offsets a line: every fourth pixel, and the last, its two rows.
    for (int i = 0; i < n; i = i + 4 < n || i == n - 1 ? i + 4 : n - 1) {
        double mx, my;
        VLLiquifyRowKernels::DabStep(dab, width, height, x + i, y, mx, my);
        const double sx = std::clamp(x + i + mx, 0.0, double(width - 1));
        const double sy = std::clamp(y + my, 0.0, double(height - 1));
        const int x0 = int(sx), y0 = int(sy);
        const int y1 = std::min(y0 + 1, height - 1);
        const qint32* a = field + 2 * (std::size_t(y0) * std::size_t(width) + std::size_t(x0));
        const qint32* c = field + 2 * (std::size_t(y1) * std::size_t(width) + std::size_t(x0));
        VLLiquifyRowKernels::Prefetch(a);
        VLLiquifyRowKernels::Prefetch(c);
    }
}

void VLLiquifyDabPrefetchPixels(const VLLiquifyDab& dab, const qint32* field, const quint32* pixels, int width,
                                int height, int x, int y, int n)
{
    const double unit = std::ldexp(1.0, -dab.bits);
    for (int i = 0; i < n; i = i + 4 < n || i == n - 1 ? i + 4 : n - 1) {
        double mx, my;
        VLLiquifyRowKernels::DabStep(dab, width, height, x + i, y, mx, my);
        const int fx = int(std::clamp(x + i + mx + 0.5, 0.0, double(width - 1)));
        const int fy = int(std::clamp(y + my + 0.5, 0.0, double(height - 1)));
        const qint32* o = field + 2 * (std::size_t(fy) * std::size_t(width) + std::size_t(fx));
        const int px = int(std::clamp(x + i + mx + o[0] * unit, 0.0, double(width - 1)));
        const int py = int(std::clamp(y + my + o[1] * unit, 0.0, double(height - 1)));
        const quint32* row0 = pixels + std::size_t(py) * std::size_t(width) + std::size_t(px);
        VLLiquifyRowKernels::Prefetch(row0);
        VLLiquifyRowKernels::Prefetch(py + 1 < height ? row0 + width : row0);
    }
}

#endif // HWY_ONCE
