/*
 * Checks the colour balance, colourise, photo filter and black-and-white transformations against
 * floating-point formulas written out here, with one level of tolerance. The tests share no state:
 * each builds the same spread of packed pixels and walks it in strides. Two of the transformations
 * run on a common row kernel, and there the plain loop is the link: it is compared with the pixel
 * operator, and each supported vector build is then compared with it bit for bit. What the
 * formulas show for single pixels therefore carries over to whole rows.
 */
#include <KTColorBalanceTransformation.h>

#include "VLAdjustKernels_p.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A step of 11 thins the 2^24 colours to about 1.5 million, and being odd it still brings every
// value of the low byte. Alpha comes from a hash of the colour, so it varies from pixel to pixel
// and the checks that it stays have something to catch.
std::vector<quint32> ColourCube()
{
    std::vector<quint32> cube;
    for (quint32 c = 0; c < (1u << 24); c += 11)
        cube.push_back(((c * 0x9E3779B1u) & 0xFF000000u) | c);
    return cube;
}

// The middle of the largest and smallest channel, cut down to a whole level: pure red gives 255 /
// 2 = 127.
int Lightness(quint32 v)
{
    const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

// Channels count from the top of the colour: 0 is red, 1 green, 2 blue.
int Channel(quint32 v, int c)
{
    return int((v >> (16 - 8 * c)) & 0xFF);
}

// The documented weights: shadows max(0, 1 - 2l), midtones 1 - |2l - 1|,
// highlights max(0, 2l - 1) of l = L / 255.
double Weight(int range, int lightness)
{
    // The three weights add up to 1 at every lightness. At 51, l is 0.2 and they are 0.6, 0.4 and
    // 0.
    const double l = lightness / 255.0;
    const double w[3] = {std::max(0.0, 1.0 - 2.0 * l), 1.0 - std::fabs(2.0 * l - 1.0), std::max(0.0, 2.0 * l - 1.0)};
    return w[range];
}

} // namespace

// Each channel moves by its axis' shifts weighted by the tone curves of the
// pixel's lightness, x 255 / 200, within one level of the real formula;
// alpha stays, and shifts beyond 100 count as 100.
TEST(KTColorBalanceTransformation, ShiftsFollowTheToneCurvesOfTheLightness)
{
    // Each array holds one axis in the order shadows, midtones, highlights, the order in which
    // Weight counts its ranges.
    const qint32 cyanRed[3] = {100, -25, 40};
    const qint32 magentaGreen[3] = {-100, 60, 0};
    const qint32 yellowBlue[3] = {10, 0, -70};
    const qint32* axes[3] = {cyanRed, magentaGreen, yellowBlue};
    const KTColorBalanceTransformation t(cyanRed, magentaGreen, yellowBlue);
    // Differs from cyanRed only in the 400, which has to act as 100; the two transformations must
    // then agree bit for bit.
    const qint32 tooFar[3] = {400, -25, 40};
    const KTColorBalanceTransformation clamped(tooFar, magentaGreen, yellowBlue);
    const std::vector<quint32> cube = ColourCube();
    for (std::size_t i = 0; i < cube.size(); i += 37) {
        KTRGBA32i pixel = cube[i];
        t.Apply(pixel);
        KTRGBA32i other = cube[i];
        clamped.Apply(other);
        ASSERT_EQ(pixel.value, other.value);
        ASSERT_EQ(pixel.value >> 24, cube[i] >> 24);
        // The lightness is that of the pixel before the change and is shared by its three
        // channels.
        const int l = Lightness(cube[i]);
        for (int c = 0; c < 3; ++c) {
            // At lightness 51 the red shift is 100 x 0.6 - 25 x 0.4 = 50, which moves the channel
            // by 50 x 255 / 200 = 63.75 levels.
            double shift = 0.0;
            for (int range = 0; range < 3; ++range)
                shift += axes[c][range] * Weight(range, l);
            const double expected = std::clamp(Channel(cube[i], c) + shift * 255.0 / 200.0, 0.0, 255.0);
            ASSERT_NEAR(Channel(pixel.value, c), expected, 1.0) << std::hex << cube[i] << " channel " << c;
        }
    }
    const qint32 zero[3] = {0, 0, 0};
    const KTColorBalanceTransformation identity(zero, zero, zero);
    for (std::size_t i = 0; i < cube.size(); i += 101) {
        KTRGBA32i pixel = cube[i];
        identity.Apply(pixel);
        // Zero shifts must return each pixel exactly, without the one level of slack allowed
        // above.
        ASSERT_EQ(pixel.value, cube[i]);
    }
}

