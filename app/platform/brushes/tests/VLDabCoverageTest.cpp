// Coverage of the tips: areas, profiles, roundness, angles, mirrors,
// anti-aliasing, sub-pixel placement and the smallest tips.

#include "VLBrushTestSupport.h"
#include "VLComputedTip.h"
#include "VLDabGeometry.h"
#include "VLDabRenderer.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"
#include "VLTipRows_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using VLBrushTest::Area;
using VLBrushTest::Centroid;

// Renders without a cache, which makes it the reference that the cached masks are compared with.
// The bounds depend on whether the tip is rectangular, so the tip is asked before the mask is
// sized.
VLDabMask Render(const VLBrushTip& tip, const VLDabGeometry& g)
{
    VLDabMask mask;
    mask.Reset(g.Bounds(tip.IsRectangular()));
    tip.Render(g, mask);
    return mask;
}

// A circular dab, hard unless told otherwise. Tests that need an ellipse, an angle or no
// anti-aliasing change the returned geometry.
VLDabGeometry Round(double size, double hardness = 1.0, QPointF centre = QPointF(100, 100))
{
    VLDabGeometry g;
    g.centre = centre;
    g.longAxis = g.shortAxis = size;
    g.hardness = hardness;
    return g;
}

TEST(VLDabCoverage, HardRoundAreaIsTheDisc)
{
    for (double size : {4.0, 9.0, 30.0, 101.0, 300.0, 2500.0}) {
        for (bool aa : {true, false}) {
            // Without anti-aliasing a small disc is whole pixels.
            if (!aa && size < 9)
                continue;
            // The centre lies off the pixel grid, and far enough out that the largest dab, of
            // radius 1250, keeps to positive coordinates.
            VLDabGeometry g = Round(size, 1.0, QPointF(2000.3, 2000.7));
            g.antialiasing = aa;
            // The size is a diameter, so the area is pi * size * size / 4: about 12.6 for size 4,
            // with 0.13 allowed either way.
            const double expected = M_PI * size * size / 4.0;
            EXPECT_NEAR(Area(Render(*VLRoundTip::Shared(), g)), expected, expected * 0.01) << size << " aa " << aa;
        }
    }
}

TEST(VLDabCoverage, ProfilesFollowTheirFormulas)
{
    struct Case
    {
        const VLComputedTip* tip;
        double hardness;
    };
    // The table below holds raw pointers, and these two shared pointers keep the tips alive while
    // it is used.
    const auto round = std::static_pointer_cast<const VLComputedTip>(VLRoundTip::Shared());
    const auto soft = std::static_pointer_cast<const VLComputedTip>(VLSoftRoundTip::Shared());
    const Case cases[] = {{round.get(), 0.0}, {round.get(), 0.5}, {round.get(), 0.8},
                          {soft.get(), 0.0},  {soft.get(), 0.5},  {soft.get(), 1.0}};
    for (const Case& c : cases) {
        const double size = 201.0;
        // The centre is the middle of pixel 150, so distance 0 falls exactly on a sample.
        const VLDabGeometry g = Round(size, c.hardness, QPointF(150.5, 150.5));
        const VLDabMask mask = Render(*c.tip, g);
        // Along the row through the centre, away from the edge ramp.
        const int y = 150;
        // The last sample is 98 pixels out on a radius of 100.5, about 0.975 of the way.
        for (int x = 150; x < 150 + 99; ++x) {
            const double d = (x + 0.5 - 150.5) / (size / 2);
            double expected;
            // The round tip is full up to its hardness, then falls along half a cosine: with
            // hardness 0.5, distance 0.75 gives 0.5 * (1 + cos(pi / 2)) = 0.5. The soft tip is a
            // Gaussian whose width shrinks as hardness grows but never goes under 0.1, so at
            // hardness 1 it is down to exp(-4.6), about 0.01, at a tenth of the radius.
            if (c.tip == round.get())
                expected = d <= c.hardness ? 1.0 : 0.5 * (1 + std::cos(M_PI * (d - c.hardness) / (1 - c.hardness)));
            else
                expected = std::exp(-4.6 * std::pow(d / std::max(1 - 0.9 * c.hardness, 0.1), 2));
            EXPECT_NEAR(mask.LevelAt(x, y), expected * 255.0, 1.0) << x << " hardness " << c.hardness;
        }
    }
}

