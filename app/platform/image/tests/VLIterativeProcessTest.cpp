// Row-by-row region processing: every pixel once on tiled and flat images,
// cancellation before a row, progress per row, a busy pool and errors.

#include "VLIterativeProcess.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrentRun>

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
    EXPECT_LT(rows.load(), 10 + QThread::idealThreadCount());
    EXPECT_EQ(Touched(image, image.GetImageRect(), 1), rows.load() * 64);

    cancel.store(1);
    rows.store(0);
    EXPECT_FALSE(VLIterativeProcess(processor, &cancel, [&] { rows.fetch_add(1); }));
    EXPECT_EQ(rows.load(), 0);
}

TEST(VLIterativeProcessTest, FinishesFromAPoolThreadWhileTheOtherPoolThreadIsHeld)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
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
    pool->setMaxThreadCount(threads);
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
