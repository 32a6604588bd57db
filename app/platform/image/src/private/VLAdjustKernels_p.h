#pragma once

// The row loops of the adjustments that carry their speed: the per-channel
// table map, the threshold, the desaturation, hue and saturation in the HSL
// model and the fixed-point convolution of the separable filters. A plain build (the
// reference) and vector builds of one source per instruction set, chosen by
// the processor at run time like the composition loops (VL_SIMD_TARGET
// forces one by name); every build gives the plain build's bits.

#include "KTHueSaturationTransformation.h"

#include <QtGlobal>

// The averaging tint's row: luminance weights (adding up to 1000), the black
// and white tones' colour channels and the amount (0..255000).
struct VLAverageTintRow
{
    quint32 weights[3];
    quint32 black[3];
    quint32 white[3];
    quint32 amount;
};

// Black and white's encoded weights in fixed point: the entry of level v in
// channel c is (v x mul[c] + round[c]) >> shift[c] (round = 2^(shift - 1),
// shift 1..23, every product below 2^32), the value the weight tables hold.
struct VLFixedGreyRow
{
    quint32 mul[3];
    quint32 round[3];
    int shift[3];
};

struct VLAdjustRowTable
{
    // Pixels 0xAARRGGBB in place. tables: three 256-entry words, red
    // entries already shifted to bits 16..23, green to 8..15, blue 0..7.
    void (*lookup)(quint32* pixels, int count, const quint32* tables);
    // White where 30 R + 59 G + 11 B >= limit (100 x the level), else black.
    void (*threshold)(quint32* pixels, int count, int limit);
    // Grey (max + min) / 2.
    void (*desaturate)(quint32* pixels, int count);
    // Hue, saturation and lightness changed in float HSL, alpha kept; every
    // build computes each step in the same order (no contraction), so all
    // give the plain build's bits.
    void (*hueSaturation)(quint32* pixels, int count, const VLHueSaturationRow& row);
    // Each colour channel c by the pixel's lightness L = (max + min) / 2
    // (truncated): c' = clamp((c x keep + offsets[c][L]) >> 8, 0, 255), the
    // sum held to 0..65535 before the shift; offsets: red, green and blue
    // tables of 256 entries, keep 0..256.
    void (*lightnessMix)(quint32* pixels, int count, const qint32* offsets, qint32 keep);
    // Black and white: sum = weights[R] + weights[256 + G] + weights[512 +
    // B] (three non-negative tables of 256); without an encoding table the
    // grey is min((sum + 32768) >> 16, 255), with one encode[min(sum >> 4,
    // steps - 1)] (steps bytes followed by three bytes of padding, which
    // the vector builds read past the last entry). Alpha kept.
    void (*weightedGrey)(quint32* pixels, int count, const qint32* weights, const quint8* encode, int steps);
    // The encoded black and white with the weights computed, not looked up:
    // sum = the three channels' entries of row, grey min((sum + 32768) >>
    // 16, 255). Alpha kept.
    void (*fixedGrey)(quint32* pixels, int count, const VLFixedGreyRow& row);
    // The averaging tint: light = the weighted sum of the channels, each
    // tone channel (black x (255000 - light) + white x light) / 255000 and
    // each channel out (tone x amount + c x (255000 - amount)) / 255000, both
    // divisions truncating (every term below 2^26). Alpha kept.
    void (*averageTint)(quint32* pixels, int count, const VLAverageTintRow& row);
    // Q14 convolution of channel values: for e in 0..count-1,
    // dst[e] = (8192 + sum over k of taps[k] x src[e + k x step]) >> 14,
    // clamped to 0..255 (signed 32-bit sums).
    void (*convolve)(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count, quint8* dst);
    // The same sums over pixels of four values whose colour weighs by
    // alpha: src holds, per pixel, channel x alpha in elements 0..2 and
    // alpha in element 3 (blue, green, red, alpha), taps are non-negative
    // and sum to 16384, count is a multiple of four. With S the sums of a
    // pixel's four elements, dst's alpha is min((S3 + 8192) >> 14, 255) and
    // each colour the weighed mean rounded half up, (2 Sc + S3) / (2 S3)
    // (at most 255), 0 where S3 is 0: colour stays straight, and
    // transparent pixels lend it nothing.
    void (*convolveWeighted)(const qint32* src, qint64 step, const qint16* taps, int tapCount, int count,
                             quint8* dst);
    // Channel values of count pixels (four elements each, alpha last) made
    // the elements convolveWeighted reads, in place: each colour element
    // times its pixel's alpha.
    void (*weighLanes)(qint32* lanes, int count);
};

// The loops in use, and the plain ones (the tests compare them).
const VLAdjustRowTable& VLAdjustRows();
const VLAdjustRowTable& VLAdjustPlainRows();
const char* VLAdjustBuildName();

namespace VLAdjustKernelsGeneric {
void FillAdjustTable(VLAdjustRowTable& table);
// One pixel of the plain hue and saturation loop.
quint32 HueSaturationPixel(quint32 pixel, const VLHueSaturationRow& row);
}

struct VLAdjustBuild
{
    qint64 target;
    const char* name;
    void (*fill)(VLAdjustRowTable& table);
};
// The vector builds compiled in, best first, and whether this processor
// runs one.
int VLAdjustSimdBuildCount();
VLAdjustBuild VLAdjustSimdBuild(int index);
bool VLAdjustBuildSupported(const VLAdjustBuild& build);
