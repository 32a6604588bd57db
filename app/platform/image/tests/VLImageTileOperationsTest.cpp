// The tile operations the adjustments rely on, one row each: clones, clipped
// and alpha-filtered copies in both directions, lines across tile borders,
// the shared fill tile, zeroed buffers and the logged tile indices.

#include "VLImage.h"
#include "VLLogCapture.h"
#include "VLRGBHistogram.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Image = VLImageRGBA32;

// With holes, pixels whose x + y divides by 3 get alpha 0 but keep their colour: (1, 2) becomes 1,
// 2, 3 with alpha 0. A copy that skipped only all-zero pixels, and not those with zero alpha,
// would be caught.
Image TilePattern(int w, int h, bool tiled, bool holes = false)
{
    Image image(w, h, tiled);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, KTRGBA32i(x & 255, y & 255, (x ^ y) & 255, holes && (x + y) % 3 == 0 ? 0 : 255));
    return image;
}

} // namespace

TEST(VLImageTileOperationsTest, EdgeCasesOfClonesCopiesAndLines)
{
    // A row holds the name shown in the trace and the check to run. An ASSERT inside a check
    // leaves only that lambda, so the later rows still run.
    struct Row
    {
        const char* name;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a clone is independent and keeps the profile",
         [] {
             Image source = TilePattern(300, 140, true);
             source.SetProfile(VLCMSProfile::CreateSRGB());
             Image clone = source.Clone();
             EXPECT_TRUE(clone.IsTiled());
             EXPECT_FALSE(clone.SharesStorageWith(source));
             EXPECT_TRUE(clone.GetProfile() == source.GetProfile());
             EXPECT_FALSE(clone.GetProfile().IsEmpty());
             clone.SetPixel(5, 5, KTRGBA32i(1, 2, 3));
             // Comparing with a newly built pattern shows that the write to the clone did not
             // reach the source.
             EXPECT_EQ(source, TilePattern(300, 140, true));
         }},
        {"the force-tiled clone of a flat image is equal",
         [] {
             const Image flat = TilePattern(200, 130, false);
             const Image tiled = flat.Clone(true);
             EXPECT_TRUE(tiled.IsTiled());
             EXPECT_EQ(tiled, flat);
         }},
        {"clipped, alpha-filtered copies tiled to flat and flat to tiled",
         [] {
             for (bool sourceTiled : {true, false}) {
                 const Image source = TilePattern(200, 150, sourceTiled, true);
                 // The target has the other kind of storage than the source, so the two rounds
                 // cover both directions. Its plain fill makes skipped pixels recognisable.
                 Image target(180, 160, !sourceTiled);
                 target.Fill(KTRGBA32i(9, 9, 9));
                 ASSERT_TRUE(target.CopyRect(source, QRect(-20, 100, 300, 100), QRect(60, 10, 300, 300), false));
                 // Source (0, 100) lands at target (80, 10): the rectangles'
                 // top-left corners move by the part cut off the source.
                 for (int y = 0; y < 160; ++y)
                     for (int x = 0; x < 180; ++x) {
                         // The source rectangle shrinks to x 0 to 199 and y 100 to 149, and losing
                         // 20 columns on the left moves the target start from 60 to 80. The target
                         // has 100 columns left from there, so 100 x 50 pixels at (80, 10) can
                         // change and the rest must keep the fill.
                         const int sx = x - 80, sy = y - 10 + 100;
                         KTRGBA32i want(9, 9, 9);
                         if (sx >= 0 && sy >= 100 && sx < 200 && sy < 150 && source.GetPixel(sx, sy).a() != 0)
                             want = source.GetPixel(sx, sy);
                         ASSERT_EQ(target.GetPixel(x, y), want) << sourceTiled << " " << x << "," << y;
                     }
             }
         }},
        {"a tiled-to-tiled copy copies (landed behaviour callers rely on)",
         [] {
             const Image source = TilePattern(140, 140, true);
             Image target(140, 140, true);
             // Empty rectangles stand for the whole image on both sides.
             ASSERT_TRUE(target.CopyRect(source, QRect(), QRect()));
             EXPECT_EQ(target, source);
         }},
        {"rectangles beside the images copy nothing",
         [] {
             Image target(50, 50, false);
             // The source rectangle begins at x = 60 in an image 50 wide, so the result is false
             // and the target stays as new.
             EXPECT_FALSE(target.CopyRect(TilePattern(50, 50, true), QRect(60, 0, 10, 10), QRect(0, 0, 10, 10)));
             EXPECT_EQ(target, Image(50, 50, false));
         }},
        {"a line across a tile border, and one that passes the right edge",
         [] {
             const Image image = TilePattern(300, 10, true);
             std::vector<KTRGBA32i> line(100);
             // Columns 100 to 199 are read in one call, with the tile border at 128 inside the
             // run.
             ASSERT_TRUE(image.ReadLine(3, 100, line.data(), 100 * 4));
             for (int i = 0; i < 100; ++i)
                 EXPECT_EQ(line[std::size_t(i)], image.GetPixel(100 + i, 3));
             std::vector<KTRGBA32i> tail(50, KTRGBA32i(7, 7, 7));
             ASSERT_TRUE(image.ReadLine(3, 280, tail.data(), 50 * 4));
             // Only 20 pixels remain from x = 280, so index 19 is the last one read, and the
             // buffer beyond it must stay as it was although the call returns true.
             EXPECT_EQ(tail[19], image.GetPixel(299, 3));
             EXPECT_EQ(tail[20], KTRGBA32i(7, 7, 7));
         }},
        {"rows and columns outside are false and move nothing",
         [] {
             Image image = TilePattern(20, 20, true);
             KTRGBA32i px(1, 1, 1);
             // Rows and columns count from 0, so 20 is the first position outside.
             EXPECT_FALSE(image.ReadLine(20, 0, &px, 4));
             EXPECT_FALSE(image.ReadLine(-1, 0, &px, 4));
             EXPECT_FALSE(image.ReadLine(0, 20, &px, 4));
             EXPECT_FALSE(image.WriteLine(0, 20, &px, 4));
             EXPECT_EQ(px, KTRGBA32i(1, 1, 1));
             EXPECT_EQ(image, TilePattern(20, 20, true));
         }},
        {"a fill shares one tile until the first write",
         [] {
             Image image(300, 300, true);
             image.Fill(KTRGBA32i(4, 5, 6));
             const KTRGBA32i* first = image.GetTile(0, 0);
             EXPECT_EQ(image.GetTile(2, 2), first);
             const KTRGBA32i px(1, 1, 1);
             // One pixel of four bytes at (130, 130) falls into tile (1, 1), the only one that may
             // leave the shared block.
             image.WriteLine(130, 130, &px, 4);
             EXPECT_NE(image.GetTile(1, 1), first);
             EXPECT_EQ(image.GetTile(2, 2), first);
             EXPECT_EQ(image.GetTile(0, 0), first);
         }},
        {"a zeroed buffer, none for 0 bytes",
         [] {
             EXPECT_EQ(Image::MakeZeroedBuffer(0), nullptr);
             VLImageBlock* block = Image::MakeZeroedBuffer(Image::TileBytes);
             ASSERT_NE(block, nullptr);
             EXPECT_EQ(static_cast<const KTRGBA32i*>(block->data)[Image::TilePixels - 1], KTRGBA32i(0u));
             Image image(128, 128, true);
             // The image takes over the block here, so nothing frees it in this test. Its data can
             // still be read below because the image is alive.
             ASSERT_TRUE(image.AdoptTile(0, 0, block));
             EXPECT_EQ(image.GetTile(0, 0), static_cast<const KTRGBA32i*>(block->data));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check();
    }
}

TEST(VLImageTileOperationsTest, TilesOutsideTheTableAreLogged)
{
    // Held by pointer so that the capture can be ended before the checks begin.
    auto log = std::make_unique<VLTest::LogCapture>();
    Image image(300, 200, true); // 3 x 2 tiles
    EXPECT_EQ(image.GetTile(0, 2), nullptr);
    // Tile column 3 does not exist in a table three wide, but 0 * 3 + 3 = 3 is also the number of
    // the valid tile (0, 1). The check must therefore test column and row apart and not just the
    // combined index; the first call gives 2 * 3 + 0 = 6.
    EXPECT_EQ(image.TileForWrite(3, 0), nullptr);
    EXPECT_FALSE(image.IsTileShared(-1, 0));
    EXPECT_EQ(image.GetTile(2, 1), nullptr); // inside, absent: not logged
    // The lines are taken out first, as the reset destroys the capture.
    const QStringList lines = log->Lines();
    log.reset();
    // This must be an ASSERT, since the checks below index the list and a shorter one would be
    // read past its end.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("Invalid tile index for getting the tile data 6")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].endsWith("Invalid tile index for getting the tile data 3"));
    EXPECT_TRUE(lines[2].endsWith("Invalid tile index for compare the tile data with fake"));
    EXPECT_TRUE(lines[0].startsWith("[VLImage.h:"));
}

TEST(VLImageTileOperationsTest, HistogramCountsChannelsAndLuminanceOfTiledAndFlatImages)
{
    for (bool tiled : {true, false}) {
        Image image(200, 3, tiled);
        for (int x = 0; x < 200; ++x) {
            // Odd columns are fully transparent and still enter the tables, because the histogram
            // looks at colour alone.
            image.SetPixel(x, 0, KTRGBA32i(x, 255 - x, 7, x & 1 ? 0 : 255));
            // The luminance is 30 + 29.5 + 2.75 = 62.25 here and counts at level 62, as fractions
            // are cut and not rounded.
            image.SetPixel(x, 1, KTRGBA32i(100, 50, 25));
        }
        // Row 2 stays zero (absent tile on the right).
        const VLRGBHistogram h = VLRGBHistogram::Count(image);
        EXPECT_EQ(h.pixels, 600);
        int reference[4][256] = {};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 200; ++x) {
                const KTRGBA32i p = image.GetPixel(x, y);
                ++reference[0][p.r()];
                ++reference[1][p.g()];
                ++reference[2][p.b()];
                // The tiny addend keeps a sum that should be a whole number, but comes out a hair
                // below it in floating point, from dropping to the level beneath.
                ++reference[3][int(std::floor(0.30 * p.r() + 0.59 * p.g() + 0.11 * p.b() + 1e-9))];
            }
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(h.counts[c][v], reference[c][v]) << tiled << " table " << c << " level " << v;
        // The ranges give the lowest and highest level found: red runs from 0 to 199 with x, and
        // blue takes only 0, 7 and 25.
        EXPECT_EQ(h.ranges[0][0], 0);
        EXPECT_EQ(h.ranges[0][1], 199);
        EXPECT_EQ(h.ranges[2][1], 25);
    }
}

