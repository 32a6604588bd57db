// The pixel rules that brush strokes and their previews share: the transfer
// build-up and its ceiling, airbrush dots and texture colouring.

#include "VLBrushPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(VLBrushPixels, TransferCeilingFollowsSlowlyAndJumpsUp)
{
    // The ceiling goes in and the new one comes back, so it can be carried from dab to dab. A
    // higher opacity replaces it at once (0 to 0.6, later 0.58 to 0.9), while a lower one pulls it
    // down by a tenth of the gap: 0.6 - 0.1 * (0.6 - 0.4) = 0.58.
    double ceiling = 0.0;
    ceiling = VLTransferCeiling(0.6, ceiling);
    EXPECT_DOUBLE_EQ(ceiling, 0.6);
    ceiling = VLTransferCeiling(0.4, ceiling);
    EXPECT_NEAR(ceiling, 0.58, 1e-12);
    EXPECT_DOUBLE_EQ(VLTransferCeiling(0.9, ceiling), 0.9);
}

// The build-up written out in doubles, apart from the header's form.
quint32 ReferenceTransfer(quint32 layer, quint32 dab, double a, double b, double f)
{
    // u is the dab's own coverage, v the layer's alpha and w the alpha of the dab laid over the
    // layer; dividing by w gives straight channels. w is 0 when a dab of no alpha meets a
    // transparent layer, so the caller has to handle such dabs itself.
    const double t = qAlpha(dab) / 255.0, u = t * a, v = qAlpha(layer) / 255.0, w = (1 - u) * v + u;
    auto channel = [&](int l, int d) { return int(std::round((l * v * (1 - u) + d * u) / w)); };
    // The new alpha climbs towards b while a is at most b, and otherwise towards a; a layer
    // already past that limit keeps its alpha. On an empty layer under an opaque dab with a = b =
    // 0.6 this gives 0 / 0.6 * 0 + 0.6 = 0.6, stored as 153. The 2^-52 makes equal values take the
    // lower branch.
    double n;
    if (a < b + std::ldexp(1.0, -52))
        n = v < b + std::ldexp(1.0, -52) ? v / b * (b - u) + u : v;
    else
        n = v < a + std::ldexp(1.0, -52) ? (a - v) * t + v : v;
    // A flow below 1 goes only that part of the way from the old alpha, which is first rounded to
    // single precision.
    if (f != 1.0)
        n = double(float(v)) + (n - double(float(v))) * f;
    return qRgba(channel(qRed(layer), qRed(dab)), channel(qGreen(layer), qGreen(dab)),
                 channel(qBlue(layer), qBlue(dab)), int(std::round(n * 255)));
}

TEST(VLBrushPixels, TransferBuildsUpTowardsTheCeiling)
{
    const quint32 layers[] = {qRgba(10, 200, 30, 0), qRgba(10, 200, 30, 90), qRgba(250, 0, 128, 255)};
    const quint32 dabs[] = {qRgba(0, 0, 255, 255), qRgba(90, 90, 90, 128), qRgba(1, 2, 3, 0)};
    const double states[][3] = {{0.6, 0.6, 1.0}, {0.4, 0.58, 1.0}, {0.8, 0.3, 0.5}, {1.0, 1.0, 0.25}};
    for (quint32 layer : layers)
        for (quint32 dab : dabs)
            for (const auto& s : states) {
                const quint32 expected = qAlpha(dab) == 0 ? layer : ReferenceTransfer(layer, dab, s[0], s[1], s[2]);
                EXPECT_EQ(VLTransferPixel(layer, dab, s[0], s[1], s[2]), expected)
                    << std::hex << layer << " " << dab << " " << s[0] << "/" << s[1] << "/" << s[2];
            }
    // Repeated dabs at a ceiling of 0.5 stop near half alpha.
    QImage layer(1, 1, QImage::Format_ARGB32);
    layer.fill(0);
    QImage dab(1, 1, QImage::Format_ARGB32);
    dab.fill(0xFF000000u);
    // By the rule above the first dab gives 0.5 * 255 = 127.5, stored as 128. As 128 / 255 is
    // already over 0.5, the 39 dabs after it leave the alpha where it is.
    for (int i = 0; i < 40; ++i)
        BlendTransferDab(layer, dab, QPoint(), layer.rect(), 0.5, 0.5, 1.0);
    EXPECT_NEAR(qAlpha(layer.pixel(0, 0)), 128, 1);
    // A ceiling of 0 with no opacity changes nothing (and divides nothing).
    EXPECT_EQ(VLTransferPixel(0x80102030u, 0xFF000000u, 0.0, 0.0, 1.0), 0x80102030u);
}

