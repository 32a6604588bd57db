// The colour temperature, the white balance, the histogram thresholds, the
// colour enhancer and the automatic levels: against references worked out
// here, on small images whose histograms are known.

#include "KTAutoCorrections.h"
#include "VLRGBHistogram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Writes each pixel on its own, so a tiled result has no absent tiles.
VLImageRGBA32 Filled(int width, int height, KTRGBA32i pixel, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, pixel);
    return image;
}

} // namespace

// Black-body colours against a published table of sRGB values (the Planckian
// locus, D65 white, the brightest channel 255).
TEST(KTTemperatureCorrectionTest, BlackBodyColoursFollowThePublishedTable)
{
    const struct
    {
        int kelvin;
        int r, g, b;
    } table[] = {{2000, 255, 139, 22}, {3000, 255, 184, 109}, {4000, 255, 211, 165}, {6500, 255, 249, 253}};
    // Two levels of slack per channel allow for rounding and for small differences between the
    // table and the computed curve.
    for (const auto& row : table) {
        const KTRGBA32i c = KTTemperatureCorrection::GetTemperatureColor(row.kelvin);
        EXPECT_LE(std::abs(c.r() - row.r), 2) << row.kelvin;
        EXPECT_LE(std::abs(c.g() - row.g), 2) << row.kelvin;
        EXPECT_LE(std::abs(c.b() - row.b), 2) << row.kelvin;
        EXPECT_EQ(c.a(), 255);
    }
    // Hotter is bluer; beyond the range the ends hold.
    EXPECT_GT(KTTemperatureCorrection::GetTemperatureColor(10000).b(),
              KTTemperatureCorrection::GetTemperatureColor(10000).r());
    // The range ends at 40000 K and 1000 K, so 50000 counts as 40000 and 10 as 1000.
    EXPECT_EQ(KTTemperatureCorrection::GetTemperatureColor(50000).value,
              KTTemperatureCorrection::GetTemperatureColor(40000).value);
    EXPECT_EQ(KTTemperatureCorrection::GetTemperatureColor(10).value,
              KTTemperatureCorrection::GetTemperatureColor(1000).value);
}

TEST(KTTemperatureCorrectionTest, StrengthTintAndClamps)
{
    // Strength 0 and no tint: nothing changes; 6500 K at any strength stays
    // near grey.
    KTRGBA32i p(120, 130, 140, 77);
    // 3000 K is far from neutral, so this shows that strength 0 switches the temperature off and
    // does not merely weaken it.
    KTTemperatureCorrection(3000, 0, 0).Apply(p);
    EXPECT_EQ(p.value, KTRGBA32i(120, 130, 140, 77).value);
    KTRGBA32i grey(128, 128, 128, 255);
    KTTemperatureCorrection(6500, 100, 0).Apply(grey);
    // The colour of 6500 K is close to white but not equal to it, (255, 249, 253) in the table
    // above, so red and blue may drift by 4 levels together.
    EXPECT_LE(std::abs(grey.r() - 128) + std::abs(grey.b() - 128), 4);
    // Warm: red up, blue down; tint +100 takes green away, -100 adds it.
    KTRGBA32i warm(128, 128, 128, 255);
    KTTemperatureCorrection(3000, 80, 0).Apply(warm);
    EXPECT_GT(warm.r(), 128);
    EXPECT_LT(warm.b(), 128);
    KTRGBA32i magenta(128, 128, 128, 255), green(128, 128, 128, 255);
    // Strength is 0 here, so the change comes from the tint alone: the tint does not depend on the
    // strength.
    KTTemperatureCorrection(6500, 0, 100).Apply(magenta);
    KTTemperatureCorrection(6500, 0, -100).Apply(green);
    EXPECT_LT(magenta.g(), 128);
    EXPECT_GT(green.g(), 128);
    // The limits are applied on construction, and the getters return the values in force, not the
    // arguments.
    const KTTemperatureCorrection clamped(90000, 300, -500);
    EXPECT_EQ(clamped.Temperature(), 40000);
    EXPECT_EQ(clamped.Strength(), 100);
    EXPECT_EQ(clamped.Tint(), -100);
}

