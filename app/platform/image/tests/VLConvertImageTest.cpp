/*
 * Checks that pixels survive conversion between tiled or flat RGBA images, QImage, and the CMYK,
 * HSL and wider RGBA formats, and that resolution, profile and EXIF data travel with them. Seeded
 * noise goes out through one ConvertImage overload and back through another, and ExpectSamePixels
 * compares both ends. The VLPixelConversion tests leave images aside and hold the per-colour
 * functions to worked values and a sweep of colours.
 */
#include "VLConvertImage.h"
#include "VLPixelConversion.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using RGBA = VLImage<KTRGBA32i, 128, 128>;

// Random pixels over an image that spans several tiles with ragged edges,
// one tile left absent (reads as 0) to cover sparse images.
RGBA NoiseImage(int width, int height, bool tiled, quint32 seed)
{
    RGBA image(width, height, tiled);
    QRandomGenerator random(seed);
    // The skipped block is x 128 to 255, y 0 to 127, the second tile of the top row. No random
    // number is drawn for it, so a tiled and a flat image of one seed differ from there on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!(tiled && x >= 128 && x < 256 && y < 128))
                image.SetPixel(x, y, KTRGBA32i(random.generate()));
    return image;
}

void ExpectSamePixels(const RGBA& a, const RGBA& b)
{
    // Fatal assertions return from this helper only, which is why it is void; the calling test
    // goes on.
    ASSERT_EQ(a.Size(), b.Size());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                FAIL() << "pixel " << x << "," << y << ": " << std::hex << quint32(a.GetPixel(x, y)) << " != "
                       << quint32(b.GetPixel(x, y));
            }
}

} // namespace

TEST(ConvertImage, QImageRoundTripsExactly)
{
    for (bool tiled : {true, false}) {
        SCOPED_TRACE(tiled);
        // With 128-pixel tiles, 300 by 270 gives three tiles each way, the last column 44 wide and
        // the last row 14 high.
        RGBA image = NoiseImage(300, 270, tiled, 3);
        image.SetDPI(300);
        const QImage q = ConvertImage(image);
        ASSERT_EQ(q.format(), QImage::Format_ARGB32);
        ASSERT_EQ(q.size(), QSize(300, 270));
        EXPECT_EQ(q.pixel(5, 7), quint32(image.GetPixel(5, 7)));
        if (tiled) {
            EXPECT_EQ(q.pixel(200, 20), 0u); // the absent tile
        }
        const RGBA back = ConvertImage(q, tiled);
        EXPECT_TRUE(back.IsTiled() == tiled);
        // QImage keeps resolution in whole dots per metre, where 300 dpi is 11811.02, so a way
        // back that truncated would give 299.
        EXPECT_EQ(back.GetDPIX(), 300);
        ExpectSamePixels(back, image);

        // A part of the image, across tile seams.
        const QImage part = ConvertImage(image, QRect(120, 120, 20, 30));
        ASSERT_EQ(part.size(), QSize(20, 30));
        // The part starts at (120, 120), so its (7, 7) is the last pixel of the first tile and (8,
        // 8) the first pixel of the tile diagonally below.
        EXPECT_EQ(part.pixel(7, 7), quint32(image.GetPixel(127, 127)));
        EXPECT_EQ(part.pixel(8, 8), quint32(image.GetPixel(128, 128)));
    }
}

