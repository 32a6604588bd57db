/*
 * Checks the hue, saturation and lightness adjustment in two links. The first test runs a coarse
 * colour cube through ProcessRow and compares it with a reference built on OpenCV's HLS
 * conversion, allowing one level for rounding. The second demands identical bits: the plain row
 * loop is checked against the pixel operator, and its output then serves as the reference for the
 * vector builds and for ProcessRow. The rows are changed in place, so every run starts from a
 * fresh copy of the input.
 */
#include <KTHueSaturationTransformation.h>

#include "VLAdjustKernels_p.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every 17th level of each channel: 16^3 colours, greys and the extremes.
std::vector<KTRGBA32i> HueSaturationColours()
{
    std::vector<KTRGBA32i> colours;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                colours.emplace_back(r, g, b, (r + g) & 0xFF);
    return colours;
}

// Negative amounts scale towards black, positive ones close the gap to white. From 0.5, -40 gives
// 0.3 and 70 gives 0.85; -100 and 100 reach exactly 0 and 1.
double ChangedLightness(double l, int lightness)
{
    const double amount = lightness / 100.0;
    return amount < 0 ? l * (1 + amount) : l + (1 - l) * amount;
}

// The settings applied through OpenCV's HLS round trip (float, hue in
// degrees, lightness and saturation 0..1).
KTRGBA32i ThroughOpenCV(KTRGBA32i pixel, int hue, int saturation, int lightness, bool colorize)
{
    // OpenCV wants blue first here, and HLS puts lightness at index 1 and saturation at index 2.
    cv::Mat bgr(1, 1, CV_32FC3, cv::Scalar(pixel.b() / 255.0, pixel.g() / 255.0, pixel.r() / 255.0));
    cv::Mat hls;
    cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS);
    cv::Vec3f& v = hls.at<cv::Vec3f>(0, 0);
    if (colorize) {
        v[0] = float(hue);
        // Colorize replaces the pixel's own saturation: -100..100 maps to 0..1, so -60 gives 0.2.
        v[2] = float((saturation + 100) / 200.0);
    } else {
        // Hue 300 turned by 120 wraps to 60. fmod keeps the sign of its input, so this relies on
        // the hue setting not being negative.
        v[0] = float(std::fmod(v[0] + hue, 360.0));
        // For settings of -100..100 the factor is 0..2, so only the upper bound needs a limit.
        v[2] = float(std::min(1.0, v[2] * (1 + saturation / 100.0)));
    }
    v[1] = float(ChangedLightness(v[1], lightness));
    cv::cvtColor(hls, bgr, cv::COLOR_HLS2BGR);
    const cv::Vec3f out = bgr.at<cv::Vec3f>(0, 0);
    const auto byte = [](float value) { return std::clamp(int(std::lround(value * 255.0f)), 0, 255); };
    return KTRGBA32i(byte(out[2]), byte(out[1]), byte(out[0]), pixel.a());
}

} // namespace

// Within 1 of OpenCV's HLS round trip on every channel, colorize included;
// alpha kept; the neutral settings change nothing.
TEST(KTHueSaturationTransformation, MatchesTheHlsRoundTrip)
{
    struct Case
    {
        int hue, saturation, lightness;
        bool colorize;
    };
    const Case cases[] = {{0, 0, 0, false},    {120, 0, 0, false},  {359, 40, 0, false}, {30, -100, 0, false},
                          {200, 60, -40, false}, {10, -20, 70, false}, {0, 0, -100, false}, {0, 0, 100, false},
                          {45, 0, 0, true},     {300, -60, 25, true}, {180, 100, -30, true}};
    const std::vector<KTRGBA32i> colours = HueSaturationColours();
    for (const Case& c : cases) {
        const KTHueSaturationTransformation transformation(c.hue, c.saturation, c.lightness, c.colorize);
        std::vector<KTRGBA32i> row = colours;
        transformation.ProcessRow(row.data(), int(row.size()));
        // The largest error over all colours is kept, so a failing case reports one figure and its
        // settings.
        int worst = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const KTRGBA32i expected = ThroughOpenCV(colours[i], c.hue, c.saturation, c.lightness, c.colorize);
            worst = std::max({worst, std::abs(row[i].r() - expected.r()), std::abs(row[i].g() - expected.g()),
                              std::abs(row[i].b() - expected.b())});
            ASSERT_EQ(row[i].a(), colours[i].a());
        }
        EXPECT_LE(worst, 1) << c.hue << " " << c.saturation << " " << c.lightness << " " << c.colorize;
    }
    // Exact equality here, stricter than the one level the same settings are allowed above.
    const KTHueSaturationTransformation neutral(0, 0, 0, false);
    std::vector<KTRGBA32i> row = colours;
    neutral.ProcessRow(row.data(), int(row.size()));
    EXPECT_TRUE(row == colours);
}

