// Filters, effects and tools that mix neighbouring pixels, run over a
// white and a mid-grey disc on a transparent layer (transparent pixels are
// black): every pixel they leave with alpha 16 or more must keep the
// disc's colour within the rounding of colour weighed by alpha, so no dark
// or light fringe appears where the shape meets the transparency.

#include "KTBlend.h"
#include "KTBlurProcessing.h"
#include "KTDiffuseGlowProcessing.h"
#include "KTHighPassProcessing.h"
#include "KTInpaintIterative.h"
#include "KTShadowProcessing.h"
#include "KTFilterRows.h"
#include "VLBoxBlurPixels.h"
#include "VLCompose.h"
#include "VLConvolution.h"
#include "VLCompositionMode.h"
#include "VLGeometryTestSupport.h"
#include "VLHealingSolver.h"
#include "VLLiquifyRow.h"
#include "VLResizeImage.h"
#include "VLScaleImage.h"
#include "VLTransformImage.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace transparent_edges_test {

// The disc is centred at 32, half of this, and the transform cases below write 32 out; a change
// here must reach them.
constexpr int kSide = 64;

// A disc of the grey level, anti-aliased (4 x 4 samples a pixel), on
// transparent black.
VLImageRGBA32 Disc(int level, int side = kSide, double radius = 17.0)
{
    VLImageRGBA32 image(side, side, true);
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4.0 - c;
                    const double dy = y + (sy + 0.5) / 4.0 - c;
                    inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
                }
            // Sixteen samples give sixteenths of full alpha, rounded: 8 of them make 128, and a
            // single one makes 16, the lowest alpha Measure still checks.
            const int a = (inside * 255 + 8) / 16;
            // Clear pixels are stored as black, the colour that would leak into the edge if a
            // filter mixed channels without regard to alpha.
            image.SetPixel(x, y, a == 0 ? KTRGBA32i(0u) : KTRGBA32i(level, level, level, a));
        }
    return image;
}

std::vector<quint32> Flat(const VLImageRGBA32& image)
{
    std::vector<quint32> pixels(std::size_t(image.Width()) * std::size_t(image.Height()));
    // Rows are packed without gaps; ReadLine takes its length in bytes, hence four times the
    // width.
    for (int y = 0; y < image.Height(); ++y)
        image.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(pixels.data() + std::size_t(y) * image.Width()),
                       image.Width() * 4);
    return pixels;
}

// The inverse of Flat: pixels must hold width * height values, row after row.
VLImageRGBA32 FromFlat(const std::vector<quint32>& pixels, int width, int height)
{
    VLImageRGBA32 image(width, height, true);
    for (int y = 0; y < height; ++y)
        image.WriteLine(y, 0, reinterpret_cast<const KTRGBA32i*>(pixels.data() + std::size_t(y) * width), width * 4);
    return image;
}

// Copies the words as they stand, so the image must be in Format_ARGB32 with straight colour.
// Going by scan lines keeps it right whatever the row padding.
VLImageRGBA32 FromQImage(const QImage& image)
{
    VLImageRGBA32 out(image.width(), image.height(), true);
    for (int y = 0; y < image.height(); ++y)
        out.WriteLine(y, 0, reinterpret_cast<const KTRGBA32i*>(image.constScanLine(y)), image.width() * 4);
    return out;
}

// What the rounding of colour weighed by alpha allows at an alpha.
double Allowed(int alpha)
{
    // One step of a colour byte already multiplied by alpha is 255 / alpha levels once divided
    // out: about 16 at alpha 16, 5.1 at 50. At 85 this reaches 3, where the fixed floor takes
    // over.
    return alpha >= 85 ? 3.0 : 255.0 / alpha;
}

// Result of Measure. While no pixel passes its allowance, worst stays 0; otherwise it is the whole
// distance of the worst such pixel from the level, and where describes that pixel.
struct Fringe
{
    int worst = 0;    // the largest colour error beyond the allowance
    int checked = 0;  // pixels with alpha 16 or more
    QString where;
};

