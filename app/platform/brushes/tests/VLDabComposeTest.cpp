// Painting dabs into tiled images: flow build-up, the dual combination, the
// canvas-anchored texture, tiles, shared copies and the builds of the loops.

#include "VLBrushPixels.h"
#include "VLBrushTestSupport.h"
#include "VLBrushTexture.h"
#include "VLCompose.h"
#include "VLDabCompose.h"
#include "VLDabGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Renders a circular round tip into a mask of its own. The mask takes the dab's bounds before
// Render, and the tests then read it by canvas position through LevelAt.
VLDabMask RoundMask(double size, QPointF centre, double hardness = 0.5)
{
    VLDabGeometry g;
    g.centre = centre;
    g.longAxis = g.shortAxis = size;
    g.hardness = hardness;
    VLDabMask mask;
    mask.Reset(g.Bounds());
    VLRoundTip::Shared()->Render(g, mask);
    return mask;
}

TEST(VLDabCompose, FlowBuildsUpAsRepeatedCoverage)
{
    // Four pixels of full coverage in one row leave flow as the single thing that varies. Row(0)
    // is the mask's top row, canvas y = 10, so the pixel read at (11, 10) is the second of the
    // four.
    VLDabMask mask;
    mask.Reset(QRect(10, 10, 4, 1));
    for (int x = 0; x < 4; ++x)
        mask.Row(0)[x] = 255;
    for (double flow : {0.5, 0.75, 1.0}) {
        // A new image for each flow, so that the build-up starts from nothing each time.
        VLImageRGBA32 image(64, 64);
        VLDabPaint paint;
        paint.colour = 0xFF204080u;
        paint.flow = flow;
        for (int n = 1; n <= 8; ++n) {
            ComposeDabIntoImage(image, mask, paint);
            // Each dab covers the share flow of what is still uncovered. At flow 0.5 three dabs
            // leave 0.5 * 0.5 * 0.5 = 0.125 uncovered, so alpha is 0.875, about 223 of 255.
            const double expected = 1.0 - std::pow(1.0 - flow, n);
            EXPECT_NEAR(KTRGBA32i(image.GetPixel(11, 10)).a() / 255.0, expected, 1.0 / 255.0) << flow << " x" << n;
        }
        // Alpha builds up while the colour stays: eight dabs of the same paint must not let
        // rounding drift the red.
        EXPECT_EQ(KTRGBA32i(image.GetPixel(11, 10)).r(), 0x20);
    }
}

TEST(VLDabCompose, DualTableEqualsComposeDualBrush)
{
    // Columns carry the main level and rows the dual level, so one 5 by 5 grid tries all 25 pairs,
    // both extremes included.
    const int levels[] = {0, 64, 128, 191, 255};
    for (int index = 0; index <= 7; ++index) {
        const int mode = VLDualBrushModeCode(index);
        VLDabMask main, dual;
        main.Reset(QRect(0, 0, 5, 5));
        dual.Reset(QRect(0, 0, 5, 5));
        QImage target(5, 5, QImage::Format_ARGB32), dualImage(5, 5, QImage::Format_ARGB32);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                main.Row(y)[x] = quint8(levels[x]);
                dual.Row(y)[x] = quint8(levels[y]);
                target.setPixel(x, y, qRgba(10, 20, 30, levels[x]));
                dualImage.setPixel(x, y, qRgba(0, 0, 0, levels[y]));
            }
        // The same pairs go through the mask routine and the image routine. What the first leaves
        // in the mask must equal, level for level, the alpha the second leaves in the target.
        CombineDualMask(main, dual, mode);
        ASSERT_TRUE(ComposeDualBrush(dualImage, QRect(), target, QRect(), mode));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(main.Row(y)[x], qAlpha(target.pixel(x, y))) << "mode " << mode << " at " << x << "," << y;
    }
}