TEST(ConvertImage, OtherQImageFormatsComeInAsStraightRGBA)
{
    QImage premultiplied(3, 1, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied, this is stored as 0x80800000; the conversion has to divide by alpha to get
    // red back to 0xFF.
    premultiplied.setPixel(0, 0, qPremultiply(0x80FF0000u));
    premultiplied.setPixel(1, 0, 0xFF00FF00u);
    premultiplied.setPixel(2, 0, 0u);
    const RGBA image = ConvertImage(premultiplied);
    EXPECT_EQ(quint32(image.GetPixel(0, 0)), 0x80FF0000u);
    EXPECT_EQ(quint32(image.GetPixel(1, 0)), 0xFF00FF00u);
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.fill(0x40);
    EXPECT_EQ(quint32(ConvertImage(grey).GetPixel(1, 0)), 0xFF404040u);
}

TEST(ConvertImage, EmptyInputsGiveEmptyResults)
{
    EXPECT_TRUE(ConvertImage(RGBA()).isNull());
    EXPECT_TRUE(ConvertImage(QImage()).IsEmpty());
    EXPECT_TRUE(ConvertImage(RGBA(10, 10), QRect(20, 20, 5, 5)).isNull());
    // The destination starts with 4 by 4 pixels, so the check below shows that a failed conversion
    // also clears it.
    VLImageHSLA hsla(4, 4);
    EXPECT_FALSE(ConvertImage(RGBA(), hsla));
    EXPECT_TRUE(hsla.IsEmpty());
}

TEST(ConvertImage, OtherPixelFormatsRoundTripAndKeepAttributes)
{
    VLCMSProfile profile = VLCMSProfile::CreateSRGB();
    for (bool tiled : {true, false}) {
        SCOPED_TRACE(tiled);
        RGBA image = NoiseImage(290, 150, tiled, 5);
        image.SetProfile(profile);
        image.SetDPI(72);
        image.SetEXIF({VLEXIFElement(9, QStringLiteral("Maker"))});

        VLImageCMYKA cmyka;
        VLImageHSLA hsla;
        VLImageRGBA64i rgba64i;
        VLImageRGBA64f rgba64f;
        ASSERT_TRUE(ConvertImage(image, cmyka));
        ASSERT_TRUE(ConvertImage(image, hsla));
        ASSERT_TRUE(ConvertImage(image, rgba64i));
        ASSERT_TRUE(ConvertImage(image, rgba64f));
        EXPECT_EQ(hsla.Size(), image.Size());
        EXPECT_EQ(hsla.IsTiled(), tiled);
        EXPECT_FALSE(hsla.GetProfile() != profile);
        EXPECT_EQ(hsla.GetDPIX(), 72);
        EXPECT_EQ(hsla.GetEXIF(), image.GetEXIF());

        RGBA back;
        ASSERT_TRUE(ConvertImage(cmyka, back));
        ExpectSamePixels(back, image);
        ASSERT_TRUE(ConvertImage(hsla, back));
        ExpectSamePixels(back, image);
        ASSERT_TRUE(ConvertImage(rgba64i, back));
        ExpectSamePixels(back, image);
        ASSERT_TRUE(ConvertImage(rgba64f, back));
        ExpectSamePixels(back, image);
        EXPECT_FALSE(back.GetProfile() != profile);
    }
}

TEST(VLPixelConversion, KnownColoursAndEveryGreyLevel)
{
    using namespace VLPixelConversion;
    EXPECT_EQ(ToCMYKA(KTRGBA32i(255, 0, 0, 200)), KTCMYKA(0, 255, 255, 0, 200));
    EXPECT_EQ(ToCMYKA(KTRGBA32i(0, 0, 0, 255)), KTCMYKA(0, 0, 0, 255, 255));
    EXPECT_EQ(ToCMYKA(KTRGBA32i(255, 255, 255, 0)), KTCMYKA(0, 0, 0, 0, 0));
    // A full turn of hue is 65536 steps: 240 / 360 * 65536 = 43690.67, rounded to 43691. Half
    // lightness, 32767.5, rounds up to 32768.
    EXPECT_EQ(ToHSLA(KTRGBA32i(0, 0, 255, 255)), KTHSLA(43691, 65535, 32768, 65535)); // 240 degrees
    EXPECT_EQ(ToHSLA(KTRGBA32i(255, 0, 0, 0)), KTHSLA(0, 65535, 32768, 0));
    // Widening multiplies by 257, so 255 lands exactly on 65535 and 128 on 32896.
    EXPECT_EQ(ToRGBA64i(KTRGBA32i(1, 2, 255, 128)), KTRGBA64i(257, 514, 65535, 32896));
    // Floats outside 0 to 1 are clamped, 0.5 becomes 127.5 and rounds to 128, and NaN becomes 0.
    EXPECT_EQ(quint32(FromRGBA64f(KTRGBA64f(2.0f, -1.0f, 0.5f, std::nanf("")))), quint32(KTRGBA32i(255, 0, 128, 0)));
    for (int v = 0; v < 256; ++v) {
        const KTRGBA32i grey(v, v, v, v);
        ASSERT_EQ(quint32(FromHSLA(ToHSLA(grey))), quint32(grey)) << v;
        ASSERT_EQ(quint32(FromCMYKA(ToCMYKA(grey))), quint32(grey)) << v;
    }
}

TEST(VLPixelConversion, EveryColourSurvivesHSLAndCMYK)
{
    using namespace VLPixelConversion;
    // All 2^24 colours take a while; every third level of each channel (plus
    // 255) covers the hue sectors and the extremes.
    std::vector<int> levels;
    for (int v = 0; v < 256; v += 3)
        levels.push_back(v);
    levels.push_back(255);
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                // Alpha follows r + g to vary without a fourth loop. With r and g at 0 it is 0, so
                // colour under full transparency must survive as well.
                const KTRGBA32i p(r, g, b, (r + g) & 0xFF);
                ASSERT_EQ(quint32(FromHSLA(ToHSLA(p))), quint32(p)) << r << "," << g << "," << b;
                ASSERT_EQ(quint32(FromCMYKA(ToCMYKA(p))), quint32(p)) << r << "," << g << "," << b;
            }
}