// A grey card with a blue cast comes out neutral; the curves pull the ends
// toward the middle; an unknown function changes nothing.
TEST(VLWBTransformationTest, GreyWorldCurvesAndUnknownFunctions)
{
    for (bool tiled : {true, false}) {
        // The channel means are 100, 110 and 150 and their average is 120. Full power scales each
        // channel to that average, by 1.2, 1.09 and 0.8.
        const VLImageRGBA32 card = Filled(40, 30, KTRGBA32i(100, 110, 150, 255), tiled);
        KTRGBA32i p = card.GetPixel(0, 0);
        VLWBTransformation(card, VLWBTransformation::Automatic, 100).Apply(p);
        EXPECT_LE(std::abs(p.r() - p.g()), 2);
        EXPECT_LE(std::abs(p.b() - p.g()), 2);
        EXPECT_LE(std::abs(p.g() - 120), 2);
        KTRGBA32i half = card.GetPixel(0, 0);
        VLWBTransformation(card, VLWBTransformation::Automatic, 50).Apply(half);
        // Half power goes half way: blue moves from 150 toward 120 and stops at 135.
        EXPECT_EQ(half.b(), 135);
    }
    // Equal means carry no cast, so what changes below comes from the curves and not from a colour
    // correction.
    const double means[3] = {100, 100, 100};
    KTRGBA32i bright(250, 200, 10, 9);
    VLWBTransformation(means, VLWBTransformation::Overexposure, 100).Apply(bright);
    // The two curves mirror each other. Overexposure takes 250 down by 74 to 176 and leaves the
    // dark 10 alone; underexposure takes 5 up by 74 to 79 and leaves the bright 250 alone.
    EXPECT_EQ(bright.r(), 176);
    EXPECT_LT(bright.g(), 200);
    EXPECT_EQ(bright.b(), 10);
    EXPECT_EQ(bright.a(), 9);
    KTRGBA32i dark(5, 60, 250, 255);
    VLWBTransformation(means, VLWBTransformation::Underexposure, 100).Apply(dark);
    EXPECT_EQ(dark.r(), 79);
    EXPECT_GT(dark.g(), 60);
    EXPECT_EQ(dark.b(), 250);
    for (int function : {-1, 3, 7}) {
        KTRGBA32i same(12, 130, 240, 255);
        VLWBTransformation(means, function, 100).Apply(same);
        EXPECT_EQ(same.value, KTRGBA32i(12, 130, 240, 255).value) << function;
    }
}

// The automatic balance of a layer image takes its channel means from sums
// made on the pool: the gains must be those of the means the histogram
// gives, on images of many tile rows, flat or tiled with absent tiles.
TEST(VLWBTransformationTest, TheMeansOfALayerImageAreThoseOfItsHistogram)
{
    struct Case
    {
        int width, height;
        bool tiled;
        bool holes;
    };
    // The first image spans eight rows of 128-pixel tiles with every second one absent; the second
    // is flat, with an odd width. The last two are so small that there is hardly anything to share
    // out among threads.
    const Case cases[] = {{300, 1000, true, true}, {257, 700, false, false}, {6, 3, true, false}, {1, 1, false, false}};
    for (const Case& c : cases) {
        VLImageRGBA32 image(c.width, c.height, c.tiled);
        for (int y = 0; y < c.height; ++y) {
            // Skips whole bands of 128 rows, so their tiles are never written and stay absent.
            // Their pixels still count, as zeros, and pull the means down.
            if (c.holes && (y / 128) % 2 == 1)
                continue;
            for (int x = 0; x < c.width; ++x) {
                const quint32 n = quint32(x) * 2654435761u ^ quint32(y) * 2246822519u;
                // Green is held to 40..167 while red and blue take the full range, so the means
                // differ and there is a cast to correct.
                image.SetPixel(x, y, KTRGBA32i(n & 255, 40 + ((n >> 8) & 127), (n >> 16) & 255, (n >> 24) & 255));
            }
        }
        // The histogram gives the reference: the sum of level times count over the pixel count is
        // the exact mean of a channel.
        const VLRGBHistogram histogram = VLRGBHistogram::Count(image);
        double means[3];
        for (int channel = 0; channel < 3; ++channel) {
            double sum = 0;
            for (int v = 0; v < 256; ++v)
                sum += double(v) * histogram.counts[channel][v];
            means[channel] = sum / histogram.pixels;
        }
        for (int power : {100, 35}) {
            const VLWBTransformation fromImage(image, VLWBTransformation::Automatic, power);
            const VLWBTransformation fromMeans(means, VLWBTransformation::Automatic, power);
            // Running every grey level through both compares their whole effect on each channel.
            // The match is exact, so even a slight error in the sums can show as a differing
            // level.
            for (int v = 0; v < 256; ++v) {
                KTRGBA32i a(v, v, v, 255), b(v, v, v, 255);
                fromImage.Apply(a);
                fromMeans.Apply(b);
                ASSERT_EQ(a.value, b.value) << c.width << " x " << c.height << " power " << power << " level " << v;
            }
        }
    }
}

TEST(KTHistogrammCalculatorTest, ThresholdsAtHalfAPercentFromEachEnd)
{
    // One pixel on each level from 28 to 227. The running count reaches 1 at level 28 and 199 at
    // level 226, which are the two thresholds.
    quint32 h[256] = {};
    for (int v = 0; v < 200; ++v)
        h[v + 28] = 1;
    // 200 pixels: 0.5 % is one pixel, 99.5 % 199.
    EXPECT_EQ(KTHistogrammCalculator::Threshold(h), (QList<int>{28, 226}));
    quint32 empty[256] = {};
    // With no pixels there is no percentage to reach, and the full range comes back.
    EXPECT_EQ(KTHistogrammCalculator::Threshold(empty), (QList<int>{0, 255}));

    // Zeroed here because the calculator adds to the caller's arrays, which must outlive its use.
    quint32 out[4][256] = {};
    KTHistogrammCalculator calculator;
    calculator.SetOutput(out[0], out[1], out[2], out[3]);
    calculator.AddImage(Filled(3, 2, KTRGBA32i(200, 100, 50, 255)));
    // Adds one pixel to the counts of the image. Its alpha is 0 and it is counted all the same.
    calculator(KTRGBA32i(0, 0, 255, 0));
    EXPECT_EQ(out[0][200], 6u);
    EXPECT_EQ(out[1][100], 6u);
    EXPECT_EQ(out[2][255], 1u);
    // The fourth array counts a weighted grey cut down to a whole level: (6000 + 5900 + 550) / 100
    // gives 124, and the blue pixel's 2805 / 100 gives 28.
    EXPECT_EQ(out[3][(30 * 200 + 59 * 100 + 11 * 50) / 100], 6u);
    EXPECT_EQ(out[3][(11 * 255) / 100], 1u);
}

