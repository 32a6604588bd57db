// Row-by-row region processing: every pixel once on tiled and flat images,
// cancellation before a row, progress per row, a busy pool and errors.

#include "VLIterativeProcess.h"
#include "VLParallel.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Adds one to the blue byte of every pixel it touches; a pixel touched
// twice shows 2.
class CountingProcessor : public VLRegionProcessor
{
public:
    using VLRegionProcessor::VLRegionProcessor;
    bool throwing = false;

    void ProcessRun(KTRGBA32i* pixels, int count) const override
    {
        if (throwing)
            throw std::runtime_error("broken row");
        for (int i = 0; i < count; ++i)
            pixels[i] = KTRGBA32i(pixels[i].value + 1);
    }
};

int Touched(const VLImageRGBA32& image, const QRect& rect, int times)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.GetPixel(x, y).b() == times ? 1 : 0;
    return count;
}

} // namespace

TEST(VLIterativeProcessTest, EveryPixelOfTheRectangleOnceOnTiledAndFlatImages)
{
    for (bool tiled : {true, false}) {
        VLImageRGBA32 image(300, 260, tiled);
        const QRect rect(5, 120, 280, 20); // crosses a tile row border
        CountingProcessor processor(image, rect, false);
        std::atomic<int> rows{0};
        EXPECT_TRUE(VLIterativeProcess(processor, nullptr, [&] { rows.fetch_add(1); })) << tiled;
        EXPECT_EQ(rows.load(), rect.height()) << tiled;
        EXPECT_EQ(Touched(image, rect, 1), rect.width() * rect.height()) << tiled;
        EXPECT_EQ(Touched(image, image.GetImageRect(), 0), 300 * 260 - rect.width() * rect.height()) << tiled;
    }
}

TEST(VLIterativeProcessTest, ACancelFlagStopsBeforeTheNextRow)
{
    VLImageRGBA32 image(64, 500);
    CountingProcessor processor(image, image.GetImageRect(), false);
    std::atomic<int> cancel{0};
    std::atomic<int> rows{0};
    // Every row done from the tenth on raises the flag, so a task that
    // finished a row raises it before it looks for the next one, however
    // long the task that reached ten takes to raise it.
    const bool finished = VLIterativeProcess(processor, &cancel, [&] {
        if (rows.fetch_add(1) + 1 >= 10)
            cancel.store(1);
    });
    EXPECT_FALSE(finished);
    // Tasks already inside a row finish it; no row starts after the flag.
    EXPECT_GE(rows.load(), 10);
    EXPECT_LT(rows.load(), 10 + VLProcessorCount());
    EXPECT_EQ(Touched(image, image.GetImageRect(), 1), rows.load() * 64);

    cancel.store(1);
    rows.store(0);
    EXPECT_FALSE(VLIterativeProcess(processor, &cancel, [&] { rows.fetch_add(1); }));
    EXPECT_EQ(rows.load(), 0);
}

TEST(VLIterativeProcessTest, FinishesFromAPoolThreadWhileTheOtherPoolThreadIsHeld)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const VLTest::PoolThreads two(2);
    QSemaphore hold;
    QSemaphore holding;
    QFuture<void> holder = QtConcurrent::run(pool, [&] {
        holding.release();
        hold.acquire();
    });
    holding.acquire();
    VLImageRGBA32 image(100, 300);
    CountingProcessor processor(image, image.GetImageRect(), false);
    QFuture<bool> work =
        QtConcurrent::run(pool, [&] { return VLIterativeProcess(processor, nullptr, std::function<void()>()); });
    EXPECT_TRUE(work.result());
    hold.release();
    holder.waitForFinished();
    EXPECT_EQ(Touched(image, image.GetImageRect(), 1), 100 * 300);
}

TEST(VLIterativeProcessTest, AnErrorOfTheWorkReachesTheCallerAndAnEmptyRectangleDoesNothing)
{
    VLImageRGBA32 image(40, 40);
    CountingProcessor broken(image, image.GetImageRect(), false);
    broken.throwing = true;
    EXPECT_THROW(VLIterativeProcess(broken, nullptr, std::function<void()>()), std::runtime_error);

    int rows = 0;
    CountingProcessor outside(image, QRect(50, 50, 10, 10), false);
    EXPECT_TRUE(VLIterativeProcess(outside, nullptr, [&] { ++rows; }));
    EXPECT_EQ(rows, 0);
}

TEST(VLIterativeProcessTest, VectorisableWorkGoesThroughTheBoundRoutine)
{
    static std::atomic<int> vectorRuns{0};
    vectorRuns.store(0);
    VLSetIterativeVectorProcess([](const VLRegionProcessor* processor, KTRGBA32i* pixels, int count) {
        vectorRuns.fetch_add(1);
        processor->ProcessRun(pixels, count);
    });
    VLImageRGBA32 image(10, 10);
    CountingProcessor plain(image, image.GetImageRect(), false);
    VLIterativeProcess(plain, nullptr, std::function<void()>());
    EXPECT_EQ(vectorRuns.load(), 0);
    CountingProcessor vectorised(image, image.GetImageRect(), true);
    VLIterativeProcess(vectorised, nullptr, std::function<void()>());
    EXPECT_EQ(vectorRuns.load(), 10);
    VLSetIterativeVectorProcess(nullptr);
    EXPECT_EQ(Touched(image, image.GetImageRect(), 2), 100);
}

