/*
 * Holds the tonal filters, the shadow shapes and the selection refinement against references
 * worked out here, from closed formulas in doubles or from OpenCV's Gaussian and morphology. A
 * typical test keeps a source picture untouched, runs the filter on a clone, and records the
 * largest deviation of any channel, which must stay within a small number of levels. Where two
 * runs should agree with each other, such as a part against the whole or different thread counts,
 * the comparison is exact. The remaining tests cover pictures that cannot be processed, stored
 * records and extreme parameters.
 */
#include "KTDiffuseGlowProcessing.h"
#include "KTFilterRows.h"
#include "KTHighPassProcessing.h"
#include "KTShadowProcessing.h"
#include "VLRefineSelectionProcessing.h"
#include "KTVignetteProcessing.h"
#include "VLCompositionMode.h"
#include "VLIterativeProcess.h"

#include <QDataStream>
#include <QPainter>
#include <QThreadPool>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <random>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

namespace {

// A photo-like opaque picture: gradients, noise and a bright patch.
VLImageRGBA32 TonalPhoto(int width, int height, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    // A fixed seed makes repeated calls of one size give the same picture. The tests compute their
    // expected values from the picture itself, so they do not depend on which noise a standard
    // library draws.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-25, 25);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The patch supplies strong edges between the smooth gradients. At 96 x 72 it covers
            // columns 33 to 47 and rows 19 to 35, and with noise its red reaches 265 before the
            // clamp.
            const bool patch = x > width / 3 && x < width / 2 && y > height / 4 && y < height / 2;
            const int r = std::clamp((patch ? 240 : x * 200 / width) + noise(random), 0, 255);
            const int g = std::clamp((patch ? 235 : y * 180 / height) + noise(random), 0, 255);
            const int b = std::clamp((patch ? 230 : 90) + noise(random), 0, 255);
            image.SetPixel(x, y, KTRGBA32i(r, g, b, 255));
        }
    return image;
}

// Channel c (0 b, 1 g, 2 r, 3 a) of the image as doubles.
cv::Mat TonalPlane(const VLImageRGBA32& image, int c)
{
    // cv::Mat takes rows before columns, so height and y come first here and in at().
    cv::Mat plane(image.Height(), image.Width(), CV_64F);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            plane.at<double>(y, x) = double((image.GetPixel(x, y).value >> (8 * c)) & 0xFF);
    return plane;
}

// Uses the same channel numbers as TonalPlane. For 0xFF28323C, channel 2 is 0x28, or 40.
int TonalChannel(KTRGBA32i p, int c)
{
    return int((p.value >> (8 * c)) & 0xFF);
}

} // namespace

TEST(TonalProcessingTest, HighPassNormalIsTheSourceMinusItsGaussianAroundMidGrey)
{
    const VLImageRGBA32 source = TonalPhoto(96, 72);
    const double radius = 2.5;
    // A radius of 2.5 gives a reach of 8 and a kernel 17 wide. The radius is also the sigma here,
    // so the kernel spans three sigmas to each side.
    const int reach = int(std::ceil(3 * radius));
    // Opacity 0 is the other end of the range: the filter still runs but has to give back the
    // source.
    for (int opacity : {100, 0}) {
        VLImageRGBA32 image = source.Clone(true);
        ASSERT_TRUE(KTHighPassProcessing::Apply(image, image.GetImageRect(), radius, VLCompositionMode_SourceOver,
                                                opacity));
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const cv::Mat plane = TonalPlane(source, c);
            cv::Mat blurred;
            cv::GaussianBlur(plane, blurred, cv::Size(2 * reach + 1, 2 * reach + 1), radius, radius,
                             cv::BORDER_REPLICATE);
            for (int y = 0; y < image.Height(); ++y)
                for (int x = 0; x < image.Width(); ++x) {
                    const double s = plane.at<double>(y, x);
                    // On a flat area the source equals its blur, so the difference is 0 and the
                    // result 128. The clamp matters at the edges of the patch, where the
                    // difference can exceed what a byte holds around 128.
                    const double expected =
                        opacity == 0 ? s : std::clamp(s - blurred.at<double>(y, x) + 128.0, 0.0, 255.0);
                    // Rounding the deviation up makes the bound strict: 1.2 levels count as 2 and
                    // pass, 2.1 count as 3 and fail.
                    worst = std::max(worst, int(std::ceil(std::abs(TonalChannel(image.GetPixel(x, y), c) - expected))));
                }
        }
        EXPECT_LE(worst, 2) << "opacity " << opacity;
        // Samples the alpha along the diagonal, from (0, 0) in steps of 7 to (70, 70).
        for (int y = 0; y < image.Height(); y += 7)
            EXPECT_EQ(image.GetPixel(y, y % image.Height()).a(), 255);
    }
}

