// Iterative inpainting: a hole in a linear ramp comes back as the ramp,
// only marked pixels change, and nothing to fill from (or nothing marked)
// ends at once.
#include "KTInpaintIterative.h"
#include "VLCompose.h"

#include <gtest/gtest.h>

#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// One stage in its plainest form over a whole image, on colour times alpha
// and alpha: the fast marching seed, then over-relaxed steps of the four neighbours' mean, every step
// written out; answers the steps taken.
int PlainStage(VLImageRGBA32& image, const VLImageRGBA32& mask)
{
    const int w = image.Width(), h = image.Height();
    std::vector<float> v(std::size_t(w * h * 4));
    std::vector<int> marked;
    cv::Mat colour(h, w, CV_8UC3), alpha(h, w, CV_8UC1), marks(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 p = image.GetPixel(x, y).value;
            // Colour times alpha, in levels.
            float* cell = v.data() + std::size_t((y * w + x) * 4);
            const quint32 a = p >> 24;
            for (int c = 0; c < 3; ++c)
                cell[c] = float((p >> (8 * c)) & 0xFF) * (a == 255 ? 1.0f : float(a) * (1.0f / 255.0f));
            cell[3] = float(p >> 24);
            colour.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(std::lround(cell[0])), uchar(std::lround(cell[1])),
                                                   uchar(std::lround(cell[2])));
            alpha.at<uchar>(y, x) = uchar(p >> 24);
            marks.at<uchar>(y, x) = (mask.GetPixel(x, y).value >> 24) ? 255 : 0;
            if (marks.at<uchar>(y, x))
                marked.push_back(y * w + x);
        }
    cv::Mat filledColour, filledAlpha;
    cv::inpaint(colour, marks, filledColour, 3.0, cv::INPAINT_TELEA);
    cv::inpaint(alpha, marks, filledAlpha, 3.0, cv::INPAINT_TELEA);
    for (int i : marked) {
        for (int c = 0; c < 3; ++c)
            v[std::size_t(i * 4 + c)] = float(filledColour.at<cv::Vec3b>(i / w, i % w)[c]);
        v[std::size_t(i * 4 + 3)] = float(filledAlpha.at<uchar>(i / w, i % w));
    }
    // Straight again by the filled alpha.
    const auto store = [&] {
        for (int i : marked) {
            const float* cell = v.data() + std::size_t(i * 4);
            const long alpha = std::clamp(std::lround(cell[3]), 0L, 255L);
            quint32 p = 0;
            if (alpha > 0) {
                p = quint32(alpha) << 24;
                for (int c = 0; c < 3; ++c) {
                    const float level = cell[3] == 255.0f ? cell[c] : cell[c] * 255.0f / cell[3];
                    p |= quint32(std::clamp(std::lround(level), 0L, 255L)) << (8 * c);
                }
            }
            image.SetPixel(i % w, i / w, KTRGBA32i(p));
        }
    };
    store();
    int steps = 0;
    for (float moved = 1.0f; moved >= 0.01f && steps < KTInpaintIterative::MaxSteps; ++steps) {
        moved = 0.0f;
        for (int i : marked) {
            const int x = i % w, y = i / w;
            float sum[4] = {0, 0, 0, 0};
            int count = 0;
            for (int j : {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1}) {
                if (j < 0)
                    continue;
                for (int c = 0; c < 4; ++c)
                    sum[c] += v[std::size_t(j * 4 + c)];
                ++count;
            }
            for (int c = 0; c < 4; ++c) {
                float& level = v[std::size_t(i * 4 + c)];
                const float change = sum[c] / float(count) - level;
                moved = std::max(moved, std::abs(change));
                level = std::clamp(level + 1.8f * change, 0.0f, 255.0f);
            }
        }
        store();
    }
    return steps;
}

// A textured picture (uneven alpha unless opaque) with a mark: a blob
// around a single known pixel and a bar inside, plus a run down the left
// edge (two or three neighbours there), or one square spot.
struct HealCase
{
    int width;
    int height;
    bool opaque;
    bool spot;
};

