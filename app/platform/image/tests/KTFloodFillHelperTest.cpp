// The fills by colour against OpenCV's flood fill and range test on the same
// pixels, the per-channel tolerance word, the in-place and QImage forms, and
// the softening of a mask's alpha.
#include "KTFloodFillHelper.h"

#include "KTBlend.h"

#include <QImage>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

// Depends on the position alone and wraps in 32 bits, so the same grain appears whichever layout
// the picture has and however often it is built.
quint32 Hash(quint32 x, quint32 y)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

// Smooth shading with fine grain, opaque: neighbouring pixels are close,
// far ones are not, so a tolerance gives regions of every shape.
VLImageRGBA32 Photograph(int width, int height, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double s = std::sin(x / 37.0) * std::cos(y / 53.0);
            // Grain of 0 to 8 goes equally onto all three channels. With it red stays within
            // 28..236, green within 30..218 and blue within 20..188, so nothing leaves the byte
            // range.
            const int grain = int(Hash(quint32(x), quint32(y)) % 9);
            const int r = int(128 + 100 * s) + grain;
            const int g = int(120 + 90 * std::sin((x + y) / 41.0)) + grain;
            const int b = int(100 + 80 * std::cos((x - y) / 29.0)) + grain;
            image.SetPixel(x, y, KTRGBA32i(r, g, b, 255));
        }
    }
    return image;
}

// Flat regions: grey ground, a red disc, a blue bar with a one-pixel gap,
// a green square touching the disc only at a corner.
VLImageRGBA32 Regions(int width, int height)
{
    VLImageRGBA32 image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The ground is what no shape covers. The bar runs across the whole width except
            // column 150, so that single column is all that joins the ground above it to the
            // ground below. The square's red cycles through 230, 231 and 232 by column: at
            // tolerance 0 its columns would be separate regions, at 3 they are one.
            KTRGBA32i pixel(128, 128, 128, 255);
            if ((x - 90) * (x - 90) + (y - 80) * (y - 80) < 50 * 50)
                pixel = KTRGBA32i(220, 30, 30, 255);
            else if (y >= 170 && y < 190 && x != 150)
                pixel = KTRGBA32i(20, 20, 230, 255);
            else if (x >= 200 && x < 260 && y >= 20 && y < 80)
                pixel = KTRGBA32i(230 + (x % 3), 30, 30, 255);
            image.SetPixel(x, y, pixel);
        }
    }
    return image;
}

// In OpenCV's order of blue, green, red. Its flood fill takes one or three channels, so alpha is
// dropped, which changes nothing for the opaque pictures used with it.
cv::Mat ToBgr(const VLImageRGBA32& image)
{
    cv::Mat bgr(image.Height(), image.Width(), CV_8UC3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(p.b()), uchar(p.g()), uchar(p.r()));
        }
    return bgr;
}

// Keeps alpha as the fourth channel, because the range test compares it too.
cv::Mat ToBgra(const VLImageRGBA32& image)
{
    cv::Mat bgra(image.Height(), image.Width(), CV_8UC4);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            bgra.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(p.b()), uchar(p.g()), uchar(p.r()), uchar(p.a()));
        }
    return bgra;
}