TEST(TonalProcessingTest, HighPassOverlayFollowsItsFormulaAndThreadCountsAgree)
{
    const VLImageRGBA32 source = TonalPhoto(80, 64);
    VLImageRGBA32 normal = source.Clone(true);
    // The Normal result at full opacity is the high-pass layer itself. It is taken as the upper
    // layer of the overlay formula, with the source as the base.
    KTHighPassProcessing::Apply(normal, normal.GetImageRect(), 3.0, VLCompositionMode_SourceOver, 100);
    VLImageRGBA32 overlay = source.Clone(true);
    KTHighPassProcessing::Apply(overlay, overlay.GetImageRect(), 3.0, VLCompositionMode_Overlay, 100);
    int worst = 0;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const double b = TonalChannel(source.GetPixel(x, y), c) / 255.0;
                const double s = TonalChannel(normal.GetPixel(x, y), c) / 255.0;
                // A layer of mid grey leaves the base alone: with s = 0.5 both branches give b.
                // They also meet at b = 0.5, where each yields s.
                const double o = b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
                // The layer was read back as bytes, so the reference carries a rounding of its
                // own, and the deviation is rounded to the nearest level here.
                worst = std::max(worst, int(std::lround(std::abs(o * 255 - TonalChannel(overlay.GetPixel(x, y), c)))));
            }
    EXPECT_LE(worst, 2);

    // Rows are shared out differently for each count, yet the pixels must be identical, so no
    // tolerance is allowed. A band that read rows already changed by another would show up here.
    for (int n : {1, 2, 8}) {
        const VLTest::PoolThreads held(n);
        VLSetIterativeTaskCount(n);
        VLImageRGBA32 again = source.Clone(true);
        KTHighPassProcessing::Apply(again, again.GetImageRect(), 3.0, VLCompositionMode_Overlay, 100);
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                ASSERT_EQ(again.GetPixel(x, y).value, overlay.GetPixel(x, y).value) << n << " threads";
    }
    // The loop leaves the count at 8; setting it to 0 keeps that from reaching the code that
    // follows.
    VLSetIterativeTaskCount(0);

    // A QImage gives the tiled image's pixels for Normal; only the rectangle changes.
    QImage picture(source.Width(), source.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < source.Height(); ++y)
        source.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(picture.scanLine(y)), source.Width() * 4);
    // QImage copies share their pixels until one is written to, so this keeps the values from
    // before the filter at little cost.
    const QImage before = picture;
    // Covers columns 10 to 39 and rows 8 to 27, away from every edge, so there are unchanged
    // pixels to check on all four sides.
    const QRect rect(10, 8, 30, 20);
    VLImageRGBA32 tiled = source.Clone(true);
    KTHighPassProcessing::Apply(tiled, rect, 3.0, VLCompositionMode_SourceOver, 100);
    KTHighPassProcessing::Apply(picture, rect, 3.0, QPainter::CompositionMode_SourceOver, 100);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const quint32 q = reinterpret_cast<const quint32*>(picture.constScanLine(y))[x];
            if (rect.contains(x, y))
                EXPECT_EQ(q, tiled.GetPixel(x, y).value);
            else
                ASSERT_EQ(q, reinterpret_cast<const quint32*>(before.constScanLine(y))[x]) << x << "," << y;
        }
}

