// The paint bucket's antialiasing kernel on the alpha plane: colour kept,
// the kernel summing to one inside, transparent beyond the border, the same
// on a tiled image and a flat one, and against OpenCV's filter2D of a
// ragged region.
#include "KTImageConvoluteAlpha.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

TEST(KTImageConvoluteAlpha, KeepsColourAndFadesAtTheBorder)
{
    VLImageRGBA32 image(300, 140);
    image.Fill(KTRGBA32i(0xFF336699u));
    KTImageConvoluteAlpha(image);
    EXPECT_EQ(image.GetPixel(150, 70).value, 0xFF336699u) << "inside, the kernel sums to one";
    // The corner sees the 3 x 3 taps below and right of the centre.
    const int corner = (12 + 4 + 1 + 4 + 4 + 1 + 1 + 1 + 1) * 255;
    EXPECT_EQ(image.GetPixel(0, 0).value, quint32((corner + 30) / 60) << 24 | 0x336699u);
}

TEST(KTImageConvoluteAlpha, EqualsFilter2DOnTiledAndFlatImages)
{
    const int w = 301, h = 260;
    cv::Mat alpha(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha.at<uchar>(y, x) = ((x * 7 + y * 3) % 23 < 12 || (x - 150) * (x - 150) + (y - 130) * (y - 130) < 4000)
                                        ? 255
                                        : uchar((x * y) % 97);
    const cv::Mat kernel = (cv::Mat_<float>(5, 5) << 1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12, 4, 1, 1, 4, 4, 4, 1, 1, 1,
                            1, 1, 1) / 60.0f;
    cv::Mat expected;
    cv::filter2D(alpha, expected, CV_8U, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
    for (bool tiled : {true, false}) {
        SCOPED_TRACE(tiled ? "tiled" : "flat");
        VLImageRGBA32 image(w, h, tiled);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y, KTRGBA32i(quint32(alpha.at<uchar>(y, x)) << 24 | 0x123456u));
        KTImageConvoluteAlpha(image);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint32 v = image.GetPixel(x, y).value;
                ASSERT_EQ(v & 0xFFFFFFu, 0x123456u);
                worst = std::max(worst, std::abs(int(v >> 24) - int(expected.at<uchar>(y, x))));
            }
        EXPECT_LE(worst, 1);
    }
}