// 255 where the image holds the value, 0 elsewhere.
cv::Mat Marked(const VLImageRGBA32& image, quint32 value)
{
    // The match is on the whole 32-bit value, so a pixel with the right colour and another alpha
    // is not marked.
    cv::Mat marked(image.Height(), image.Width(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.GetPixel(x, y).value == value)
                marked.at<uchar>(y, x) = 255;
    return marked;
}

cv::Mat ReferenceFlood(const VLImageRGBA32& image, const QPoint& seed, int tolerance)
{
    cv::Mat bgr = ToBgr(image);
    // OpenCV wants the mask one pixel larger on each side than the image.
    cv::Mat mask(bgr.rows + 2, bgr.cols + 2, CV_8U, cv::Scalar(0));
    const cv::Scalar diff(tolerance, tolerance, tolerance);
    // The 4 joins pixels by their sides only. The fixed range compares each pixel with the seed
    // and not with its neighbour, so slow shading cannot carry the fill further and further. Only
    // the mask is written, with the value 255 given in the second byte of the flags.
    cv::floodFill(bgr, mask, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr, diff, diff,
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    // Cutting off the border puts mask and image back on the same coordinates.
    return mask(cv::Rect(1, 1, bgr.cols, bgr.rows)).clone();
}

cv::Mat ReferenceRange(const VLImageRGBA32& image, const QPoint& seed, int tolerance)
{
    const KTRGBA32i s = image.GetPixel(seed.x(), seed.y());
    // The limits stop at 0 and 255 and both count as inside: a seed of 250 with tolerance 32
    // accepts 218 to 255.
    const auto lo = [tolerance](int v) { return std::max(0, v - tolerance); };
    const auto hi = [tolerance](int v) { return std::min(255, v + tolerance); };
    cv::Mat inside;
    cv::inRange(ToBgra(image), cv::Scalar(lo(s.b()), lo(s.g()), lo(s.r()), lo(s.a())),
                cv::Scalar(hi(s.b()), hi(s.g()), hi(s.r()), hi(s.a())), inside);
    return inside;
}

QRect BoundsOf(const cv::Mat& marked)
{
    std::vector<cv::Point> points;
    cv::findNonZero(marked, points);
    // Nothing marked gives a null rectangle, without asking OpenCV for the bounds of no points.
    if (points.empty())
        return QRect();
    const cv::Rect r = cv::boundingRect(points);
    return QRect(r.x, r.y, r.width, r.height);
}

// Repeats the tolerance in all four bytes, alpha included: 32 becomes 0x20202020. The value must
// lie within 0..255, or it would spill into the next channel.
quint32 Tolerance(int t)
{
    return quint32(t) * 0x01010101u;
}

// Opaque black. Neither picture contains it, and a new mask reads 0, so it marks filled pixels and
// no others.
constexpr quint32 kSelected = 0xFF000000u;

// Both pictures cross tile borders in both directions (128-pixel tiles).
struct FillCase
{
    const char* name;
    bool photograph;
    int tolerance;
    QPoint seed;
};

// The seeds include the last pixel of the image and one at (128, 127), right where four tiles
// meet. Tolerance 0 follows exact colours, and 255 has to take the whole picture.
const FillCase kFillCases[] = {
    {"photo exact", true, 0, {10, 10}},        {"photo 32 centre", true, 32, {150, 130}},
    {"photo 32 corner", true, 32, {299, 259}}, {"photo 12 border", true, 12, {128, 127}},
    {"photo everything", true, 255, {40, 200}}, {"regions ground", false, 0, {5, 5}},
    {"regions disc 32", false, 32, {90, 80}},  {"regions gap", false, 0, {20, 180}},
    {"regions corner 3", false, 3, {230, 50}}, {"regions all", false, 255, {1, 250}},
};

TEST(KTFloodFillHelper, ContiguousFillEqualsOpenCVsFloodFill)
{
    const VLImageRGBA32 photo = Photograph(300, 260);
    const VLImageRGBA32 regions = Regions(300, 260);
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        const VLImageRGBA32& source = c.photograph ? photo : regions;
        VLImageRGBA32 result(source.Width(), source.Height());
        // Starts with a wrong rectangle, so a fill that forgot to set it would not pass by luck.
        QRect area(1, 2, 3, 4);
        ASSERT_TRUE(KTFloodFillHelper::FloodFill(source, result, c.seed, Tolerance(c.tolerance), kSelected, &area));
        const cv::Mat ours = Marked(result, kSelected);
        const cv::Mat reference = ReferenceFlood(source, c.seed, c.tolerance);
        // The comparison gives a non-zero entry for each pixel that differs, so 0 means the same
        // region to the pixel.
        EXPECT_EQ(cv::countNonZero(ours != reference), 0);
        EXPECT_EQ(area, BoundsOf(reference));
        // The right side counts every pixel that is no longer 0. Equal counts mean that no other
        // value was left behind.
        EXPECT_EQ(cv::countNonZero(ours), cv::countNonZero(Marked(result, 0u) == 0))
            << "nothing but the value is written";
    }
}

// A serpentine path between walls with gaps at alternate ends, and a comb
// of teeth hanging from the top: the fill turns back up and down across
// tile borders many times.
TEST(KTFloodFillHelper, ContiguousFillFollowsTurningPaths)
{
    VLImageRGBA32 maze(300, 260);
    maze.Fill(KTRGBA32i(40, 80, 120, 255));
    // Walls 3 pixels wide stand every 20 columns, from 10 to 270. Even ones are open in the bottom
    // 8 rows, odd ones in the top 8, so the way through climbs and falls in turn. The teeth are
    // single pixels at every seventh row of the upper half, 8 columns from the wall's left edge,
    // and break the corridor's rows into pieces.
    for (int k = 0; k < 14; ++k) {
        const int x0 = 20 * k + 10;
        for (int y = 0; y < 260; ++y) {
            const bool gap = (k % 2 == 0) ? y >= 252 : y < 8;
            const bool tooth = y < 130 && (y % 7) == 3 && x0 + 8 < 300;
            for (int x = x0; x < std::min(300, x0 + 3); ++x)
                if (!gap)
                    maze.SetPixel(x, y, KTRGBA32i(200, 10, 10, 255));
            if (tooth)
                maze.SetPixel(x0 + 8, y, KTRGBA32i(200, 10, 10, 255));
        }
    }
    // One seed at each end of the path and one in a corridor in the middle, so the fill must
    // travel forward, backward and both ways at once.
    for (const QPoint seed : {QPoint(0, 0), QPoint(299, 259), QPoint(155, 128)}) {
        VLImageRGBA32 result(300, 260);
        QRect area;
        ASSERT_TRUE(KTFloodFillHelper::FloodFill(maze, result, seed, Tolerance(0), kSelected, &area));
        const cv::Mat reference = ReferenceFlood(maze, seed, 0);
        EXPECT_EQ(cv::countNonZero(Marked(result, kSelected) != reference), 0) << seed.x() << "," << seed.y();
        EXPECT_EQ(area, BoundsOf(reference));
    }
}

// Here the region is every pixel close to the seed's colour, whether connected or not, so the
// reference is a plain range test with no path to follow.
TEST(KTFloodFillHelper, NonContiguousFillEqualsOpenCVsRangeTest)
{
    const VLImageRGBA32 photo = Photograph(300, 260);
    const VLImageRGBA32 regions = Regions(300, 260);
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        const VLImageRGBA32& source = c.photograph ? photo : regions;
        VLImageRGBA32 result(source.Width(), source.Height());
        QRect area;
        ASSERT_TRUE(
            KTFloodFillHelper::ColorRangeFill(source, result, c.seed, Tolerance(c.tolerance), kSelected, &area));
        const cv::Mat reference = ReferenceRange(source, c.seed, c.tolerance);
        EXPECT_EQ(cv::countNonZero(Marked(result, kSelected) != reference), 0);
        EXPECT_EQ(area, BoundsOf(reference));
    }
}

