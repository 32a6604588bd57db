/*
 * Checks drawing an image through a QTransform with nearest, bilinear and bicubic sampling, for
 * tiled and flat images and for QImage targets. Several tests first fill the target with
 * kTransformMarker, so pixels that must stay untouched can be told from drawn ones. Loops over
 * kFilters run the same checks through function pointers. The block averages that reductions
 * sample from and the bicubic formula have references of their own, and two later tests map a
 * target pixel's centre back through the inverse transform and demand the bits of the per-pixel
 * samplers in VLSampling.
 */
#include "VLGeometryTestSupport.h"
#include "VLSampling.h"
#include "VLTransformImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace VLGeometryTest;

namespace {

using Render = bool (*)(const RGBA&, const QTransform&, RGBA&, const QRect&);
using RenderQ = bool (*)(const RGBA&, const QTransform&, QImage&, const QRect&);

// Ties a filter's name to its two overloads, one drawing into the project's image and one into a
// QImage. Tests also use the name to skip the nearest filter or to choose the bicubic sampler, so
// renaming an entry changes what they check.
struct FilterCase
{
    const char* name;
    Render render;
    RenderQ renderQ;
};

const FilterCase kFilters[] = {
    {"nearest", &NearestNeighbourTransformImage, &NearestNeighbourTransformImage},
    {"bilinear", &BilinearTransformImage, &BilinearTransformImage},
    {"bicubic", &BicubicTransformImage, &BicubicTransformImage},
};

const quint32 kTransformMarker = 0x12345678u;

} // namespace

TEST(TransformImage, IntegerMovesCopyPixelsExactlyAndKeepTheRest)
{
    const RGBA source = Noise(300, 200, true, 1);
    for (const FilterCase& f : kFilters) {
        // With a move of (37, 53), target pixel (37, 53) takes source pixel (0, 0) and (36, 53)
        // keeps the marker. With -130 the first 130 source columns fall off the left, and target
        // columns from 170 on stay marked.
        for (QPoint move : {QPoint(0, 0), QPoint(37, 53), QPoint(-130, 0)}) {
            SCOPED_TRACE(testing::Message() << f.name << " " << move.x() << "," << move.y());
            RGBA target(320, 280, true);
            target.Fill(KTRGBA32i(kTransformMarker));
            ASSERT_TRUE(f.render(source, QTransform::fromTranslate(move.x(), move.y()), target, QRect()));
            for (int y = 0; y < target.Height(); ++y)
                for (int x = 0; x < target.Width(); ++x) {
                    const QPoint s(x - move.x(), y - move.y());
                    const quint32 expected = source.GetImageRect().contains(s) ? quint32(source.GetPixel(s.x(), s.y())) : kTransformMarker;
                    ASSERT_EQ(quint32(target.GetPixel(x, y)), expected) << x << "," << y;
                }
        }
    }
}

TEST(TransformImage, ResultDoesNotDependOnTiling)
{
    // Rotation with scaling and shear crosses every seam at odd angles.
    QTransform transform;
    // QTransform applies the last call first: a source point is sheared, then scaled, turned and
    // moved.
    transform.translate(40, -20).rotate(27).scale(1.7, 1.3).shear(0.1, 0);
    const RGBA tiledSource = Noise(260, 270, true, 2);
    RGBA flatSource(tiledSource.Width(), tiledSource.Height(), false);
    flatSource.CopyRect(tiledSource, QRect(), QRect());
    // Were the copy tiled as well, the comparison below would prove nothing about storage.
    ASSERT_FALSE(flatSource.IsTiled());
    for (const FilterCase& f : kFilters) {
        SCOPED_TRACE(f.name);
        RGBA tiled(400, 420, true), flat(400, 420, false);
        QImage q(400, 420, QImage::Format_ARGB32);
        // A new QImage is uninitialised, and the comparison takes in the pixels outside the drawn
        // shape too.
        q.fill(0);
        ASSERT_TRUE(f.render(tiledSource, transform, tiled, QRect()));
        ASSERT_TRUE(f.render(flatSource, transform, flat, QRect()));
        ASSERT_TRUE(f.renderQ(tiledSource, transform, q, QRect()));
        EXPECT_TRUE(tiled == flat);
        EXPECT_EQ(AsQImage(tiled), q);
    }
}

