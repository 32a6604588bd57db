/*
 * Builds 256-entry channel tables for colour temperature, white balance and a levels-based
 * enhancer, and takes the histogram measures such corrections start from. The floating-point work
 * is done when settings change. Each fill of m_tables ends with UpdateWords, and a new setter must
 * keep that order. Threshold returns low and high pairs in the form KTEnhancerInputLevels reads;
 * the ranges that gives become the levels the enhancer mixes with the unchanged values.
 */
#include "KTAutoCorrections.h"

#include "VLParallel.h"
#include "VLRGBHistogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

double EncodeSRGB(double l)
{
    // Values outside 0..1 are clipped first, which also keeps the result within 0..1 for the
    // conversion to bytes.
    l = std::clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

// Luminance weights of linear sRGB.
constexpr double kLuma[3] = {0.2126, 0.7152, 0.0722};

} // namespace

// ---- colour temperature -----------------------------------------------------

void KTTemperatureCorrection::TemperatureLinear(int kelvin, double rgb[3])
{
    // The clamp also keeps t above zero for the division below.
    const double t = std::clamp(kelvin, 1000, 40000);
    // The Planckian locus in CIE 1931 xy, cubic in 1/T (1667..25000 K, the
    // outer segments carried on beyond).
    const double u = 1e3 / t, u2 = u * u, u3 = u2 * u;
    double x;
    if (t <= 4000)
        x = -0.2661239 * u3 - 0.2343589 * u2 + 0.8776956 * u + 0.179910;
    else
        x = -3.0258469 * u3 + 2.1070379 * u2 + 0.2226347 * u + 0.240390;
    const double x2 = x * x, x3 = x2 * x;
    double y;
    if (t <= 2222)
        y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
    else if (t <= 4000)
        y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
    else
        y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    // Luminance is fixed at 1, so only the chromaticity counts; the matrix then leads from XYZ to
    // linear sRGB.
    const double X = x / y, Y = 1.0, Z = (1.0 - x - y) / y;
    double r = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
    double g = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
    double b = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
    // A colour outside the sRGB gamut has a negative channel, as blue has at 1000 K, and is cut to
    // zero.
    r = std::max(r, 0.0);
    g = std::max(g, 0.0);
    b = std::max(b, 0.0);
    // Scaling by the largest channel makes it exactly 1; the tiny floor rules out a division by
    // zero.
    const double top = std::max({r, g, b, 1e-12});
    rgb[0] = r / top;
    rgb[1] = g / top;
    rgb[2] = b / top;
}

KTRGBA32i KTTemperatureCorrection::GetTemperatureColor(int kelvin)
{
    double rgb[3];
    TemperatureLinear(kelvin, rgb);
    auto channel = [](double l) { return int(std::lround(EncodeSRGB(l) * 255.0)); };
    return KTRGBA32i(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), 255);
}

KTTemperatureCorrection::KTTemperatureCorrection()
{
    SetData(6500, 50, 0);
}

KTTemperatureCorrection::KTTemperatureCorrection(int temperature, int strength, int tint)
{
    SetData(temperature, strength, tint);
}

void KTTemperatureCorrection::SetData(int temperature, int strength, int tint)
{
    m_temperature = std::clamp(temperature, 1000, 40000);
    m_strength = std::clamp(strength, 0, 100);
    m_tint = std::clamp(tint, -100, 100);
    double colour[3], white[3], gains[3];
    TemperatureLinear(m_temperature, colour);
    // Gains are measured against 6500 K, so that temperature with tint 0 leaves every value as it
    // was at any strength.
    TemperatureLinear(6500, white);
    double luma = 0;
    for (int c = 0; c < 3; ++c) {
        gains[c] = colour[c] / white[c];
        luma += kLuma[c] * gains[c];
    }
    // Tint: green by up to 20 % (less for magenta, more for green).
    const double tintGain = 1.0 - 0.2 * m_tint / 100.0;
    const double s = m_strength / 100.0;
    for (int c = 0; c < 3; ++c) {
        // Dividing by luma makes the luminance-weighted mean of the gains 1, so the colour shifts
        // without an overall gain in brightness. Strength then blends between 1 and that gain.
        double gain = 1.0 + s * (gains[c] / luma - 1.0);
        // Tint is not scaled by strength: tint 50 multiplies green by 0.9 even at strength 0, and
        // tint -100 by 1.2.
        if (c == 1)
            gain *= tintGain;
        for (int v = 0; v < 256; ++v)
            m_tables[c][v] = RoundToByte(v * gain);
    }
    UpdateWords();
}