TEST(TonalProcessingTest, VignetteFollowsItsFormulaAndAPartIsThatPartOfTheWhole)
{
    const VLImageRGBA32 source = TonalPhoto(120, 80);
    const QColor color(20, 40, 200);
    struct Case
    {
        int amount;
        int size;
        int falloff;
    };
    // Sizes beyond the radius of 40 (60, 300) ramp from the centre itself.
    for (const Case& k : {Case{50, 30, 0}, Case{25, 30, 1}, Case{100, 10, 0}, Case{0, 20, 0}, Case{50, 0, 0},
                          Case{50, 60, 0}, Case{100, 300, 1}, Case{80, 40, 0}}) {
        VLImageRGBA32 image = source.Clone(true);
        // Mind the order: Case lists the amount before the size, while Apply takes the size first.
        // Both are plain ints, so a swap would compile. The null rectangle stands for the whole
        // image.
        KTVignetteProcessing::Apply(image, QRect(), k.size, k.amount, k.falloff, color);
        // The radius is half the shorter side, 40 of 120 x 80. The fraction is what remains of a
        // pixel's own colour where the ramp is complete: amount 25 keeps 0.75 of it.
        const double cx = 60.0, cy = 40.0, r = 40.0, fraction = (100 - k.amount) / 100.0;
        // Size 30 starts the ramp at 10 and makes it 30 long. Size 60 would start at -20, so the
        // start is held at 0 and the ramp becomes 40 long.
        const double start = std::max(0.0, r - k.size), ramp = r - start;
        int worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                // Offsets are measured from pixel centres and scaled by the half sides, so d
                // reaches 40 on the ellipse touching all four edges, not on a circle.
                const double ex = (x + 0.5 - cx) / cx, ey = (y + 0.5 - cy) / cy;
                const double d = std::sqrt(ex * ex + ey * ey) * r;
                // Size 0 has a ramp of length 0, which cannot be divided by. It becomes a hard
                // edge instead: nothing inside the ellipse, the full effect from it outwards.
                double t = k.size > 0 ? std::clamp((d - start) / ramp, 0.0, 1.0) : (d >= r ? 1.0 : 0.0);
                if (k.falloff == 1)
                    t *= t;
                const KTRGBA32i s = source.GetPixel(x, y);
                // Listed as blue, green, red to match the channel numbers of TonalChannel.
                const int target[3] = {color.blue(), color.green(), color.red()};
                for (int c = 0; c < 3; ++c) {
                    const double expected = TonalChannel(s, c) + (target[c] - TonalChannel(s, c)) * t * (1 - fraction);
                    // Half a level is taken off before rounding up, so a deviation of 0.5 counts
                    // as 0 and one of 0.51 as 1. A worst of 0 therefore means each channel is the
                    // exact value correctly rounded.
                    worst = std::max(worst, int(std::ceil(std::abs(expected - TonalChannel(image.GetPixel(x, y), c)) - 0.5)));
                }
                ASSERT_EQ(image.GetPixel(x, y).a(), 255);
            }
        EXPECT_LE(worst, 0) << k.amount << "/" << k.size;
        // Centre unchanged (a ramp over the whole radius moves the pixel
        // whose corner is the centre 0.6 / 40 of the way, under 4 levels;
        // before, it moved it a third of the way); a corner moved by
        // 1 - fraction of the way.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(TonalChannel(image.GetPixel(60, 40), c), TonalChannel(source.GetPixel(60, 40), c),
                        k.size < r ? 0 : 4)
                << k.amount << "/" << k.size;
        // The corner pixel lies at d = 56, beyond the radius of 40, so its ramp value is 1 for
        // each size, and squaring it for falloff 1 changes nothing.
        const KTRGBA32i corner = image.GetPixel(0, 0);
        EXPECT_NEAR(corner.b(), source.GetPixel(0, 0).b() + (200 - source.GetPixel(0, 0).b()) * (1 - fraction), 0.51);

        VLImageRGBA32 part = source.Clone(true);
        // A rectangle well off the centre: were the ellipse laid out in the rectangle instead of
        // the whole image, these pixels would differ.
        const QRect rect(5, 50, 40, 25);
        KTVignetteProcessing::Apply(part, rect, k.size, k.amount, k.falloff, color);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(part.GetPixel(x, y).value,
                          rect.contains(x, y) ? image.GetPixel(x, y).value : source.GetPixel(x, y).value);
    }
    // Another falloff changes nothing; absent tiles stay absent.
    VLImageRGBA32 untouched = source.Clone(true);
    EXPECT_FALSE(KTVignetteProcessing::Apply(untouched, QRect(), 30, 50, 2, color));
    EXPECT_EQ(untouched.GetPixel(0, 0).value, source.GetPixel(0, 0).value);
    VLImageRGBA32 sparse(300, 300);
    sparse.SetPixel(10, 10, KTRGBA32i(1, 2, 3, 255));
    KTVignetteProcessing::Apply(sparse, QRect(), 50, 0, 0, color);
    EXPECT_TRUE(sparse.HasTile(0, 0));
    EXPECT_FALSE(sparse.HasTile(2, 2));
}