Fringe Measure(const VLImageRGBA32& image, int level)
{
    Fringe f;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            // Fainter pixels could be off by more than 16 levels from rounding alone.
            if (p.a() < 16)
                continue;
            ++f.checked;
            const int error = std::max({std::abs(p.r() - level), std::abs(p.g() - level), std::abs(p.b() - level)});
            if (error > Allowed(p.a()) && error > f.worst) {
                f.worst = error;
                f.where = QStringLiteral("(%1, %2): %3 %4 %5 at alpha %6")
                              .arg(x)
                              .arg(y)
                              .arg(p.r())
                              .arg(p.g())
                              .arg(p.b())
                              .arg(p.a());
            }
        }
    return f;
}

// The liquify step that moves every pixel's source by (dx, dy).
VLImageRGBA32 Liquified(const VLImageRGBA32& disc, double dx, double dy)
{
    const int w = disc.Width(), h = disc.Height();
    const int bits = VLLiquifyFieldBits(w, h);
    // A field of zeros, two values a pixel, means nothing was moved before, so the displacement is
    // the one step given by mx and my.
    const std::vector<qint32> field(std::size_t(w) * std::size_t(h) * 2, 0);
    const std::vector<quint32> pixels = Flat(disc);
    std::vector<quint32> out(pixels.size());
    std::vector<qint32> next(field.size());
    const std::vector<double> mx(std::size_t(w), dx), my(std::size_t(w), dy);
    // Rows read the same untouched field and pixels and write into next and out, so their order
    // does not matter.
    for (int y = 0; y < h; ++y)
        VLLiquifyRow(field.data(), bits, pixels.data(), w, h, 0, y, w, mx.data(), my.data(),
                     next.data() + std::size_t(y) * w * 2, out.data() + std::size_t(y) * w);
    return FromFlat(out, w, h);
}

// The disc healed into itself shifted: a patch over the edge whose source
// lies further in.
VLImageRGBA32 Healed(const VLImageRGBA32& disc)
{
    const std::vector<quint32> pixels = Flat(disc);
    // Starting from a copy leaves the pixels outside the patch as they were.
    std::vector<quint32> out = pixels;
    // Columns 44 to 59 cross the disc's right edge at 32 + 17 = 49; the source six to the left
    // covers 38 to 53. The two overlap, and since both are read from pixels while the result goes
    // to out, healed values do not feed back.
    const QRect target(44, 20, 16, 24);
    const QPoint shift(-6, 0);
    const std::size_t stride = std::size_t(disc.Width());
    const auto at = [&](const std::vector<quint32>& p, QPoint point) {
        return p.data() + std::size_t(point.y()) * stride + std::size_t(point.x());
    };
    VLHealing::HealPatch(at(pixels, target.topLeft() + shift), int(stride), at(pixels, target.topLeft()), int(stride),
                         target.width(), target.height(), out.data() + std::size_t(target.top()) * stride + target.left(),
                         int(stride));
    return FromFlat(out, disc.Width(), disc.Height());
}

// A band across the disc's edge filled from around it.
VLImageRGBA32 Inpainted(const VLImageRGBA32& disc)
{
    VLImageRGBA32 image = disc.Clone();
    VLImageRGBA32 mask(disc.Width(), disc.Height(), true);
    // Opaque mask pixels mark what is to be filled: columns 40 to 55 and rows 26 to 37, on both
    // sides of the edge at 49.
    for (int y = 26; y < 38; ++y)
        for (int x = 40; x < 56; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, 255));
    KTInpaintIterative inpaint(image, mask, image.GetImageRect(), mask.GetImageRect());
    // The object works on image, handed over at construction, and is called until it returns
    // false.
    while (inpaint()) {
    }
    inpaint.NextIteration();
    return image;
}

// The function takes the disc by const reference and returns its result as an image, so one disc
// can serve case after case; level is there for the effects that need a colour.
struct EdgeCase
{
    const char* name;
    std::function<VLImageRGBA32(const VLImageRGBA32& disc, int level)> run;
};