// The colour's hue and saturation at the pixel's lightness, mixed with the
// pixel at the amount (clamped to 0..100), within one level of the real
// formula; alpha stays.
TEST(KTColorBalanceTransformation, ColorizeLaysTheColourOverTheLightness)
{
    const std::vector<quint32> cube = ColourCube();
    // The last number is the amount in force after clamping: 250 acts as 100 and -5 as 0, which
    // leaves the pixel alone.
    const struct
    {
        QColor colour;
        int amount;
        int used;
    } cases[] = {{QColor(255, 210, 255), 25, 25}, {QColor(30, 120, 200), 100, 100}, {QColor(200, 50, 10), 60, 60},
                 {QColor(128, 128, 128), 80, 80}, {QColor(0, 255, 0), 250, 100},    {QColor(0, 255, 0), -5, 0}};
    for (const auto& c : cases) {
        const KTColorizeTransformation t(KTRGBA32i(c.colour.rgba()), c.amount);
        for (std::size_t i = 0; i < cube.size(); i += 53) {
            KTRGBA32i pixel = cube[i];
            t.Apply(pixel);
            ASSERT_EQ(pixel.value >> 24, cube[i] >> 24);
            // QColor gives a grey the hue -1, which fromHslF does not accept, so it is raised to
            // 0. The saturation of a grey is 0, so that hue has no effect.
            const QColor over = QColor::fromHslF(std::max(0.0, c.colour.hslHueF()), c.colour.hslSaturationF(),
                                                 Lightness(cube[i]) / 255.0);
            const double overs[3] = {over.redF() * 255.0, over.greenF() * 255.0, over.blueF() * 255.0};
            for (int ch = 0; ch < 3; ++ch) {
                const double a = c.used / 100.0;
                const double expected = Channel(cube[i], ch) * (1.0 - a) + overs[ch] * a;
                ASSERT_NEAR(Channel(pixel.value, ch), expected, 1.0)
                    << std::hex << cube[i] << std::dec << " amount " << c.amount << " channel " << ch;
            }
        }
    }
}

// Every vector build gives the plain loop's bits at every row length, and the
// dispatched row is the pixel operator.
TEST(KTColorBalanceTransformation, EveryBuildGivesThePlainLoopsBits)
{
    const std::vector<quint32> cube = ColourCube();
    const qint32 cyanRed[3] = {100, -100, 50}, magentaGreen[3] = {-60, 30, 100}, yellowBlue[3] = {0, -100, 100};
    const KTColorBalanceTransformation balance(cyanRed, magentaGreen, yellowBlue);
    const KTColorizeTransformation colorize(KTRGBA32i(0xFF3366CCu), 70);
    // Both are reached through their common base, which supplies the offsets and the keep factor
    // the row kernel reads.
    const VLLightnessMixTransformation* settings[] = {&balance, &colorize};
    for (const VLLightnessMixTransformation* t : settings) {
        std::vector<quint32> expected = cube;
        // The kernel works in place, so every run starts from a new copy of the cube.
        VLAdjustPlainRows().lightnessMix(expected.data(), int(expected.size()), t->Offsets(0), t->Keep());
        // Ties the plain loop to the pixel operator on a sample of the pixels. Without this the
        // builds could agree with each other and still differ from Apply.
        for (std::size_t i = 0; i < expected.size(); i += 613) {
            KTRGBA32i pixel = cube[i];
            t->Apply(pixel);
            ASSERT_EQ(pixel.value, expected[i]);
        }
        for (int b = 0; b < VLAdjustSimdBuildCount(); ++b) {
            const VLAdjustBuild build = VLAdjustSimdBuild(b);
            // A build the processor lacks the instructions for must be skipped before its
            // functions are called.
            if (!VLAdjustBuildSupported(build))
                continue;
            VLAdjustRowTable table;
            build.fill(table);
            std::vector<quint32> out = cube;
            table.lightnessMix(out.data(), int(out.size()), t->Offsets(0), t->Keep());
            ASSERT_TRUE(out == expected) << build.name;
            // The short rows cover lengths that do not fill whole vectors, where the leftover
            // pixels are handled. Each vector holds exactly count pixels, and the start at 1000 is
            // matched in the expected row.
            for (int count = 1; count <= 40; ++count) {
                std::vector<quint32> part(cube.begin() + 1000, cube.begin() + 1000 + count);
                table.lightnessMix(part.data(), count, t->Offsets(0), t->Keep());
                ASSERT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + 1000)) << build.name << count;
            }
        }
        std::vector<quint32> dispatched(cube.begin(), cube.begin() + 5000);
        // Goes through the build chosen at run time. The cast relies on KTRGBA32i having the
        // layout of the packed 32-bit value.
        t->ProcessRow(reinterpret_cast<KTRGBA32i*>(dispatched.data()), int(dispatched.size()));
        ASSERT_TRUE(std::equal(dispatched.begin(), dispatched.end(), expected.begin()));
    }
}