// Every vector build this processor runs gives the plain loop's bits for
// every seventh colour of the cube (each channel takes every value; the
// alpha varied) and every row length up to a few vectors, and the
// dispatched row is the pixel operator.
TEST(KTHueSaturationTransformation, EveryBuildGivesThePlainLoopsBits)
{
    std::vector<quint32> cube;
    // The step 7 is odd, so the low byte runs through all 256 values. The product wraps at 32 bits
    // and only its top byte is kept, as alpha above the 24 colour bits.
    for (quint32 c = 0; c < (1u << 24); c += 7)
        cube.push_back(((c * 0x9E3779B1u) & 0xFF000000u) | c);
    const VLAdjustRowTable& plain = VLAdjustPlainRows();
    const KTHueSaturationTransformation settings[] = {{40, 25, -10, false},  {359, 100, 0, false},
                                                      {180, -100, 60, false}, {90, -35, -100, false},
                                                      {300, -60, 25, true},   {0, 100, 100, true}};
    for (const KTHueSaturationTransformation& t : settings) {
        VLHueSaturationRow row;
        // The kernels take prepared factors: hue 90 becomes 0.25 of a turn, saturation 25 a scale
        // of 1.25. The comparison with Apply below also guards these formulas.
        row.hueTurn = float(t.Hue()) / 360.0f;
        row.saturationScale = 1.0f + float(t.Saturation()) / 100.0f;
        row.lightness01 = float(t.Lightness()) / 100.0f;
        row.colorizeSaturation = float(t.Saturation() + 100) / 200.0f;
        row.colorize = t.Colorize();
        std::vector<quint32> expected = cube;
        plain.hueSaturation(expected.data(), int(expected.size()), row);
        // The plain loop is the pixel operator.
        for (std::size_t i = 0; i < expected.size(); i += 613) {
            KTRGBA32i pixel = cube[i];
            t.Apply(pixel);
            ASSERT_EQ(quint32(pixel), expected[i]) << i;
        }
        for (int b = 0; b < VLAdjustSimdBuildCount(); ++b) {
            const VLAdjustBuild build = VLAdjustSimdBuild(b);
            // Running a build with instructions this processor lacks would crash the test.
            if (!VLAdjustBuildSupported(build))
                continue;
            VLAdjustRowTable table;
            build.fill(table);
            std::vector<quint32> out = cube;
            table.hueSaturation(out.data(), int(out.size()), row);
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], expected[i]) << build.name << " colour " << std::hex << cube[i] << " hue "
                                               << std::dec << t.Hue() << " saturation " << t.Saturation();
            // Short rows exercise the pixels left over after the last full vector. The buffer
            // holds exactly count pixels, so a kernel may not count on padding.
            for (int count = 1; count <= 40; ++count) {
                std::vector<quint32> part(cube.begin() + 1000, cube.begin() + 1000 + count);
                table.hueSaturation(part.data(), count, row);
                ASSERT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + 1000)) << build.name << count;
            }
        }
        std::vector<quint32> dispatched(cube.begin(), cube.begin() + 5000);
        // The cast relies on KTRGBA32i having the layout of one quint32.
        t.ProcessRow(reinterpret_cast<KTRGBA32i*>(dispatched.data()), int(dispatched.size()));
        ASSERT_TRUE(std::equal(dispatched.begin(), dispatched.end(), expected.begin()));
    }
}