const std::vector<EdgeCase>& EdgeCases()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<EdgeCase> cases = {
        {"Gaussian blur",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image = disc.Clone();
             KTGaussianBlurProcessing::Apply(image, image.GetImageRect(), 5.0);
             return image;
         }},
        {"Gaussian blur of a QImage",
         [](const VLImageRGBA32& disc, int) {
             QImage image = VLGeometryTest::AsQImage(disc);
             KTGaussianBlurProcessing::Apply(image, image.rect(), 2.5);
             return FromQImage(image);
         }},
        {"Box blur",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image = disc.Clone();
             KTBoxBlurProcessing::Apply(image, image.GetImageRect(), 4);
             return image;
         }},
        {"Smoothen",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image = disc.Clone();
             KTSmoothenProcessing::Apply(image, image.GetImageRect(), 3);
             return image;
         }},
        {"Sharpen",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image = disc.Clone();
             KTSharpenProcessing::Apply(image, image.GetImageRect(), 50);
             return image;
         }},
        {"Sharpen at full strength",
         [](const VLImageRGBA32& disc, int) {
             QImage image = VLGeometryTest::AsQImage(disc);
             KTSharpenProcessing::Apply(image, image.rect(), KTSharpenProcessing::MaxStrength);
             return FromQImage(image);
         }},
        {"High pass",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image = disc.Clone();
             KTHighPassProcessing::Apply(image, image.GetImageRect(), 4.0, VLCompositionMode_Overlay, 100);
             return image;
         }},
        {"Liquify", [](const VLImageRGBA32& disc, int) { return Liquified(disc, 0.5, 0.375); }},
        {"Healing brush", [](const VLImageRGBA32& disc, int) { return Healed(disc); }},
        {"Spot healing", [](const VLImageRGBA32& disc, int) { return Inpainted(disc); }},
        {"Diffuse glow of the disc's colour",
         [](const VLImageRGBA32& disc, int level) {
             VLImageRGBA32 image = disc.Clone();
             // The glow is given the disc's own colour, so the result must still measure as one
             // level.
             KTDiffuseGlowProcessing::Apply(image, image.GetImageRect(), 6, 100, QColor(level, level, level), 100, 0);
             return image;
         }},
        {"Drop shadow of the disc's colour",
         [](const VLImageRGBA32& disc, int level) {
             return KTShadowShape::DropShadow(disc, {}, QRect(), 6, 20, QColor(level, level, level));
         }},
        {"Blur tool",
         [](const VLImageRGBA32& disc, int) {
             std::vector<quint32> pixels = Flat(disc);
             BoxBlurStraightPixels(pixels.data(), disc.Width(), disc.Height(), 5);
             return FromFlat(pixels, disc.Width(), disc.Height());
         }},
        {"Image size (box)",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image(27, 27, true);
             VLResizeImage(disc, image, VLResizeBox);
             return image;
         }},
        {"Image size (Lanczos)",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image(91, 91, true);
             VLResizeImage(disc, image, VLResizeLanczos);
             return image;
         }},
        {"Bilinear transform",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image(kSide, kSide, true);
             // Read from the right: the centre (32, 32) goes to the origin, the picture is
             // enlarged and turned about it, and the centre goes back. At 1.3 the radius becomes
             // 22.1, which still fits the 64 pixels.
             BilinearTransformImage(disc, QTransform().translate(32, 32).rotate(17).scale(1.3, 1.3).translate(-32, -32),
                                    image);
             return image;
         }},
        {"Bicubic transform",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image(kSide, kSide, true);
             BicubicTransformImage(disc, QTransform().translate(32, 32).rotate(-23).scale(1.2, 1.2).translate(-32, -32),
                                   image);
             return image;
         }},
        {"Thumbnail",
         [](const VLImageRGBA32& disc, int) {
             VLImageRGBA32 image(20, 20, true);
             TransformImage(disc, QTransform::fromScale(20.0 / kSide, 20.0 / kSide), image);
             return image;
         }},
        {"Qt's smooth scaling (batch output, previews)",
         [](const VLImageRGBA32& disc, int) {
             // Smooth scaling may return colour multiplied by alpha, while FromQImage takes the
             // words as straight colour, so the format is converted in between.
             return FromQImage(VLGeometryTest::AsQImage(disc)
                                   .scaled(41, 41, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32));
         }},
        {"Inner shadow's raster",
         [](const VLImageRGBA32& disc, int level) {
             return KTShadowShape::InnerShadowRaster(disc, {}, QColor(level, level, level));
         }},
        {"View scale",
         [](const VLImageRGBA32& disc, int) {
             QImage image(26, 26, QImage::Format_ARGB32);
             // The constructor leaves the pixels uninitialised, and what the scaled disc does not
             // reach must read as clear.
             image.fill(Qt::transparent);
             ScaleImage(disc, QPointF(0, 0), 0.4, image);
             return FromQImage(image);
         }},
    };
    return cases;
}

