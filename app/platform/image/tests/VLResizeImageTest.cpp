/*
 * Checks VLResizeImage, which fills a target image from a source of another size, the ratio of the
 * two sizes being the scale. Each test makes a synthetic source, resizes it and compares chosen
 * target pixels with values worked out from the source coordinates. Tiled and flat targets must
 * agree, and a refused call must leave the target as it was.
 */
#include "VLGeometryTestSupport.h"
#include "VLResizeImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VLGeometryTest;

TEST(VLResizeImage, SameSizeKeepsEveryPixel)
{
    const RGBA source = Noise(200, 150, true, 20);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        RGBA target(200, 150, true);
        ASSERT_TRUE(VLResizeImage(source, target, type));
        // Transparent pixels carry no colour through an alpha-weighted filter.
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const KTRGBA32i s = source.GetPixel(x, y);
                ASSERT_EQ(quint32(target.GetPixel(x, y)), s.a() ? quint32(s) : 0u) << x << "," << y;
            }
    }
}

TEST(VLResizeImage, BoxHalvingAveragesBlocksWhateverTheTiling)
{
    const RGBA source = Noise(300, 260, true, 21, true);
    RGBA tiled(150, 130, true), flat(150, 130, false);
    ASSERT_TRUE(VLResizeImage(source, tiled, VLResizeBox));
    ASSERT_TRUE(VLResizeImage(source, flat, VLResizeBox));
    EXPECT_TRUE(tiled == flat);
    // Target 63 and 64 average source 126 to 129, so the samples fall on both sides of 128 in the
    // source, as 127 and 128 do in the target.
    for (int y : {0, 63, 64, 129})
        for (int x : {0, 63, 64, 127, 128, 149}) {
            double sum = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    sum += source.GetPixel(2 * x + i, 2 * y + j).g();
            EXPECT_NEAR(tiled.GetPixel(x, y).g(), sum / 4, 1.0) << x << "," << y;
            EXPECT_EQ(tiled.GetPixel(x, y).a(), 255);
        }
}

TEST(VLResizeImage, LanczosKeepsFlatColoursAndRampsAcrossSeams)
{
    RGBA flatColour(100, 100, true);
    flatColour.Fill(KTRGBA32i(0x80336699u));
    RGBA big(310, 290, true);
    ASSERT_TRUE(VLResizeImage(flatColour, big, VLResizeLanczos));
    // Equality is exact on a half-transparent colour, edges included: the filter weights must sum
    // to one, and weighting by alpha must be undone without loss.
    for (int y : {0, 127, 128, 289})
        for (int x : {0, 127, 128, 255, 256, 309})
            EXPECT_EQ(quint32(big.GetPixel(x, y)), 0x80336699u) << x << "," << y;

    const RGBA ramps = Ramps(200, 200, true);
    RGBA doubled(400, 400, true);
    ASSERT_TRUE(VLResizeImage(ramps, doubled, VLResizeLanczos));
    // Pixel centres map to centres: target x = 8 lies at 8.5 / 2 - 0.5 = 3.75 in source columns.
    for (int x = 8; x < 392; ++x) // away from the image edges, where ramps are cut
        ASSERT_NEAR(doubled.GetPixel(x, 130).r(), (x + 0.5) / 2 - 0.5, 1.01) << x;
}

TEST(VLResizeImage, RefusesWhatItCannotDo)
{
    const RGBA source = Noise(20, 20, true, 22);
    RGBA target(10, 10, true);
    target.Fill(KTRGBA32i(0x12345678u));
    const RGBA before = target;
    // 0 and 1 are the accepted types, so these are the nearest values outside them.
    EXPECT_FALSE(VLResizeImage(source, target, 2));
    EXPECT_FALSE(VLResizeImage(source, target, -1));
    EXPECT_FALSE(VLResizeImage(RGBA(), target, VLResizeBox));
    RGBA empty;
    EXPECT_FALSE(VLResizeImage(source, empty, VLResizeBox));
    EXPECT_TRUE(target == before);
}
