/*
 * Exercises VLImage, which keeps its pixels either in 128 x 128 tiles or in one flat buffer, and
 * KTSharedImage, which wraps an image together with a lock. The storage is shared between copies
 * and duplicated on the first write, so most tests write through one holder and then look at the
 * other. Absent tiles read as zero and come into being when written. The VLImage tests run in a
 * fixture that compares the process-wide count of live blocks before and after, so a reference
 * that is not given back fails the test that took it.
 */
#include "VLImage.h"

#include <QtConcurrentMap>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Image = VLImageRGBA32;

// An opaque colour that can be worked out again from the position, so no reference image is
// needed. For (130, 5) it gives red 0x82, green 0x05 and blue 975 & 0xFF = 0xCF. The pattern
// repeats after 256 pixels in x and in y, so a shift by exactly that distance would go unnoticed.
quint32 PatternAt(int x, int y)
{
    return 0xFF000000u | (quint32(x & 0xFF) << 16) | (quint32(y & 0xFF) << 8) | quint32((x * 7 + y * 13) & 0xFF);
}

// Writes whole rows through WriteLine, whose last argument is a length in bytes, hence w * 4.
Image PatternedImage(int w, int h, bool tiled)
{
    Image image(w, h, tiled);
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            row[std::size_t(x)] = PatternAt(x, y);
        image.WriteLine(y, 0, row.data(), w * 4);
    }
    return image;
}

// The count covers the whole process, so only the difference from SetUp means anything. TearDown
// runs after the test body has returned, when the images local to it are already gone.
class VLImageTest : public ::testing::Test
{
protected:
    void SetUp() override { m_blocksBefore = VLImageBlocks::LiveBlockCount(); }
    // Every test gives back all the blocks it made.
    void TearDown() override { EXPECT_EQ(VLImageBlocks::LiveBlockCount(), m_blocksBefore); }
    qint64 m_blocksBefore = 0;
};

TEST_F(VLImageTest, ConstructionGivesTransparentImageWithDefaults)
{
    const Image null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.Width(), 0);
    EXPECT_EQ(null.GetDPIX(), 96.0);

    const Image tiled(300, 129, true);
    EXPECT_TRUE(tiled.IsTiled());
    // 300 pixels need three tiles of 128 and 129 need two; the last ones are only partly used.
    EXPECT_EQ(tiled.TilesAcross(), 3);
    EXPECT_EQ(tiled.TilesDown(), 2);
    EXPECT_EQ(tiled.GetRect(), QRect(0, 0, 300, 129));
    EXPECT_EQ(tiled.GetDPIX(), 96.0);
    EXPECT_EQ(tiled.GetDPIY(), 96.0);
    EXPECT_TRUE(tiled.GetProfile().IsEmpty());
    EXPECT_EQ(tiled.GetPixel(299, 128), 0u);
    EXPECT_EQ(tiled.GetTile(0, 0), nullptr) << "tiles are made on first write";

    const Image flat(5, 4, false);
    EXPECT_FALSE(flat.IsTiled());
    EXPECT_EQ(flat.GetPixel(4, 3), 0u);

    // A negative side makes an empty image; it does not throw as the oversized request below does.
    const Image negative(-3, 10);
    EXPECT_TRUE(negative.IsEmpty());

    // Impossible sizes are refused with an exception, not a wrapped count.
    EXPECT_THROW(Image(2000000000, 2000000000, true), std::length_error);
}

// Single pixels and lines report a bad position differently: GetPixel and SetPixel throw, while
// ReadLine and WriteLine return false.
TEST_F(VLImageTest, PixelAccessOutsideThrowsAndLinesAreChecked)
{
    Image image(200, 10);
    EXPECT_THROW(image.GetPixel(200, 0), std::out_of_range);
    EXPECT_THROW(image.GetPixel(0, -1), std::out_of_range);
    EXPECT_THROW(image.SetPixel(-1, 0, 1u), std::out_of_range);

    KTRGBA32i buffer[4] = {1u, 2u, 3u, 4u};
    EXPECT_FALSE(image.WriteLine(10, 0, buffer, 16));
    EXPECT_FALSE(image.WriteLine(0, 200, buffer, 16));
    EXPECT_FALSE(image.ReadLine(-1, 0, buffer, 16));
    // A run past the right edge is cut there.
    EXPECT_TRUE(image.WriteLine(3, 198, buffer, 16));
    // From x = 198 only two of the four pixels fit into a width of 200, and the call still returns
    // true.
    EXPECT_EQ(image.GetPixel(198, 3), 1u);
    EXPECT_EQ(image.GetPixel(199, 3), 2u);
}