// The tolerance word is read per channel, alpha included, and 0xFF in a
// channel accepts every value there.
TEST(KTFloodFillHelper, ToleranceWordPerChannel)
{
    // One row of the table: the pixel between the two ends, the tolerance word, and whether that
    // pixel belongs to the region.
    struct Row
    {
        const char* name;
        quint32 neighbour;
        quint32 tolerance;
        bool joins;
    };
    // The seed is 0x80 40 60 80 (alpha 0x80).
    const Row rows[] = {
        {"same", 0x80406080u, 0x00000000u, true},
        {"alpha off by 1, none allowed", 0x81406080u, 0x00FFFFFFu, false},
        {"alpha off by 16, 16 allowed", 0x90406080u, 0x10000000u, true},
        {"alpha off by 17, 16 allowed", 0x91406080u, 0x10000000u, false},
        {"transparent, any alpha", 0x00406080u, 0xFF000000u, true},
        {"red off by 0x30, red 0x2F", 0x80706080u, 0x002F0000u, false},
        {"any colour, exact alpha", 0x80FF00FFu, 0x00FFFFFFu, true},
        {"blue off by 1, green open", 0x80406081u, 0x0000FF00u, false},
        {"everything open", 0x00FFFFFFu, 0xFFFFFFFFu, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The two ends have the same colour, with the pixel under test between them. The far end
        // can only be reached through it, so one row shows both the match and the connectivity.
        VLImageRGBA32 source(3, 1, false);
        source.SetPixel(0, 0, 0x80406080u);
        source.SetPixel(1, 0, row.neighbour);
        source.SetPixel(2, 0, 0x80406080u);
        // Checks the comparison alone first; the fills below must then come to the same answer.
        EXPECT_EQ(KTFloodFillHelper::Matches(row.neighbour, 0x80406080u, row.tolerance), row.joins);
        VLImageRGBA32 result(3, 1);
        QRect area;
        KTFloodFillHelper::FloodFill(source, result, QPoint(0, 0), row.tolerance, kSelected, &area);
        EXPECT_EQ(result.GetPixel(1, 0).value == kSelected, row.joins);
        EXPECT_EQ(result.GetPixel(2, 0).value == kSelected, row.joins) << "the far pixel only through the middle";
        // A refused neighbour leaves the seed as a region of one pixel.
        EXPECT_EQ(area, row.joins ? QRect(0, 0, 3, 1) : QRect(0, 0, 1, 1));
        VLImageRGBA32 range(3, 1);
        KTFloodFillHelper::ColorRangeFill(source, range, QPoint(0, 0), row.tolerance, kSelected, &area);
        // Ignoring connectivity, the range fill takes the far end even where the middle pixel is
        // refused.
        EXPECT_EQ(range.GetPixel(2, 0).value, kSelected) << "the range takes the far pixel anyway";
    }
}

// Every form must find the same region as the tiled source with a separate target, which serves as
// the reference.
TEST(KTFloodFillHelper, TiledFlatInPlaceAndQImageFormsAgree)
{
    const VLImageRGBA32 tiled = Photograph(300, 260, true);
    const VLImageRGBA32 flat = Photograph(300, 260, false);
    const QPoint seed(150, 130);
    const quint32 tolerance = Tolerance(20);
    // The second target is flat as well, so that run has no tiles on either side.
    VLImageRGBA32 fromTiled(300, 260), fromFlat(300, 260, false);
    QRect tiledArea, flatArea, inPlaceArea, qimageArea;
    KTFloodFillHelper::FloodFill(tiled, fromTiled, seed, tolerance, kSelected, &tiledArea);
    KTFloodFillHelper::FloodFill(flat, fromFlat, seed, tolerance, kSelected, &flatArea);
    EXPECT_EQ(tiledArea, flatArea);
    EXPECT_EQ(cv::countNonZero(Marked(fromTiled, kSelected) != Marked(fromFlat, kSelected)), 0);

    // In place the region is found first: the fill value (far from the
    // seed's colour) must not stop or spread the fill.
    VLImageRGBA32 inPlace = tiled;
    KTFloodFillHelper::FloodFill(inPlace, seed, tolerance, kSelected, &inPlaceArea);
    EXPECT_EQ(inPlaceArea, tiledArea);
    EXPECT_EQ(cv::countNonZero(Marked(inPlace, kSelected) != Marked(fromTiled, kSelected)), 0);
    // Filling the copy has to detach it from the tiles it shares with the source. The seed is
    // surely inside the region, so it would show a write that went through.
    EXPECT_EQ(tiled.GetPixel(seed.x(), seed.y()).a(), 255) << "the copy shared tiles; the original is untouched";

    QImage picture(300, 260, QImage::Format_ARGB32);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            picture.setPixel(x, y, tiled.GetPixel(x, y).value);
    // This form works in the picture itself, so the region is recognised afterwards by the fill
    // value.
    ASSERT_TRUE(KTFloodFillHelper::FloodFill(picture, seed, tolerance, kSelected, &qimageArea));
    EXPECT_EQ(qimageArea, tiledArea);
    int differing = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            differing += (picture.pixel(x, y) == kSelected) != (inPlace.GetPixel(x, y).value == kSelected);
    EXPECT_EQ(differing, 0);

    // An indexed picture holds palette entries and not colours, and the call must refuse it.
    QImage indexed(10, 10, QImage::Format_Indexed8);
    EXPECT_FALSE(KTFloodFillHelper::FloodFill(indexed, QPoint(1, 1), tolerance, kSelected));
}

// The fill pixel is laid over the pixels of the region: a half transparent
// fill tints them and keeps them opaque (it used to punch a half transparent
// hole), a transparent one changes nothing and says so, an opaque one
// replaces. Over an empty mask (the wand's and the bucket's target) every
// value writes itself.
TEST(KTFloodFillHelper, FillPixelIsLaidOverTheRegion)
{
    const VLImageRGBA32 photo = Photograph(300, 260);
    const QPoint seed(150, 130);
    const quint32 tolerance = Tolerance(32);
    // Filling an empty mask first gives the region on its own, as the reference for where the
    // colours below may change.
    VLImageRGBA32 region(300, 260);
    KTFloodFillHelper::FloodFill(photo, region, seed, tolerance, kSelected);
    const cv::Mat chosen = Marked(region, kSelected);
    // A region of a few pixels would make the comparisons below nearly empty, so its size is
    // checked first.
    ASSERT_GT(cv::countNonZero(chosen), 1000);

    // Half, quarter, almost full, full and no opacity. 0xFE stands next to 0xFF, so a fill that
    // treats nearly opaque as opaque would be caught.
    for (const quint32 fill : {0x7F0A141Eu, 0x40FFFFFFu, 0xFE204060u, 0xFF204060u, 0x00204060u}) {
        SCOPED_TRACE(fill);
        const int alpha = int(fill >> 24);
        VLImageRGBA32 tinted = photo;
        QRect area;
        // The result tells whether pixels changed, not whether a region was found. A transparent
        // fill returns false and still reports the region's bounds.
        EXPECT_EQ(KTFloodFillHelper::FloodFill(tinted, seed, tolerance, fill, &area), alpha != 0);
        EXPECT_EQ(area, QRect(0, 0, 300, 260) & BoundsOf(chosen));

        // The same in a QImage, straight and premultiplied.
        QImage straight(300, 260, QImage::Format_ARGB32);
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 300; ++x)
                straight.setPixel(x, y, photo.GetPixel(x, y).value);
        // Has to be converted before the straight picture is filled, or it would start from pixels
        // that are already tinted.
        QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(KTFloodFillHelper::FloodFill(straight, seed, tolerance, fill), alpha != 0);
        EXPECT_EQ(KTFloodFillHelper::FloodFill(premultiplied, seed, tolerance, fill), alpha != 0);
        EXPECT_EQ(premultiplied.format(), QImage::Format_ARGB32_Premultiplied);

        int wrong = 0, wrongQImage = 0, wrongPremultiplied = 0;
        for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 300; ++x) {
                const KTRGBA32i below = photo.GetPixel(x, y);
                // Inside the region the fill goes over the original pixel at its own alpha;
                // outside, the original stays. The straight forms must match this exactly.
                const KTRGBA32i expected =
                    chosen.at<uchar>(y, x) ? KTBlend::Detail::Over(KTRGBA32i(fill), alpha, below) : below;
                wrong += tinted.GetPixel(x, y).value != expected.value;
                wrongQImage += straight.pixel(x, y) != expected.value;
                // The opaque photograph stays opaque: premultiplied and
                // straight forms agree within rounding.
                const QRgb p = premultiplied.pixel(x, y);
                // Alpha must still be exactly 255; only the colours get one level of slack, for
                // the arithmetic on premultiplied values.
                wrongPremultiplied += qAlpha(p) != 255 || std::abs(qRed(p) - expected.r()) > 1 ||
                                      std::abs(qGreen(p) - expected.g()) > 1 ||
                                      std::abs(qBlue(p) - expected.b()) > 1;
                // Checked apart from the expected value, so that a mistake inside the blend itself
                // could not hide a hole in the picture.
                if (chosen.at<uchar>(y, x))
                    wrong += tinted.GetPixel(x, y).a() != 255;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(wrongQImage, 0);
        EXPECT_EQ(wrongPremultiplied, 0);
    }

    // Filling again with the same opaque colour changes nothing.
    VLImageRGBA32 twice = photo;
    EXPECT_TRUE(KTFloodFillHelper::FloodFill(twice, seed, tolerance, 0xFF204060u));
    // The second call measures from the seed's new colour and is expected to find nothing that
    // would change, hence false.
    EXPECT_FALSE(KTFloodFillHelper::FloodFill(twice, seed, tolerance, 0xFF204060u));

    // Into an empty mask any value writes itself, as the wand and the bucket
    // rely on.
    VLImageRGBA32 mask(300, 260);
    // The value is half transparent, yet over a pixel of 0 it must arrive unchanged, alpha 0x80
    // and full red, with no rounding on the way.
    KTFloodFillHelper::FloodFill(photo, mask, seed, tolerance, 0x80FF0000u);
    EXPECT_EQ(cv::countNonZero(Marked(mask, 0x80FF0000u) != chosen), 0);
}

