/*
 * Checks the fixed-point convolution engine and the Gaussian, box, sharpen and smoothen filters,
 * from single row loops up to whole images. Results are held to hand-worked pixels, to slow
 * per-pixel loops that must agree bit for bit, or to OpenCV float filters that must agree within a
 * few levels. The filters work in place, so a test clones the photo or builds its reference before
 * it calls Apply. In a kernel a tap of 16384 stands for 1.0. The remaining tests cover clipping,
 * storage and threads, cancelling, extreme parameters and the streamed parameter records.
 */
#include "KTBlurProcessing.h"
#include "VLConvolution.h"
#include "private/VLAdjustKernels_p.h"

#include <QByteArray>
#include <QDataStream>
#include <QThreadPool>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <random>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

namespace {

// Gradients with noise; with holes, a grid of transparent squares and a
// soft alpha ramp.
VLImageRGBA32 ConvTestPhoto(int width, int height, bool holes, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    // The seed is fixed and three numbers are drawn per pixel whatever the flags, so two photos of
    // one size have the same colours, tiled or flat, with or without holes. The storage test
    // relies on this when it builds the same photo several times.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-20, 20);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The max keeps a photo one pixel wide or high from dividing by zero. The noise can
            // push the ramp up to 20 levels outside the channel range, hence the clamp.
            const int r = std::clamp(x * 255 / std::max(1, width - 1) + noise(random), 0, 255);
            const int g = std::clamp(y * 255 / std::max(1, height - 1) + noise(random), 0, 255);
            const int b = std::clamp(128 + noise(random) * 3, 0, 255);
            int a = 255;
            if (holes) {
                // Alpha climbs from 96 at the left edge to 96 + 159 = 255 at the right.
                a = std::clamp(96 + x * 159 / std::max(1, width - 1), 0, 255);
                // The squares are 17 by 13 pixels, the first at x 17 to 33, y 13 to 25, repeating
                // every 51 and 39 pixels. Their colour stays in place under alpha 0, so a filter
                // that lets hidden colour bleed into its neighbours shows up in the comparisons.
                if ((x / 17) % 3 == 1 && (y / 13) % 3 == 1)
                    a = 0;
            }
            image.SetPixel(x, y, KTRGBA32i(r, g, b, a));
        }
    return image;
}

QImage ConvToQImage(const VLImageRGBA32& image)
{
    QImage out(image.Width(), image.Height(), QImage::Format_ARGB32);
    // Lines are copied without converting, as the packed pixel has the same layout as
    // Format_ARGB32. The last argument is the length of the row in bytes.
    for (int y = 0; y < image.Height(); ++y)
        image.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(out.scanLine(y)), image.Width() * 4);
    return out;
}

// Channel planes as floats (byte order b, g, r, a), premultiplied when asked.
cv::Mat ConvToFloat(const VLImageRGBA32& image, bool premultiply)
{
    cv::Mat mat(image.Height(), image.Width(), CV_32FC4);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            // Alpha itself is not scaled, only the colours: 200 at alpha 128 becomes 100.4 and is
            // kept unrounded, so the reference filters start from exact values.
            const float f = premultiply ? float(p.a()) / 255.0f : 1.0f;
            mat.at<cv::Vec4f>(y, x) = cv::Vec4f(float(p.b()) * f, float(p.g()) * f, float(p.r()) * f, float(p.a()));
        }
    return mat;
}

// Errors are in 8-bit levels: max is the worst single channel of any pixel, mean the average over
// all four channels of all pixels.
struct ConvDifference
{
    double max = 0;
    double mean = 0;
};

ConvDifference ConvCompare(const VLImageRGBA32& image, const cv::Mat& reference, bool premultiplied)
{
    ConvDifference d;
    double sum = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            // Premultiplied planes hold whole channel values.
            const float f = premultiplied ? float(p.a()) / 255.0f : 1.0f;
            // The image holds straight colour, so it is multiplied by alpha again to meet a
            // premultiplied reference: 199 at alpha 128 gives 99.9, rounded to 100. An error in a
            // nearly transparent colour thus counts for little, as it does on screen.
            const auto plane = [&](int v) { return premultiplied ? std::round(float(v) * f) : float(v); };
            const cv::Vec4f ours(plane(p.b()), plane(p.g()), plane(p.r()), float(p.a()));
            const cv::Vec4f theirs = reference.at<cv::Vec4f>(y, x);
            for (int c = 0; c < 4; ++c) {
                // Both sides are whole numbers by now, so each error is a whole number of levels.
                // The limits in the tests are to be read that way.
                const double e = std::abs(double(ours[c]) - std::round(double(theirs[c])));
                d.max = std::max(d.max, e);
                sum += e;
            }
        }
    d.mean = sum / (4.0 * image.Width() * image.Height());
    return d;
}

// Compares the packed values, so a difference in colour hidden under alpha 0 counts too.
bool ConvSamePixels(const VLImageRGBA32& a, const VLImageRGBA32& b)
{
    if (a.Size() != b.Size())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y).value != b.GetPixel(x, y).value)
                return false;
    return true;
}

// The sizes are not compared here; b must be at least as large as a.
bool ConvSamePixels(const VLImageRGBA32& a, const QImage& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y).value != quint32(b.pixel(x, y)))
                return false;
    return true;
}