// Pictures whose pixels the row walks cannot address: a null QImage (a
// style preview's picture before a document's thumbnail is made) and
// QImages of 8 and 24 bits. Whatever rectangle a walk is given, it visits
// no row of them, and the vignette and the blurs leave them as they are;
// the extent of such a picture was a rectangle of negative size, which
// QRect's intersection turned into rows and columns -2..0: the vignette
// wrote there, and the blurs sized their line buffers negative.
TEST(TonalProcessingTest, PicturesWithoutAddressablePixelsAreNeitherWalkedNorChanged)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(90);
    QImage rgb(40, 30, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    // A 32-bit partner that can be walked, so when ComposeRows refuses a pair the cause is the
    // other picture. It is tried both as source and as target.
    QImage other(40, 30, QImage::Format_ARGB32_Premultiplied);
    other.fill(0xff405060);
    for (const QImage& original : {QImage(), grey, rgb}) {
        const QSize extent = KTFilterRows::ImageSize(original);
        EXPECT_TRUE(extent.isEmpty()) << original.format();
        // The rectangles go from null, through the picture's own and the empty extent, to a plain
        // 40 x 30 that would be valid for a 32-bit picture of that size.
        for (const QRect& rect : {QRect(), original.rect(), QRect(QPoint(0, 0), extent), QRect(0, 0, 40, 30)}) {
            SCOPED_TRACE(testing::Message() << original.format() << " " << rect.x() << "," << rect.y() << " "
                                            << rect.width() << "x" << rect.height());
            QImage image = original;
            // Counts the pixels and runs handed to the callbacks. A false return alone would not
            // show that no row was touched before the walk gave up.
            int visits = 0;
            const auto pair = [&visits](const KTRGBA32i&, KTRGBA32i&) { ++visits; };
            EXPECT_FALSE(KTFilterRows::ProcessRuns(
                image, rect, [&visits](KTRGBA32i*, int, int, int) { ++visits; }, nullptr, {}));
            EXPECT_FALSE(KTFilterRows::ComposeRows(image, rect, other, rect, pair, nullptr, {}));
            EXPECT_FALSE(KTFilterRows::ComposeRows(other, rect, image, rect, pair, nullptr, {}));
            EXPECT_EQ(visits, 0);
            // The job's progress range, from the size it reads of the image.
            EXPECT_EQ(KTVignetteProcessing::Rows(extent, rect), 0);
            EXPECT_EQ(KTVignetteProcessing::Rows(QSize(), rect), 0);
            // Apply reports true here although it changes nothing, unlike the row walks above,
            // which return false. A caller therefore cannot take true as a sign that pixels were
            // written.
            EXPECT_TRUE(KTVignetteProcessing::Apply(image, rect, 30, 50, 0, Qt::black));
            EXPECT_TRUE(image == original);
            KTGaussianBlurProcessing::Apply(image, rect, 3.0);
            EXPECT_TRUE(image == original) << "gauss";
            KTBoxBlurProcessing::Apply(image, rect, 3);
            EXPECT_TRUE(image == original) << "box";
            KTSharpenProcessing::Apply(image, rect, 50);
            EXPECT_TRUE(image == original) << "sharpen";
            KTSmoothenProcessing::Apply(image, rect, 3);
            EXPECT_TRUE(image == original) << "smoothen";
        }
    }
}

// The default record on a 600 x 400 photo of flat grey 200: the radius is
// 200, shorter than the size of 300, so the ramp runs from the centre (kept)
// to the ellipse touching the top and bottom (half-way to black, amount 50).
TEST(TonalProcessingTest, VignetteAtItsDefaultsKeepsTheCentre)
{
    const KTVignetteProcessing::Params defaults;
    // The grey levels below are worked out for these two defaults. If a default changes, the test
    // stops here instead of failing at each spot.
    ASSERT_EQ(defaults.size, 300);
    ASSERT_EQ(defaults.amount, 50);
    VLImageRGBA32 image(600, 400, true);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            image.SetPixel(x, y, KTRGBA32i(200, 200, 200, 255));
    KTVignetteProcessing::Apply(image, QRect(), defaults.size, defaults.amount, defaults.falloff, defaults.color);
    struct Spot
    {
        int x, y, grey;
    };
    // d = 200 x sqrt(((x + 0.5 - 300) / 300)^2 + ((y + 0.5 - 200) / 200)^2),
    // grey = 200 x (1 - d / 200 x 0.5), d beyond 200 counting as 200.
    for (const Spot& s : {Spot{300, 200, 200}, Spot{299, 199, 200}, Spot{300, 100, 150}, Spot{450, 200, 150},
                          Spot{300, 0, 100}, Spot{599, 200, 100}, Spot{0, 0, 100}, Spot{300, 150, 175}}) {
        // Two spots traced: at (300, 100) d is 99.5, so 200 x (1 - 0.24875) = 150.25 gives 150. At
        // (0, 0) d exceeds 200 and counts as 200, which gives 100.
        const KTRGBA32i p = image.GetPixel(s.x, s.y);
        EXPECT_EQ(p.r(), s.grey) << s.x << "," << s.y;
        EXPECT_EQ(p.g(), s.grey) << s.x << "," << s.y;
        EXPECT_EQ(p.b(), s.grey) << s.x << "," << s.y;
        EXPECT_EQ(p.a(), 255);
    }
}

