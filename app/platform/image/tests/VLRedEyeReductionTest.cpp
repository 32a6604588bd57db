// Red-eye reduction: the rule's cases, a photo-like picture against a
// per-pixel loop written here, one task or many, and a tiled image that
// keeps sharing the tiles the rectangle does not meet.

#include "VLRedEyeReduction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace red_eye_reduction_test {

// The rule as written down: q = R / (G + B / 2) in double precision, R
// becomes G + floor(B / 2) (at most 255) where q is above the level.
quint32 Expected(quint32 pixel, double level)
{
    const int r = int((pixel >> 16) & 0xFF);
    const int g = int((pixel >> 8) & 0xFF);
    const int b = int(pixel & 0xFF);
    const double q = double(r) / (double(g) + double(b) / 2.0);
    if (std::isnan(q) || !(q > level))
        return pixel;
    return (pixel & 0xFF00FFFFu) | quint32(std::min(255, g + b / 2)) << 16;
}

// A photo-like picture: soft gradients of skin and shadow, two red discs
// with highlights, and a transparent corner.
VLImageRGBA32 Portrait(int w, int h, bool tiled)
{
    VLImageRGBA32 image(w, h, tiled);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r = 150 + (x * 60) / w, g = 110 + (y * 50) / h, b = 90 + ((x + y) * 40) / (w + h);
            for (const int cx : {w / 3, 2 * w / 3}) {
                const int dx = x - cx, dy = y - h / 2;
                const int d2 = dx * dx + dy * dy;
                if (d2 < 400) {
                    r = 170 + (d2 * 80) / 400;
                    g = 20 + (x * 7 + y * 3) % 40;
                    b = 25 + (x * 5 + y * 11) % 50;
                }
                if (d2 < 6)
                    r = g = b = 250;
            }
            const int a = (x < 10 && y < 10) ? 0 : 255;
            image.SetPixel(x, y, KTRGBA32i(r, g, b, a));
        }
    return image;
}

TEST(RedEyeReduction, ThePixelRuleAtTheLevelsItsCasesName)
{
    struct Case
    {
        double level;
        KTRGBA32i in, out;
    };
    const Case cases[] = {
        {1.0, KTRGBA32i(200, 50, 60), KTRGBA32i(80, 50, 60)},
        {1.0, KTRGBA32i(80, 50, 60), KTRGBA32i(80, 50, 60)},         // q = 1: the level itself stays
        {1.0, KTRGBA32i(255, 0, 0), KTRGBA32i(0, 0, 0)},             // infinitely red
        {1.0, KTRGBA32i(0, 0, 0), KTRGBA32i(0, 0, 0)},               // no redness at all
        {1.0, KTRGBA32i(0, 0, 0, 0), KTRGBA32i(0, 0, 0, 0)},
        {1.0, KTRGBA32i(200, 50, 61, 128), KTRGBA32i(80, 50, 61, 128)}, // B halved down; alpha stays
        {2.0, KTRGBA32i(160, 50, 60), KTRGBA32i(160, 50, 60)},       // q = 2 at level 2 stays
        {2.0, KTRGBA32i(161, 50, 60), KTRGBA32i(80, 50, 60)},
        {0.5, KTRGBA32i(100, 100, 100), KTRGBA32i(150, 100, 100)},   // raised
        {0.5, KTRGBA32i(250, 250, 200), KTRGBA32i(255, 250, 200)},   // 350 clamps to 255
        {0.01, KTRGBA32i(4, 255, 255), KTRGBA32i(255, 255, 255)},
        {10.0, KTRGBA32i(200, 15, 10), KTRGBA32i(200, 15, 10)},      // q = 10
        {10.0, KTRGBA32i(255, 5, 40), KTRGBA32i(25, 5, 40)},         // q = 10.2
    };
    for (const Case& c : cases) {
        KTRGBA32i pixel = c.in;
        VLRedEyeTransformation::Correct(pixel, c.level);
        EXPECT_EQ(pixel.value, c.out.value) << std::hex << c.in.value << " at " << c.level;
        EXPECT_EQ(pixel.value, Expected(c.in.value, c.level)) << std::hex << c.in.value;
        // At a level of 1 or more a second run changes nothing.
        if (c.level >= 1.0) {
            KTRGBA32i again = pixel;
            VLRedEyeTransformation::Correct(again, c.level);
            EXPECT_EQ(again.value, pixel.value);
        }
    }
    // The transformation's own pixel operator and row loop give the same.
    const VLRedEyeTransformation transformation(0.5);
    KTRGBA32i row[2] = {KTRGBA32i(100, 100, 100), KTRGBA32i(250, 250, 200)};
    transformation.ProcessRow(row, 2);
    EXPECT_EQ(row[0].value, KTRGBA32i(150, 100, 100).value);
    EXPECT_EQ(row[1].value, KTRGBA32i(255, 250, 200).value);
    EXPECT_FALSE(transformation.IsVectorisable());
}