// The row of the build-up (the build of the loop this processor runs, or
// the one VL_SIMD_TARGET names) gives the plain loop's bits: every branch of
// the rule (under and over the ceiling, no ceiling, flow below 1), levels
// and alphas where 0 and 255 are common, rows that end inside a vector.
TEST(VLBrushPixels, TransferRowGivesThePlainLoopsBits)
{
    const double states[][3] = {{0.6, 0.6, 1.0}, {0.4, 0.58, 1.0}, {0.8, 0.3, 0.5},
                                {1.0, 1.0, 0.25}, {0.0, 0.0, 1.0}, {0.3, 0.9, 0.7}};
    quint32 seed = 5u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // The two low bits pick the kind of value: one pattern in four gives 0, another 255, and the
    // other two take bits 8 to 15 of the word.
    const auto edgy = [&](quint32 r) { return (r & 3) == 0 ? 0u : (r & 3) == 1 ? 255u : (r >> 8) & 0xFF; };
    for (const auto& s : states)
        for (int n : {1, 3, 4, 7, 64, 129}) {
            std::vector<quint32> layer(static_cast<std::size_t>(n)), source(layer.size());
            std::vector<quint8> levels(layer.size());
            for (std::size_t i = 0; i < layer.size(); ++i) {
                layer[i] = (next() & 0x00FFFFFFu) | edgy(next()) << 24;
                source[i] = (next() & 0x00FFFFFFu) | edgy(next()) << 24;
                levels[i] = quint8(edgy(next()));
            }
            std::vector<quint32> plain = layer;
            VLTransferRow(layer.data(), source.data(), levels.data(), n, s[0], s[1], s[2]);
            VLTransferRowPlain(plain.data(), source.data(), levels.data(), n, s[0], s[1], s[2]);
            for (std::size_t i = 0; i < layer.size(); ++i)
                ASSERT_EQ(layer[i], plain[i]) << i << " of " << n << ", " << s[0] << "/" << s[1] << "/" << s[2];
        }
}

TEST(VLBrushPixels, AirbrushKeepsAtFullAndClearsAtNone)
{
    QImage dab(40, 30, QImage::Format_ARGB32);
    dab.fill(0xFF334455u);
    QImage whole = dab;
    ApplyAirbrushNoise(whole, 1.0);
    EXPECT_EQ(whole, dab);
    QImage cleared = dab;
    ApplyAirbrushNoise(cleared, 0.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(cleared.pixel(x, y), 0u);
    // A generator with a fixed seed makes the same dots on every run. Of 1200 pixels kept at even
    // odds 600 are expected with a deviation of about 17, so the margin of 90 is wide.
    std::mt19937 generator(11);
    QImage half = dab;
    ApplyAirbrushNoise(half, 0.5, &generator);
    int kept = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            kept += half.pixel(x, y) != 0;
    EXPECT_NEAR(kept, 600, 90);
}

TEST(VLBrushPixels, ColouringKeepsLightnessAndAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 40, 40, 255));
    image.setPixel(1, 0, qRgba(10, 250, 90, 77));
    image.setPixel(2, 0, qRgba(128, 128, 128, 0));
    QImage grey = image;
    ColorizeTexture(grey, Qt::black);
    QImage red = image;
    ColorizeTexture(red, QColor(255, 0, 0));
    for (int x = 0; x < 3; ++x) {
        // The third pixel has alpha 0 but is checked like the others: this format stores straight
        // colour, so colouring must treat hidden channels by the same rule.
        const QColor original = QColor::fromRgba(image.pixel(x, 0));
        const QColor g = QColor::fromRgba(grey.pixel(x, 0));
        EXPECT_EQ(g.red(), g.green());
        EXPECT_EQ(g.green(), g.blue());
        EXPECT_NEAR(g.lightness(), original.lightness(), 1);
        EXPECT_EQ(g.alpha(), original.alpha());
        const QColor r = QColor::fromRgba(red.pixel(x, 0));
        EXPECT_NEAR(r.lightness(), original.lightness(), 1);
        EXPECT_EQ(r.alpha(), original.alpha());
        EXPECT_GE(r.red(), r.green());
    }
}

TEST(VLBrushPixels, DualModeCodes)
{
    const int expected[] = {13, 16, 15, 56, 19, 50, 54};
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(VLDualBrushModeCode(index), expected[index]);
    // Indices on both sides of the table give -1, which ComposeDualBrush is handed as an unknown
    // mode in VLComposeTest.cpp.
    EXPECT_EQ(VLDualBrushModeCode(7), -1);
    EXPECT_EQ(VLDualBrushModeCode(-1), -1);
}

} // namespace