VLImageRGBA32 ConvLine(std::initializer_list<KTRGBA32i> pixels)
{
    VLImageRGBA32 image(int(pixels.size()), 1);
    int x = 0;
    for (KTRGBA32i p : pixels)
        image.SetPixel(x++, 0, p);
    return image;
}

void ConvHorizontal(const VLKernel& kernel, VLImageRGBA32& image)
{
    // An empty rectangle selects the whole image: in the three-pixel lines below every pixel
    // changes.
    VLIterativeConvolutionFast1D<VLImageRGBA32, KTImageUtils::Horizontal>(kernel, image, QRect()).Run(nullptr, {});
}

} // namespace

// The engine's formula: identity taps, a binomial, and negative taps that
// push sums beyond the channel range.
TEST(VLConvolutionTest, FixedPointSumsRoundShiftAndClamp)
{
    VLImageRGBA32 photo = ConvTestPhoto(70, 50, true);
    const VLImageRGBA32 before = photo.Clone();
    // A single tap of 1.0 must give back each pixel in both passes, colour under alpha 0 included,
    // since this engine does not weigh by alpha.
    VLIterativeConvolutionFast2D<VLImageRGBA32>(VLKernel{16384}, photo, QRect()).Run(nullptr, {});
    EXPECT_TRUE(ConvSamePixels(photo, before));

    VLImageRGBA32 spike = ConvLine({KTRGBA32i(0, 0, 0, 0), KTRGBA32i(255, 255, 255, 255), KTRGBA32i(0, 0, 0, 0)});
    // The taps are 1/4, 1/2 and 1/4. In the middle 255 * 8192 plus the rounding half 8192 is
    // 2097152, shifted right by 14 gives 128; at the sides 255 * 4096 + 8192 gives 64. Alpha goes
    // through the same sum as the colours.
    ConvHorizontal(VLKernel{4096, 8192, 4096}, spike);
    EXPECT_EQ(spike.GetPixel(0, 0).value, KTRGBA32i(64, 64, 64, 64).value);
    EXPECT_EQ(spike.GetPixel(1, 0).value, KTRGBA32i(128, 128, 128, 128).value);
    EXPECT_EQ(spike.GetPixel(2, 0).value, KTRGBA32i(64, 64, 64, 64).value);

    VLImageRGBA32 edge = ConvLine({KTRGBA32i(0, 0, 0, 0), KTRGBA32i(255, 255, 255, 255), KTRGBA32i(0, 0, 0, 0)});
    // The middle sum is about 510 and must stop at 255, the outer ones are about -128 and must
    // stop at 0. 32767 is the largest tap a 16-bit kernel can hold.
    ConvHorizontal(VLKernel{-8192, 32767, -8192}, edge);
    EXPECT_EQ(edge.GetPixel(0, 0).value, 0u);
    EXPECT_EQ(edge.GetPixel(1, 0).value, 0xFFFFFFFFu);

    // One pixel wide: every normalised kernel repeats the edge pixel.
    VLImageRGBA32 column = ConvTestPhoto(1, 9, true);
    const VLImageRGBA32 original = column.Clone();
    ConvHorizontal(VLBlur::CreateGaussianKernel(3.0), column);
    EXPECT_TRUE(ConvSamePixels(column, original));
}

TEST(VLConvolutionTest, VectorLoopGivesThePlainSums)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> tap(-12000, 12000);
    for (int taps : {1, 3, 8, 61}) {
        // Lengths such as 7 and 35 do not divide into blocks of four or more, so the code for
        // leftover values runs as well as the main loop.
        for (int count : {1, 7, 16, 35, 200}) {
            // Taps are four values apart, as the channels of pixels lie interleaved. The last
            // value read is count - 1 + 4 * (taps - 1), for 200 values and 61 taps index 439, so
            // the buffer reaches well past it.
            std::vector<qint32> src(std::size_t(count + taps * 4) * 4);
            for (qint32& v : src)
                v = channel(random);
            VLKernel kernel(static_cast<std::size_t>(taps));
            // These taps are not normalised: results fall far outside 0 to 255 and both loops must
            // clamp them alike. The largest possible sum, 61 * 12000 * 255 = 186,660,000, still
            // fits 32 bits.
            for (qint16& t : kernel)
                t = qint16(tap(random));
            std::vector<quint8> plain(static_cast<std::size_t>(count));
            std::vector<quint8> vector(static_cast<std::size_t>(count));
            VLAdjustPlainRows().convolve(src.data(), 4, kernel.data(), taps, count, plain.data());
            VLAdjustRows().convolve(src.data(), 4, kernel.data(), taps, count, vector.data());
            EXPECT_EQ(plain, vector) << taps << " taps, " << count << " values, " << VLConvolutionBuildName();
        }
    }
}