TEST_F(VLImageTest, LinesCrossTileSeams)
{
    for (bool tiled : {true, false}) {
        const Image image = PatternedImage(300, 260, tiled);
        std::vector<KTRGBA32i> row(200);
        // Row 129 lies in the second row of tiles, and x from 100 to 299 passes the borders at 128
        // and 256, so one call gathers from three tiles.
        ASSERT_TRUE(image.ReadLine(129, 100, row.data(), 200 * 4));
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(row[std::size_t(i)], PatternAt(100 + i, 129)) << "tiled " << tiled << " x " << 100 + i;
    }
}

TEST_F(VLImageTest, CopiesShareTilesUntilOneSideWrites)
{
    Image original = PatternedImage(256, 256, true);
    Image copy = original;
    EXPECT_TRUE(copy.SharesStorageWith(original));
    EXPECT_TRUE(original.IsTileShared(1, 1));

    // Pixel (130, 5) lies in tile (1, 0), so that is the one tile of the four that must be
    // duplicated.
    copy.SetPixel(130, 5, 0x12345678u);
    EXPECT_EQ(copy.GetPixel(130, 5), 0x12345678u);
    EXPECT_EQ(original.GetPixel(130, 5), PatternAt(130, 5)) << "the original keeps its pixels";
    // Only the written tile was copied.
    EXPECT_FALSE(copy.IsTileShared(1, 0));
    EXPECT_TRUE(copy.IsTileShared(0, 0));
    EXPECT_TRUE(copy.IsTileShared(1, 1));
    EXPECT_EQ(copy.GetTile(0, 0), original.GetTile(0, 0));

    // Flat images share their buffer the same way.
    Image flat = PatternedImage(20, 20, false);
    Image flatCopy = flat;
    EXPECT_EQ(flatCopy.ConstBits(), flat.ConstBits());
    // Bits asks for writable memory and therefore detaches a shared buffer even before anything is
    // stored; ConstBits leaves the sharing alone.
    flatCopy.Bits()[0] = 7u;
    EXPECT_NE(flatCopy.ConstBits(), flat.ConstBits());
    EXPECT_EQ(flat.GetPixel(0, 0), PatternAt(0, 0));

    // Metadata travels with copies.
    original.SetDPI(300.0);
    original.SetRect(QRect(10, 20, 256, 256));
    QPoint basePosition(4, 5);
    // The link keeps the two addresses and not what they point to, so flat and basePosition must
    // outlive any use of it.
    original.SetClipLink(&flat, &basePosition, true);
    const Image third(original);
    EXPECT_EQ(third.GetDPIX(), 300.0);
    EXPECT_EQ(third.GetRect(), QRect(10, 20, 256, 256));
    EXPECT_EQ(third.GetClipBase(), &flat);
    EXPECT_EQ(third.GetClipBasePosition(), &basePosition);
    EXPECT_TRUE(third.IsClipLinkOn());
}

TEST_F(VLImageTest, ConcurrentWritersOfDifferentRowsLoseNothing)
{
    // Every row is written by its own task while all tiles start shared with
    // another image: each tile is copied exactly once, and no row is lost.
    for (bool tiled : {true, false}) {
        Image base(400, 300, tiled);
        // The fill puts one block behind all twelve tiles, so the tasks below start from tiles
        // shared inside the image as well as with base.
        base.Fill(0xFF0000FFu);
        Image image = base;
        std::vector<int> rows(300);
        for (int y = 0; y < 300; ++y)
            rows[std::size_t(y)] = y;
        // Up to 128 rows meet in one tile, and in the flat case all 300 meet in one buffer, so
        // many tasks can reach the first write at the same moment. blockingMap returns only after
        // the last task, which is why the checks can read without a lock.
        QtConcurrent::blockingMap(rows, [&image](int y) {
            std::vector<KTRGBA32i> line(400);
            for (int x = 0; x < 400; ++x)
                line[std::size_t(x)] = PatternAt(x, y);
            image.WriteLine(y, 0, line.data(), 400 * 4);
            image.SetPixel((y * 37) % 400, y, 0xAB000000u | quint32(y));
        });
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                // The single pixel is set after the line in the same task and must win: in row 45
                // it stands at x = 1665 % 400 = 65.
                const quint32 expected = x == (y * 37) % 400 ? (0xAB000000u | quint32(y)) : PatternAt(x, y);
                ASSERT_EQ(image.GetPixel(x, y), expected) << "tiled " << tiled << " at " << x << "," << y;
            }
        EXPECT_EQ(base.GetPixel(123, 45), 0xFF0000FFu) << "the shared original is untouched";
    }
}