// The glow in doubles: the colour threshold, OpenCV's Gaussian of the
// alpha, the alpha threshold, the Gaussian again, laid over the image.
TEST(TonalProcessingTest, DiffuseGlowMatchesAReferencePipelineInsideTheRectangleOnly)
{
    const VLImageRGBA32 source = TonalPhoto(90, 70);
    const int radius = 4, threshold = 140, amount = 70;
    const QColor color(255, 230, 120);
    const KTDiffuseGlowProcessing::KTColorizeThreshold colorize(threshold, color.rgba());
    const KTDiffuseGlowProcessing::KTAlphaThreshold cut(threshold);
    cv::Mat alpha(70, 90, CV_64F);
    // Only the alpha of the thresholded colour is kept: it is the glow's shape, and the colour
    // itself comes in when the glow is laid over the image.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            alpha.at<double>(y, x) = colorize(source.GetPixel(x, y)).a();
    // Here the sigma is a third of the radius, so radius 4 gives a kernel 9 wide with a sigma of
    // 1.33. The high-pass test uses its radius as the sigma itself.
    const auto blur = [radius](const cv::Mat& in) {
        cv::Mat out;
        cv::GaussianBlur(in, out, cv::Size(2 * radius + 1, 2 * radius + 1), radius / 3.0, radius / 3.0,
                         cv::BORDER_REPLICATE);
        return out;
    };
    cv::Mat once = blur(alpha);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
            const double a = once.at<double>(y, x);
            // Alpha at or above 140 becomes full, and lower values are stretched to meet it: 70
            // becomes 127.5. The step has to come between the two blurs, since the second one
            // softens the edge it makes.
            once.at<double>(y, x) = a >= threshold ? 255.0 : a * 255.0 / threshold;
        }
    const cv::Mat twice = blur(once);

    VLImageRGBA32 image = source.Clone(true);
    ASSERT_TRUE(KTDiffuseGlowProcessing::Apply(image, image.GetImageRect(), radius, threshold, color, amount, 0));
    // Opacity counts in 256ths, so an amount of 100 is exactly 1.0 here.
    const double opacity = KTDiffuseGlowProcessing::Opacity(amount) / 256.0;
    const int glow[3] = {color.blue(), color.green(), color.red()};
    int worst = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
            const double w = twice.at<double>(y, x) / 255.0 * opacity;
            for (int c = 0; c < 3; ++c) {
                const double expected = glow[c] * w + TonalChannel(source.GetPixel(x, y), c) * (1 - w);
                worst = std::max(worst, int(std::ceil(std::abs(expected - TonalChannel(image.GetPixel(x, y), c)))));
            }
        }
    EXPECT_LE(worst, 2);

    // A rectangle: the same pixels inside as far as the reach is inside the
    // image, the image's own outside.
    VLImageRGBA32 part = source.Clone(true);
    // Two blurs of radius 4 reach 8 pixels, and the rectangle lies at least 25 from every edge.
    // Its pixels can match the whole run only if the filter reads beyond the rectangle while
    // writing inside it.
    const QRect rect(30, 25, 20, 15);
    KTDiffuseGlowProcessing::Apply(part, rect, radius, threshold, color, amount, 0);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(part.GetPixel(x, y).value,
                      rect.contains(x, y) ? image.GetPixel(x, y).value : source.GetPixel(x, y).value);
}