// ---- white balance ------------------------------------------------------------

namespace {

// The channel means of a layer image from the channel sums, whole numbers
// added tile row by tile row on the pool: the very means the histogram
// gives (its sums of level x count are the same whole numbers, exact in a
// double), without its four counters a pixel.
void ChannelMeans(const VLImageRGBA32& image, double means[3])
{
    constexpr int kTileRows = VLImageRGBA32::TileHeight;
    const int width = image.Width();
    const int height = image.Height();
    // Rounded up so that a partial last tile row gets its band: 300 rows in tiles of 128 make 3
    // bands.
    const int bands = (height + kTileRows - 1) / kTileRows;
    std::vector<std::array<quint64, 3>> sums(std::size_t(std::max(bands, 0)));
    // Each band writes only its own slot of sums, so the tasks need no lock.
    VLParallelFor(bands, [&](int band) {
        std::array<quint64, 3> total{};
        const int last = std::min(height, (band + 1) * kTileRows);
        for (int y = band * kTileRows; y < last; ++y) {
            for (int x = 0; x < width;) {
                int run = 0;
                // An absent tile adds zeros.
                if (const KTRGBA32i* p = image.ConstRow(x, y, &run)) {
                    // A run is at most a row: its sums stay within 32 bits.
                    quint32 r = 0, g = 0, b = 0;
                    for (int i = 0; i < run; ++i) {
                        const quint32 v = p[i].value;
                        r += (v >> 16) & 0xFFu;
                        g += (v >> 8) & 0xFFu;
                        b += v & 0xFFu;
                    }
                    total[0] += r;
                    total[1] += g;
                    total[2] += b;
                }
                // The run length is needed for absent tiles too, since it alone moves x forward.
                x += run;
            }
        }
        sums[std::size_t(band)] = total;
    });
    const int pixels = width * height;
    for (int c = 0; c < 3; ++c) {
        quint64 sum = 0;
        for (const std::array<quint64, 3>& band : sums)
            sum += band[std::size_t(c)];
        means[c] = pixels > 0 ? double(sum) / pixels : 0.0;
    }
}

// Serves the other image types, such as QImage; for VLImageRGBA32 the plain function above is the
// better match.
template <class Image>
void ChannelMeans(const Image& image, double means[3])
{
    const VLRGBHistogram histogram = VLRGBHistogram::Count(image);
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int v = 0; v < 256; ++v)
            sum += double(v) * histogram.counts[c][v];
        means[c] = histogram.pixels > 0 ? sum / histogram.pixels : 0.0;
    }
}

} // namespace

VLWBTransformation::VLWBTransformation()
{
    // Equal means give each channel a gain of 1, whatever the power.
    const double grey[3] = {128, 128, 128};
    Build(grey);
}

VLWBTransformation::VLWBTransformation(const QImage& image, int function, int power)
    : m_function(function), m_power(std::clamp(power, 0, 100))
{
    double means[3];
    ChannelMeans(image, means);
    Build(means);
}

VLWBTransformation::VLWBTransformation(const VLImageRGBA32& image, int function, int power)
    : m_function(function), m_power(std::clamp(power, 0, 100))
{
    double means[3];
    ChannelMeans(image, means);
    Build(means);
}