TEST(RedEyeReduction, APortraitMatchesThePerPixelLoopInsideTheRectangleOnlyWithAnyTaskCount)
{
    const int w = 300, h = 200;
    for (bool tiled : {false, true})
        for (int tasks : {1, 0, 7})
            for (double level : {1.0, 0.5, 2.5}) {
                SCOPED_TRACE(testing::Message() << "tiled " << tiled << " tasks " << tasks << " level " << level);
                const VLImageRGBA32 before = Portrait(w, h, tiled);
                VLImageRGBA32 image = before;
                // Beyond the image on the left and the top: clipped.
                const QRect rect(-5, -3, 240, 170);
                std::atomic<int> rows{0};
                ASSERT_TRUE(VLRedEyeReduce(image, rect, level, [&rows] { ++rows; }, nullptr, tasks));
                EXPECT_EQ(rows.load(), 167);
                const QRect inside = rect.intersected(QRect(0, 0, w, h));
                int changed = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const quint32 was = before.GetPixel(x, y).value;
                        const quint32 want = inside.contains(x, y) ? Expected(was, level) : was;
                        ASSERT_EQ(image.GetPixel(x, y).value, want) << x << "," << y;
                        changed += want != was;
                    }
                EXPECT_GT(changed, 0);
            }
}

TEST(RedEyeReduction, ATiledImageCopiesOnlyTheTilesTheRectangleMeetsAndACancelStopsIt)
{
    const VLImageRGBA32 before = Portrait(400, 300, true);
    VLImageRGBA32 image = before;
    ASSERT_TRUE(VLRedEyeReduce(image, QRect(130, 140, 20, 20), 1.0));
    for (int ty = 0; ty < image.TilesDown(); ++ty)
        for (int tx = 0; tx < image.TilesAcross(); ++tx)
            EXPECT_EQ(image.IsTileShared(tx, ty), !(tx == 1 && ty == 1)) << tx << "," << ty;
    // The original keeps its pixels.
    EXPECT_EQ(before.GetPixel(133, 150).value, Portrait(400, 300, false).GetPixel(133, 150).value);

    std::atomic<bool> cancel{true};
    VLImageRGBA32 untouched = before;
    EXPECT_FALSE(VLRedEyeReduce(untouched, QRect(0, 0, 400, 300), 1.0, {}, &cancel, 1));
    EXPECT_TRUE(VLRedEyeReduce(untouched, QRect(500, 0, 10, 10), 1.0));
    for (int ty = 0; ty < untouched.TilesDown(); ++ty)
        for (int tx = 0; tx < untouched.TilesAcross(); ++tx)
            EXPECT_TRUE(untouched.IsTileShared(tx, ty));
    VLRedEyeTransformation unbound(1.0);
    EXPECT_FALSE(unbound.Reduce(QRect(0, 0, 10, 10)));
}

} // namespace red_eye_reduction_test