TEST(VLDabCoverage, RoundnessHalvesTheArea)
{
    // An ellipse's area is proportional to the product of its axes, so 120 by 60 covers half of
    // 120 by 120, and turning it must not change that.
    VLDabGeometry full = Round(120);
    VLDabGeometry half = full;
    half.shortAxis = 60;
    for (double angle : {0.0, 30.0, 90.0}) {
        half.angle = angle;
        EXPECT_NEAR(Area(Render(*VLRoundTip::Shared(), half)), Area(Render(*VLRoundTip::Shared(), full)) / 2,
                    Area(Render(*VLRoundTip::Shared(), full)) * 0.01)
            << angle;
    }
}

TEST(VLDabCoverage, QuarterTurnTransposes)
{
    // One opaque pixel per column, stepping down a row each time and starting over after nine,
    // gives a shape that a wrong turn or a mirror would not reproduce.
    const VLBrushTipPointer sampledTip = [] {
        QImage image(21, 9, QImage::Format_ARGB32);
        image.fill(0);
        for (int x = 0; x < 21; ++x)
            image.setPixel(x, x % 9, 0xFF000000u);
        return VLSampledTip::FromImage(image);
    }();
    for (const VLBrushTipPointer& tip : {VLRoundTip::Shared(), sampledTip}) {
        VLDabGeometry g = Round(40, 0.3, QPointF(50, 50));
        // Unequal axes are needed here; a circular round dab would look the same after any turn.
        g.shortAxis = 14;
        const VLDabMask straight = Render(*tip, g);
        g.angle = 90;
        const VLDabMask turned = Render(*tip, g);
        // u = -dy, v = dx: the turned mask at (x, y) is the straight one at
        // (c + (y - c), c - (x - c)) about the centre c.
        int compared = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 80; ++x) {
                // The centre 50 is a pixel corner, so pixel y lies y - 49.5 from it, which makes
                // the source column 99 - y. Row 40 is 9.5 above the centre and reads column 59,
                // which is 9.5 to its right.
                const int sx = 50 + (49 - y), sy = x;
                ASSERT_EQ(turned.LevelAt(x, y), straight.LevelAt(sx, sy)) << x << "," << y;
                compared += turned.LevelAt(x, y) > 0;
            }
        // Two empty masks would agree everywhere, so enough covered pixels must have been
        // compared.
        EXPECT_GT(compared, 100);
    }
}

TEST(VLDabCoverage, FlipsMirrorASampledTip)
{
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(0);
    // Alpha rises along both axes and wraps past 255, as 15 * 16 + 7 * 3 = 261 becomes 5, so
    // neither mirror image equals the original.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, (x * 16 + y * 3) & 0xFF));
    const VLBrushTipPointer tip = VLSampledTip::FromImage(image);
    VLDabGeometry g;
    g.centre = QPointF(40, 40);
    g.longAxis = 32;
    g.shortAxis = 16;
    const VLDabMask plain = Render(*tip, g);
    g.flipX = true;
    const VLDabMask mirroredX = Render(*tip, g);
    // The first flip is taken back so that each mirror is tested by itself.
    g.flipX = false;
    g.flipY = true;
    const VLDabMask mirroredY = Render(*tip, g);
    for (int y = 32; y < 48; ++y)
        for (int x = 24; x < 56; ++x) {
            // About centre 40, pixel x pairs with 79 - x: column 24 with 55, the two ends of the
            // 32 pixel dab. The loops cover exactly its 32 by 16 rectangle.
            ASSERT_EQ(mirroredX.LevelAt(x, y), plain.LevelAt(79 - x, y)) << x << "," << y;
            ASSERT_EQ(mirroredY.LevelAt(x, y), plain.LevelAt(x, 79 - y)) << x << "," << y;
        }
}