// An opaque picture with gradients, noise and hard edges.
VLImageRGBA32 OpaquePhoto(int width, int height)
{
    VLImageRGBA32 image(width, height, true);
    std::mt19937 random(21);
    std::uniform_int_distribution<int> noise(-25, 25);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cells of 11 x 7 pixels, one in four of them with green at 250, give the hard edges.
            const bool block = (x / 11 + y / 7) % 4 == 0;
            // Gradients run from 0 to 255 across the picture; a width or height of 1 would divide
            // by 0.
            const int r = std::clamp(x * 255 / (width - 1) + noise(random), 0, 255);
            const int g = block ? 250 : std::clamp(y * 255 / (height - 1) + noise(random), 0, 255);
            const int b = std::clamp(128 + noise(random) * 4, 0, 255);
            image.SetPixel(x, y, KTRGBA32i(r, g, b, 255));
        }
    return image;
}

// The liquify's bilinear sample as it was, of straight channels.
quint32 StraightBilinear(const std::vector<quint32>& pixels, int width, int height, double x, double y)
{
    // Corners are clamped into the picture, so at the right and bottom edge both samples are the
    // same pixel.
    const int x0 = std::clamp(int(std::floor(x)), 0, width - 1), y0 = std::clamp(int(std::floor(y)), 0, height - 1);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    // Weights are in steps of 1/256: a fraction of 0.625 gives 160.
    const int wx = int(std::clamp(x - std::floor(x), 0.0, 1.0) * 256.0 + 0.5);
    const int wy = int(std::clamp(y - std::floor(y), 0.0, 1.0) * 256.0 + 0.5);
    const auto at = [&](int px, int py) { return pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)]; };
    quint32 out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const auto c = [&](quint32 p) { return int((p >> shift) & 0xFF); };
        const int top = c(at(x0, y0)) * (256 - wx) + c(at(x1, y0)) * wx;
        const int bottom = c(at(x0, y1)) * (256 - wx) + c(at(x1, y1)) * wx;
        // The weights of the four corners add up to 65536, hence the shift by 16, with half of
        // that added to round. Alpha is one of the four shifts and is mixed just like a colour.
        out |= quint32((top * (256 - wy) + bottom * wy + 0x8000) >> 16) << shift;
    }
    return out;
}

// The healing solve as it was, of straight bytes.
void StraightHeal(const quint32* source, const quint32* target, int stride, int width, int height, quint32* out)
{
    std::vector<float> grid(std::size_t(width) * std::size_t(height) * 4), scratch;
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            for (int c = 0; c < 4; ++c) {
                const std::size_t at = std::size_t(i) * std::size_t(stride) + std::size_t(j);
                // What is solved is the difference between target and source; the source's detail
                // is added back after Solve.
                grid[(std::size_t(i) * std::size_t(width) + std::size_t(j)) * 4 + std::size_t(c)] =
                    float(int((target[at] >> (8 * c)) & 0xFF) - int((source[at] >> (8 * c)) & 0xFF));
            }
    // Solve changes the grid in place and takes the height before the width.
    VLHealing::Solve(height, width, grid, scratch);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const std::size_t at = std::size_t(i) * std::size_t(stride) + std::size_t(j);
            quint32 p = 0;
            for (int c = 0; c < 4; ++c) {
                const float d = grid[(std::size_t(i) * std::size_t(width) + std::size_t(j)) * 4 + std::size_t(c)];
                // Adding 0.5 before the cut to int rounds the non-negative sums; negative ones end
                // at 0 by the clamp.
                p |= quint32(std::clamp(int(float((source[at] >> (8 * c)) & 0xFF) + d + 0.5f), 0, 255)) << (8 * c);
            }
            // The source is still read while out fills, so the two must not overlap; the caller
            // passes a copy.
            out[at] = p;
        }
}