TEST(TransformImage, InterpolatesSmoothlyAcrossSeams)
{
    // Three times larger: interpolated ramps stay ramps on both sides of
    // every source and target seam (one step of rounding allowed).
    const RGBA source = Ramps(200, 200, true);
    for (const FilterCase& f : kFilters) {
        if (std::string(f.name) == "nearest")
            continue;
        SCOPED_TRACE(f.name);
        RGBA target(600, 600, true);
        ASSERT_TRUE(f.render(source, QTransform::fromScale(3, 3), target, QRect()));
        // Target tiles meet between rows 127 and 128 and between 383 and 384. At three times the
        // size those last two sample source rows 127.33 and 127.67, across the source seam at 128.
        for (int y : {10, 127, 128, 383, 384, 385}) {
            // The ends keep the bicubic taps inside the source: x = 4 gives u = 1 and taps 0 to 3,
            // x = 589 gives u = 196 and taps 195 to 198 of 200 columns. Closer to the edge,
            // clamped taps would bend the ramp.
            for (int x = 4; x < 590; ++x) {
                const double u = (x + 0.5) / 3.0 - 0.5; // source x of the sample
                ASSERT_NEAR(target.GetPixel(x, y).r(), u, 1.01) << x << "," << y;
            }
        }
    }
}

TEST(TransformImage, ReductionsAverageInsteadOfAliasing)
{
    // One-pixel black and white stripes shrunk four times give grey, not
    // whichever stripe the samples happen to hit.
    RGBA stripes(256, 256, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            stripes.SetPixel(x, y, (x % 2) ? KTRGBA32i(0xFFFFFFFFu) : KTRGBA32i(0xFF000000u));
    for (const FilterCase& f : kFilters) {
        if (std::string(f.name) == "nearest")
            continue;
        SCOPED_TRACE(f.name);
        QImage small(64, 64, QImage::Format_ARGB32);
        small.fill(0);
        ASSERT_TRUE(f.renderQ(stripes, QTransform::fromScale(0.25, 0.25), small, QRect()));
        // Four source columns hold two black and two white ones, 127.5 on average. The stripes do
        // not change with y, so one row is enough.
        for (int x = 0; x < 64; ++x)
            ASSERT_NEAR(qRed(small.pixel(x, 31)), 128, 2) << x;
    }
}

TEST(TransformImage, TransparentNeighboursLendNoColour)
{
    RGBA source(2, 1, false);
    source.SetPixel(0, 0, KTRGBA32i(0xFFFF0000u));
    source.SetPixel(1, 0, KTRGBA32i(0x0000FF00u)); // transparent green
    QImage target(4, 1, QImage::Format_ARGB32);
    target.fill(0);
    ASSERT_TRUE(BilinearTransformImage(source, QTransform::fromScale(2, 1), target, QRect()));
    // The centre of target pixel 2 lies at source 1.25, three quarters of the way from the red
    // pixel's centre to the green one's. Mixing straight channels would give a green near 191;
    // weighed by alpha, the green counts for nothing and the red stays full.
    const QRgb middle = target.pixel(2, 0);
    EXPECT_GT(qAlpha(middle), 0);
    EXPECT_LT(qAlpha(middle), 255);
    EXPECT_EQ(middle & 0xFFFFFFu, 0xFF0000u);
}

TEST(TransformImage, RefusesWhatCannotBeDrawnAndKeepsToTheClip)
{
    const RGBA source = Noise(50, 50, true, 4, true);
    RGBA target(60, 60, true);
    target.Fill(KTRGBA32i(kTransformMarker));
    const RGBA before = target;
    // A transform without an inverse, an empty source, a picture moved beyond the target and an
    // empty target must be refused, with the target's pixels kept.
    EXPECT_FALSE(TransformImage(source, QTransform::fromScale(0, 1), target));
    EXPECT_FALSE(TransformImage(RGBA(), QTransform(), target));
    EXPECT_FALSE(TransformImage(source, QTransform::fromTranslate(500, 0), target));
    RGBA none;
    EXPECT_FALSE(TransformImage(source, QTransform(), none));
    EXPECT_TRUE(target == before);

    ASSERT_TRUE(TransformImage(source, QTransform(), target, QRect(10, 20, 5, 6)));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // The clip covers columns 10 to 14 and rows 20 to 25, well inside the source, so the
            // clip alone decides what is drawn.
            const bool inside = QRect(10, 20, 5, 6).contains(x, y);
            ASSERT_EQ(quint32(target.GetPixel(x, y)), inside ? quint32(source.GetPixel(x, y)) : kTransformMarker);
        }
}

