#pragma once

// The automatic corrections and the colour temperature as per-channel table
// maps (VLTableTransformation: one dispatched table loop, alpha kept):
// the colour temperature (a black body's colour mixed in at a strength,
// with a green-magenta tint), the white balance (grey world of the channel
// means, or a tone curve pulling highlights down or shadows up), and the
// colour enhancer (levels from the image's histogram thresholds, mixed in
// at an amount). docs/adjustments.md gives the formulas.

#include "KTAdjustmentProcessing.h"
#include "KTColorBalanceTransformation.h"
#include "KTToneTransformations.h"
#include "VLImage.h"

#include <QImage>
#include <QList>

// Each channel scaled by the gain of the temperature's colour against the
// colour of 6500 K (luminance kept), mixed in at strength percent; tint
// -100..100 moves green (negative) or magenta (positive). Temperature
// 1000..40000, strength 0..100, tint -100..100 (clamped).
class KTTemperatureCorrection : public VLTableTransformation
{
public:
    KTTemperatureCorrection();
    KTTemperatureCorrection(int temperature, int strength, int tint);

    void SetData(int temperature, int strength, int tint);
    int Temperature() const { return m_temperature; }
    int Strength() const { return m_strength; }
    int Tint() const { return m_tint; }

    // The sRGB colour of a black body at kelvin (clamped to 1000..40000),
    // its brightest channel 255: the Planckian locus by its cubic
    // approximation in CIE xy, to linear sRGB, normalised, encoded.
    static KTRGBA32i GetTemperatureColor(int kelvin);
    // The same, each channel 0..1 before encoding (linear light).
    static void TemperatureLinear(int kelvin, double rgb[3]);

private:
    int m_temperature = 6500;
    int m_strength = 50;
    int m_tint = 0;
};

// The white balance of an image. Automatic: every channel's gain brings its
// mean to the mean of the three (grey world). Overexposure: v' = v (1 - a v
// / 255); underexposure the mirror image, with a = 0.3 x power / 100. The
// gain or the curve applies at power percent (0..100, clamped); a function
// outside 0..2 changes nothing.
class VLWBTransformation : public VLTableTransformation
{
public:
    enum BalanceFunction
    {
        Automatic = 0,
        Overexposure = 1,
        Underexposure = 2,
    };

    VLWBTransformation();
    VLWBTransformation(const QImage& image, int function, int power);
    VLWBTransformation(const VLImageRGBA32& image, int function, int power);
    // From the channel means (0..255) directly.
    VLWBTransformation(const double means[3], int function, int power);

    int Function() const { return m_function; }
    int Power() const { return m_power; }

private:
    void Build(const double means[3]);

    int m_function = Automatic;
    int m_power = 0;
};

using VLIterativeWBTransformation = KTIterativeAdjustmentTransformation<VLWBTransformation>;
using KTIterativeLevelsTransformation = KTIterativeAdjustmentTransformation<KTLevelsTransformation>;
using KTIterativePhotoFilterTransformation = KTIterativeAdjustmentTransformation<KTPhotoFilterTransformation>;

// Counts pixels into four 256-bin histograms (red, green, blue, luminance
// (30 R + 59 G + 11 B) / 100 as VLRGBHistogram counts it).
class KTHistogrammCalculator
{
public:
    void SetOutput(quint32* red, quint32* green, quint32* blue, quint32* luminance);
    void operator()(const KTRGBA32i& pixel) const
    {
        const quint32 v = pixel.value;
        const int r = int((v >> 16) & 0xFF), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
        ++m_out[0][r];
        ++m_out[1][g];
        ++m_out[2][b];
        ++m_out[3][(30 * r + 59 * g + 11 * b) / 100];
    }
    void AddRow(const KTRGBA32i* pixels, int count) const
    {
        for (int i = 0; i < count; ++i)
            (*this)(pixels[i]);
    }
    // The whole image (absent tiles count nothing), through VLRGBHistogram.
    void AddImage(const VLImageRGBA32& image) const;
    void AddImage(const QImage& image) const;

    // {low, high}: the levels where the running count first reaches 0.5 %
    // and 99.5 % of the total; {0, 255} for an empty histogram.
    static QList<int> Threshold(const quint32* histogram);

private:
    quint32* m_out[4] = {};
};

// Levels mixed with the old value at amount percent (0..100, clamped).
class KTColorEnhancerTransformation : public VLTableTransformation
{
public:
    KTColorEnhancerTransformation();
    void SetLevels(const KTLevelsTransformation& levels);
    void SetAmountData(int amount);
    int Amount() const { return m_amount; }

private:
    void Mix();

    quint8 m_levels[3][256];
    int m_amount = 100;
};

// The enhancer's input levels from the four threshold lists (red, green,
// blue, the luminance reference; index 0 low, 1 high): channel c gets
// (affected (Tc[k] - T4[k]) + 100 T4[k]) / 100, channel 0 (0, 255).
void KTEnhancerInputLevels(const QList<int> thresholds[4], int affected, int inputs[4][2]);
KTColorEnhancerTransformation KTMakeColorEnhancer(const QList<int> thresholds[4], int affected, int amount);

// The automatic levels' input levels of red, green and blue (channels 1 to
// 3; channel 0 (0, 255)) from the channel histograms: the 0.2 % and 99.8 %
// levels, widened to at least 16.
void KTAutoLevelsInputs(const int counts[3][256], qint64 pixels, int inputs[4][2]);