// The filter colour at the pixel's lightness, mixed at the density (clamped
// to 0..100), within one level of the real formula; alpha stays.
TEST(KTColorBalanceTransformation, PhotoFilterTintsAtTheDensity)
{
    const std::vector<quint32> cube = ColourCube();
    // As above, the last number is the density after clamping: 180 acts as 100 and -10 as 0.
    const struct
    {
        quint32 colour;
        int density;
        int used;
    } cases[] = {{0xFFEBB113u, 50, 50}, {0xFF00C1B1u, 100, 100}, {0xFF1D35EAu, 25, 25}, {0xFFFF0000u, 180, 100},
                 {0xFF808080u, -10, 0}};
    for (const auto& c : cases) {
        const KTPhotoFilterTransformation t(KTRGBA32i(c.colour), c.density);
        const int f[3] = {Channel(c.colour, 0), Channel(c.colour, 1), Channel(c.colour, 2)};
        // The filter's own lightness, kept with its half where Lightness would cut it off.
        const double own = (std::max({f[0], f[1], f[2]}) + std::min({f[0], f[1], f[2]})) / 2.0;
        for (std::size_t i = 0; i < cube.size(); i += 59) {
            KTRGBA32i pixel = cube[i];
            t.Apply(pixel);
            ASSERT_EQ(pixel.value >> 24, cube[i] >> 24);
            const double d = c.used / 100.0;
            for (int ch = 0; ch < 3; ++ch) {
                // Adding the difference in lightness moves the filter colour to the pixel's. Pure
                // red has 127.5, so at full density a pixel of lightness 127 gives red 254.5 and
                // -0.5 for the others, which the clamp lifts to 0.
                const double expected =
                    std::clamp(Channel(cube[i], ch) * (1.0 - d) + (f[ch] + Lightness(cube[i]) - own) * d, 0.0, 255.0);
                ASSERT_NEAR(Channel(pixel.value, ch), expected, 1.0) << std::hex << cube[i] << " channel " << ch;
            }
        }
    }
}

// The weighted sum of the encoded channels, or with linear on the same
// weights in linear light, each within one level of the real formula;
// alpha stays; weights beyond 0..1 count as their limits.
TEST(KTColorBalanceTransformation, BlackAndWhiteWeighsTheChannels)
{
    // The sRGB transfer curve and its inverse below, on values from 0 to 1, each with its straight
    // piece near black.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const auto encoded = [](double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; };
    const std::vector<quint32> cube = ColourCube();
    // Only red has a weight out of range, 4 in the last case, so it alone needs a second field for
    // the value in force, 1.
    const struct
    {
        bool linear;
        float r, g, b;
        float usedR;
    } cases[] = {{false, 0.3f, 0.59f, 0.11f, 0.3f},
                 {false, 0.333f, 0.333f, 0.333f, 0.333f},
                 {true, 0.212671f, 0.71516f, 0.072169f, 0.212671f},
                 {false, 4.0f, 0.2f, 0.1f, 1.0f}};
    for (const auto& c : cases) {
        const KTBlackAndWhiteTransformation t(c.linear, c.r, c.g, c.b);
        for (std::size_t i = 0; i < cube.size(); i += 41) {
            KTRGBA32i pixel = cube[i];
            t.Apply(pixel);
            ASSERT_EQ(pixel.value >> 24, cube[i] >> 24);
            const double w[3] = {c.usedR, c.g, c.b};
            double expected = 0.0;
            if (c.linear) {
                double y = 0.0;
                for (int ch = 0; ch < 3; ++ch)
                    y += w[ch] * linear(Channel(cube[i], ch) / 255.0);
                // The weights add up to about 1, and the limit keeps a rounding excess from
                // reaching the curve.
                expected = encoded(std::min(y, 1.0)) * 255.0;
            } else {
                for (int ch = 0; ch < 3; ++ch)
                    expected += w[ch] * Channel(cube[i], ch);
            }
            // The clamp matters for the last case: its weights add up to 1.3, so white would come
            // to 331.5.
            expected = std::clamp(expected, 0.0, 255.0);
            // One expected value serves all three channels, because the result is a grey.
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(Channel(pixel.value, ch), expected, 1.0) << std::hex << cube[i] << " linear " << c.linear;
        }
    }
}
