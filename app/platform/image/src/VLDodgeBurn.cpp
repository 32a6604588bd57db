/*
 * Lightens or darkens the colour bytes of 32-bit pixels through a 256-entry table, so the
 * floating-point work is finished before the first pixel is touched. The correction constructors
 * fill the table; DodgeBurnBlendFunction copies each image row into a scratch buffer, has
 * DodgeBurnBlendRow replace its bytes and writes the row back. A row runs through either a plain
 * loop or an AVX-512 routine, picked on first use. Both read the same table and leave alpha as it
 * was.
 */
#include "VLDodgeBurn.h"

#include "VLParallel.h"
#include "private/VLSimdChoice_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VL_DODGE_BYTE_PERMUTES 1
#endif

namespace {

template <class F> void FillTable(std::array<quint8, 256>& table, F corrected)
{
    for (int level = 0; level < 256; ++level) {
        const double v = level / 255.0;
        // Rounding to the nearest level keeps an unchanged value on its own level, and the clamp
        // comes before the cast because quint8 would wrap.
        table[std::size_t(level)] = quint8(std::clamp(std::lround(corrected(v) * 255.0), 0L, 255L));
    }
}

} // namespace

// For v from 0 to 1 the weight stays within 0 to 1: it peaks at black for Shadows, at 0.5 for
// Midtones and at white for any other range value.
double VLToneCorrectionTable::Weight(int range, double v)
{
    switch (range) {
    case Shadows:
        return (1.0 - v) * (1.0 - v);
    case Midtones:
        return 4.0 * v * (1.0 - v);
    default:
        return v * v;
    }
}

VLDodgeCorrection::VLDodgeCorrection(double exposure, int range)
{
    // Clamping would let a NaN through, so a value that is not finite becomes 0, which makes the
    // table an identity.
    const double e = std::isfinite(exposure) ? std::clamp(exposure, 0.0, 1.0) : 0.0;
    // The factor 1 - v keeps the result at or below white. With exposure 0.5 and Midtones, level
    // 51 is v = 0.2 with weight 0.64, giving 0.2 + 0.5 * 0.64 * 0.8 = 0.456, level 116.
    FillTable(m_table, [&](double v) { return v + e * Weight(range, v) * (1.0 - v); });
}

VLBurnCorrection::VLBurnCorrection(double exposure, int range)
{
    const double e = std::isfinite(exposure) ? std::clamp(exposure, 0.0, 1.0) : 0.0;
    // Scaling by v keeps the result from going below black: the same level 51 gives 0.2 - 0.5 *
    // 0.64 * 0.2 = 0.136, level 35.
    FillTable(m_table, [&](double v) { return v - e * Weight(range, v) * v; });
}

void DodgeBurnBlendRowPlain(quint32* pixels, int count, const VLToneCorrectionTable& correction)
{
    const std::array<quint8, 256>& table = correction.Table();
    for (int i = 0; i < count; ++i) {
        const quint32 p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | (quint32(table[(p >> 16) & 0xFF]) << 16) |
                    (quint32(table[(p >> 8) & 0xFF]) << 8) | quint32(table[p & 0xFF]);
    }
}

#ifdef VL_DODGE_BYTE_PERMUTES
namespace {

// The 256-entry table in four registers, looked up 64 bytes at a time by
// the byte permutes (no gathers): two permutes over the halves of the
// table, the index's top bit picking between them, the alpha bytes kept.
#define VL_BYTE_PERMUTES_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Sixteen pixels looked up where the source lies; lanes outside the mask
// are neither read nor written.
VL_BYTE_PERMUTES_TARGET inline void LookUpLanes(quint32* at, __mmask16 lanes, const quint8* table)
{
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    const __m512i v = _mm512_maskz_loadu_epi32(lanes, at);
    // Each permute uses the low seven bits of an index byte. Byte 200 has low bits 72, so the
    // second permute reads t3[8], which is table[200].
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
    const __m512i looked = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
    // The alpha bytes (every fourth) stay as they were.
    _mm512_mask_storeu_epi32(at, lanes, _mm512_mask_blend_epi8(__mmask64(0x8888888888888888ull), looked, v));
}

VL_BYTE_PERMUTES_TARGET void BytePermuteRow(quint32* pixels, int count, const VLToneCorrectionTable& correction)
{
    const quint8* table = correction.Table().data();
    int i = 0;
    for (; i + 16 <= count; i += 16)
        LookUpLanes(pixels + i, __mmask16(0xFFFF), table);
    // Between 1 and 15 pixels remain here; three of them give the mask 0b111.
    if (i < count)
        LookUpLanes(pixels + i, __mmask16((1u << (count - i)) - 1u), table);
}

using RowRoutine = void (*)(quint32*, int, const VLToneCorrectionTable&);

RowRoutine ChosenRow()
{
    // It goes with the AVX-512 builds of the other kernels (VL_SIMD_TARGET
    // "AVX3" or none); any other choice runs the plain loop.
    const QByteArray forced = VLSimdForcedTarget();
    if (!forced.isEmpty() && forced != "AVX3")
        return nullptr;
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return &BytePermuteRow;
    return nullptr;
}

} // namespace
#endif

bool DodgeBurnBlendRowHasVectorBuild()
{
#ifdef VL_DODGE_BYTE_PERMUTES
    static const RowRoutine routine = ChosenRow();
    return routine != nullptr;
#else
    return false;
#endif
}

void DodgeBurnBlendRow(quint32* pixels, int count, const VLToneCorrectionTable& correction)
{
#ifdef VL_DODGE_BYTE_PERMUTES
    // C++ runs this initialiser once even when several threads arrive together, so rows can be
    // blended in parallel.
    static const RowRoutine routine = ChosenRow();
    if (routine) {
        routine(pixels, count, correction);
        return;
    }
#endif
    DodgeBurnBlendRowPlain(pixels, count, correction);
}

void DodgeBurnBlendFunction(VLImageRGBA32& image, const VLToneCorrectionTable& correction)
{
    const int width = image.Width();
    VLParallelFor(image.Height(), [&](int y) {
        // Each thread keeps its own buffer, whose capacity is reused from row to row.
        thread_local std::vector<KTRGBA32i> row;
        row.resize(std::size_t(width));
        const int bytes = width * int(sizeof(KTRGBA32i));
        image.ReadLine(y, 0, row.data(), bytes);
        static_assert(sizeof(KTRGBA32i) == sizeof(quint32), "a pixel is one word");
        DodgeBurnBlendRow(reinterpret_cast<quint32*>(row.data()), width, correction);
        image.WriteLine(y, 0, row.data(), bytes);
    });
}