TEST(VLImageTileOperationsTest, HistogramOfImagesOfManyTileRowsCountsEveryPixelOnce)
{
    // Images of many tile rows are counted in bands on the pool: every
    // table must be the one a plain pixel walk gives, whatever the bands.
    struct Case
    {
        int width, height;
        bool tiled;
        bool holes; // some tiles left absent (counted as zero pixels)
    };
    // The sizes aim at the edges of the bands: 4097 rows need 33 tile rows with a single pixel row
    // in the last, 129 is one more than a tile, and 1 x 1 is the smallest image with anything to
    // count.
    const Case cases[] = {
        {300, 1000, true, false}, {129, 2600, false, false}, {5, 4097, true, true}, {700, 129, true, true}, {1, 1, true, false},
    };
    for (const Case& c : cases) {
        Image image(c.width, c.height, c.tiled);
        for (int y = 0; y < c.height; ++y) {
            // Leaves out each tile row whose number gives 1 modulo 3, beginning with y 128 to 255.
            // In a tiled image those tiles are not created, yet their pixels must be counted at
            // level 0.
            if (c.holes && (y / 128) % 3 == 1)
                continue;
            for (int x = 0; x < c.width; ++x) {
                const quint32 n = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
                image.SetPixel(x, y, KTRGBA32i(n & 255, (n >> 8) & 255, (n >> 16) & 255, 255));
            }
        }
        int reference[4][256] = {};
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const KTRGBA32i p = image.GetPixel(x, y);
                ++reference[0][p.r()];
                ++reference[1][p.g()];
                ++reference[2][p.b()];
                // Whole-number form of the luminance with weights that add up to 100, so white
                // gives exactly 255 and the division cuts the fraction without any floating-point
                // doubt.
                ++reference[3][(30 * p.r() + 59 * p.g() + 11 * p.b()) / 100];
            }
        const VLRGBHistogram h = VLRGBHistogram::Count(image);
        // The total includes pixels in absent tiles, so a band counted twice or left out shows up
        // here first.
        EXPECT_EQ(h.pixels, c.width * c.height);
        for (int t = 0; t < 4; ++t)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(h.counts[t][v], reference[t][v])
                    << c.width << " x " << c.height << " table " << t << " level " << v;
    }
}