VLWBTransformation::VLWBTransformation(const double means[3], int function, int power)
    : m_function(function), m_power(std::clamp(power, 0, 100))
{
    Build(means);
}

void VLWBTransformation::Build(const double means[3])
{
    // m_function and m_power must be set before this runs, which the constructors' initialiser
    // lists see to.
    const double p = m_power / 100.0;
    const double a = 0.3 * p;
    const double grey = (means[0] + means[1] + means[2]) / 3.0;
    for (int c = 0; c < 3; ++c) {
        // Power blends between no change and full balance. Means of 100, 120 and 140 have grey
        // 120, so red's gain is 1.2 at power 100 and 1.1 at 50. A channel with a mean of 0.5 or
        // less is left alone, which avoids huge gains and a division by zero.
        const double gain = means[c] > 0.5 ? 1.0 + p * (grey / means[c] - 1.0) : 1.0;
        for (int v = 0; v < 256; ++v) {
            double out = v;
            switch (m_function) {
            case Automatic:
                out = v * gain;
                break;
            case Overexposure:
                // Darkens bright values most: at power 100, 128 becomes 109 while 0 stays. The
                // factor never falls below 0.7, so the curve keeps rising.
                out = v * (1.0 - a * v / 255.0);
                break;
            case Underexposure:
                // The mirror image of the curve above: at power 100, 127 becomes 146 while 255
                // stays.
                out = 255.0 - (255.0 - v) * (1.0 - a * (255.0 - v) / 255.0);
                break;
            default:
                // An unknown function leaves out at v, an identity table.
                break;
            }
            m_tables[c][v] = RoundToByte(out);
        }
    }
    UpdateWords();
}

// ---- histograms and the colour enhancer -------------------------------------------

void KTHistogrammCalculator::SetOutput(quint32* red, quint32* green, quint32* blue, quint32* luminance)
{
    // Only the pointers are kept, so the four arrays of 256 counters belong to the caller and must
    // outlive the AddImage calls.
    m_out[0] = red;
    m_out[1] = green;
    m_out[2] = blue;
    m_out[3] = luminance;
}

namespace {

// Counts are added to what the arrays hold, so several images can accumulate; the caller clears
// them beforehand.
void AddCounts(const VLRGBHistogram& histogram, quint32* const out[4])
{
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v)
            out[c][v] += quint32(histogram.counts[c][v]);
}

} // namespace

void KTHistogrammCalculator::AddImage(const VLImageRGBA32& image) const
{
    AddCounts(VLRGBHistogram::Count(image), m_out);
}

void KTHistogrammCalculator::AddImage(const QImage& image) const
{
    AddCounts(VLRGBHistogram::Count(image), m_out);
}

QList<int> KTHistogrammCalculator::Threshold(const quint32* histogram)
{
    quint64 total = 0;
    for (int v = 0; v < 256; ++v)
        total += histogram[v];
    // An empty histogram gives the full range, which changes nothing when used as levels.
    if (total == 0)
        return {0, 255};
    int low = 0, high = 255;
    quint64 sum = 0;
    bool lowFound = false;
    for (int v = 0; v < 256; ++v) {
        // With 1000 counts, low is the first level where the running sum reaches 5 and high the
        // first where it reaches 995. An image of a single level gives that level for both.
        sum += histogram[v];
        // sum / total >= 0.5 % and >= 99.5 %, in integers.
        if (!lowFound && sum * 1000 >= total * 5) {
            low = v;
            lowFound = true;
        }
        if (sum * 1000 >= total * 995) {
            high = v;
            break;
        }
    }
    return {low, high};
}

KTColorEnhancerTransformation::KTColorEnhancerTransformation()
{
    // With identity levels the mix returns v at any amount, so a new enhancer changes nothing.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            m_levels[c][v] = quint8(v);
    Mix();
}