TEST(TonalProcessingTest, DiffuseGlowBehindAndOpacity)
{
    struct Case
    {
        int amount;
        int opacity;
    };
    // An amount of 33 is 84.48 parts of 256 and is held as the whole number 84.
    for (const Case& k : {Case{0, 0}, Case{50, 128}, Case{33, 84}, Case{100, 256}})
        EXPECT_EQ(KTDiffuseGlowProcessing::Opacity(k.amount), k.opacity) << k.amount;
    // Behind an opaque image the glow shows nowhere; over it, it does.
    const VLImageRGBA32 source = TonalPhoto(60, 50);
    // Any value other than 0 counts as behind, negative ones included. The test photo is opaque,
    // so a glow behind it cannot show.
    for (int behind : {0, 1, 2, -1}) {
        VLImageRGBA32 image = source.Clone(true);
        KTDiffuseGlowProcessing::Apply(image, image.GetImageRect(), 3, 100, Qt::white, 100, behind);
        bool changed = false;
        for (int y = 0; y < 50 && !changed; ++y)
            for (int x = 0; x < 60 && !changed; ++x)
                changed = image.GetPixel(x, y).value != source.GetPixel(x, y).value;
        EXPECT_EQ(changed, behind == 0) << behind;
    }
    // Cancelled before it starts: nothing changes.
    std::atomic<int> cancel{1};
    VLImageRGBA32 image = source.Clone(true);
    // The flag is already set when the call starts, so Apply must return false and leave the image
    // as it was.
    EXPECT_FALSE(KTDiffuseGlowProcessing::Apply(image, image.GetImageRect(), 3, 100, Qt::white, 100, 0, &cancel));
    EXPECT_EQ(image.GetPixel(30, 20).value, source.GetPixel(30, 20).value);
}

TEST(TonalProcessingTest, RecordsRoundTripAndForeignBytesReadAsDefaults)
{
    QByteArray bytes;
    {
        // The writing stream lives in its own block and is gone before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Several values lie far outside a sensible range, such as a size of 20000 or a falloff of
        // 7. They come back as written, so reading does not clamp and the code using a record has
        // to cope with them.
        out << KTHighPassProcessing::Params{3.5, 4, 60} << KTVignetteProcessing::Params{20000, 1000, Qt::red, 7}
            << KTDiffuseGlowProcessing::Params{33, 400, 12, Qt::blue, -1};
    }
    // The three records follow one another in one stream and must be read in the order they were
    // written.
    QDataStream in(bytes);
    KTHighPassProcessing::Params h;
    KTVignetteProcessing::Params v;
    KTDiffuseGlowProcessing::Params g;
    in >> h >> v >> g;
    EXPECT_EQ(h.radius, 3.5);
    EXPECT_EQ(h.mode, 4);
    EXPECT_EQ(v.size, 20000);
    EXPECT_EQ(v.amount, 1000);
    EXPECT_EQ(v.falloff, 7);
    EXPECT_EQ(v.color, QColor(Qt::red));
    EXPECT_EQ(g.radius, 400);
    EXPECT_EQ(g.behind, -1);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The record still holds 3.5 and 4 from above, so finding 10.0 and 1 shows that a failed read
    // resets it instead of leaving old values.
    QDataStream foreign(QByteArray("\0\0\0\4\0K\0T", 8));
    foreign >> h;
    EXPECT_EQ(h.radius, 10.0);
    EXPECT_EQ(h.mode, 1);
    // The mode in the record is a number of its own, and ModeCode turns it into a
    // VLCompositionMode; the two must not be mixed up.
    EXPECT_EQ(KTHighPassProcessing::ModeCode(7), int(VLCompositionMode_Overlay));
    EXPECT_EQ(KTHighPassProcessing::ModeCode(5), int(VLCompositionMode_Screen));
}

