#include "VLCompose.h"

#include <gtest/gtest.h>

namespace {

using Image = VLImageRGBA32;

TEST(VLCompose, SmokeNormalOverTileSeams)
{
    Image dest(300, 300);
    dest.Fill(0xFF0000FFu);
    Image source(300, 300);
    source.Fill(0xFFFF0000u);
    ASSERT_TRUE(Compose(source, QRect(), VLCompositionMode_SourceOver, dest, QRect(100, 100, 200, 200), 1.0, false));
    EXPECT_EQ(dest.GetPixel(99, 99), 0xFF0000FFu);
    EXPECT_EQ(dest.GetPixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(dest.GetPixel(299, 299), 0xFFFF0000u);
}

} // namespace