TEST(VLDabCoverage, WithoutAntialiasingOnlyEmptyOrFull)
{
    for (double size : {2.0, 7.0, 50.0}) {
        for (const VLBrushTipPointer& tip : {VLRoundTip::Shared(), VLSoftRoundTip::Shared()}) {
            VLDabGeometry g = Round(size, 0.4, QPointF(60.3, 60.6));
            g.antialiasing = false;
            const VLDabMask mask = Render(*tip, g);
            int full = 0;
            // Goes over the mask's whole storage rather than the disc, so stray levels at the
            // border are found too.
            for (std::size_t i = 0; i < mask.Bytes(); ++i) {
                ASSERT_TRUE(mask.Data()[i] == 0 || mask.Data()[i] == 255);
                full += mask.Data()[i] == 255;
            }
            // The round tip must also cover something, even at size 2. The soft tip is held to the
            // two levels alone.
            if (tip == VLRoundTip::Shared()) {
                EXPECT_GT(full, 0) << size;
            }
        }
    }
}

TEST(VLDabCoverage, SubPixelShiftMovesTheCentroid)
{
    // (Under 2 px the pixel grid itself moves the centroid of a dab's
    // coverage more than the dab moves.)
    for (double size : {2.0, 3.0, 10.0, 63.0}) {
        // Shifts are measured against a dab at a whole position, so a constant offset of the
        // centroid cancels out.
        const QPointF base(100.0, 100.0);
        const QPointF before = Centroid(Render(*VLRoundTip::Shared(), Round(size, 0.5, base)));
        for (QPointF shift : {QPointF(0.25, 0.0), QPointF(0.0, 0.5), QPointF(0.7, 0.3)}) {
            const QPointF after = Centroid(Render(*VLRoundTip::Shared(), Round(size, 0.5, base + shift)));
            // Tips under 4 px are supersampled: their centroid moves in
            // eighths of a pixel.
            const double tolerance = size < 4 ? 0.1 : 0.05;
            // A shift of 0.7 lies between the eighths 0.625 and 0.75. Rounding to the nearest
            // eighth errs by at most 0.0625, which the wider tolerance of 0.1 takes in.
            EXPECT_NEAR(after.x() - before.x(), shift.x(), tolerance) << size;
            EXPECT_NEAR(after.y() - before.y(), shift.y(), tolerance) << size;
        }
    }
}

TEST(VLDabCoverage, OnePixelTipIsNotEmpty)
{
    // A pixel corner, a pixel centre and a place between: at the corner the dab is spread over
    // four pixels, yet its total must stay near pi / 4, about 0.785.
    for (QPointF centre : {QPointF(10, 10), QPointF(10.5, 10.5), QPointF(10.9, 10.1)}) {
        const VLDabMask mask = Render(*VLRoundTip::Shared(), Round(1.0, 1.0, centre));
        EXPECT_NEAR(Area(mask), M_PI / 4, 0.1);
    }
}

TEST(VLDabCoverage, CachedMasksEqualRenderedOnes)
{
    VLDabRenderer renderer;
    VLDabGeometry g = Round(37, 0.5, QPointF(10.25, 10.75));
    VLDabMask first, again;
    // Repeats the dab so that the cache has the chance to keep its mask and then to answer from
    // it.
    for (int i = 0; i < 3; ++i)
        renderer.Render(*VLRoundTip::Shared(), g, first);
    // A move by whole pixels leaves the sub-pixel phase at 0.25 and 0.75, so the cached levels
    // still fit and just the rectangle has to follow the new centre.
    g.centre += QPointF(500, 300);
    renderer.Render(*VLRoundTip::Shared(), g, again);
    EXPECT_GE(renderer.CacheHits(), 2);
    const VLDabMask fresh = Render(*VLRoundTip::Shared(), g);
    // Checked first, since the comparison of bytes below makes sense only for masks of the same
    // shape.
    ASSERT_EQ(again.Rect(), fresh.Rect());
    EXPECT_EQ(0, std::memcmp(again.Data(), fresh.Data(), fresh.Bytes()));
    EXPECT_LE(renderer.CachedBytes(), VLDabRenderer::CacheLimit);
}