TEST(VLDabCompose, DualOutsideTheDualDabIsNothing)
{
    // The main dab spans x from 40 to 60 and the dual dab from 50 to 70. Pixel 42 lies in the main
    // dab alone and must drop to 0, while pixel 55 lies well inside both hard discs and stays
    // full.
    VLDabMask main = RoundMask(20, QPointF(50, 50), 1.0);
    VLDabMask dual = RoundMask(20, QPointF(60, 50), 1.0);
    CombineDualMask(main, dual, VLDualBrushModeCode(0));
    EXPECT_EQ(main.LevelAt(42, 50), 0);
    EXPECT_EQ(main.LevelAt(55, 50), 255);
}

TEST(VLDabCompose, TextureIsAnchoredToTheCanvas)
{
    // The steps of 30 and 50 give each of the 35 pattern pixels a colour of its own, so a wrong
    // offset cannot pass by chance. The unequal sides 7 and 5 also show up swapped axes.
    QImage pattern(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            pattern.setPixel(x, y, qRgba(x * 30, y * 50, 7, 255));
    const auto texture = VLBrushTexture::Make(pattern, 100, 0, 0);
    VLImageRGBA32 image(300, 300);
    VLDabPaint paint;
    paint.texture = texture.get();
    paint.mode = VLCompositionMode_Source;
    // Two dabs at different places that overlap at (150, 150): the canvas
    // point shows the same pattern pixel in both.
    for (QPointF centre : {QPointF(140.3, 145.1), QPointF(161.7, 152.9)}) {
        VLImageRGBA32 one(300, 300);
        ComposeDabIntoImage(one, RoundMask(40, centre, 1.0), paint);
        // Pixel (150, 150) must show pattern pixel (3, 0), and (151, 149) pattern pixel (4, 4),
        // whichever dab painted it. Both points lie inside both hard discs, so coverage does not
        // blend the colour.
        EXPECT_EQ(quint32(one.GetPixel(150, 150)), quint32(pattern.pixel(150 % 7, 150 % 5)));
        EXPECT_EQ(quint32(one.GetPixel(151, 149)), quint32(pattern.pixel(151 % 7, 149 % 5)));
    }
    // Negative positions wrap as well: -1 is the last column or row, where the plain % of C++
    // would give -1.
    EXPECT_EQ(texture->At(-1, -1), quint32(pattern.pixel(6, 4)));
}

// A double-precision source-over of a straight colour with coverage c.
quint32 ReferenceOver(quint32 dst, quint32 colour, double c)
{
    // Both colours are straight, not premultiplied, so coverage scales the source alpha alone.
    const double sa = (colour >> 24) / 255.0 * c, da = (dst >> 24) / 255.0;
    const double ao = sa + da - sa * da;
    // With both alphas zero there is no colour to recover, and the division by ao below would
    // fail.
    if (ao <= 0)
        return 0;
    quint32 out = quint32(std::lround(ao * 255)) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double cs = ((colour >> shift) & 0xFF) / 255.0, cd = ((dst >> shift) & 0xFF) / 255.0;
        // The weighted sum is divided by the result's alpha to make it straight again. With sa and
        // da both 0.5, ao is 0.75 and the new colour counts for 0.5 / 0.75, two thirds.
        out |= quint32(std::lround((sa * cs + (1 - sa) * da * cd) / ao * 255)) << shift;
    }
    return out;
}