// The weighed lanes and sums: Gaussian taps (non-negative, summing to
// 16384) over pixels of every alpha, transparent and opaque runs among
// them.
TEST(VLConvolutionTest, WeighedVectorLoopGivesThePlainPixels)
{
    std::mt19937 random(9);
    std::uniform_int_distribution<int> channel(0, 255);
    // These radii give kernels of 3, 5, 13 and 55 taps.
    for (double radius : {0.1, 0.6, 2.0, 9.0}) {
        const VLKernel kernel = VLBlur::CreateGaussianKernel(radius);
        const int taps = int(kernel.size());
        for (int pixels : {1, 3, 4, 9, 16, 37, 200}) {
            std::vector<qint32> src(std::size_t(pixels + taps) * 4);
            for (std::size_t p = 0; p < src.size() / 4; ++p) {
                // In each group of 11 pixels the first three are transparent, the next three
                // opaque and the other five of random alpha. Short kernels therefore meet windows
                // whose alpha sum is zero.
                const int a = p % 11 < 3 ? 0 : (p % 11 < 6 ? 255 : channel(random));
                src[4 * p + 3] = a;
                // Colour lanes hold colour times alpha, up to 255 * 255 = 65025, which is the form
                // convolveWeighted reads. A transparent pixel adds nothing to its colour sums.
                for (std::size_t c = 0; c < 3; ++c)
                    src[4 * p + c] = channel(random) * a;
            }
            std::vector<qint32> weighed(src.size());
            for (std::size_t p = 0; p < src.size() / 4; ++p) {
                weighed[4 * p + 3] = src[4 * p + 3];
                // Undoes the weighing to get an input for weighLanes; the division is exact
                // because src was built as a product. Where alpha is 0 a random colour goes in,
                // which weighLanes has to turn into the 0 that src holds.
                for (std::size_t c = 0; c < 3; ++c)
                    weighed[4 * p + c] = src[4 * p + 3] ? src[4 * p + c] / src[4 * p + 3] : channel(random);
            }
            // Works in place and counts whole pixels, while the convolve calls below count channel
            // values, hence their pixels * 4.
            VLAdjustRows().weighLanes(weighed.data(), int(weighed.size() / 4));
            ASSERT_EQ(weighed, src) << VLConvolutionBuildName();
            std::vector<quint8> plain(std::size_t(pixels) * 4);
            std::vector<quint8> vector(plain.size());
            VLAdjustPlainRows().convolveWeighted(src.data(), 4, kernel.data(), taps, pixels * 4, plain.data());
            VLAdjustRows().convolveWeighted(src.data(), 4, kernel.data(), taps, pixels * 4, vector.data());
            EXPECT_EQ(plain, vector) << radius << ", " << pixels << " pixels, " << VLConvolutionBuildName();

            // Opaque, the weighed loop gives the plain sums' pixels.
            std::vector<qint32> opaque(src.size());
            for (std::size_t e = 0; e < opaque.size(); ++e)
                opaque[e] = e % 4 == 3 ? 255 : channel(random);
            std::vector<quint8> sums(plain.size());
            // The plain sums must be taken first, since weighLanes overwrites the same buffer.
            // With every alpha at 255 the weight cancels out of the sum and its divisor, so both
            // ways have to agree to the bit.
            VLAdjustRows().convolve(opaque.data(), 4, kernel.data(), taps, pixels * 4, sums.data());
            VLAdjustRows().weighLanes(opaque.data(), int(opaque.size() / 4));
            VLAdjustRows().convolveWeighted(opaque.data(), 4, kernel.data(), taps, pixels * 4, vector.data());
            EXPECT_EQ(sums, vector) << radius << ", " << pixels << " opaque pixels, " << VLConvolutionBuildName();
        }
    }
}

// Weighed by alpha, the Gaussian of an opaque photo gives the pixels of the
// unweighed passes, so pictures without transparency look as they did.
TEST(VLConvolutionTest, GaussianOfAnOpaquePhotoIsTheUnweighedBlur)
{
    for (double sigma : {0.5, 3.0, 25.0}) {
        VLImageRGBA32 image = ConvTestPhoto(210, 150, false);
        QImage qimage = ConvToQImage(image);
        VLImageRGBA32 unweighed = image.Clone();
        const QRect rect(20, 10, 150, 120);
        // The engine blurs just the region it is given, clipped to the image, while Apply works on
        // the region that Area returns. Passing Area here makes both change the same pixels; with
        // the bare rect the results could not be compared.
        VLIterativeConvolutionFast2D<VLImageRGBA32>(VLBlur::CreateGaussianKernel(sigma), unweighed,
                                                    KTGaussianBlurProcessing::Area(image.Size(), rect, sigma))
            .Run(nullptr, {});
        ASSERT_TRUE(KTGaussianBlurProcessing::Apply(image, rect, sigma));
        ASSERT_TRUE(KTGaussianBlurProcessing::Apply(qimage, rect, sigma));
        EXPECT_TRUE(ConvSamePixels(image, unweighed)) << sigma;
        EXPECT_TRUE(ConvSamePixels(image, qimage)) << sigma;
    }
}

