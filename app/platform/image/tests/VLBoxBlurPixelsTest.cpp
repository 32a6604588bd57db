// The box blur of straight pixels: the build this processor runs (or the
// one VL_SIMD_TARGET names; ctest runs the tests once a build) gives the
// plain loops' bits, over random pixels where the alpha extremes are
// common, for every reach the blur tool uses and past it, and for sizes
// whose rows end inside a vector.

#include "VLBoxBlurPixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<quint32> RandomPixels(int count, quint32 seed)
{
    static const quint32 kAlphas[] = {0, 1, 2, 127, 128, 254, 255, 255};
    std::vector<quint32> pixels(static_cast<std::size_t>(count));
    for (quint32& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        const quint32 alpha = (seed & 1) ? kAlphas[(seed >> 1) & 7] : (seed >> 24);
        seed = seed * 1664525u + 1013904223u;
        p = (seed & 0x00FFFFFFu) | alpha << 24;
    }
    return pixels;
}

TEST(VLBoxBlurPixelsTest, TheChosenBuildGivesThePlainLoopsBits)
{
    struct Case
    {
        int width;
        int height;
        int reach;
    };
    const Case cases[] = {{1, 1, 1}, {1, 9, 2}, {3, 2, 5}, {7, 5, 3}, {17, 13, 1},
                          {110, 110, 5}, {33, 41, 4}, {9, 30, 7}, {12, 12, 9}, {5, 6, 0}};
    quint32 seed = 3u;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " reach " << c.reach);
        std::vector<quint32> pixels = RandomPixels(c.width * c.height, seed += 17u);
        // A run of flat pixels as well (premultiplying and back meet there)
        // and an opaque run.
        for (int i = 0; i < c.width * c.height / 3; ++i)
            pixels[std::size_t(i)] = 0x80C04020u;
        for (int i = c.width * c.height / 2; i < c.width * c.height; ++i)
            pixels[std::size_t(i)] |= 0xFF000000u;
        std::vector<quint32> plain = pixels;
        const std::vector<quint32> before = pixels;
        BoxBlurStraightPixels(pixels.data(), c.width, c.height, c.reach);
        VLBoxBlurPixelsPlain::BoxBlurStraightPixels(plain.data(), c.width, c.height, c.reach);
        int differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            differing += pixels[i] != plain[i];
        EXPECT_EQ(differing, 0);
        if (c.reach == 0) {
            EXPECT_EQ(pixels, before);
        } else if (c.width * c.height > 1) {
            EXPECT_NE(pixels, before);
        }
    }
}

} // namespace
