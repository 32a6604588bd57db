#pragma once

// Colour balance, colorize and the photo filter: maps of a pixel's colour channels by its
// lightness L = (max + min) / 2 of the three channels (truncated, 0..255),
// built once into three 256-entry tables of fixed-point offsets and run by
// one row loop (alpha kept); and black and white, a weighted grey of the
// channels. docs/adjustments.md gives the formulas.

#include "BaseTransformation.h"

#include <algorithm>

// c' = clamp((c x keep + offset[c][L]) >> 8): keep (0..256) the share of the
// old value in 1/256, the offsets in 1/256 with the rounding half included.
class VLLightnessMixTransformation : public VLRowTransformation<VLLightnessMixTransformation>
{
public:
    VLLightnessMixTransformation();

    void Apply(KTRGBA32i& pixel) const;
    // The dispatched loop (the same result as Apply).
    void ProcessRow(KTRGBA32i* pixels, int count) const override;

    qint32 Keep() const { return m_keep; }
    // channel 0 red, 1 green, 2 blue; index the lightness.
    const qint32* Offsets(int channel) const { return m_offsets + 256 * channel; }

protected:
    // Sets channel's entry for lightness l from the real value the map
    // adds (value x 256 + 128, rounded).
    void SetOffset(int channel, int l, double value);

    qint32 m_keep = 256;
    qint32 m_offsets[3 * 256];
};

// Nine shifts (-100..100, clamped), each array ordered shadows, midtones,
// highlights: red moves by the cyan-red shifts, green by the magenta-green
// and blue by the yellow-blue ones, each tone range's shift weighted by its
// curve of the lightness and scaled by 255 / 200.
class KTColorBalanceTransformation : public VLLightnessMixTransformation
{
public:
    KTColorBalanceTransformation(const qint32* cyanRed, const qint32* magentaGreen, const qint32* yellowBlue);
    // The weights of shadows (0), midtones (1) and highlights (2) at a
    // lightness 0..255; the three add up to 1.
    static double ToneWeight(int range, int lightness);
};

// The colour (its hue and saturation; alpha ignored) laid over each pixel's
// lightness, mixed with the pixel at amount percent (0..100, clamped).
class KTColorizeTransformation : public VLLightnessMixTransformation
{
public:
    KTColorizeTransformation(KTRGBA32i colour, int amount);
    // The colour's hue and saturation at lightness l (0..255), each channel
    // 0..255 unrounded: channel 0 red, 1 green, 2 blue.
    static double ColorizedChannel(KTRGBA32i colour, int channel, int l);
};

// The filter colour moved to the pixel's lightness (F + L - L_F, L_F the
// colour's own lightness (max + min) / 2), mixed with the pixel at density
// percent (0..100, clamped): the tint of the filter, the lightness kept.
class KTPhotoFilterTransformation : public VLLightnessMixTransformation
{
public:
    KTPhotoFilterTransformation(KTRGBA32i colour, int density);
};

// Black and white: grey = r R + g G + b B of the encoded channels (rounded,
// clamped to 0..255); with linear on, the same weights on the channels in
// linear light (the sRGB curve both ways). Weights 0..1 (clamped; a NaN is
// 0); alpha kept.
class KTBlackAndWhiteTransformation : public VLRowTransformation<KTBlackAndWhiteTransformation>
{
public:
    KTBlackAndWhiteTransformation(bool linear, float red, float green, float blue);

    void Apply(KTRGBA32i& pixel) const
    {
        if (m_linear)
            ApplyLinear(pixel);
        else
            ApplyEncoded(pixel);
    }
    // The row through the adjustment row loops (vector builds with the
    // pixel operator's bits).
    void ProcessRow(KTRGBA32i* pixels, int count) const override;

    bool IsLinear() const { return m_linear; }
    // The 256 entries of a channel's weight table (0 red, 1 green, 2 blue),
    // as the row loops read them.
    const qint32* WeightTable(int channel) const { return m_weights[std::clamp(channel, 0, 2)]; }

private:
    qint32 Sum(quint32 v) const
    {
        return m_weights[0][(v >> 16) & 0xFF] + m_weights[1][(v >> 8) & 0xFF] + m_weights[2][v & 0xFF];
    }
    static void SetGrey(KTRGBA32i& pixel, quint32 grey)
    {
        pixel.value = (pixel.value & 0xFF000000u) | (grey * 0x010101u);
    }
    void ApplyLinear(KTRGBA32i& pixel) const
    {
        SetGrey(pixel, m_encode[std::min(Sum(pixel.value) >> 4, kEncodeSteps - 1)]);
    }
    void ApplyEncoded(KTRGBA32i& pixel) const
    {
        SetGrey(pixel, quint32(std::min((Sum(pixel.value) + 32768) >> 16, 255)));
    }

    bool m_linear;
    // Linear light in 16384 steps: fine enough that the steep start of the
    // sRGB curve stays within a level.
    static constexpr int kEncodeSteps = 16384;
    // Encoded: weight x v in 1/65536. Linear: weight x the linear value in
    // 1/(16 x 16383), indexing the encoding table after >> 4.
    qint32 m_weights[3][256];
    // Three bytes of padding (zero) after the table: the vector row loops
    // read a word at each entry.
    quint8 m_encode[kEncodeSteps + 3];
    // Encoded: each table entry as (v x mul + round) >> shift, whole numbers
    // the row loops compute instead of looking them up; used only when
    // every entry of the tables was found to be that value.
    bool m_fixed = false;
    quint32 m_fixedMul[3] = {};
    quint32 m_fixedRound[3] = {};
    int m_fixedShift[3] = {};
};