TEST(VLConvolutionTest, KernelsAreNormalisedAndHostileValuesAreBounded)
{
    for (double radius : {0.5, 2.0, 10.0, 40.0, 999.0}) {
        const VLKernel kernel = VLBlur::CreateGaussianKernel(radius);
        // The reach is three sigma to each side, rounded up, plus the centre: 0.5 gives 2 * 2 + 1
        // = 5 taps and 999 gives 5995.
        EXPECT_EQ(int(kernel.size()), 2 * int(std::ceil(3 * radius)) + 1) << radius;
        int sum = 0;
        for (qint16 t : kernel)
            sum += t;
        // Each tap is rounded to a whole number, yet the total must be exactly 16384, or flat
        // areas would grow lighter or darker with every pass.
        EXPECT_EQ(sum, 16384) << radius;
    }
    // The reach is still one pixel, but the side taps round to 0, which leaves the identity with
    // three taps.
    EXPECT_EQ(VLBlur::CreateGaussianKernel(0.1), (VLKernel{0, 16384, 0}));
    // NaN, infinity and radii of zero or less fall back to the identity kernel; a huge but finite
    // radius is cut to MaxReach instead.
    for (double hostile : {std::nan(""), std::numeric_limits<double>::infinity(), -3.0, 0.0})
        EXPECT_EQ(VLBlur::CreateGaussianKernel(hostile), VLKernel{16384}) << hostile;
    EXPECT_EQ(int(VLBlur::CreateGaussianKernel(1e12).size()), 2 * VLBlur::MaxReach + 1);

    // 16384 / 3 leaves a remainder of 1, which goes to the middle tap so that the kernel stays
    // symmetric and sums to 16384.
    EXPECT_EQ(VLBlur::CreateSimpleBoxKernel(1), (VLKernel{5461, 5462, 5461}));
    EXPECT_EQ(VLBlur::CreateSimpleBoxKernel(0), VLKernel{16384});
    EXPECT_EQ(VLBlur::CreateSimpleBoxKernel(-5), VLKernel{16384});
    // Twice the largest int plus one does not fit an int, so the radius has to be limited before
    // the size is worked out.
    EXPECT_EQ(int(VLBlur::CreateSimpleBoxKernel(std::numeric_limits<int>::max()).size()), 2 * VLBlur::MaxReach + 1);
}

TEST(VLConvolutionTest, PremultiplyThenReturnClearsTransparentAndKeepsOpaque)
{
    VLImageRGBA32 image = ConvLine({KTRGBA32i(200, 100, 50, 0), KTRGBA32i(200, 100, 50, 255), KTRGBA32i(200, 100, 50, 128)});
    VLBlur::Transform(image, image.GetImageRect(), VLBlur::PremultiplyAlpha());
    // At alpha 128 the colours 200, 100 and 50 become 100.4, 50.2 and 25.1 and are stored as 100,
    // 50 and 25.
    EXPECT_EQ(image.GetPixel(2, 0).value, KTRGBA32i(100, 50, 25, 128).value);
    VLBlur::Transform(image, image.GetImageRect(), VLBlur::ReturnAlpha());
    EXPECT_EQ(image.GetPixel(0, 0).value, 0u);
    EXPECT_EQ(image.GetPixel(1, 0).value, KTRGBA32i(200, 100, 50, 255).value);
    // Dividing the rounded values gives 199.2, 99.6 and 49.8: the trip through 8 bits costs the
    // first channel one level. Opaque pixels lose nothing, and transparent ones lose their colour
    // altogether.
    EXPECT_EQ(image.GetPixel(2, 0).value, KTRGBA32i(199, 100, 50, 128).value);
}

TEST(VLConvolutionTest, RegionOutsideTheImageGivesNoLinesAndNoChange)
{
    VLImageRGBA32 image = ConvTestPhoto(40, 30, false);
    const VLImageRGBA32 before = image.Clone();
    VLIterativeConvolutionFast2D<VLImageRGBA32> engine(VLBlur::CreateGaussianKernel(2.0), image, QRect(100, 100, 5, 5));
    EXPECT_EQ(engine.LineCount(), 0);
    engine.Run(nullptr, {});
    EXPECT_TRUE(ConvSamePixels(image, before));
    VLIterativeConvolutionFast2D<VLImageRGBA32> wide(VLKernel{16384}, image, QRect(-10, 5, 500, 10));
    EXPECT_EQ(wide.GetRegion(), QRect(0, 5, 40, 10));
    // The clipped region is 40 by 10, and both passes count: 10 rows and then 40 columns.
    EXPECT_EQ(wide.LineCount(), 50);
    // Grown by the reach, a job rectangle beyond the image still misses it.
    EXPECT_TRUE(KTGaussianBlurProcessing::Apply(image, QRect(60, 60, 4, 4), 2.0));
    EXPECT_TRUE(ConvSamePixels(image, before));
    // Sigma 2 reaches 6 pixels, so the rectangle grows to start at 54, still outside a 40 by 30
    // image. Apply counts this as success, with no lines to do.
    EXPECT_EQ(KTGaussianBlurProcessing::LineCount(image.Size(), QRect(60, 60, 4, 4), 2.0), 0);
}