TEST(TransformImage, OffsetMovesTheSourceBeforeTheTransform)
{
    const RGBA source = Noise(90, 70, true, 6);
    const QTransform transform = QTransform().rotate(15).scale(1.2, 1.2);
    RGBA a(150, 150, true), b(150, 150, true);
    ASSERT_TRUE(TransformImageWithOffset(source, transform, a, QPoint(7, -3)));
    // In a QTransform product the left factor acts first, so the offset is in source pixels and is
    // itself turned and scaled. Swapping the factors would shift the result in target pixels
    // instead.
    ASSERT_TRUE(TransformImage(source, QTransform::fromTranslate(7, -3) * transform, b));
    EXPECT_TRUE(a == b);
}

// The block averages that reductions sample from, against whole-number sums
// over each block: alpha-weighted, each value rounded to the nearest byte,
// for whole and partial blocks, transparent pixels, absent tiles and both
// storages.
TEST(TransformImage, BlockAveragesAreExact)
{
    struct Case
    {
        int width, height, kx, ky;
        bool tiled;
    };
    // Several sizes leave partial blocks: 257 by 130 gives two columns of blocks, the second 127
    // wide, and 199 by 3 leaves a last row one pixel high. The 64 x 64 block is larger than its
    // image.
    const Case cases[] = {
        {300, 200, 4, 4, true}, {301, 199, 7, 3, true}, {257, 130, 130, 97, false},
        {129, 64, 1, 5, true},  {64, 129, 5, 1, false}, {40, 30, 64, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.kx << "x" << c.ky);
        RGBA source = Noise(c.width, c.height, c.tiled, quint32(c.width + c.kx));
        // Only an image wider than 128 has a tile at (1, 0) to free. Its pixels must count as
        // transparent, yet still enter the divisor of the alpha average.
        if (c.tiled && c.width > 128)
            source.FreeTile(1, 0);
        int w = 0, h = 0;
        const std::vector<quint32> got = VLSampling::BlockAverage(source, c.kx, c.ky, &w, &h);
        ASSERT_EQ(w, (c.width + c.kx - 1) / c.kx);
        ASSERT_EQ(h, (c.height + c.ky - 1) / c.ky);
        for (int ry = 0; ry < h; ++ry) {
            for (int rx = 0; rx < w; ++rx) {
                quint64 a = 0, ch[3] = {0, 0, 0}, count = 0;
                for (int y = ry * c.ky; y < std::min(c.height, (ry + 1) * c.ky); ++y) {
                    for (int x = rx * c.kx; x < std::min(c.width, (rx + 1) * c.kx); ++x, ++count) {
                        const quint32 p = quint32(source.GetPixel(x, y));
                        a += p >> 24;
                        for (int k = 0; k < 3; ++k)
                            ch[k] += ((p >> (8 * k)) & 0xFF) * (p >> 24);
                    }
                }
                // Exact halves round up: compare the doubled remainders.
                auto rounded = [](quint64 num, quint64 den) { return quint32((2 * num + den) / (2 * den)); };
                quint32 expected = 0;
                // An average alpha that rounds to 0 gives a pixel of 0, colour included: a sum of
                // 7 over 16 pixels does, while 8 rounds up to 1. The first condition also keeps
                // the colour division from a divisor of 0.
                if (a > 0 && rounded(a, count) > 0) {
                    expected = rounded(a, count) << 24;
                    // The divisor is the sum of alpha, not the pixel count: one opaque red pixel
                    // among three clear ones gives alpha 64 and red still 255.
                    for (int k = 0; k < 3; ++k)
                        expected |= rounded(ch[k], a) << (8 * k);
                }
                ASSERT_EQ(got[size_t(ry) * size_t(w) + size_t(rx)], expected) << rx << "," << ry;
            }
        }
    }
}