// Freed tiles come back for the next image: a tile made on first write
// reads as zero even when its memory held another image's pixels, and the
// shared pool keeps no more than its limit.
TEST_F(VLImageTest, FreedTilesAreReusedCleanAndThePoolKeepsToItsLimit)
{
    const KTRGBA32i* reused = nullptr;
    {
        Image white(128, 128);
        white.Fill(0xFFFFFFFFu);
        // The address is kept only to be compared; the memory behind it is given back when white
        // goes out of scope.
        reused = white.GetTile(0, 0);
    }
    Image fresh(128, 128);
    // This write must be the first to ask for a tile after white is gone, or another one would
    // receive the recycled memory.
    fresh.SetPixel(5, 5, 0xFF102030u);
    EXPECT_EQ(fresh.GetTile(0, 0), reused) << "the freed tile's memory serves the next tile";
    EXPECT_EQ(fresh.GetPixel(0, 0), 0u);
    EXPECT_EQ(fresh.GetPixel(127, 127), 0u);
    EXPECT_EQ(fresh.GetPixel(5, 5), 0xFF102030u);

    {
        // More tiles than a thread keeps: the rest go to the shared pool.
        Image many(128 * 20, 128 * 10);
        // Tiles that share a block give back just one, so OwnTiles over the whole image makes sure
        // that 20 x 10 = 200 separate blocks are freed at the end of the scope.
        many.FillTiles(0xFF000000u, true);
        many.OwnTiles(many.GetImageRect());
    }
    EXPECT_GT(VLImageBlocks::PooledBytesHeld(), 0);
    // Lowering the limit trims at once what is already held, without waiting for the next freed
    // tile.
    VLImageBlocks::SetPoolLimit(qint64(VLImageBlocks::PooledBlockBytes) * 3);
    EXPECT_LE(VLImageBlocks::PooledBytesHeld(), qint64(VLImageBlocks::PooledBlockBytes) * 3);
    VLImageBlocks::SetPoolLimit(0);
    EXPECT_EQ(VLImageBlocks::PooledBytesHeld(), 0);
    // The limit is shared by the whole process. Left at 0 it would keep the pool empty, and the
    // rounds below, which expect held bytes, would fail.
    VLImageBlocks::SetPoolLimit(qint64(256) << 20);

    // Released when the work is closed; the pool keeps recycling after.
    for (int round = 0; round < 2; ++round) {
        {
            Image many(128 * 20, 128 * 10);
            many.FillTiles(0xFF000000u, true);
            many.OwnTiles(many.GetImageRect());
        }
        EXPECT_GT(VLImageBlocks::PooledBytesHeld(), 0) << round;
        // Only the first round empties the pool, so the second one shows that freed tiles are
        // collected again afterwards.
        if (round == 0) {
            VLImageBlocks::ReleaseFreeMemory();
            EXPECT_EQ(VLImageBlocks::PooledBytesHeld(), 0);
        }
    }
    // Other keepers let go with the pool, until they are removed.
    static int released;
    // Being static, the counter can be used by a lambda without captures. It is reset here because
    // a repeated run in the same process would start from the old value.
    released = 0;
    const auto keeper = [] { ++released; };
    VLImageBlocks::AddFreeMemoryKeeper(keeper);
    VLImageBlocks::AddFreeMemoryKeeper(keeper);
    VLImageBlocks::ReleaseFreeMemory();
    VLImageBlocks::RemoveFreeMemoryKeeper(keeper);
    VLImageBlocks::ReleaseFreeMemory();
    // The keeper was added twice and removed once, yet ran a single time: a second registration
    // adds no call, and one removal is enough to end them.
    EXPECT_EQ(released, 1);
}