TEST(KTFloodFillHelper, SeedOutsideOrNullImagesWriteNothing)
{
    const VLImageRGBA32 source = Regions(140, 140);
    // Each seed lies one step beyond a different side of the 140 x 140 image. At tolerance 255 an
    // accepted seed would fill everything, so a mistake could not go unnoticed.
    for (const QPoint seed : {QPoint(-1, 5), QPoint(5, -1), QPoint(140, 5), QPoint(5, 140)}) {
        VLImageRGBA32 result(140, 140);
        QRect area(0, 0, 5, 5);
        EXPECT_FALSE(KTFloodFillHelper::FloodFill(source, result, seed, Tolerance(255), kSelected, &area));
        // A refused fill also clears the caller's rectangle, so no earlier area is left in it.
        EXPECT_TRUE(area.isNull());
        EXPECT_FALSE(KTFloodFillHelper::ColorRangeFill(source, result, seed, Tolerance(255), kSelected, &area));
        EXPECT_EQ(cv::countNonZero(Marked(result, kSelected)), 0);
    }
    VLImageRGBA32 null, result(10, 10);
    EXPECT_FALSE(KTFloodFillHelper::FloodFill(null, result, QPoint(0, 0), 0u, kSelected));
    // A null target is refused and stays null; the call does not allocate one for the caller.
    EXPECT_FALSE(KTFloodFillHelper::FloodFill(source, null, QPoint(0, 0), 0u, kSelected));
    EXPECT_TRUE(null.IsNull());

    // A smaller target takes only its part; the area is clipped to it.
    VLImageRGBA32 small(20, 10);
    QRect area;
    EXPECT_TRUE(KTFloodFillHelper::FloodFill(source, small, QPoint(5, 5), 0u, kSelected, &area));
    EXPECT_EQ(area, QRect(0, 0, 20, 10));
    EXPECT_EQ(cv::countNonZero(Marked(small, kSelected)), 200);
}

