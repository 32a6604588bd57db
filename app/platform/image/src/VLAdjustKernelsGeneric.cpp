// The plain build of the adjustment row loops (any processor).
#include "VLAdjustKernels_p.h"

#include <algorithm>

namespace VLAdjustKernelsGeneric {
namespace {

inline quint32 AdjSplat(quint32, quint32 c) { return c; }
inline quint32 AdjAnd(quint32 a, quint32 b) { return a & b; }
inline quint32 AdjOr(quint32 a, quint32 b) { return a | b; }
inline quint32 AdjAdd(quint32 a, quint32 b) { return a + b; }
inline quint32 AdjMul(quint32 a, quint32 b) { return a * b; }
inline quint32 AdjMax(quint32 a, quint32 b) { return std::max(a, b); }
inline quint32 AdjMin(quint32 a, quint32 b) { return std::min(a, b); }
template <int N>
inline quint32 AdjShr(quint32 a) { return a >> N; }
template <int N>
inline quint32 AdjShl(quint32 a) { return a << N; }
inline quint32 AdjSelectGe(quint32 a, quint32 b, quint32 yes, quint32 no) { return a >= b ? yes : no; }

#include "VLAdjustFormulas.inc"

void PlainLookup(quint32* pixels, int count, const quint32* tables)
{
    const quint32* red = tables;
    const quint32* green = tables + 256;
    const quint32* blue = tables + 512;
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        pixels[i] = (v & 0xFF000000u) | red[(v >> 16) & 0xFF] | green[(v >> 8) & 0xFF] | blue[v & 0xFF];
    }
}

void PlainThreshold(quint32* pixels, int count, int limit)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = AdjThresholdPixel(pixels[i], quint32(limit));
}

void PlainDesaturate(quint32* pixels, int count)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = AdjDesaturatePixel(pixels[i]);
}

void PlainConvolve(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count, quint8* dst)
{
    for (int e = 0; e < count; ++e) {
        qint32 acc = 8192;
        const qint32* p = src + e;
        for (int k = 0; k < tapCount; ++k)
            acc += qint32(taps[k]) * p[qint64(k) * step];
        dst[e] = quint8(std::clamp(acc >> 14, 0, 255));
    }
}

} // namespace

void FillAdjustTable(VLAdjustRowTable& table)
{
    table.lookup = &PlainLookup;
    table.threshold = &PlainThreshold;
    table.desaturate = &PlainDesaturate;
    table.convolve = &PlainConvolve;
}

} // namespace VLAdjustKernelsGeneric