// Tiled, flat and QImage storage, and a pool with one helper, give the same
// pixels for every filter.
TEST(VLConvolutionTest, StorageAndThreadsGiveIdenticalPixels)
{
    using Run = std::function<void(VLImageRGBA32&, QImage&, const QRect&)>;
    // Each entry runs one filter with the same setting on a VLImageRGBA32 and on a QImage, so a
    // single call exercises both overloads.
    const std::vector<std::pair<const char*, Run>> filters = {
        {"gaussian",
         [](VLImageRGBA32& t, QImage& q, const QRect& r) {
             KTGaussianBlurProcessing::Apply(t, r, 3.5);
             KTGaussianBlurProcessing::Apply(q, r, 3.5);
         }},
        {"box",
         [](VLImageRGBA32& t, QImage& q, const QRect& r) {
             KTBoxBlurProcessing::Apply(t, r, 4);
             KTBoxBlurProcessing::Apply(q, r, 4);
         }},
        {"sharpen",
         [](VLImageRGBA32& t, QImage& q, const QRect& r) {
             KTSharpenProcessing::Apply(t, r, 70);
             KTSharpenProcessing::Apply(q, r, 70);
         }},
        {"smoothen",
         [](VLImageRGBA32& t, QImage& q, const QRect& r) {
             KTSmoothenProcessing::Apply(t, r, 3);
             KTSmoothenProcessing::Apply(q, r, 3);
         }},
    };
    for (const auto& filter : filters) {
        for (const QRect& rect : {QRect(0, 0, 300, 200), QRect(37, 21, 150, 90)}) {
            VLImageRGBA32 tiled = ConvTestPhoto(300, 200, true, true);
            VLImageRGBA32 flat = ConvTestPhoto(300, 200, true, false);
            // The copy has to be taken before the filter runs, as it is the QImage's input.
            QImage qimage = ConvToQImage(tiled);
            // The filters take a QImage in every call; this one only fills that place for the flat
            // image and its result is not compared.
            QImage unused = qimage.copy();
            filter.second(tiled, qimage, rect);
            filter.second(flat, unused, rect);
            EXPECT_TRUE(ConvSamePixels(tiled, flat)) << filter.first;
            EXPECT_TRUE(ConvSamePixels(tiled, qimage)) << filter.first;

            VLImageRGBA32 single = ConvTestPhoto(300, 200, true, true);
            {
                // The thread limit holds while this object lives, so the filter has to run inside
                // the block.
                const VLTest::PoolThreads one(1);
                QImage singleQ = ConvToQImage(single);
                filter.second(single, singleQ, rect);
            }
            EXPECT_TRUE(ConvSamePixels(tiled, single)) << filter.first;
        }
    }
}

// Colour weighed by alpha: the premultiplied reference.
TEST(VLConvolutionTest, GaussianMatchesAFloatReference)
{
    for (bool holes : {false, true}) {
        for (double sigma : {0.5, 2.0, 10.0, 40.0}) {
            VLImageRGBA32 image = ConvTestPhoto(260, 190, holes);
            // The window has the same length as the kernel under test, so both cut the Gaussian's
            // tail at the same distance.
            const int taps = 2 * int(std::ceil(3 * sigma)) + 1;
            cv::Mat reference;
            // Blurring colour times alpha and alpha as separate planes is what weighing by alpha
            // amounts to. BORDER_REPLICATE repeats the edge pixel, as the filters do.
            cv::GaussianBlur(ConvToFloat(image, true), reference, cv::Size(taps, taps), sigma, sigma,
                             cv::BORDER_REPLICATE);
            ASSERT_TRUE(KTGaussianBlurProcessing::Apply(image, image.GetImageRect(), sigma));
            const ConvDifference d = ConvCompare(image, reference, true);
            EXPECT_LE(d.max, 2.0) << sigma << (holes ? " with holes" : "");
            EXPECT_LT(d.mean, 0.5) << sigma << (holes ? " with holes" : "");
        }
    }
}

TEST(VLConvolutionTest, BoxBlurAndSmoothenMatchAPremultipliedReference)
{
    for (bool holes : {false, true}) {
        // Radius 0 is a window of one pixel and must leave the picture as it is, within the
        // tolerance below.
        for (int radius : {0, 1, 5, 50}) {
            VLImageRGBA32 image = ConvTestPhoto(230, 170, holes);
            cv::Mat reference;
            cv::blur(ConvToFloat(image, true), reference, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1),
                     cv::BORDER_REPLICATE);
            ASSERT_TRUE(KTBoxBlurProcessing::Apply(image, image.GetImageRect(), radius));
            // Between the passes colour is stored straight in 8 bits: with
            // low alpha that rounding reaches the second pass's sums.
            const ConvDifference d = ConvCompare(image, reference, true);
            EXPECT_LE(d.max, holes ? 2.0 : 1.0) << "box " << radius << (holes ? " with holes" : "");
            EXPECT_LT(d.mean, 0.5) << "box " << radius << (holes ? " with holes" : "");
        }
        for (int value : {1, 3, 20}) {
            VLImageRGBA32 image = ConvTestPhoto(230, 170, holes);
            cv::Mat reference;
            // Smoothen with a value v is held to the plain average over a square of 2v + 1 pixels,
            // the same reference as a box blur of radius v.
            cv::blur(ConvToFloat(image, true), reference, cv::Size(2 * value + 1, 2 * value + 1), cv::Point(-1, -1),
                     cv::BORDER_REPLICATE);
            ASSERT_TRUE(KTSmoothenProcessing::Apply(image, image.GetImageRect(), value));
            const ConvDifference d = ConvCompare(image, reference, true);
            // Errors are whole levels, so 1.5 lets a difference of 1 through and not one of 2.
            EXPECT_LE(d.max, 1.5) << "smoothen " << value << (holes ? " with holes" : "");
            EXPECT_LT(d.mean, 0.5) << "smoothen " << value << (holes ? " with holes" : "");
        }
    }
}