// Strokes whose phases never repeat exactly (a slanted line, sizes and
// angles that drift) through one renderer: anti-aliased tips find masks by
// their quantised keys, each within one level of the dab's own rendering;
// a dab that comes again exactly gets its own bits, and a tip without
// anti-aliasing only the exact masks. A table of tips, sizes, hardnesses,
// roundnesses and angles.
TEST(VLDabCoverage, QuantisedCacheKeysStayWithinALevel)
{
    struct Case
    {
        bool soft;
        double size, hardness, roundness, angle;
        bool antialiasing;
        double drift; // of the size and the angle along the stroke
    };
    // The drifts are tiny: 1e-6 over at most 299 steps makes size 37 about 37.011 and turns the
    // angle by about 0.03 degrees. That is enough to make neighbouring dabs differ in value while
    // their masks hardly do.
    const Case cases[] = {{false, 20, 0.5, 1.0, 0.0, true, 0.0},   {false, 20, 1.0, 1.0, 0.0, true, 0.0},
                          {false, 3, 1.0, 1.0, 0.0, true, 0.0},    {false, 20, 0.0, 1.0, 0.0, true, 0.0},
                          {false, 37, 1.0, 0.3, 31.7, true, 1e-6}, {false, 60, 0.8, 0.1, 72.5, true, 1e-6},
                          {true, 20, 0.5, 1.0, 0.0, true, 0.0},    {true, 45, 1.0, 0.5, 12.0, true, 2e-6},
                          {false, 20, 1.0, 1.0, 0.0, false, 0.0},  {false, 120, 1.0, 0.7, 200.0, true, 1e-6},
                          {false, 16, 1.0, 1.0, 0.0, true, 0.0},   {true, 7, 0.5, 1.0, 0.0, true, 0.0}};
    for (const Case& c : cases) {
        const VLBrushTipPointer tip = c.soft ? VLSoftRoundTip::Shared() : VLRoundTip::Shared();
        // A renderer for each case, so that hits and cached bytes are counted for that case alone.
        VLDabRenderer renderer;
        VLDabMask mask;
        int worst = 0, unequal = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (int i = 0; i < 1000; ++i) {
                // The third and fourth passes repeat the first's dabs exactly.
                const int k = pass >= 2 ? i : pass * 1000 + i;
                // The second pass continues the line with k from 1000 to 1999 and lies 0.00037
                // lower, so its phases fall between those already seen.
                const double lower = pass >= 2 ? 0.0 : 0.00037 * pass;
                // Across, dabs step by 7 whole pixels and keep their phase; down, each step adds
                // 0.0137, so the vertical phase creeps through the pixel.
                VLDabGeometry g = Round(c.size * (1.0 + c.drift * (k % 300)), c.hardness,
                                        QPointF(200.3 + 7.0 * (k % 50), 200.6 + 0.0137 * k + lower));
                g.shortAxis = std::max(1.0, g.longAxis * c.roundness);
                g.angle = c.angle + 100.0 * c.drift * (k % 300);
                g.antialiasing = c.antialiasing;
                renderer.Render(*tip, g, mask);
                const VLDabMask fresh = Render(*tip, g);
                // The rectangle must be the dab's own even when the levels come from a neighbour's
                // mask.
                ASSERT_EQ(mask.Rect(), fresh.Rect());
                for (std::size_t b = 0; b < fresh.Bytes(); ++b)
                    worst = std::max(worst, std::abs(int(mask.Data()[b]) - int(fresh.Data()[b])));
                // Without anti-aliasing a slightly different phase can switch a pixel from 0 to
                // 255, so here a single differing byte counts as a failure.
                if (!c.antialiasing)
                    unequal += std::memcmp(mask.Data(), fresh.Data(), fresh.Bytes()) != 0;
            }
        const auto where = ::testing::Message() << "size " << c.size << " hardness " << c.hardness << " roundness "
                                                << c.roundness << " angle " << c.angle << " aa " << c.antialiasing
                                                << ", " << renderer.CacheHits() << " hits";
        EXPECT_LE(worst, 1) << where;
        EXPECT_EQ(unequal, 0) << where;
        // Over 900 of the 4000 dabs must come from the cache. Small or drifting tips and those
        // without anti-aliasing are not held to a number of hits.
        if (c.antialiasing && c.size >= 16 && c.drift == 0.0) {
            EXPECT_GT(renderer.CacheHits(), 900) << where;
        }
        EXPECT_LE(renderer.CachedBytes(), VLDabRenderer::CacheLimit) << where;
    }
}