namespace {

// The bicubic value of a sample as the formula reads, in double precision:
// sixteen taps about the sample (edges clamped, absent tiles transparent),
// weights of the cubic convolution kernel (a = -0.5), colour weighted by
// alpha, the sums rounded to bytes.
quint32 ReferenceBicubic(const RGBA& source, double u, double v)
{
    // Halfway between pixels the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to
    // 1. The negative ones let sums pass 0 or 255, hence the clamps further down.
    auto cubic = [](double t) {
        t = std::fabs(t);
        if (t < 1.0)
            return (1.5 * t - 2.5) * t * t + 1.0;
        if (t < 2.0)
            return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
        return 0.0;
    };
    auto pixel = [&](int x, int y) {
        x = std::clamp(x, 0, source.Width() - 1);
        y = std::clamp(y, 0, source.Height() - 1);
        // The position is clamped before the tile is looked up, so taps past the edge repeat the
        // edge pixel. Flat images are read without asking for a tile.
        return source.HasTile(x / 128, y / 128) || !source.IsTiled() ? quint32(source.GetPixel(x, y)) : 0u;
    };
    const double fx = u - 0.5, fy = v - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    // On a pixel's exact centre the pixel is copied. Going through the sums would lose the colour
    // stored under an alpha of 0.
    if (fx == x0 && fy == y0)
        return pixel(x0, y0);
    double sums[4] = {0, 0, 0, 0}; // blue, green, red weighted by alpha; alpha
    for (int j = -1; j <= 2; ++j)
        for (int i = -1; i <= 2; ++i) {
            const quint32 p = pixel(x0 + i, y0 + j);
            const double w = cubic(i - (fx - x0)) * cubic(j - (fy - y0));
            const double a = double(p >> 24) * w;
            for (int k = 0; k < 3; ++k)
                sums[k] += double((p >> (8 * k)) & 0xFF) * a;
            sums[3] += a;
        }
    const int alpha = int(std::lround(std::clamp(sums[3], 0.0, 255.0)));
    if (alpha <= 0)
        return 0u;
    quint32 out = quint32(alpha) << 24;
    // Colour is divided by the unclamped alpha sum, the one its own weights add up to; a rounded
    // alpha of at least 1 means that sum is not 0.
    for (int k = 0; k < 3; ++k)
        out |= quint32(std::lround(std::clamp(sums[k] / sums[3], 0.0, 255.0))) << (8 * k);
    return out;
}

} // namespace