// Each side tap weighed by its pixel's alpha; between opaque pixels that is
// the plain (1 + 2a) c - a (l + r), so an opaque photo sharpens as before.
TEST(VLConvolutionTest, SharpenFollowsItsFormulaPassByPass)
{
    for (bool holes : {false, true}) {
        for (int strength : {1, 50, 100, 250}) {
            VLImageRGBA32 image = ConvTestPhoto(120, 80, holes);
            const int w = image.Width();
            const int h = image.Height();
            std::vector<std::array<int, 4>> px(std::size_t(w * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const KTRGBA32i p = image.GetPixel(x, y);
                    px[std::size_t(y * w + x)] = {p.r(), p.g(), p.b(), p.a()};
                }
            const auto pass = [&](bool rows) {
                // Neighbours are read from px and results go to out, so every pixel sees values
                // from before this pass. The copy also carries alpha over, as only the three
                // colours are written.
                std::vector<std::array<int, 4>> out = px;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const auto at = [&](int dx, int dy) {
                            // Clamping the coordinates repeats the edge pixel, so at a border the
                            // side tap finds no difference and adds nothing. The pixel is returned
                            // by value; the references below keep those copies alive.
                            return px[std::size_t(std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1))];
                        };
                        const auto& l = rows ? at(-1, 0) : at(0, -1);
                        const auto& c = at(0, 0);
                        const auto& r = rows ? at(1, 0) : at(0, 1);
                        for (std::size_t k = 0; k < 3; ++k) {
                            // c + a (al (c - l) + ar (c - r)) / 255, a =
                            // strength / 100, rounded half up in exact
                            // integers.
                            const long long num = 25500LL * c[k] +
                                                  strength * (l[3] * (c[k] - l[k]) + r[3] * (c[k] - r[k])) + 12750;
                            // Example: c = 100 between opaque neighbours of 90 at strength 100
                            // gives 2,550,000 + 510,000 + 12,750 = 3,072,750, which over 25500 is
                            // 120.5 and becomes 120. The floor matters for negative sums, which
                            // integer division would round towards zero.
                            const int rounded = std::clamp(int(std::floor(double(num) / 25500.0)), 0, 255);
                            out[std::size_t(y * w + x)][k] = rounded;
                            if (!holes) {
                                // The unweighed taps (1 + 2a) c - a (l + r).
                                const int plain = (100 + 2 * strength) * c[k] - strength * (l[k] + r[k]);
                                // The same example by the plain taps: 300 * 100 - 100 * 180 =
                                // 12000, and (12000 + 50) / 100 floors to 120.
                                EXPECT_EQ(std::clamp(int(std::floor((plain + 50) / 100.0)), 0, 255), rounded);
                            }
                        }
                    }
                px = out;
            };
            // Rows go first, and the columns then work on values already rounded and clamped to 8
            // bits. The other order could round differently, and the check below allows no
            // difference.
            pass(true);
            pass(false);
            ASSERT_TRUE(KTSharpenProcessing::Apply(image, image.GetImageRect(), strength));
            int worst = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const KTRGBA32i p = image.GetPixel(x, y);
                    const auto& e = px[std::size_t(y * w + x)];
                    worst = std::max({worst, std::abs(p.r() - e[0]), std::abs(p.g() - e[1]), std::abs(p.b() - e[2])});
                    ASSERT_EQ(p.a(), e[3]);
                }
            EXPECT_EQ(worst, 0) << strength << (holes ? " with holes" : "");
        }
    }
}

namespace {

// Pixels of every byte value, the ends included, in no order a loop could
// take a short cut through.
std::vector<KTRGBA32i> RowLoopPixels(std::size_t count, quint32 seed)
{
    std::vector<KTRGBA32i> pixels(count);
    // Unsigned arithmetic wraps at 32 bits, so the sequence is well defined and the same for the
    // same seed.
    quint32 state = seed * 2654435761u + 7;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        quint32 value = state;
        // Forces red and blue to 255 on some pixels, and the next step forces them to 0 on others.
        // Where both apply, as at i = 31, the zeros win because they come last.
        if (i % 7 == 3)
            value |= 0x00FF00FFu;
        if (i % 5 == 1)
            value &= 0xFF00FF00u;
        pixels[i].value = value;
    }
    return pixels;
}

} // namespace

// Sharpen's row loops (along a line, its ends clamped, and straight down the
// rows of a band) give the per-pixel reference's pixels bit for bit.
TEST(VLConvolutionTest, SharpenRowLoopsMatchThePerPixelReference)
{
    for (int strength : {1, 37, 50, 333, KTSimpleSharpenKernel1D::MaxStrength}) {
        // Lines of one to four pixels are mostly ends, where neighbours have to be clamped; 41
        // pixels give a long inner stretch.
        for (int reads : {1, 2, 3, 4, 41}) {
            // The offset is the place in the source of the first pixel written. It stays below the
            // number read, so at least one pixel is left to write.
            for (int offset = 0; offset <= std::min(2, reads - 1); ++offset) {
                // On longer lines the last pixel is read but not written: 41 read at offset 2
                // gives 38 written, source pixels 2 to 39, with pixel 40 serving as the right
                // neighbour of the last.
                const int writes = reads - offset - (reads > 3 ? 1 : 0);
                SCOPED_TRACE(testing::Message() << "strength " << strength << ", " << reads << " read, offset "
                                                << offset << ", " << writes << " written");
                const std::vector<KTRGBA32i> source = RowLoopPixels(std::size_t(reads), quint32(strength + reads));
                KTSimpleSharpenKernel1D kernel(strength);
                kernel.SetSourceOffset(offset);
                kernel.SetSource(source.data(), reads);
                std::vector<KTRGBA32i> expected(static_cast<std::size_t>(writes));
                kernel.SetDestination(expected.data(), writes);
                for (int i = 0; i < writes; ++i)
                    kernel(i);
                std::vector<KTRGBA32i> line(static_cast<std::size_t>(writes));
                // Source and offset stay set on the kernel; only the destination changes, so both
                // ways start from the same state.
                kernel.SetDestination(line.data(), writes);
                kernel.ProcessLine();
                for (int i = 0; i < writes; ++i)
                    ASSERT_EQ(line[std::size_t(i)].value, expected[std::size_t(i)].value) << "line, " << i;

                // The same values down the columns of a band, each column
                // its own line.
                constexpr int width = 19;
                std::vector<KTRGBA32i> band(std::size_t(reads * width));
                std::vector<std::vector<KTRGBA32i>> lines(width);
                for (int c = 0; c < width; ++c) {
                    lines[std::size_t(c)] = RowLoopPixels(std::size_t(reads), quint32(c * 31 + strength));
                    for (int i = 0; i < reads; ++i)
                        band[std::size_t(i * width + c)] = lines[std::size_t(c)][std::size_t(i)];
                }
                std::vector<KTRGBA32i> columns(std::size_t(writes * width));
                // Source and destination are passed in here, but the offset set on the kernel
                // above still applies.
                kernel.ProcessColumns(band.data(), width, reads, writes, columns.data());
                for (int c = 0; c < width; ++c) {
                    // Each column is worked again as a line of its own, pixel by pixel, reusing
                    // the expected buffer.
                    kernel.SetSource(lines[std::size_t(c)].data(), reads);
                    kernel.SetDestination(expected.data(), writes);
                    for (int i = 0; i < writes; ++i)
                        kernel(i);
                    for (int i = 0; i < writes; ++i)
                        ASSERT_EQ(columns[std::size_t(i * width + c)].value, expected[std::size_t(i)].value)
                            << "column " << c << ", " << i;
                }
            }
        }
    }
}

