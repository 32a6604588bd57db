/*
 * Checks ScaleImage, which draws a source image into a QImage at a given scale and offset. The
 * offset counts in scaled pixels: the centre of target pixel x shows source position (x + 0.5 +
 * offset) / scale. Zooming in repeats the pixel found there, zooming out averages the area
 * covered. Targets start out filled with a marker, so each test can tell drawn pixels from those
 * the source does not reach.
 */
#include "KTRGBChannelFilter.h"
#include "VLGeometryTestSupport.h"
#include "VLScaleImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VLGeometryTest;

namespace {

const quint32 kMarker = 0x12345678u;

QImage Marked(int width, int height)
{
    // ARGB32 is not premultiplied, so pixel() gives back the marker's exact bits although its
    // alpha is only 0x12.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(kMarker);
    return image;
}

// The average of opaque source pixels over [x0, x1) x [y0, y1), per channel.
int BlockMean(const RGBA& image, int x0, int y0, int x1, int y1, int shift)
{
    // The shift picks the channel: 16 red, 8 green, 0 blue. The mean ignores alpha, so it fits
    // opaque sources only, and the block must not be empty, as its area is the divisor.
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += (quint32(image.GetPixel(x, y)) >> shift) & 0xFF;
    return int(std::lround(sum / ((x1 - x0) * (y1 - y0))));
}

} // namespace

TEST(ScaleImage, ScaleOneCopiesAndLeavesTheSurroundings)
{
    const RGBA source = Noise(300, 200, true, 8);
    QImage target = Marked(250, 250);
    ASSERT_TRUE(ScaleImage(source, QPointF(100, -30), 1.0, target));
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x) {
            // Source (100, 0) lands on target (100 - 100, 0 + 30) = (0, 30). Target rows above 30
            // or from 230 on, and columns from 200 on, fall outside the source.
            const QPoint s(x + 100, y - 30);
            const quint32 expected = source.GetImageRect().contains(s) ? quint32(source.GetPixel(s.x(), s.y())) : kMarker;
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(ScaleImage, ZoomingInRepeatsPixels)
{
    const RGBA source = Noise(200, 200, true, 9);
    QImage target = Marked(300, 300);
    ASSERT_TRUE(ScaleImage(source, QPointF(200.5, 199), 2.0, target));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            // For x = 0 this is 201 / 2 = 100.5, so column 100; x = 1 falls on exactly 101 and
            // takes the pixel that starts there. Both offsets are positive, so only the upper
            // bounds need a check.
            const int sx = int(std::floor((x + 0.5 + 200.5) / 2)), sy = int(std::floor((y + 0.5 + 199) / 2));
            const quint32 expected = (sx < 200 && sy < 200) ? quint32(source.GetPixel(sx, sy)) : kMarker;
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(ScaleImage, ZoomingOutAveragesTheCoveredArea)
{
    const RGBA tiled = Noise(300, 300, true, 10, true);
    RGBA flat(300, 300, false);
    flat.CopyRect(tiled, QRect(), QRect());
    QImage fromTiled = Marked(150, 150), fromFlat = Marked(150, 150);
    ASSERT_TRUE(ScaleImage(tiled, QPointF(0, 0), 0.5, fromTiled));
    ASSERT_TRUE(ScaleImage(flat, QPointF(0, 0), 0.5, fromFlat));
    EXPECT_EQ(fromTiled, fromFlat);
    for (int y : {0, 63, 64, 100, 149})
        for (int x : {0, 63, 64, 65, 127, 128, 149}) {
            const QRgb p = fromTiled.pixel(x, y);
            EXPECT_EQ(qAlpha(p), 255);
            EXPECT_NEAR(qRed(p), BlockMean(tiled, 2 * x, 2 * y, 2 * x + 2, 2 * y + 2, 16), 1) << x << "," << y;
            EXPECT_NEAR(qBlue(p), BlockMean(tiled, 2 * x, 2 * y, 2 * x + 2, 2 * y + 2, 0), 1) << x << "," << y;
        }
    // A third: blocks of 3 x 3, shifted by the offset.
    QImage third = Marked(90, 90);
    ASSERT_TRUE(ScaleImage(tiled, QPointF(5, 7), 1.0 / 3.0, third));
    // The offset is added before dividing by the scale: (40 + 5) x 3 = 135 and (41 + 7) x 3 = 144
    // give the block's corner.
    EXPECT_NEAR(qGreen(third.pixel(40, 41)), BlockMean(tiled, 135, 144, 138, 147, 8), 1);
}

TEST(ScaleImage, ColourTransformAppliesToDrawnPixelsOnly)
{
    const RGBA source = Noise(100, 100, true, 11);
    QImage plain = Marked(120, 120), filtered = Marked(120, 120);
    const KTRGBChannelFilter redOnly(KTRGBChannelFilter::RedOnly);
    ASSERT_TRUE(ScaleImage(source, QPointF(-10, -10), 1.0, plain));
    ASSERT_TRUE(ScaleImage(source, QPointF(-10, -10), 1.0, filtered, redOnly));
    EXPECT_EQ(filtered.pixel(50, 50), redOnly(plain.pixel(50, 50)));
    // Target (5, 5) would show source (-5, -5), so it is not drawn; a filter run over the whole
    // target would have changed the marker's green and blue.
    EXPECT_EQ(filtered.pixel(5, 5), kMarker);
    QImage none = Marked(120, 120);
    ASSERT_TRUE(ScaleImage(source, QPointF(-10, -10), 1.0, none, static_cast<const KTColorTransformBase*>(nullptr)));
    EXPECT_EQ(none, plain);
}

TEST(ScaleImage, RefusesWhatCannotBeDrawn)
{
    const RGBA source = Noise(10, 10, false, 12);
    QImage target = Marked(10, 10);
    const QImage before = target;
    EXPECT_FALSE(ScaleImage(source, QPointF(), 0.0, target));
    EXPECT_FALSE(ScaleImage(source, QPointF(), -1.0, target));
    // NaN compares false with everything, so a test for scale <= 0 alone would let it through.
    EXPECT_FALSE(ScaleImage(source, QPointF(), std::nan(""), target));
    // Target column 0 would show source column 100 of 10: a valid scale with nothing in view also
    // counts as a refusal.
    EXPECT_FALSE(ScaleImage(source, QPointF(100, 0), 1.0, target));
    EXPECT_FALSE(ScaleImage(RGBA(), QPointF(), 1.0, target));
    QImage null;
    EXPECT_FALSE(ScaleImage(source, QPointF(), 1.0, null));
    EXPECT_EQ(target, before);
}