// The bicubic resampler against the formula above and against the plain
// sampler (VLSampling::Bicubic) on every target pixel: turns, enlargements
// and shears over noise with alpha, a smooth opaque picture, a source with
// an absent tile and a flat one. Within one level of the formula on every
// channel (colour only where the pixel is visible), and the plain sampler's
// bits exactly, in each vector build (the image tests run once with each
// build forced).
TEST(TransformImage, BicubicMatchesTheFormula)
{
    struct Case
    {
        const char* name;
        QTransform transform;
        int source; // 0 noise, 1 ramps, 2 noise with an absent tile, 3 flat noise
    };
    const Case cases[] = {
        {"turn 3.5", QTransform().translate(12, -8).rotate(3.5), 0},
        {"turn 3.5 smooth", QTransform().translate(12, -8).rotate(3.5), 1},
        {"turn 33 enlarged", QTransform().translate(60, -30).rotate(33).scale(1.3, 1.1), 2},
        {"shear", QTransform().translate(-20, 5).shear(0.3, 0.05).scale(1.5, 1.5), 3},
        {"enlarged 2.5", QTransform::fromScale(2.5, 2.5), 0},
        {"half-pixel move", QTransform::fromTranslate(0.5, -0.25), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RGBA source = c.source == 1 ? Ramps(270, 260, true) : Noise(270, 260, c.source != 3, quint32(11 + c.source));
        if (c.source == 2)
            source.FreeTile(1, 1);
        RGBA target(420, 400, true);
        target.Fill(KTRGBA32i(kTransformMarker));
        ASSERT_TRUE(BicubicTransformImage(source, c.transform, target, QRect()));
        const QTransform inverse = c.transform.inverted();
        const VLSampling::Source plain(source);
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const QPointF at(inverse.m11() * cx + inverse.m21() * cy + inverse.dx(),
                                 inverse.m12() * cx + inverse.m22() * cy + inverse.dy());
                const quint32 got = quint32(target.GetPixel(x, y));
                // A target pixel is drawn when its centre maps into the source, with 0 included
                // and the width and height excluded; the rest must keep the marker.
                if (!(at.x() >= 0 && at.y() >= 0 && at.x() < source.Width() && at.y() < source.Height())) {
                    ASSERT_EQ(got, kTransformMarker) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(got, VLSampling::Bicubic(plain, at.x(), at.y())) << x << "," << y;
                const quint32 expected = ReferenceBicubic(source, at.x(), at.y());
                ASSERT_NEAR(int(got >> 24), int(expected >> 24), 1) << x << "," << y;
                // At an alpha of 0 or 1 one side may hold a cleared pixel with no colour, so
                // comparing colours would say nothing.
                if ((got >> 24) <= 1 || (expected >> 24) <= 1)
                    continue;
                for (int k = 0; k < 24; k += 8) {
                    ASSERT_NEAR(int((got >> k) & 0xFF), int((expected >> k) & 0xFF), 1)
                        << x << "," << y << " channel " << k / 8;
                }
            }
    }
}

// The span kernels against the per-pixel samplers (VLSampling::Bilinear and
// VLSampling::Bicubic at the pixel's mapped centre, through the perspective
// division where there is one): their bits on every pixel, so identity and
// quarter turns copy pixels exactly, for tiled and flat targets and in each
// vector build.
TEST(TransformImage, SpansGiveThePerPixelSamplersBits)
{
    QTransform perspective;
    ASSERT_TRUE(QTransform::quadToQuad(QPolygonF({{0, 0}, {270, 0}, {270, 260}, {0, 260}}),
                                       QPolygonF({{30, 20}, {250, 0}, {300, 330}, {0, 240}}), perspective));
    QTransform steep;
    // The top edge shrinks to 70 pixels while the bottom grows to 410, so the perspective divisor
    // changes by a factor of almost six from top to bottom.
    ASSERT_TRUE(QTransform::quadToQuad(QPolygonF({{0, 0}, {270, 0}, {270, 260}, {0, 260}}),
                                       QPolygonF({{100, 40}, {170, 40}, {390, 380}, {-20, 380}}), steep));
    const struct
    {
        const char* name;
        QTransform transform;
    } cases[] = {
        {"identity", QTransform()},
        {"quarter turn", QTransform().translate(300, 10).rotate(90)},
        {"half turn", QTransform().translate(280, 270).rotate(180)},
        {"three quarter turn", QTransform().translate(5, 280).rotate(270)},
        {"turn 30", QTransform().translate(140, -40).rotate(30)},
        {"enlarged and sheared", QTransform().translate(-10, 5).shear(0.2, 0.1).scale(1.4, 1.2)},
        {"perspective quad", perspective},
        {"steep perspective", steep},
        // Sampled from the block averages.
        {"shrunk and turned", QTransform().translate(60, 10).rotate(20).scale(0.3, 0.45)},
    };
    const RGBA source = Noise(270, 260, true, 21);
    const VLSampling::Source plain(source);
    for (const FilterCase& f : kFilters) {
        if (std::string(f.name) == "nearest")
            continue;
        const bool bicubic = std::string(f.name) == "bicubic";
        for (const auto& c : cases) {
            for (const bool tiled : {true, false}) {
                SCOPED_TRACE(testing::Message() << f.name << " " << c.name << (tiled ? " tiled" : " flat"));
                RGBA target(420, 400, tiled);
                target.Fill(KTRGBA32i(kTransformMarker));
                ASSERT_TRUE(f.render(source, c.transform, target, QRect()));
                const QTransform m = c.transform.inverted();
                // A shrink to half or less samples the averages of blocks of
                // the source pixels one target pixel crosses.
                int kx = 1, ky = 1;
                if (c.transform.isAffine()) {
                    // How far the source position moves over one target pixel, in whole pixels.
                    // For the shrunk case this is (cos 20 + sin 20) / 0.3 = 4.27 across and the
                    // same over 0.45 = 2.85 down, so blocks of 4 x 2. A perspective transform
                    // samples the source itself.
                    kx = std::max(1, int(std::floor(std::fabs(m.m11()) + std::fabs(m.m21()))));
                    ky = std::max(1, int(std::floor(std::fabs(m.m12()) + std::fabs(m.m22()))));
                }
                const bool reduced = kx > 1 || ky > 1;
                int reducedWidth = 0, reducedHeight = 0;
                const std::vector<quint32> averages =
                    reduced ? VLSampling::BlockAverage(source, kx, ky, &reducedWidth, &reducedHeight)
                            : std::vector<quint32>();
                const VLSampling::Source blocks(averages.data(), reducedWidth, reducedHeight);
                if (std::string(c.name) == "shrunk and turned") {
                    ASSERT_TRUE(kx > 1 && ky > 1) << kx << " x " << ky;
                }
                for (int y = 0; y < target.Height(); ++y)
                    for (int x = 0; x < target.Width(); ++x) {
                        const double cx = x + 0.5, cy = y + 0.5;
                        const double w = m.m13() * cx + m.m23() * cy + m.m33();
                        const double u = (m.m11() * cx + m.m21() * cy + m.dx()) / w;
                        const double v = (m.m12() * cx + m.m22() * cy + m.dy()) / w;
                        const quint32 got = quint32(target.GetPixel(x, y));
                        // Written as a negation so that a divisor of 0, which gives an infinite or
                        // undefined position, counts as outside too. A negative w lies beyond the
                        // horizon, where u and v could still fall inside the source.
                        if (!(w > 0 && u >= 0 && v >= 0 && u < source.Width() && v < source.Height())) {
                            ASSERT_EQ(got, kTransformMarker) << x << "," << y;
                            continue;
                        }
                        const VLSampling::Source& from = reduced ? blocks : plain;
                        // The averages are an image of their own, with a pixel for each block.
                        // With kx = 4, u = 10 becomes 2.5, the centre of the block made of source
                        // columns 8 to 11.
                        const double su = reduced ? u / kx : u, sv = reduced ? v / ky : v;
                        const quint32 expected =
                            bicubic ? VLSampling::Bicubic(from, su, sv) : VLSampling::Bilinear(from, su, sv);
                        ASSERT_EQ(got, expected) << x << "," << y;
                        // Qt counts a half turn as scaling, so of the turns without slant this
                        // lets in the quarter and the three quarter one. The products below leave
                        // out the oblique turn, whose m11 and m12 are both nonzero.
                        if (c.transform.isRotating() || c.transform.isIdentity()) {
                            if (c.transform.m11() * c.transform.m12() == 0 && c.transform.m21() * c.transform.m22() == 0) {
                                const int sx = int(std::floor(u)), sy = int(std::floor(v));
                                ASSERT_EQ(got, quint32(source.GetPixel(sx, sy))) << x << "," << y;
                            }
                        }
                    }
            }
        }
    }
}