// Lanczos as it was: premultiplied 16 bits with full alpha at 65535.
VLImageRGBA32 FormerLanczos(const VLImageRGBA32& source, int width, int height)
{
    // OpenCV takes rows before columns here, but cv::Size in the resize below takes the width
    // first.
    cv::Mat in(source.Height(), source.Width(), CV_16UC4);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const KTRGBA32i p = source.GetPixel(x, y);
            const quint32 a = quint32(p.a());
            // Full colour at full alpha gives (255 * 255 * 257 + 127) / 255 = 65535, the top of 16
            // bits.
            const auto c = [a](int v) { return quint16((quint32(v) * a * 257u + 127u) / 255u); };
            in.at<cv::Vec4w>(y, x) = cv::Vec4w(c(p.b()), c(p.g()), c(p.r()), quint16(a * 257u));
        }
    cv::Mat out;
    cv::resize(in, out, cv::Size(width, height), 0, 0, cv::INTER_LANCZOS4);
    VLImageRGBA32 image(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const cv::Vec4w v = out.at<cv::Vec4w>(y, x);
            const int a16 = v[3];
            // Back to a byte, rounded: alpha below 129 of 65535 becomes 0, and those pixels are
            // cleared below without c being called, so c does not divide by 0.
            const int a = (a16 * 255 + 32767) / 65535;
            const auto c = [a16](int value) {
                // Lanczos overshoots beside edges and may leave a colour above its alpha; the cut
                // to a16 keeps the quotient within 255.
                return int((qint64(std::min(value, a16)) * 255 + a16 / 2) / a16);
            };
            image.SetPixel(x, y, a == 0 ? KTRGBA32i(0u) : KTRGBA32i(c(v[2]), c(v[1]), c(v[0]), a));
        }
    return image;
}

// Both functions start from the same picture and change it in place; their rectangles, radii and
// strengths must stay in step, or the comparison measures the settings.
struct OpaqueCase
{
    const char* name;
    std::function<void(VLImageRGBA32&)> now;
    // The same as it was computed before colour was weighed by alpha.
    std::function<void(VLImageRGBA32&)> before;
};

