// The batch output rendering: resizing by the image-size rules, the crops,
// the composed canvas (fixed canvas, backgrounds, shadow) and the shadow
// blur against the vision library's box filter.

#include "VLConvertImage.h"
#include "VLOutputRendering.h"

#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <random>

namespace {

QImage Filled(int w, int h, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The codes as the cases below use them: restriction 1 only reduces, 2 only enlarges, 3 does both.
// Side 0 is the width, 1 the height, 2 the longer side, 3 the shorter, 4 both. Unit 0 is pixels, 1
// centimetres, 2 millimetres, 3 inches; the resolution matters only for the last three.
KTOutputImageSize Size(int restriction, int side, double value, int unit = 0, int resolution = 300)
{
    KTOutputImageSize s;
    s.restriction = restriction;
    s.side = side;
    s.value = value;
    s.unit = unit;
    s.resolution = resolution;
    return s;
}

// A transformation without margins, shadow or background.
KTOutputTransformation PlainTransformation()
{
    KTOutputTransformation t;
    t.enabled = true;
    t.margins = QMargins();
    t.shadowEnabled = false;
    // Zero opacity switches the background off whatever its type, so a test sees only the parts it
    // turns on itself.
    t.backgroundOpacity = 0.0;
    return t;
}

} // namespace

TEST(VLOutputRendering, ImageSizeRules)
{
    const struct
    {
        KTOutputImageSize settings;
        QSize picture;
        // Scale of the picture against the final output; the wanted size is multiplied by it, so
        // 200 at 0.5 gives a width of 100.
        double k;
        QSize expected;
    } cases[] = {
        {Size(0, 0, 100), {400, 200}, 1.0, {400, 200}},
        {Size(3, 4, 150), {400, 200}, 1.0, {150, 150}},         // both sides, always: a square
        {Size(3, 0, 200), {400, 200}, 1.0, {200, 100}},
        {Size(3, 1, 100), {400, 200}, 1.0, {200, 100}},
        {Size(3, 2, 100), {200, 400}, 1.0, {50, 100}},          // the longer side is the height
        {Size(3, 3, 100), {200, 400}, 1.0, {100, 200}},         // the shorter is the width
        {Size(1, 0, 500), {400, 200}, 1.0, {400, 200}},         // reduce only, already smaller
        {Size(1, 0, 100), {400, 200}, 1.0, {100, 50}},
        {Size(2, 0, 100), {400, 200}, 1.0, {400, 200}},         // enlarge only, already larger
        {Size(2, 0, 800), {400, 200}, 1.0, {800, 400}},
        {Size(1, 4, 100), {400, 200}, 1.0, {100, 50}},
        {Size(2, 4, 300), {400, 200}, 1.0, {600, 300}},
        {Size(3, 0, 200), {400, 200}, 0.5, {100, 50}},          // at preview scale
        {Size(3, 0, 2.54, 1, 100), {400, 200}, 1.0, {100, 50}}, // 2.54 cm at 100 dpi
        {Size(3, 0, 25.4, 2, 100), {400, 200}, 1.0, {100, 50}}, // millimetres
        {Size(3, 0, 1, 3, 100), {400, 200}, 1.0, {100, 50}},    // inches
        {Size(7, 0, 100), {400, 200}, 1.0, {400, 200}},         // unknown restriction
    };
    // Side 4 depends on the restriction: reducing 400 x 200 to 100 brings both sides within 100
    // (100 x 50), enlarging to 300 brings both to at least 300 (600 x 300), and restriction 3
    // gives up the proportions.
    for (const auto& c : cases) {
        const QImage out = ApplyImageSize(Filled(c.picture.width(), c.picture.height()), c.settings, c.k);
        EXPECT_EQ(out.size(), c.expected) << c.settings.restriction << " side " << c.settings.side << " unit "
                                          << c.settings.unit;
    }
}

TEST(VLOutputRendering, CropsByRatioCustomSizeAndUnknownType)
{
    QImage picture(1000, 500, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    KTOutputCrop crop;
    crop.type = 2; // 5:7
    QImage out = ApplyCrop(picture, crop, 1.0);
    // The full height is kept and the width is cut down to a whole number: 500 * 5 / 7 = 357.1
    // gives 357.
    EXPECT_EQ(out.size(), QSize(357, 500));
    EXPECT_EQ(out.pixel(0, 0), QColor(Qt::blue).rgba());

    crop.type = 4;
    EXPECT_EQ(ApplyCrop(picture, crop, 1.0).size(), QSize(500, 500));
    crop.type = 1;
    EXPECT_EQ(ApplyCrop(picture, crop, 1.0).size(), QSize(888, 500));

    // Larger than the picture: transparency placed by the alignment.
    crop.type = 5;
    crop.size = QSize(1200, 700);
    // The picture is 200 smaller than the crop in both directions, so aligned right and bottom its
    // first pixel lands at 200, 200 and everything before that stays transparent.
    crop.alignment = int(Qt::AlignRight | Qt::AlignBottom);
    out = ApplyCrop(picture, crop, 1.0);
    ASSERT_EQ(out.size(), QSize(1200, 700));
    EXPECT_EQ(qAlpha(out.pixel(100, 100)), 0);
    EXPECT_EQ(out.pixel(1199, 699), QColor(Qt::blue).rgba());
    EXPECT_EQ(out.pixel(200, 200), QColor(Qt::blue).rgba());
    crop.alignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
    // The scale applies to the crop's size and not to the picture: 1200 x 700 becomes 600 x 350,
    // which the 1000 x 500 picture covers completely.
    out = ApplyCrop(picture, crop, 0.5);
    ASSERT_EQ(out.size(), QSize(600, 350));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255); // the picture is larger than the crop at half scale

    crop.size = QSize(1, 1);
    EXPECT_EQ(ApplyCrop(picture, crop, 0.5).size(), picture.size()); // 0 at preview scale: a copy
    for (int type : {0, 9, -1}) {
        crop.type = type;
        EXPECT_EQ(ApplyCrop(picture, crop, 1.0).size(), picture.size()) << type;
    }
    EXPECT_TRUE(ApplyCrop(QImage(), crop, 1.0).isNull());
}

TEST(VLOutputRendering, FixedCanvasIsFittedIntoTheWidget)
{
    // Both canvases are 4:3 and fit a 400 x 400 widget as 400 x 300; the small one shows that
    // fitting also enlarges.
    for (const QSize canvas : {QSize(1600, 1200), QSize(80, 60)}) {
        KTOutputTransformation t = PlainTransformation();
        t.fixedCanvas = true;
        t.canvasSize = canvas;
        // Picture and output are made anew in each round because ComposeTransformation changes
        // both: the picture is rescaled and the output becomes the canvas size.
        QImage picture = Filled(200, 100);
        QSize output(400, 200);
        const QImage target = ComposeTransformation(picture, output, QSize(400, 400), t, {});
        EXPECT_EQ(target.size(), QSize(400, 300)) << canvas.width();
        EXPECT_EQ(output, canvas);
        // The picture was at half the output's scale; it is now at the canvas's.
        const double f = 400.0 / canvas.width();
        // For the 1600 canvas f is 0.25, so the picture becomes 200 * 0.25 / 0.5 = 100 wide; for
        // the 80 canvas f is 5 and it becomes 2000 wide.
        EXPECT_EQ(picture.size(), QSize(int(200 * f / 0.5), int(100 * f / 0.5)));
    }
}

TEST(VLOutputRendering, BackgroundsAndTheirOpacity)
{
    KTOutputTransformation t = PlainTransformation();
    t.margins = QMargins(20, 20, 20, 20);
    t.backgroundOpacity = 0.5;
    t.backgroundColor = QColor(0, 255, 0, 10); // its own alpha is ignored
    QImage picture = Filled(100, 100);
    QSize output(100, 100);
    QImage target = ComposeTransformation(picture, output, QSize(300, 300), t, {});
    ASSERT_EQ(target.size(), QSize(100, 100));
    // Pixel 2, 2 lies in the 20-pixel margin, where only the background is drawn: half of 255 is
    // about 128, with one level left for rounding.
    EXPECT_NEAR(qAlpha(target.pixel(2, 2)), 128, 1);
    EXPECT_EQ(qAlpha(target.pixel(50, 50)), 255); // the picture over it

    t.backgroundOpacity = 0.0;
    for (int type : {0, 1, 2}) {
        t.backgroundType = type;
        KTOutputBackdrop backdrop;
        // Both backdrop pictures are supplied, so the empty margin below can only come from the
        // zero opacity and not from a missing picture.
        backdrop.pattern = Filled(8, 8, Qt::yellow);
        backdrop.background = ConvertImage(Filled(8, 8, Qt::yellow));
        target = ComposeTransformation(picture, output, QSize(300, 300), t, backdrop);
        EXPECT_EQ(qAlpha(target.pixel(2, 2)), 0) << type;
    }

    t.backgroundOpacity = 1.0;
    t.backgroundType = 1; // a pattern
    KTOutputBackdrop backdrop;
    target = ComposeTransformation(picture, output, QSize(300, 300), t, backdrop);
    EXPECT_EQ(qAlpha(target.pixel(2, 2)), 0); // no pattern picture: nothing
    backdrop.pattern = Filled(8, 8, Qt::yellow);
    target = ComposeTransformation(picture, output, QSize(300, 300), t, backdrop);
    EXPECT_EQ(target.pixel(2, 2), QColor(Qt::yellow).rgba());

    t.backgroundType = 2; // a picture, stretched
    backdrop.background = ConvertImage(Filled(10, 30, Qt::cyan));
    target = ComposeTransformation(picture, output, QSize(300, 300), t, backdrop);
    // Row 97 is far below the 30 rows of the source picture, so the background has to reach the
    // whole target.
    EXPECT_EQ(target.pixel(2, 97), QColor(Qt::cyan).rgba());
    // An empty image must draw nothing, just like the missing pattern above.
    backdrop.background = VLImage<KTRGBA32i, 128, 128>();
    target = ComposeTransformation(picture, output, QSize(300, 300), t, backdrop);
    EXPECT_EQ(qAlpha(target.pixel(2, 2)), 0);
}

TEST(VLOutputRendering, ShadowIsDrawnUnlessItsRadiusRoundsToZero)
{
    KTOutputTransformation t = PlainTransformation();
    t.margins = QMargins(30, 30, 30, 30);
    t.shadowEnabled = true;
    t.shadowOpacity = 1.0;
    t.shadowDistance = 20;
    t.shadowAngle = 0; // the light from the right: the shadow falls left
    t.shadowColor = Qt::black;
    t.shadowSize = 4;
    QImage picture = Filled(200, 200, Qt::white);
    QSize output(200, 200);
    // At full scale the picture starts at x = 30, after the margin, and the shadow 20 further left
    // at about x = 10. So x = 18 is shadow alone, and x = 190 is past the picture's right edge at
    // 170, on the side away from the shadow.
    QImage target = ComposeTransformation(picture, output, QSize(400, 400), t, {});
    // Left of the picture lies the shadow, right of it nothing.
    EXPECT_GT(qAlpha(target.pixel(18, 100)), 100);
    EXPECT_EQ(qGray(target.pixel(18, 100)), 0);
    EXPECT_EQ(qAlpha(target.pixel(190, 100)), 0);

    // 4 output pixels at a tenth of the output's scale round to 0.
    output = QSize(2000, 2000);
    // Filled again because the call above takes the picture by reference and may have resized it.
    picture = Filled(200, 200, Qt::white);
    target = ComposeTransformation(picture, output, QSize(400, 400), t, {});
    // The scale is 200 / 2000, so the shadow size is 0.4 and rounds to 0. Margin and distance
    // shrink to 3 and 2, which would put a shadow's left edge at x = 1, the column read here.
    EXPECT_EQ(qAlpha(target.pixel(1, 100)), 0);
}

TEST(VLOutputRendering, ShadowBlurMatchesFourBoxFilterPasses)
{
    // The size is no multiple of the 128-pixel tiles, so the blur has to cross tile borders and
    // end inside partly used tiles.
    const int w = 301, h = 173, r = 6;
    std::mt19937 random(7);
    QImage picture(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before the rectangles are drawn.
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is read.
        QPainter painter(&picture);
        // Rectangles may overlap and run past the right and bottom edges, which gives the repeated
        // edge pixels something to act on. C++ leaves open in which order the arguments draw their
        // random numbers; that does no harm, since both blurs start from the same picture.
        for (int i = 0; i < 40; ++i)
            painter.fillRect(QRect(int(random() % w), int(random() % h), 20, 12),
                             QColor(255, 255, 255, int(random() % 256)));
    }
    VLImage<KTRGBA32i, 128, 128> image = ConvertImage(picture);
    // The alpha is copied out before BlurShadow overwrites the image in place.
    cv::Mat alpha(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha.at<uchar>(y, x) = uchar(image.GetPixel(x, y).a());
    // Rows first, then columns, each four times, edges repeated.
    for (int pass = 0; pass < 4; ++pass)
        cv::blur(alpha, alpha, cv::Size(2 * r + 1, 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    // The window is 2 * 6 + 1 = 13 pixels, centred by the anchor -1, -1. Each pass rounds to whole
    // bytes before the next one reads them.
    for (int pass = 0; pass < 4; ++pass)
        cv::blur(alpha, alpha, cv::Size(1, 2 * r + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);

    BlurShadow(image, r, qRgb(10, 20, 30));
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            worst = std::max(worst, std::abs(p.a() - int(alpha.at<uchar>(y, x))));
            // qRgb(10, 20, 30) is 0x0A141E. Every pixel must carry it unscaled by alpha, even
            // where the alpha is 0.
            ASSERT_EQ(p.value & 0xFFFFFFu, 0x0A141Eu) << x << "," << y;
        }
    // One level of difference is allowed for rounding between the two ways of computing the blur.
    EXPECT_LE(worst, 1);
}