void MakeHealCase(const HealCase& c, VLImageRGBA32& image, VLImageRGBA32& mask)
{
    image = VLImageRGBA32(c.width, c.height, false);
    mask = VLImageRGBA32(c.width, c.height, false);
    quint32 seed = 11u;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const quint32 alpha = c.opaque ? 255u : quint32(std::clamp(120 + 3 * x + y, 0, 255));
            const quint32 p = quint32(std::clamp(90 + 4 * x - 2 * y + int(seed >> 28), 0, 255)) |
                              quint32(std::clamp(30 + 5 * y + int((seed >> 20) & 31), 0, 255)) << 8 |
                              quint32((seed >> 8) & 0xFF) << 16 | alpha << 24;
            image.SetPixel(x, y, KTRGBA32i(p));
            bool marked;
            if (c.spot) {
                marked = x >= 3 && x < c.width - 3 && y >= 3 && y < c.height - 3;
            } else {
                const bool blob = (x - 9) * (x - 9) + (y - 6) * (y - 6) < 70 && !(x == 9 && y == 6);
                const bool bar = x >= 20 && x < 31 && y >= 14 && y < 19;
                marked = blob || bar || (x == 0 && y > 20);
            }
            if (marked)
                mask.SetPixel(x, y, KTRGBA32i(0xFF000000u));
        }
}

const HealCase kHealCases[] = {
    {37, 29, false, false},
    {37, 29, true, false},
    {46, 46, true, true},
    {46, 46, false, true},
    {90, 70, true, true},
};

TEST(KTInpaintIterativeTest, ThreePassesGiveThePlainStagesPixelsOpaqueOrTranslucent)
{
    // Fresh objects, each seeding anew: the plain stage's pixels exactly
    // (an opaque picture's alpha left out of the marching included).
    for (const HealCase& c : kHealCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.opaque ? " opaque" : " translucent"));
        VLImageRGBA32 image, mask;
        MakeHealCase(c, image, mask);
        VLImageRGBA32 plain(c.width, c.height, false);
        CopyFlatImageData(image, plain);
        const QRect rect(0, 0, c.width, c.height);
        int steps = 0, plainSteps = 0;
        for (int pass = 0; pass < 3; ++pass) {
            KTInpaintIterative inpaint(image, mask, rect, rect);
            while (inpaint())
                ++steps;
            inpaint.NextIteration();
            plainSteps += PlainStage(plain, mask);
        }
        EXPECT_GT(steps, 10);
        EXPECT_EQ(steps, plainSteps);
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                differing += image.GetPixel(x, y).value != plain.GetPixel(x, y).value;
        EXPECT_EQ(differing, 0);
    }
}

TEST(KTInpaintIterativeTest, OneObjectsThreeStagesStayWithinALevelOfThreeFreshPasses)
{
    // Seeding once and relaxing on over the settled values (the way the
    // spot healing tool heals) against three passes that each seed anew:
    // every channel within one level, and the later stages take only a
    // few steps.
    for (const HealCase& c : kHealCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.opaque ? " opaque" : " translucent"));
        VLImageRGBA32 image, mask;
        MakeHealCase(c, image, mask);
        VLImageRGBA32 plain(c.width, c.height, false);
        CopyFlatImageData(image, plain);
        const QRect rect(0, 0, c.width, c.height);
        KTInpaintIterative inpaint(image, mask, rect, rect);
        int firstSteps = 0, laterSteps = 0;
        for (int pass = 0; pass < 3; ++pass) {
            while (inpaint())
                ++(pass ? laterSteps : firstSteps);
            inpaint.NextIteration();
            PlainStage(plain, mask);
        }
        EXPECT_GT(firstSteps, 10);
        EXPECT_LE(laterSteps, 4);
        int largest = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const quint32 p = image.GetPixel(x, y).value, q = plain.GetPixel(x, y).value;
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            }
        EXPECT_LE(largest, 1);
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