// An opaque square's drop shadow: at Size 0 the square itself, at Size 5
// its shape blurred (OpenCV's Gaussian of the grown plane) within 2; the
// inner shadow's mask is the inverse, blurred alike.
TEST(TonalProcessingTest, ShadowShapesFollowTheLayersShape)
{
    VLImageRGBA32 square(30, 20);
    square.Fill(KTRGBA32i(10, 200, 30).value);
    const QColor color(40, 50, 60);
    VLImageRGBA32 sharp = KTShadowShape::DropShadow(square, {}, QRect(), 0, 0, color);
    EXPECT_EQ(sharp.GetRect(), QRect(0, 0, 30, 20));
    // This is the shadow colour 40, 50, 60 at full alpha. Of the square only its alpha counts; its
    // own colour is gone.
    EXPECT_EQ(sharp.GetPixel(3, 3).value, 0xFF28323Cu);

    for (bool inner : {false, true}) {
        const int size = 5;
        const VLImageRGBA32 shadow = inner ? KTShadowShape::InnerShadowMask(square, {}, QRect(), size, 0)
                                           : KTShadowShape::DropShadow(square, {}, QRect(), size, 0, color);
        // The shape grows by its size on every side: 30 x 20 becomes 40 x 30, with the origin
        // moved to (-5, -5).
        ASSERT_EQ(shadow.GetRect(), QRect(-5, -5, 40, 30));
        cv::Mat plane(30, 40, CV_64F, cv::Scalar(inner ? 255.0 : 0.0));
        // The square sits 5 pixels into the grown plane. For the inner shadow the values are
        // reversed: 255 around the square and 0 within.
        plane(cv::Rect(5, 5, 30, 20)).setTo(inner ? 0.0 : 255.0);
        cv::Mat blurred;
        cv::GaussianBlur(plane, blurred, cv::Size(2 * size + 1, 2 * size + 1), size / 3.0, size / 3.0,
                         cv::BORDER_REPLICATE);
        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                worst = std::max(worst, int(std::ceil(std::abs(shadow.GetPixel(x, y).a() - blurred.at<double>(y, x)))));
        EXPECT_LE(worst, 2) << inner;
    }
    // A hiding mask over the left half takes that half out of the shape.
    VLImageRGBA32 half(15, 20);
    half.Fill(0xFFFFFFFFu);
    // The mask image covers columns 15 to 29 only. With this flag false, pixels outside it count
    // as hidden, which is why column 3 vanishes and column 20 stays.
    const KTShadowShape::LayerMask mask{&half, QPoint(15, 0), false};
    const VLImageRGBA32 masked = KTShadowShape::DropShadow(square, mask, QRect(), 0, 0, color);
    EXPECT_EQ(masked.GetPixel(3, 3).a(), 0);
    EXPECT_EQ(masked.GetPixel(20, 3).a(), 255);
    // The canvas clips the growth.
    EXPECT_EQ(KTShadowShape::GrownRect(QSize(30, 20), QRect(-2, -8, 100, 100), 5), QRect(-2, -5, 37, 30));
}

// A shadow is displaced by its distance as the dialog bounds it (0 to the
// largest it offers), whatever int a record stored: an angle of 0 points
// left, 90 down, 180 right, 270 up (y downwards), and whole turns make no
// difference.
TEST(TonalProcessingTest, ShadowDisplacementKeepsAnyStoredDistanceWithinTheDialogsRange)
{
    const int most = KTShadowParams::MaxDistance;
    const struct
    {
        // The distance as a record may hold it, and the one it must act as: negative values become
        // 0 and values above the maximum become the maximum.
        int stored;
        int placed;
    } distances[] = {{std::numeric_limits<int>::min(), 0}, {-1000, 0}, {-1, 0}, {0, 0}, {1, 1}, {37, 37},
                     {most, most}, {most + 1, most}, {std::numeric_limits<int>::max(), most}};
    const struct
    {
        int angle;
        QPoint direction;
    } angles[] = {{0, {-1, 0}}, {90, {0, 1}}, {180, {1, 0}}, {270, {0, -1}}, {90 + 360, {0, 1}}, {-270, {0, 1}},
                  {180 - 3 * 360, {1, 0}}};
    // Each distance is paired with each angle, 63 pairs in all, so a limit that worked for one
    // direction only would be noticed.
    for (const auto& d : distances)
        for (const auto& a : angles)
            EXPECT_EQ(KTShadowShape::Displacement(a.angle, d.stored), a.direction * d.placed)
                << "distance " << d.stored << ", angle " << a.angle;
    // The direction is (-cos, sin) of the angle: 120 degrees at distance 5 gives 2.5 and 4.33,
    // which become 3 and 4.
    EXPECT_EQ(KTShadowShape::Displacement(120, 5), QPoint(3, 4));
    // The smallest int has no positive counterpart, so negating it would overflow. Its remainder
    // by 360 is -128, which points the same way.
    EXPECT_EQ(KTShadowShape::Displacement(std::numeric_limits<int>::min(), most),
              KTShadowShape::Displacement(std::numeric_limits<int>::min() % 360, most));
}