// The box window reads its reciprocals from a table up to a reach and
// divides beyond it; either way its pixels are Store's (which divides) bit
// for bit, along a line and down a band.
// The window's loops (the build of the loops this processor runs, or the
// one VL_SIMD_TARGET names) against the sums of the definition and Store.
TEST(VLConvolutionTest, BoxWindowReciprocalsMatchTheDivision)
{
    // With radius 1 the windows at x 101 to 158 cover only pixels of alpha 0, so the case of a
    // zero alpha sum is reached too.
    for (int radius : {1, 50, 256, 257, 300}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        // Longer than the widest window, 2 * 300 + 1 = 601, so even at radius 300 the pixels 300
        // to 399 have a window that touches no edge.
        const int length = 700;
        std::vector<KTRGBA32i> line = RowLoopPixels(std::size_t(length), quint32(radius));
        // Runs of low and zero alpha, where the reciprocals are largest.
        for (int i = 100; i < 220; ++i)
            line[std::size_t(i)].value &= i < 160 ? 0x00FFFFFFu : 0x03FFFFFFu;
        const KTLinePassBounds bounds(QSize(length, 1), QRect(0, 0, length, 1), KTImageUtils::Horizontal, radius);
        KTRGBABlurAccumulatorPremul accumulator(radius);
        std::vector<KTRGBA32i> expected(static_cast<std::size_t>(length));
        // Adds up the full window afresh for every pixel, with no running sum, so an error in
        // ProcessLine's sums cannot be repeated in the reference.
        for (int x = 0; x < length; ++x) {
            KTRGBABlurAccumulatorPremul::Sums sums;
            for (int i = -radius; i <= radius; ++i)
                KTRGBABlurAccumulatorPremul::Add(sums, line[std::size_t(std::clamp(x + i, 0, length - 1))]);
            accumulator.Store(sums, expected[std::size_t(x)]);
        }
        std::vector<KTRGBA32i> out(static_cast<std::size_t>(length));
        accumulator.ProcessLine(line.data(), out.data(), bounds);
        for (int x = 0; x < length; ++x)
            ASSERT_EQ(out[std::size_t(x)].value, expected[std::size_t(x)].value) << "line, " << x;
        // Down the columns of a band three wide: the line, the line turned
        // round, and the line moved on by 7 pixels.
        const auto source = [&](int x, int c) {
            // The three columns differ, so a loop that mixed up its columns would be noticed. The
            // modulo wraps the shifted line round to its start.
            const int at = c == 0 ? x : c == 1 ? length - 1 - x : (x + 7) % length;
            return line[std::size_t(at)];
        };
        std::vector<KTRGBA32i> band(std::size_t(length) * 3);
        for (int x = 0; x < length; ++x)
            for (int c = 0; c < 3; ++c)
                band[std::size_t(x * 3 + c)] = source(x, c);
        std::vector<KTRGBA32i> columns(std::size_t(length) * 3);
        // The bounds made for the horizontal line serve here as well: the band's columns have the
        // same length and the same reach.
        accumulator.ProcessColumns(band.data(), 3, columns.data(), bounds);
        for (int x = 0; x < length; ++x)
            for (int c = 0; c < 3; ++c) {
                KTRGBABlurAccumulatorPremul::Sums sums;
                for (int i = -radius; i <= radius; ++i)
                    KTRGBABlurAccumulatorPremul::Add(sums, source(std::clamp(x + i, 0, length - 1), c));
                KTRGBA32i want;
                accumulator.Store(sums, want);
                ASSERT_EQ(columns[std::size_t(x * 3 + c)].value, want.value) << "column " << c << ", " << x;
            }
    }
}