const std::vector<OpaqueCase>& OpaqueCases()
{
    static const std::vector<OpaqueCase> cases = {
        {"Gaussian blur", [](VLImageRGBA32& image) { KTGaussianBlurProcessing::Apply(image, QRect(9, 5, 70, 50), 3.0); },
         [](VLImageRGBA32& image) {
             VLIterativeConvolutionFast2D<VLImageRGBA32>(
                 VLBlur::CreateGaussianKernel(3.0), image,
                 KTGaussianBlurProcessing::Area(image.Size(), QRect(9, 5, 70, 50), 3.0))
                 .Run(nullptr, {});
         }},
        {"High pass",
         [](VLImageRGBA32& image) {
             KTHighPassProcessing::Apply(image, QRect(4, 3, 80, 60), 3.0, VLCompositionMode_Overlay, 80);
         },
         [](VLImageRGBA32& image) {
             const QRect rect(4, 3, 80, 60);
             // The blur overwrites its image, and the unblurred pixels are still needed for the
             // subtraction and the final Compose.
             VLImageRGBA32 copy = image.Clone();
             VLIterativeConvolutionFast2D<VLImageRGBA32> blur(VLBlur::CreateGaussianKernel(3.0), copy,
                                                             KTHighPassProcessing::Area(image.Size(), rect, 3.0));
             blur.SetPremultiply(true);
             blur.Run(nullptr, {});
             // The order counts: copy is blurred, then combined with the image around 128, then
             // laid over the image at 0.8, the 80 given to the current version.
             KTFilterRows::ComposeRows(image, rect, copy, rect, KTBlend::KTSubtractRGBSrcByDst(128), nullptr, {});
             Compose(copy, rect, VLCompositionMode_Overlay, image, rect, 0.8, false);
         }},
        {"Liquify", [](VLImageRGBA32& image) { image = Liquified(image, 0.625, -0.3); },
         [](VLImageRGBA32& image) {
             // Samples come from this copy because the loop overwrites image as it goes.
             const std::vector<quint32> pixels = Flat(image);
             for (int y = 0; y < image.Height(); ++y)
                 for (int x = 0; x < image.Width(); ++x) {
                     // The shift is limited so the sample stays in the picture: in the last
                     // column, x = 96, it becomes 0.
                     const double px = x + std::clamp(0.625, -double(x), double(image.Width() - 1 - x));
                     const double py = y + std::clamp(-0.3, -double(y), double(image.Height() - 1 - y));
                     image.SetPixel(x, y, KTRGBA32i(StraightBilinear(pixels, image.Width(), image.Height(), px, py)));
                 }
         }},
        {"Healing brush", [](VLImageRGBA32& image) { image = Healed(image); },
         [](VLImageRGBA32& image) {
             std::vector<quint32> pixels = Flat(image);
             const std::vector<quint32> before = pixels;
             const std::size_t stride = std::size_t(image.Width());
             // The patch starts at (44, 20), index 20 * 97 + 44 = 1984. These numbers, the 6 to
             // the left and the size 16 x 24 repeat those in Healed.
             const std::size_t target = 20 * stride + 44;
             StraightHeal(before.data() + target - 6, before.data() + target, int(stride), 16, 24,
                          pixels.data() + target);
             image = FromFlat(pixels, image.Width(), image.Height());
         }},
        {"Image size (Lanczos)",
         [](VLImageRGBA32& image) {
             // Enlarges 97 to 131 across and reduces 71 to 53 down, so one run meets both.
             VLImageRGBA32 out(131, 53, true);
             VLResizeImage(image, out, VLResizeLanczos);
             image = out;
         },
         [](VLImageRGBA32& image) { image = FormerLanczos(image, 131, 53); }},
    };
    return cases;
}

} // namespace transparent_edges_test

using namespace transparent_edges_test;

TEST(VLTransparentEdgesTest, ColourOnTransparencyStaysTheShapesColour)
{
    // At 255 an error can only darken; at 128 lighter fringes show as well.
    for (int level : {255, 128}) {
        const VLImageRGBA32 disc = Disc(level);
        for (const EdgeCase& c : EdgeCases()) {
            const Fringe f = Measure(c.run(disc, level), level);
            // Without this an empty or very faint result would pass, as it has no pixels to
            // measure.
            EXPECT_GT(f.checked, 100) << c.name;
            EXPECT_EQ(f.worst, 0) << c.name << ", level " << level << ": " << f.where.toStdString();
        }
    }
}

// Without transparency every mended filter and tool gives the pixels it gave
// before, within a level.
TEST(VLTransparentEdgesTest, OpaquePicturesKeepTheirFormerPixels)
{
    for (const OpaqueCase& c : OpaqueCases()) {
        VLImageRGBA32 now = OpaquePhoto(97, 71);
        VLImageRGBA32 before = now.Clone();
        c.now(now);
        c.before(before);
        int worst = 0;
        int changed = 0;
        // The sizes are taken after the run, as the resizing case replaces the image by one of 131
        // x 53.
        for (int y = 0; y < now.Height(); ++y)
            for (int x = 0; x < now.Width(); ++x) {
                const KTRGBA32i a = now.GetPixel(x, y);
                const KTRGBA32i b = before.GetPixel(x, y);
                // Alpha is held to the same single level as the colours.
                worst = std::max({worst, std::abs(a.r() - b.r()), std::abs(a.g() - b.g()), std::abs(a.b() - b.b()),
                                  std::abs(a.a() - b.a())});
                // Counted for the message alone: how widely the two differ does not decide the
                // test.
                changed += a.value != b.value ? 1 : 0;
            }
        EXPECT_LE(worst, 1) << c.name << ", " << changed << " pixels differ";
    }
}
