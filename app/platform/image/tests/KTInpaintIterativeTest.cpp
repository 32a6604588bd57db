// Iterative inpainting: a hole in a linear ramp comes back as the ramp,
// only marked pixels change, and nothing to fill from (or nothing marked)
// ends at once.
#include "KTInpaintIterative.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

quint32 Grey(int v)
{
    return 0xFF000000u | quint32(v) << 16 | quint32(v) << 8 | quint32(v);
}

TEST(KTInpaintIterativeTest, AHoleInARampComesBackAsTheRampAndOnlyMarkedPixelsChange)
{
    VLImageRGBA32 image(60, 40, false);
    VLImageRGBA32 mask(50, 30, false);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            image.SetPixel(x, y, KTRGBA32i(Grey(40 + 3 * x)));
    // The mask starts at the image's (10, 10); it marks a 12 x 12 hole at
    // image (20..31, 15..26), painted red so a leftover would show.
    for (int y = 5; y < 17; ++y)
        for (int x = 10; x < 22; ++x) {
            mask.SetPixel(x, y, KTRGBA32i(0xFF000000u));
            image.SetPixel(x + 10, y + 10, KTRGBA32i(0xFFFF0000u));
        }
    int steps = 0;
    for (int pass = 0; pass < 3; ++pass) {
        KTInpaintIterative inpaint(image, mask, QRect(10, 10, 50, 30), QRect(0, 0, 50, 30));
        EXPECT_EQ(inpaint.MarkedCount(), 144);
        while (inpaint())
            ++steps;
        inpaint.NextIteration();
    }
    EXPECT_GT(steps, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const quint32 p = image.GetPixel(x, y).value;
            const bool hole = x >= 20 && x < 32 && y >= 15 && y < 27;
            if (!hole) {
                ASSERT_EQ(p, Grey(40 + 3 * x)) << x << "," << y;
                continue;
            }
            for (int shift : {0, 8, 16})
                ASSERT_LE(std::abs(int((p >> shift) & 0xFF) - (40 + 3 * x)), 1) << x << "," << y;
            ASSERT_EQ(p >> 24, 255u);
        }
}

TEST(KTInpaintIterativeTest, NothingMarkedOrNothingKnownEndsAtOnce)
{
    VLImageRGBA32 image(8, 8, false);
    image.Fill(KTRGBA32i(Grey(10)));
    VLImageRGBA32 none(8, 8, false);
    KTInpaintIterative nothing(image, none, QRect(0, 0, 8, 8), QRect(0, 0, 8, 8));
    EXPECT_FALSE(nothing());
    VLImageRGBA32 all(8, 8, false);
    all.Fill(KTRGBA32i(0xFF000000u));
    KTInpaintIterative everything(image, all, QRect(0, 0, 8, 8), QRect(0, 0, 8, 8));
    EXPECT_FALSE(everything());
    EXPECT_EQ(image.GetPixel(3, 3).value, Grey(10));
    // Rectangles that do not meet mark nothing.
    KTInpaintIterative apart(image, all, QRect(0, 0, 8, 8), QRect(20, 20, 8, 8));
    EXPECT_EQ(apart.MarkedCount(), 0);
}

} // namespace