// Each control of refine selection against OpenCV on the mask padded with
// unselected pixels: the opening then closing, the Gaussian, the curve,
// the dilation and the erosion, within 1; the result grows by the reach.
TEST(TonalProcessingTest, RefineSelectionControlsMatchOpenCV)
{
    VLImageRGBA32 mask(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // A disc of radius about 17 and a bar 3 pixels wide, with faint specks of alpha 96
            // outside them. The bar and the specks are what the opening removes, while the disc
            // survives it.
            const bool inside = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 300 || (x > 5 && x < 9 && y > 5 && y < 30);
            mask.SetPixel(x, y, KTRGBA32i(inside ? 0xFF000000u : (x + y) % 7 == 0 ? 0x60000000u : 0u));
        }
    struct Case
    {
        VLRefineSelectionProcessing::Params params;
        // Pixels the result gains on each side: a feather of 6 adds 6 and a shift of 20 adds 20 /
        // 4 = 5. Smoothing, contrast and a negative shift add none.
        int growth;
    };
    const auto make = [](int smooth, double feather, int contrast, int shift) {
        VLRefineSelectionProcessing::Params p;
        p.smooth = smooth;
        p.feather = feather;
        p.contrast = contrast;
        p.shift = shift;
        return p;
    };
    for (const Case& c : {Case{make(8, 0, 0, 0), 0}, Case{make(0, 6, 0, 0), 6}, Case{make(0, 0, 60, 0), 0},
                          Case{make(0, 0, 100, 0), 0}, Case{make(0, 0, 0, 20), 5}, Case{make(0, 0, 0, -12), 0}}) {
        const VLImageRGBA32 out = VLRefineSelectionProcessing::Apply(mask, QRect(), c.params);
        const int g = c.growth;
        ASSERT_EQ(out.GetRect(), QRect(-g, -g, 60 + 2 * g, 40 + 2 * g));
        // The padding exceeds the reach of every operation tried here, so OpenCV's handling of the
        // plane's border cannot affect the compared pixels.
        const int pad = 40;
        cv::Mat plane(40 + 2 * pad, 60 + 2 * pad, CV_8U, cv::Scalar(0));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                plane.at<uchar>(y + pad, x + pad) = uchar(mask.GetPixel(x, y).a());
        const VLRefineSelectionProcessing::Params& p = c.params;
        if (p.smooth > 0) {
            // Smooth 8 gives a radius of 4 and an element 9 wide, wider than the bar. Opening has
            // to run before closing; the other way round, specks could first be joined to the
            // shapes and then stay.
            const int r = (p.smooth + 1) / 2;
            const cv::Mat e = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
            cv::morphologyEx(plane, plane, cv::MORPH_OPEN, e);
            cv::morphologyEx(plane, plane, cv::MORPH_CLOSE, e);
        }
        if (p.feather > 0) {
            const int f = int(p.feather);
            cv::GaussianBlur(plane, plane, cv::Size(2 * f + 1, 2 * f + 1), f / 3.0, f / 3.0, cv::BORDER_CONSTANT);
        }
        if (p.contrast > 0)
            for (int y = 0; y < plane.rows; ++y)
                for (int x = 0; x < plane.cols; ++x) {
                    const int v = plane.at<uchar>(y, x);
                    // The curve turns around 128: at contrast 60, alpha 96 becomes 128 - 32 x 2.5
                    // = 48. At 100 the slope would divide by zero, so it is a plain cut at 128.
                    const double w = p.contrast >= 100 ? (v >= 128 ? 255 : 0) : 128 + (v - 128) * 100.0 / (100 - p.contrast);
                    plane.at<uchar>(y, x) = uchar(std::clamp(int(std::lround(w)), 0, 255));
                }
        if (p.shift != 0) {
            // Four units of shift make one pixel: 20 dilates by 5 and -12 erodes by 3.
            const int r = int(std::lround(std::abs(p.shift) / 4.0));
            const cv::Mat e = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
            if (p.shift > 0)
                cv::dilate(plane, plane, e);
            else
                cv::erode(plane, plane, e);
        }
        int worst = 0;
        // Pixel (0, 0) of the result lies at (-g, -g) of the mask, so taking off g and adding the
        // padding finds the same place in the plane.
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                worst = std::max(worst, std::abs(out.GetPixel(x, y).a() - plane.at<uchar>(y - g + pad, x - g + pad)));
        EXPECT_LE(worst, 1) << p.smooth << "/" << p.feather << "/" << p.contrast << "/" << p.shift;
    }
    // The canvas clips the growth.
    EXPECT_EQ(VLRefineSelectionProcessing::Apply(mask, QRect(-2, 0, 100, 100), make(0, 6, 0, 0)).GetRect(),
              QRect(-2, 0, 68, 46));
}
