#pragma once

// The dodge and burn corrections: tables of 256 levels over the colour
// channels, made from an exposure (0 to 1) and a tonal range. For a channel
// value v in 0..1 and the exposure e:
//   weight   Shadows (1 - v)^2, Midtones 4 v (1 - v), Highlights v^2
//   dodge    v + e x weight(v) x (1 - v)
//   burn     v - e x weight(v) x v
// rounded to the nearest level. Alpha is left as it is. docs/image.md
// holds the same formulas.

#include "VLImage.h"

#include <array>

class VLToneCorrectionTable
{
public:
    enum RangeType
    {
        Shadows = 0,
        Midtones = 1,
        Highlights = 2,
    };

    quint8 operator()(int level) const { return m_table[std::size_t(level & 0xFF)]; }
    const std::array<quint8, 256>& Table() const { return m_table; }
    // The range's weight at v (0..1); a range outside the three counts as
    // Highlights.
    static double Weight(int range, double v);

protected:
    std::array<quint8, 256> m_table{};
};

class VLDodgeCorrection : public VLToneCorrectionTable
{
public:
    // exposure is clamped to 0..1.
    VLDodgeCorrection(double exposure, int range);
};

class VLBurnCorrection : public VLToneCorrectionTable
{
public:
    VLBurnCorrection(double exposure, int range);
};

// Applies the correction to the colour of every pixel of the image (rows
// shared on the global pool).
void DodgeBurnBlendFunction(VLImageRGBA32& image, const VLToneCorrectionTable& correction);
// The same over count straight 0xAARRGGBB words in place: on a processor
// with the AVX-512 byte permutes (VBMI) a build of its own, run with the
// other kernels' AVX-512 builds (VL_SIMD_TARGET "AVX3" or none; any other
// choice runs the plain loop), the same bits as DodgeBurnBlendRowPlain.
void DodgeBurnBlendRow(quint32* pixels, int count, const VLToneCorrectionTable& correction);
void DodgeBurnBlendRowPlain(quint32* pixels, int count, const VLToneCorrectionTable& correction);
// Whether DodgeBurnBlendRow runs that build here.
bool DodgeBurnBlendRowHasVectorBuild();