TEST(VLConvolutionTest, BoxWindowRepeatsTheEdgePixel)
{
    // Radius 5 at the left edge: pixel 0 six times, pixels 1 to 5 once.
    std::vector<KTRGBA32i> line(20, KTRGBA32i(0, 0, 0, 255));
    line[0] = KTRGBA32i(110, 0, 0, 255);
    line[3] = KTRGBA32i(0, 0, 55, 255);
    KTLinePassBounds bounds(QSize(20, 1), QRect(0, 0, 20, 1), KTImageUtils::Horizontal, 5);
    EXPECT_EQ(bounds.readStart, 0);
    // Both ends are included: index 19 is the last of 20 pixels, and the radius does not carry
    // either end outside the line.
    EXPECT_EQ(bounds.readEnd, 19);
    std::vector<KTRGBA32i> out(20);
    KTRGBABlurAccumulatorPremul accumulator(5);
    accumulator.ProcessLine(line.data(), out.data(), bounds);
    // The window holds 11 pixels of alpha 255. Pixel 0 counts six times, 6 * 110 / 11 = 60, and
    // the blue of pixel 3 once, 55 / 11 = 5.
    EXPECT_EQ(out[0].r(), 60);
    EXPECT_EQ(out[0].b(), 5);
    EXPECT_EQ(out[0].a(), 255);

    // A radius far beyond the image reads nothing outside it.
    VLImageRGBA32 small = ConvTestPhoto(6, 4, true);
    EXPECT_TRUE(KTBoxBlurProcessing::Apply(small, small.GetImageRect(), 999));
}

TEST(VLConvolutionTest, RecordsRoundTripAndForeignBytesReadAsDefaults)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << KTGaussianBlurProcessing::Params{12.5} << KTBoxBlurProcessing::Params{7}
            << KTSharpenProcessing::Params{33} << KTSmoothenProcessing::Params{4};
    }
    QDataStream in(bytes);
    KTGaussianBlurProcessing::Params gaussian;
    KTBoxBlurProcessing::Params box;
    KTSharpenProcessing::Params sharpen;
    KTSmoothenProcessing::Params smoothen;
    in >> gaussian >> box >> sharpen >> smoothen;
    EXPECT_EQ(gaussian.radius, 12.5);
    EXPECT_EQ(box.radius, 7);
    EXPECT_EQ(sharpen.strength, 33);
    EXPECT_EQ(smoothen.value, 4);

    QDataStream foreign(bytes);
    // The stream begins with the Gaussian record, which box must not take for its own. Box still
    // holds 7 from the read above, so the default shows that a failed read resets the record.
    foreign >> box;
    EXPECT_EQ(box.radius, KTBoxBlurProcessing::Params().radius);
    QDataStream empty(QByteArray{});
    empty >> gaussian;
    // The record held 12.5 before; 2.0 is its default, so an empty stream resets it as well.
    EXPECT_EQ(gaussian.radius, 2.0);
}

// Hostile values finish on a small image and change nothing they should not.
TEST(VLConvolutionTest, HostileValuesFinish)
{
    VLImageRGBA32 image = ConvTestPhoto(30, 20, true);
    const VLImageRGBA32 before = image.Clone();
    // These radii give the identity kernel, so Apply reports success and every pixel stays as it
    // was.
    for (double radius : {std::nan(""), -1.0, std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(KTGaussianBlurProcessing::Apply(image, image.GetImageRect(), radius));
        EXPECT_TRUE(ConvSamePixels(image, before));
    }
    // One more than the largest int, so the reach has to be limited before it is turned into an
    // int. The image is really blurred here, which is why the loop below starts from clones of
    // before.
    EXPECT_TRUE(KTGaussianBlurProcessing::Apply(image, image.GetImageRect(), 2147483648.0));
    // Only the return values are checked: the point is that each filter ends normally at both ends
    // of the int range.
    for (int value : {std::numeric_limits<int>::min(), -1, std::numeric_limits<int>::max()}) {
        VLImageRGBA32 copy = before.Clone();
        EXPECT_TRUE(KTBoxBlurProcessing::Apply(copy, copy.GetImageRect(), value));
        EXPECT_TRUE(KTSharpenProcessing::Apply(copy, copy.GetImageRect(), value));
        EXPECT_TRUE(KTSmoothenProcessing::Apply(copy, copy.GetImageRect(), value));
    }
}

TEST(VLConvolutionTest, CancelledRunsAnswerFalse)
{
    VLImageRGBA32 image = ConvTestPhoto(50, 40, false);
    // The flag is set before the first call, so each filter has to notice it and answer false.
    // What the image holds afterwards is not checked.
    std::atomic<int> cancel{1};
    EXPECT_FALSE(KTGaussianBlurProcessing::Apply(image, image.GetImageRect(), 2.0, &cancel));
    EXPECT_FALSE(KTBoxBlurProcessing::Apply(image, image.GetImageRect(), 2, &cancel));
    EXPECT_FALSE(KTSharpenProcessing::Apply(image, image.GetImageRect(), 20, &cancel));
    EXPECT_FALSE(KTSmoothenProcessing::Apply(image, image.GetImageRect(), 2, &cancel));
    // The counter is atomic because the callback can be called from several worker threads at
    // once.
    std::atomic<int> lines{0};
    std::atomic<int> go{0};
    EXPECT_TRUE(KTBoxBlurProcessing::Apply(image, image.GetImageRect(), 2, &go, [&] { ++lines; }));
    // The callback runs once per line: 40 rows in the first pass and 50 columns in the second.
    EXPECT_EQ(lines.load(), 90);
}