// A dab asked for again with exactly the values it was rendered with gets
// the very bits it would render, though other dabs share its key.
TEST(VLDabCoverage, CachedMaskOfTheSameDabIsItsOwnBits)
{
    VLDabRenderer renderer;
    VLDabMask mask;
    // The two centres differ by 0.00001 pixel down, a difference that quantising the key is meant
    // to swallow.
    const VLDabGeometry first = Round(20, 0.5, QPointF(100.3, 100.60001));
    const VLDabGeometry near = Round(20, 0.5, QPointF(100.3, 100.60002));
    renderer.Render(*VLRoundTip::Shared(), first, mask);
    renderer.Render(*VLRoundTip::Shared(), first, mask);
    renderer.Render(*VLRoundTip::Shared(), first, mask);
    EXPECT_GE(renderer.CacheHits(), 1);
    // Rendered afresh from the same geometry and compared byte for byte; the tolerance of one
    // level allowed between neighbours does not apply to a dab's own mask.
    const VLDabMask own = Render(*VLRoundTip::Shared(), first);
    EXPECT_EQ(0, std::memcmp(mask.Data(), own.Data(), own.Bytes()));
    renderer.Render(*VLRoundTip::Shared(), near, mask);
    EXPECT_GE(renderer.CacheHits(), 2) << "a dab 1/100000 pixel away shares the key";
}

TEST(VLDabCoverage, PlainAndVectorTipRowsRenderTheSameLevels)
{
    // A null table means that the processor cannot run the vector rows, so it is checked before
    // anything is called through it.
    const VLTipRowTable* vector = VLTipRowsOf(true);
    if (!vector)
        GTEST_SKIP() << "no AVX2 on this processor";
    const VLTipRowTable* plain = VLTipRowsOf(false);
    // Row lengths reach 300 at most, so both buffers hold the longest row.
    std::vector<quint8> a(301), b(301);
    for (int profile = 0; profile < 2; ++profile)
        for (int aa = 0; aa < 2; ++aa)
            for (int i = 0; i < 200; ++i) {
                const float angle = float(i) * 0.37f;
                const float radius = 3.0f + float(i % 37) * 4.1f;
                // Rows start a little outside the left edge of the tip, so they take in the
                // outside, the edge and, when long enough, the inside.
                const float u = -radius - 1.3f + 0.01f * i, v = float(i % 13) - 6.2f;
                const float ia2 = 1.0f / (radius * radius), ib2 = ia2 * (1.0f + float(i % 5));
                // Profile 0 gets p0 from 0 to 0.9, and the 1e-3 in p1 keeps its divisor away from
                // zero. Profile 1 gets 4.6 over 0.1 to 0.9 in p0 and zero in p1.
                const float p0 = profile == 0 ? float(i % 10) / 10.0f : 4.6f / (0.1f + float(i % 9) / 10.0f);
                const float p1 = profile == 0 ? float(M_PI / 2 / (1.0 - p0 + 1e-3)) : 0.0f;
                // Lengths run from 1 to 300 and are mostly no multiple of a vector's width, so the
                // leftover pixels at the end of a row are compared as well.
                const int n = 1 + (i * 7) % 300;
                plain->rows[profile][aa](a.data(), n, u, v, std::cos(angle), std::sin(angle), ia2, ib2, radius, p0, p1);
                vector->rows[profile][aa](b.data(), n, u, v, std::cos(angle), std::sin(angle), ia2, ib2, radius, p0, p1);
                ASSERT_EQ(0, std::memcmp(a.data(), b.data(), std::size_t(n))) << profile << " " << aa << " " << i;
                // The routine for small tips takes its start and direction in double precision;
                // 0.8 and 0.6 are a true cosine and sine pair, as 0.64 + 0.36 = 1.
                plain->small[profile](a.data(), 6, -3.1, -2.4 + i * 0.01, 0.8, 0.6, 0.2f, 0.3f, aa != 0, p0, p1);
                vector->small[profile](b.data(), 6, -3.1, -2.4 + i * 0.01, 0.8, 0.6, 0.2f, 0.3f, aa != 0, p0, p1);
                ASSERT_EQ(0, std::memcmp(a.data(), b.data(), 6)) << profile << " small " << i;
            }
}

} // namespace