TEST(KTColorEnhancerTransformationTest, LevelsByAffectedAndAmount)
{
    // The last pair is the common one that the other three are drawn toward.
    const QList<int> t[4] = {{10, 200}, {30, 220}, {40, 240}, {21, 230}};
    int in[4][2];
    // The output is shifted by one against the thresholds: row 0 is the identity, and rows 1 to 3
    // come from pairs 0 to 2.
    KTEnhancerInputLevels(t, 50, in);
    EXPECT_EQ(in[0][0], 0);
    EXPECT_EQ(in[0][1], 255);
    EXPECT_EQ(in[1][0], 15); // (50 x (10 - 21) + 2100) / 100, truncated
    // The upper end goes the same way: (50 x (200 - 230) + 23000) / 100 = 215.
    EXPECT_EQ(in[1][1], 215);
    // At 0 every channel takes the common pair 21..230, at 100 each keeps its own.
    KTEnhancerInputLevels(t, 0, in);
    EXPECT_EQ(in[2][0], 21);
    EXPECT_EQ(in[3][1], 230);
    KTEnhancerInputLevels(t, 100, in);
    EXPECT_EQ(in[2][0], 30);
    EXPECT_EQ(in[3][1], 240);

    // Amount 100 is the levels, 0 the identity, between them the mix.
    KTRGBA32i p(10, 128, 245, 33);
    // Red 10 sits on its lower threshold and goes to 0; blue 245 lies beyond its upper one, 240,
    // and goes to 255.
    KTMakeColorEnhancer(t, 100, 100).Apply(p);
    EXPECT_EQ(p.r(), 0);
    EXPECT_EQ(p.b(), 255);
    EXPECT_EQ(p.a(), 33);
    KTRGBA32i same(10, 128, 200, 33);
    KTMakeColorEnhancer(t, 100, 0).Apply(same);
    EXPECT_EQ(same.value, KTRGBA32i(10, 128, 200, 33).value);
    KTRGBA32i half(10, 128, 200, 33);
    KTMakeColorEnhancer(t, 100, 50).Apply(half);
    // Half way between the untouched 10 and the full result 0.
    EXPECT_EQ(half.r(), 5);
}

TEST(KTAutoLevelsInputsTest, WindowsWidenedAndWalkedFromTheEnds)
{
    struct Case
    {
        const char* name;
        std::function<void(int*)> fill;
        int low, high;
    };
    // Windows that are too narrow grow to a span of 16: around their middle for 100 and 105,
    // pushed inward where they meet 0 or 255. The last two cases hold 1000 pixels each. One pixel
    // at level 0 is passed over and the low end lands at 19, just below the ten pixels at 20; ten
    // pixels at level 0 hold it there.
    const Case cases[] = {
        {"100 and 105", [](int* c) { c[100] = c[105] = 500; }, 94, 110},
        {"0 to 3", [](int* c) { c[0] = c[1] = c[2] = c[3] = 10; }, 0, 16},
        {"250 to 255", [](int* c) { for (int v = 250; v < 256; ++v) c[v] = 10; }, 239, 255},
        {"0.1 % at 0", [](int* c) { c[0] = 1; c[20] = 10; for (int v = 21; v <= 230; ++v) c[v] = 4; c[230] += 149; },
         19, 230},
        {"1 % at 0", [](int* c) { c[0] = 10; for (int v = 20; v <= 230; ++v) c[v] = 4; c[230] += 146; }, 0, 230},
    };
    for (const Case& test : cases) {
        int counts[3][256] = {};
        test.fill(counts[0]);
        qint64 n = 0;
        for (int v = 0; v < 256; ++v)
            n += counts[0][v];
        // The same pixel total serves all three channels, so the other two must add up to n as
        // well. A single spike at 128 widens to 120..136, the same in every case.
        counts[1][128] = counts[2][128] = int(n);
        int inputs[4][2];
        KTAutoLevelsInputs(counts, n, inputs);
        EXPECT_EQ(inputs[1][0], test.low) << test.name;
        EXPECT_EQ(inputs[1][1], test.high) << test.name;
        // Row 0 stays the identity; the windows of the three channels follow in rows 1 to 3.
        EXPECT_EQ(inputs[0][0], 0);
        EXPECT_EQ(inputs[0][1], 255);
        EXPECT_EQ(inputs[2][0], 120) << test.name;
        EXPECT_EQ(inputs[2][1], 136) << test.name;
    }
}