TEST(VLDabCompose, DabAcrossFourTilesMatchesAReferenceAndSparesTheCopy)
{
    VLImageRGBA32 image(400, 400);
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 400; x += 5)
            image.SetPixel(x, y, KTRGBA32i(x % 256, y % 256, 90, 60 + (x + y) % 190));
    // The clone is the record of the old pixels, while the plain assignment shares its tiles with
    // the image. Painting must give the image its own tiles first, or the copy would change too.
    const VLImageRGBA32 before = image.Clone();
    const VLImageRGBA32 copy = image;
    const VLDabMask mask = RoundMask(90, QPointF(128.4, 127.6));
    VLDabPaint paint;
    paint.colour = 0xC0336699u;
    paint.opacity = 0.8;
    paint.flow = 0.9;
    const QRect changed = ComposeDabIntoImage(image, mask, paint);
    EXPECT_EQ(changed, mask.Rect());
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const quint32 was = before.GetPixel(x, y);
            const quint32 now = image.GetPixel(x, y);
            ASSERT_EQ(quint32(copy.GetPixel(x, y)), was) << "the shared copy changed at " << x << "," << y;
            // Full coverage comes to 0.8 * 0.9 = 0.72; the paint's own alpha, 0xC0, enters inside
            // ReferenceOver.
            const double c = mask.LevelAt(x, y) / 255.0 * 0.8 * 0.9;
            // Where the dab has no coverage the word must stay bit for bit, not merely within
            // rounding.
            if (c == 0) {
                ASSERT_EQ(now, was) << x << "," << y;
                continue;
            }
            const quint32 expected = ReferenceOver(was, paint.colour, c);
            for (int shift = 0; shift <= 24; shift += 8)
                ASSERT_NEAR(int((now >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1) << x << "," << y;
            ++differing;
        }
    // A disc 90 pixels across holds about 6360 pixels, so this shows that the loop did compare
    // painted ones.
    EXPECT_GT(differing, 5000);
    // Only the four tiles the dab meets were made this image's own.
    for (int ty = 0; ty < image.TilesDown(); ++ty)
        for (int tx = 0; tx < image.TilesAcross(); ++tx)
            EXPECT_EQ(image.IsTileShared(tx, ty), !(tx <= 1 && ty <= 1)) << tx << "," << ty;
}

TEST(VLDabCompose, TransferRuleReplacesTheOperation)
{
    VLImageRGBA32 image(32, 32);
    image.SetPixel(5, 5, KTRGBA32i(200, 100, 50, 128));
    VLDabMask mask;
    mask.Reset(QRect(5, 5, 1, 1));
    mask.Row(0)[0] = 200;
    VLTransferDabState transfer;
    transfer.opacity = 0.6;
    transfer.ceiling = 0.58;
    transfer.flow = 0.5;
    VLDabPaint paint;
    paint.colour = 0xFF0000FFu;
    paint.transfer = &transfer;
    // Read before painting, because the rule works from the pixel it finds.
    const quint32 before = image.GetPixel(5, 5);
    ComposeDabIntoImage(image, mask, paint);
    // The mask level 200 is 0xC8 and stands as the alpha of the opaque paint colour, giving
    // 0xC80000FF.
    EXPECT_EQ(quint32(image.GetPixel(5, 5)), VLTransferPixel(before, 0xC80000FFu, 0.6, 0.58, 0.5));
}

TEST(VLDabCompose, PlainAndVectorBuildsPaintTheSameWords)
{
    // The stroke is a function so that both builds start from the same fill and paint the same
    // fifty dabs.
    auto paintStroke = [] {
        VLImageRGBA32 image(600, 300);
        image.Fill(0x80402010u);
        const int modes[] = {VLCompositionMode_SourceOver, VLCompositionMode_Multiply, VLCompositionMode_Screen,
                             VLCompositionMode_DestinationOut, VLCompositionMode_Overlay};
        int i = 0;
        // The modes paint over one another in a single image, so each also meets the results of
        // those before it.
        for (int mode : modes) {
            VLDabPaint paint;
            // The step has no alpha byte and never borrows from it here, so alpha stays 0xE0 for
            // all five colours.
            paint.colour = 0xE0FF8040u - quint32(i) * 0x00102030u;
            paint.mode = mode;
            paint.flow = 0.7;
            for (int k = 0; k < 10; ++k)
                ComposeDabIntoImage(image, RoundMask(60 + 20 * k % 90, QPointF(40 + 55 * k + i, 70 + 30 * i), 0.3),
                                    paint);
            ++i;
        }
        return image;
    };
    const bool vector = loadAVX2Functions(true);
    const VLImageRGBA32 withVector = paintStroke();
    loadAVX2Functions(false);
    const VLImageRGBA32 plain = paintStroke();
    // The choice of loops outlasts this test, so the vector build is asked for again before the
    // skip below can leave.
    loadAVX2Functions(true);
    if (!vector)
        GTEST_SKIP() << "no vector build on this processor";
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(quint32(withVector.GetPixel(x, y)), quint32(plain.GetPixel(x, y))) << x << "," << y;
}

} // namespace