void KTColorEnhancerTransformation::SetLevels(const KTLevelsTransformation& levels)
{
    for (int c = 0; c < 3; ++c)
        std::copy(levels.Table(c), levels.Table(c) + 256, m_levels[c]);
    Mix();
}

void KTColorEnhancerTransformation::SetAmountData(int amount)
{
    // Levels and amount are stored separately and Mix starts afresh from both, so the two setters
    // may be called in either order and repeatedly.
    m_amount = std::clamp(amount, 0, 100);
    Mix();
}

void KTColorEnhancerTransformation::Mix()
{
    // The 50 rounds to nearest: v 100 with level 140 at amount 25 gives (7500 + 3500 + 50) / 100 =
    // 110.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            m_tables[c][v] = quint8((v * (100 - m_amount) + m_levels[c][v] * m_amount + 50) / 100);
    UpdateWords();
}

void KTEnhancerInputLevels(const QList<int> thresholds[4], int affected, int inputs[4][2])
{
    // Entry 0 stays at full range; entries 1 to 3 take the channels' own ranges.
    inputs[0][0] = 0;
    inputs[0][1] = 255;
    for (int c = 1; c <= 3; ++c)
        for (int k = 0; k < 2; ++k) {
            // A list too short for the index falls back to 0 or 255.
            const qint32 own = thresholds[c - 1].value(k, k == 0 ? 0 : 255);
            const qint32 reference = thresholds[3].value(k, k == 0 ? 0 : 255);
            // At affected 100 the channel's own threshold is used, at 0 the shared reference from
            // the fourth list. Own 20 and reference 40 at 50 give (-1000 + 4000) / 100 = 30.
            inputs[c][k] = (affected * (own - reference) + reference * 100) / 100;
        }
}

KTColorEnhancerTransformation KTMakeColorEnhancer(const QList<int> thresholds[4], int affected, int amount)
{
    int inputs[4][2];
    KTEnhancerInputLevels(thresholds, affected, inputs);
    // Outputs and gammas are neutral, so only the input ranges shape the levels.
    const int outputs[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gammas[4] = {1.0, 1.0, 1.0, 1.0};
    KTColorEnhancerTransformation enhancer;
    enhancer.SetLevels(KTLevelsTransformation(inputs, outputs, gammas, 100));
    enhancer.SetAmountData(amount);
    return enhancer;
}

void KTAutoLevelsInputs(const int counts[3][256], qint64 pixels, int inputs[4][2])
{
    inputs[0][0] = 0;
    inputs[0][1] = 255;
    const double n = double(pixels);
    for (int c = 0; c < 3; ++c) {
        int lowest = -1, highest = -1;
        for (int v = 0; v < 256; ++v)
            if (counts[c][v] > 0) {
                if (lowest < 0)
                    lowest = v;
                highest = v;
            }
        // A channel without counts starts at 0..0 and is widened to 0..16 below.
        if (lowest < 0)
            lowest = highest = 0;
        int low = lowest, high = highest;
        double sum = 0;
        // With no pixels the loop is skipped, so the range stays at the lowest and highest levels
        // found.
        for (int v = lowest; v <= highest && n > 0; ++v) {
            sum += counts[c][v];
            const double f = sum / n;
            // low ends on the last level whose running share is still under 0.2 %, even if that
            // level is empty. With 1000 pixels, one at level 5 and the rest from 20 up, low
            // becomes 19.
            if (f < 0.002)
                low = v;
            if (f >= 0.998) {
                high = v;
                break;
            }
        }
        // A narrow range is widened to 16 levels around its middle, so that a nearly flat channel
        // is not stretched to extremes. 100..100 becomes 92..108; 250..250 would end at 258, so it
        // becomes 239..255.
        if (high - low < 16) {
            const int m = (low + high) / 2;
            low = std::max(m - 8, 0);
            high = low + 16;
            if (high > 255) {
                low = 239;
                high = 255;
            }
        }
        inputs[c + 1][0] = low;
        inputs[c + 1][1] = high;
    }
}