TEST_F(VLImageTest, FillSharesOneTileAndWritesCopyOnlyWhatTheyTouch)
{
    Image image(1000, 1000);
    image.Fill(0xFF000000u);
    // 1000 pixels need eight tiles each way, so (7, 7) is the last of 64, and all of them point to
    // the same block.
    EXPECT_EQ(image.GetTile(0, 0), image.GetTile(7, 7));
    const qint64 blocks = VLImageBlocks::LiveBlockCount() - m_blocksBefore;
    EXPECT_EQ(blocks, 1);
    // Writing the corner duplicates the fill tile for (7, 7) alone, which brings the count from
    // one block to two. Its neighbour (998, 999) lies in the new block and must have kept the
    // fill.
    image.SetPixel(999, 999, 0xFFFFFFFFu);
    EXPECT_EQ(VLImageBlocks::LiveBlockCount() - m_blocksBefore, 2);
    EXPECT_EQ(image.GetPixel(998, 999), 0xFF000000u);
    EXPECT_EQ(image.GetPixel(999, 999), 0xFFFFFFFFu);

    Image flat(3, 3, false);
    flat.Fill(0x00FFFFFFu);
    EXPECT_EQ(flat.GetPixel(2, 2), 0x00FFFFFFu);

    Image empty(0, 5);
    empty.Fill(1u); // nothing to do, no crash

    // FillTiles without allocation leaves absent tiles absent.
    Image sparse(300, 300);
    // This creates tile (0, 0) and leaves the other eight absent, so the fill without allocation
    // has one tile to work on.
    sparse.SetPixel(0, 0, 1u);
    sparse.FillTiles(0xFF00FF00u, false);
    EXPECT_EQ(sparse.GetPixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(sparse.GetTile(2, 2), nullptr);
    sparse.FillTiles(0xFF00FF00u, true);
    EXPECT_EQ(sparse.GetPixel(299, 299), 0xFF00FF00u);
}

TEST_F(VLImageTest, CopiesOfRectangles)
{
    Image image = PatternedImage(300, 300, true);
    image.SetDPI(150.0);

    // Copy: flat, clipped to the image; empty or whole overlap: whole image.
    const Image part = image.Copy(QRect(250, 100, 100, 20));
    EXPECT_FALSE(part.IsTiled());
    // Columns 250 to 349 are asked for and the image ends at 299, so 50 remain.
    EXPECT_EQ(part.Size(), QSize(50, 20));
    EXPECT_EQ(part.GetPixel(0, 0), PatternAt(250, 100));
    EXPECT_EQ(part.GetDPIX(), 150.0);
    // A rectangle that misses the image yields the whole image and not an empty one. Crop answers
    // the same case with a null image, so the two can't be exchanged.
    EXPECT_EQ(image.Copy(QRect(400, 400, 5, 5)).Size(), QSize(300, 300));
    EXPECT_EQ(image.Copy(QRect(-5, -5, 500, 500)), image);

    // CopyRegion: the rectangle's size, pixels beyond the image are 0.
    QRect out;
    const Image region = image.CopyRegion(QRect(290, -2, 20, 4), &out);
    EXPECT_EQ(out, QRect(0, 0, 20, 4));
    // The region starts two rows above the image, so its row 2 is image row 0. Its column 15 is
    // image column 305, beyond the right edge.
    EXPECT_EQ(region.GetPixel(0, 2), PatternAt(290, 0));
    EXPECT_EQ(region.GetPixel(15, 3), 0u);
    EXPECT_EQ(region.GetPixel(0, 0), 0u);
    EXPECT_TRUE(image.CopyRegion(QRect()).IsNull());

    // Crop: the part inside; tile-aligned crops share tiles.
    const Image aligned = image.Crop(QRect(128, 128, 500, 500));
    // 300 - 128 leaves 172 pixels each way. The crop starts on a tile corner, so its first tile
    // can be tile (1, 1) of the image itself.
    EXPECT_EQ(aligned.Size(), QSize(172, 172));
    EXPECT_EQ(aligned.GetTile(0, 0), image.GetTile(1, 1));
    EXPECT_EQ(aligned.GetPixel(171, 171), PatternAt(299, 299));
    const Image unaligned = image.Crop(QRect(1, 2, 200, 3));
    EXPECT_EQ(unaligned.GetPixel(199, 2), PatternAt(200, 4));
    EXPECT_TRUE(image.Crop(QRect(301, 0, 4, 4)).IsNull());

    // Clone shares nothing.
    const Image clone = image.Clone();
    EXPECT_FALSE(clone.SharesStorageWith(image));
    EXPECT_EQ(clone, image);
    const Image tiledFromFlat = part.Clone(true);
    EXPECT_TRUE(tiledFromFlat.IsTiled());
    // Equality goes by the pixels, so a tiled image can equal a flat one.
    EXPECT_EQ(tiledFromFlat, part);
}

TEST_F(VLImageTest, CopyRectClipsAndReplacesOrKeeps)
{
    QPoint sp, dp;
    QSize size;
    // Cutting two pixels off the source rectangle's top-left moves the target start from 7 to 9 as
    // well. From 9 only one pixel is left in a target of 10, so the size is 1 x 1.
    EXPECT_TRUE(Image::ClipCopyRegion(QSize(10, 10), QRect(-2, -2, 6, 6), QSize(10, 10), QRect(7, 7, 6, 6), &sp, &dp,
                                      &size));
    EXPECT_EQ(sp, QPoint(0, 0));
    EXPECT_EQ(dp, QPoint(9, 9));
    EXPECT_EQ(size, QSize(1, 1));
    EXPECT_FALSE(Image::ClipCopyRegion(QSize(10, 10), QRect(20, 0, 5, 5), QSize(10, 10), QRect(0, 0, 5, 5), &sp,
                                       &dp, &size));

    Image source(4, 1, false);
    source.SetPixel(0, 0, 0xFF112233u);
    source.SetPixel(1, 0, 0x00445566u); // alpha 0
    Image target(4, 1, false);
    target.Fill(0xFFAAAAAAu);
    ASSERT_TRUE(target.CopyRect(source, QRect(0, 0, 2, 1), QRect(1, 0, 2, 1), false));
    EXPECT_EQ(target.GetPixel(1, 0), 0xFF112233u);
    EXPECT_EQ(target.GetPixel(2, 0), 0xFFAAAAAAu) << "without replace, transparent pixels are skipped";
    ASSERT_TRUE(target.CopyRect(source, QRect(0, 0, 2, 1), QRect(1, 0, 2, 1), true));
    EXPECT_EQ(target.GetPixel(2, 0), 0x00445566u);

    // Copying an image onto itself, overlapping, reads the old pixels.
    Image self = PatternedImage(300, 2, true);
    // Source and target overlap in x 100 to 199. A plain copy from left to right would put the
    // pixel of x = 0 at x = 200, as x = 100 has been overwritten by then.
    ASSERT_TRUE(self.CopyRect(self, QRect(0, 0, 200, 1), QRect(100, 0, 200, 1), true));
    for (int x = 100; x < 300; ++x)
        ASSERT_EQ(self.GetPixel(x, 0), PatternAt(x - 100, 0));
}

TEST_F(VLImageTest, ForeignMemoryIsWrittenInPlaceAndHandedBack)
{
    std::vector<KTRGBA32i> memory(6, KTRGBA32i(0xFF000001u));
    int released = 0;
    {
        // The callback receives &released as its context. Both the counter and the pixel memory
        // are declared outside the scope because they must outlive the view.
        Image view(3, 2, memory.data(), [](void* context, void*) { ++*static_cast<int*>(context); }, &released);
        EXPECT_EQ(view.GetPixel(2, 1), 0xFF000001u);
        view.SetPixel(2, 1, 0xFF000002u);
        EXPECT_EQ(memory[5], 0xFF000002u) << "the only holder writes into the memory";

        Image copy = view;
        copy.SetPixel(0, 0, 0xFF000003u);
        EXPECT_EQ(memory[0], 0xFF000001u) << "a copy that writes gets its own buffer";
        EXPECT_EQ(copy.GetPixel(0, 0), 0xFF000003u);
        // The copy moved to its own buffer with its write, so the view is the only holder again
        // and writes in place.
        view.SetPixel(1, 0, 0xFF000004u);
        EXPECT_EQ(memory[1], 0xFF000004u);
    }
    // The callback belongs to the foreign memory only; the buffer made for the copy goes away
    // without raising the count.
    EXPECT_EQ(released, 1);
}

TEST_F(VLImageTest, AdoptedTilesLiveInForeignMemoryUntilTheLastReference)
{
    std::vector<KTRGBA32i> tileMemory(Image::TilePixels, KTRGBA32i(0xFF00FF00u));
    int released = 0;
    {
        Image image(300, 200);
        // The memory must hold a full tile. AdoptTile takes over the reference to the block, so
        // nothing here releases it by hand.
        VLImageBlock* block = VLImageBlocks::Wrap(tileMemory.data(), Image::TileBytes,
                                                  [](void* context, void*) { ++*static_cast<int*>(context); },
                                                  &released);
        ASSERT_TRUE(image.AdoptTile(1, 0, block));
        EXPECT_EQ(image.GetPixel(130, 3), 0xFF00FF00u);
        image.SetPixel(130, 3, 0xFF0000FFu);
        // Pixel (130, 3) is column 2, row 3 of tile (1, 0), which is index 3 * 128 + 2 = 386.
        EXPECT_EQ(tileMemory[3 * 128 + 2], 0xFF0000FFu) << "the only holder writes in place";

        const Image copy = image;
        image.SetPixel(131, 3, 0xFFFFFFFFu);
        EXPECT_EQ(tileMemory[3 * 128 + 3], 0xFF00FF00u) << "a shared tile is copied before writing";
        EXPECT_EQ(released, 0) << "the copy still holds the memory";

        Image flat(10, 10, false);
        EXPECT_FALSE(flat.AdoptTile(0, 0, nullptr));
    }
    EXPECT_EQ(released, 1);
}

} // namespace