TEST(KTFloodFillHelper, FeatherSoftensAlphaInsideTheMask)
{
    VLImageRGBA32 mask(12, 10);
    // Selects an 8 x 6 block from (2, 2) to (9, 7), with free pixels on each side for the edge to
    // spread into.
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 10; ++x)
            mask.SetPixel(x, y, 0xFF123456u);
    QRect rect(100, 50, 12, 10);
    // An explicit copy, so the comparison with the mask after a radius of 0 is not between two
    // names for the same pixels.
    VLImageRGBA32 untouched = mask.Clone(true);
    FeatherAlphaMask(untouched, rect, 0.0);
    EXPECT_TRUE(untouched == mask);

    VLImageRGBA32 soft = mask;
    FeatherAlphaMask(soft, rect, 1.0);
    EXPECT_EQ(rect, QRect(100, 50, 12, 10)) << "the mask does not grow";
    EXPECT_EQ(soft.GetPixel(5, 5).value, 0xFF123456u) << "inside stays selected, its colour kept";
    // The neighbours weigh 1, 2, 1 and the added 2 rounds the division by 4. On the edge 767 / 4
    // gives 191, and one pixel outside 257 / 4 gives 64.
    EXPECT_EQ(soft.GetPixel(2, 5).a(), (0 + 2 * 255 + 255 + 2) / 4) << "the edge fades";
    EXPECT_EQ(soft.GetPixel(1, 5).a(), (0 + 0 + 255 + 2) / 4) << "and spreads one pixel";
    EXPECT_EQ(soft.GetPixel(0, 5).a(), 0);
    // The corner is softened along one direction and then the other: 191 after the first, then
    // (382 + 191 + 2) / 4 = 143.
    EXPECT_EQ(soft.GetPixel(2, 2).a(), (0 + 2 * 191 + 191 + 2) / 4) << "a corner fades both ways";
    EXPECT_EQ(mask.GetPixel(2, 5).a(), 255) << "the copy it came from keeps its pixels";

    // A selected pixel on the mask's border fades against the outside.
    VLImageRGBA32 full(4, 4);
    full.Fill(kSelected);
    FeatherAlphaMask(full, rect, 1.0);
    EXPECT_EQ(full.GetPixel(0, 1).a(), (0 + 2 * 255 + 255 + 2) / 4);
    EXPECT_EQ(full.GetPixel(1, 1).a(), 255);
}

} // namespace