namespace {

VLImageRGBA32 Numbered(int width, int height)
{
    VLImageRGBA32 image(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint32(x * 7 + y * 131) & 0x00FFFF00u));
    return image;
}

} // namespace

// With a source over a tiled target the work goes tile by tile: whole tiles
// take fresh blocks (edges zero beyond the image), partly covered and own
// tiles are written in place, absent source tiles read as zero, the source
// never changes, and the progress still counts the rectangle's rows.
TEST(VLIterativeProcessTest, ASourceOverATiledTargetGoesTileByTile)
{
    VLImageRGBA32 source = Numbered(300, 260);
    source.FreeTile(1, 1);
    const VLImageRGBA32 kept = source.Clone();
    struct Case
    {
        const char* name;
        QRect rect;
    } cases[] = {{"whole", QRect(0, 0, 300, 260)}, {"part", QRect(5, 100, 280, 150)}};
    for (const Case& c : cases) {
        for (int tasks : {1, 3}) {
            VLSetIterativeTaskCount(tasks);
            VLImageRGBA32 target = source;
            // One tile the target holds alone, with other pixels than the
            // source's: written in place, from the source.
            target.SetPixel(130, 5, KTRGBA32i(0xFFFFFFFFu));
            CountingProcessor processor(target, c.rect, false);
            processor.SetSource(&source);
            std::atomic<int> rows{0};
            EXPECT_TRUE(VLIterativeProcess(processor, nullptr, [&] { rows.fetch_add(1); })) << c.name;
            EXPECT_EQ(rows.load(), c.rect.height()) << c.name;
            for (int y = 0; y < 260; ++y)
                for (int x = 0; x < 300; ++x) {
                    const bool inside = c.rect.contains(x, y);
                    const quint32 below = (x == 130 && y == 5 && !inside) ? 0xFFFFFFFFu : source.GetPixel(x, y).value;
                    ASSERT_EQ(target.GetPixel(x, y).value, below + (inside ? 1u : 0u))
                        << c.name << " " << x << "," << y << " tasks " << tasks;
                }
            EXPECT_EQ(source, kept);
            VLSetIterativeTaskCount(0);
        }
    }
    // The parts of edge tiles beyond the image are zero in fresh blocks.
    VLImageRGBA32 target = source;
    CountingProcessor processor(target, target.GetImageRect(), false);
    processor.SetSource(&source);
    VLIterativeProcess(processor, nullptr, std::function<void()>());
    const KTRGBA32i* corner = target.GetTile(2, 2);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner[3 * 128 + 50].value, 0u);    // right of the image
    EXPECT_EQ(corner[10 * 128 + 20].value, 0u);   // below the image
    EXPECT_NE(corner[3 * 128 + 20].value, 0u);    // inside
    EXPECT_FALSE(target.IsTileShared(0, 0));
}

TEST(VLIterativeProcessTest, ACancelInsideATileOfASourceRunStopsAtTheNextRow)
{
    VLSetIterativeTaskCount(1);
    const VLImageRGBA32 source = Numbered(100, 100);
    VLImageRGBA32 target = source;
    CountingProcessor processor(target, target.GetImageRect(), false);
    processor.SetSource(&source);
    std::atomic<int> cancel{0};
    std::atomic<int> rows{0};
    EXPECT_FALSE(VLIterativeProcess(processor, &cancel, [&] {
        if (rows.fetch_add(1) + 1 == 3)
            cancel.store(1);
    }));
    VLSetIterativeTaskCount(0);
    EXPECT_EQ(rows.load(), 3);
    // The one tile was left as it was.
    EXPECT_EQ(target, source);
    EXPECT_TRUE(target.IsTileShared(0, 0));
}

// The target as its own source, absent tiles kept: in place, tiled and
// flat; a tile shared with another image is read from its block and
// written into a new one, so the other image keeps its pixels.
TEST(VLIterativeProcessTest, TheTargetAsItsOwnSourceWorksInPlaceAndKeepsAbsentTiles)
{
    for (bool tiled : {true, false}) {
        VLImageRGBA32 original(300, 260, tiled);
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 300; ++x)
                if (!tiled || x >= 128 || y >= 128)
                    original.SetPixel(x, y, KTRGBA32i(quint32(x + y * 300) & 0x00FFFF00u));
        const VLImageRGBA32 kept = original.Clone();
        VLImageRGBA32 target = original;
        const QRect rect(100, 20, 150, 200);
        CountingProcessor processor(target, rect, false);
        processor.SetSource(&target, true);
        std::atomic<int> rows{0};
        EXPECT_TRUE(VLIterativeProcess(processor, nullptr, [&] { rows.fetch_add(1); })) << tiled;
        EXPECT_EQ(rows.load(), rect.height()) << tiled;
        EXPECT_EQ(original, kept) << tiled;
        if (tiled) {
            EXPECT_FALSE(target.HasTile(0, 0));
        }
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 300; ++x) {
                const bool absent = tiled && x < 128 && y < 128;
                const quint32 expected = kept.GetPixel(x, y).value + (rect.contains(x, y) && !absent ? 1u : 0u);
                ASSERT_EQ(target.GetPixel(x, y).value, expected) << tiled << " " << x << "," << y;
            }
    }
}