#include "KTSharedImage.h"

namespace {

TEST(KTSharedImage, CopiesShareAndClonesDetach)
{
    // Copy hands out an image on the same storage, while Clone duplicates the pixels and can
    // change a flat image into a tiled one.
    KTSharedImage<VLImageRGBA32> shared(VLImageRGBA32(200, 10, false));
    shared.GetImage().SetPixel(150, 5, 0xFF010203u);
    const VLImageRGBA32 copy = shared.Copy();
    EXPECT_TRUE(copy.SharesStorageWith(shared.GetImage()));
    const VLImageRGBA32 tiled = shared.Clone(true);
    EXPECT_TRUE(tiled.IsTiled());
    EXPECT_FALSE(tiled.SharesStorageWith(shared.GetImage()));
    EXPECT_EQ(tiled.GetPixel(150, 5), 0xFF010203u);

    KTSharedImage<QImage> flat(QImage(2, 2, QImage::Format_ARGB32));
    flat.GetImage().fill(0xFF00FF00u);
    const QImage deep = flat.Clone(false);
    // constBits compares the addresses without detaching, which bits on a shared QImage would do.
    EXPECT_NE(deep.constBits(), flat.GetImage().constBits());
    EXPECT_EQ(deep.pixel(1, 1), 0xFF00FF00u);
}

TEST(KTSharedImage, ViewsReadAndWriteTheOwnersImageUnderItsLock)
{
    VLImageRGBA32 owned(4, 4, false);
    QReadWriteLock ownersLock;
    // The view holds pointers to the image and the lock. Both are declared before it and so are
    // destroyed after it.
    KTSharedImage<VLImageRGBA32> view(&owned, &ownersLock);
    EXPECT_TRUE(view.IsView());
    EXPECT_EQ(view.GetLock(), &ownersLock);
    EXPECT_EQ(&view.GetImage(), &owned);

    owned.SetPixel(1, 1, 0xFF112233u);
    EXPECT_EQ(view.Copy().GetPixel(1, 1), 0xFF112233u);
    VLImageRGBA32 replacement(2, 2, false);
    replacement.SetPixel(0, 0, 0xFF445566u);
    // Setting the image of a view replaces the owner's image, size included: owned goes from 4 x 4
    // to 2 x 2.
    view.SetImage(replacement);
    EXPECT_EQ(owned.Width(), 2);
    EXPECT_EQ(owned.GetPixel(0, 0), 0xFF445566u);

    // The owner's writer excludes the view's readers.
    ownersLock.lockForWrite();
    // The try form is needed, since a blocking read lock would wait forever for the write lock
    // this same thread holds.
    EXPECT_FALSE(view.GetLock()->tryLockForRead());
    ownersLock.unlock();

    // A copy of a view owns its image: later changes of the owner stay out.
    const KTSharedImage<VLImageRGBA32> copy(view);
    EXPECT_FALSE(copy.IsView());
    EXPECT_NE(copy.GetLock(), &ownersLock);
    owned.SetPixel(0, 0, 0xFF000000u);
    EXPECT_EQ(copy.GetImage().GetPixel(0, 0), 0xFF445566u);
}

} // namespace
