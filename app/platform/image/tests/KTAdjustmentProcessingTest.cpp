// The processing template: whole images and selections (partly outside,
// negative offsets), tiled and flat images and thread counts giving the
// same bytes, cancellation, progress ranges, the compose step against its
// reference, and the caller's image left alone.

#include "KTAdjustmentProcessing.h"
#include "KTToneTransformations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace {

using Image = VLImageRGBA32;
using InvertJob = KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTInvertTransformation>>;

// The seed alone fixes every pixel, alpha included, and the layout does not enter into it. A tiled
// and a flat image of one seed therefore hold the same values. Tests call this again to get a
// fresh copy to compare with, one that shares no pixels with the image a job was given.
Image RandomPixelImage(int w, int h, bool tiled, unsigned seed)
{
    Image image(w, h, tiled);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint32(random())));
    return image;
}

// Restores the default task count whatever a test does.
struct TaskCountScope
{
    // Must stay a named local: a temporary would end at once and put the default back before the
    // job runs.
    explicit TaskCountScope(int tasks) { VLSetIterativeTaskCount(tasks); }
    ~TaskCountScope() { VLSetIterativeTaskCount(0); }
};

struct ProgressRecord
{
    // -1 tells a job that never announced a range from one that announced an empty one, which is 0
    // for the selection that misses the image.
    int range = -1;
    // Atomic because the counting lambda runs in whatever thread raises the signal.
    std::atomic<int> steps{0};
};

// The connections have no context object, so the lambdas run directly in the raising thread. They
// hold the record by reference, which means it has to live until the job's last signal.
template <class Job>
void Watch(Job& job, ProgressRecord& record)
{
    QObject::connect(&job, &KTAdjustmentProcessing::RangeChanged, [&](int, int max) { record.range = max; });
    QObject::connect(&job, &KTAdjustmentProcessing::ProgressChanged, [&](int) { record.steps.fetch_add(1); });
}

KTRGBA32i Inverted(KTRGBA32i p)
{
    // XOR with 255 equals 255 - c for each colour byte, and the zero top byte leaves alpha alone:
    // (1, 2, 3, 4) becomes (254, 253, 252, 4).
    return KTRGBA32i(p.value ^ 0x00FFFFFFu);
}

} // namespace

// The size covers incomplete tiles at the right and bottom edges. Progress counts rows, so 140
// steps are expected for either layout.
TEST(KTAdjustmentProcessingTest, WithoutSelectionEveryPixelChangesAndProgressIsTheHeight)
{
    for (bool tiled : {true, false}) {
        const Image original = RandomPixelImage(300, 140, tiled, 1);
        std::atomic<bool> cancel{false};
        InvertJob job(&cancel, {});
        ProgressRecord record;
        Watch(job, record);
        KTAdjustmentProcessing::JobData data;
        data.image = original;
        const Image result = job.Run(data);
        EXPECT_EQ(record.range, 140);
        EXPECT_EQ(record.steps.load(), 140);
        EXPECT_EQ(job.Progress(), job.Range());
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(result.GetPixel(x, y), Inverted(original.GetPixel(x, y))) << x << "," << y;
        // The caller's image stays as it was until it takes the result.
        EXPECT_EQ(original, RandomPixelImage(300, 140, tiled, 1));
        EXPECT_EQ(result.GetProfile(), original.GetProfile());
    }
    // Absent tiles read as zero and are processed like any other pixels.
    Image sparse(300, 140, true);
    // Writing one pixel brings only the tile at the top left into being; the other tiles of this
    // image stay absent.
    sparse.SetPixel(5, 5, KTRGBA32i(1, 2, 3, 4));
    std::atomic<bool> cancel{false};
    InvertJob job(&cancel, {});
    KTAdjustmentProcessing::JobData data;
    data.image = sparse;
    const Image result = job.Run(data);
    EXPECT_EQ(result.GetPixel(5, 5), KTRGBA32i(254, 253, 252, 4));
    // An absent pixel is 0x00000000, so inverting it fills the colours and leaves alpha at 0.
    EXPECT_EQ(result.GetPixel(299, 139), KTRGBA32i(0x00FFFFFFu));
    // Reading the absent tile for the result must not create it in the caller's image.
    EXPECT_FALSE(sparse.HasTile(2, 1));
}

// The expected picture is built one pixel at a time from the original, the mask and the blend
// functor. Pixels outside the overlap must come back bit for bit.
TEST(KTAdjustmentProcessingTest, ASelectionChangesOnlyTheOverlapBlendedAtTheSameCanvasPosition)
{
    struct SelectionCase
    {
        const char* name;
        QSize mask;
        QRect rect;    // mask coordinates
        QPoint offset; // mask origin in image coordinates
    };
    // The overlap height is the expected number of steps. In the second case the rectangle moves
    // to (190, 105) and the 260 x 170 image cuts it to 70 x 65, so 65 rows. The negative offset
    // leaves 90 x 105 at the origin, the rectangle beyond the mask 40 x 50 at (0, 30), and the
    // last case nothing.
    const SelectionCase cases[] = {
        {"inside", QSize(100, 80), QRect(0, 0, 100, 80), QPoint(20, 10)},
        {"partly outside right and below", QSize(200, 120), QRect(10, 5, 190, 115), QPoint(180, 100)},
        {"negative offset", QSize(150, 150), QRect(0, 0, 150, 150), QPoint(-60, -45)},
        {"rect beyond the mask", QSize(50, 50), QRect(-30, -30, 200, 200), QPoint(-10, 30)},
        {"empty overlap", QSize(40, 40), QRect(0, 0, 40, 40), QPoint(500, 0)},
    };
    const Image original = RandomPixelImage(260, 170, true, 2);
    for (const SelectionCase& c : cases) {
        // Selection levels 0, 255 and between, in a pattern.
        Image mask(c.mask.width(), c.mask.height(), false);
        // One pixel in three of a row gets 0. The rest get 255 where x + y is odd and otherwise
        // the low byte of 7x: (0, 0) gives 0, (1, 0) gives 255, (2, 0) gives 14.
        for (int y = 0; y < c.mask.height(); ++y)
            for (int x = 0; x < c.mask.width(); ++x)
                mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, (x * 37 + y * 11) % 3 == 0 ? 0 : ((x + y) % 2 ? 255 : (x * 7) & 255)));
        std::atomic<bool> cancel{false};
        InvertJob job(&cancel, {});
        ProgressRecord record;
        Watch(job, record);
        KTAdjustmentProcessing::JobData data;
        data.image = original;
        data.selection = mask;
        data.rect = c.rect;
        data.offset = c.offset;
        const Image result = job.Run(data);
        // The clipping against the mask has to come before the move, while the rectangle is still
        // in mask coordinates; the clipping against the image comes after it. An empty result has
        // height 0.
        const QRect area = c.rect.intersected(QRect(QPoint(0, 0), c.mask)).translated(c.offset).intersected(original.GetImageRect());
        EXPECT_EQ(record.range, area.height()) << c.name;
        EXPECT_EQ(record.steps.load(), record.range) << c.name;
        const KTBlend::KTSourceBySelection blend;
        for (int y = 0; y < original.Height(); ++y)
            for (int x = 0; x < original.Width(); ++x) {
                // Starts as the original pixel, which is also the expectation outside the overlap.
                // Inside, the inverted value is computed first and then blended into it, with the
                // mask read at the image position less the offset.
                KTRGBA32i want = original.GetPixel(x, y);
                if (area.contains(x, y))
                    blend(Inverted(want), want, mask.GetPixel(x - c.offset.x(), y - c.offset.y()));
                ASSERT_EQ(result.GetPixel(x, y), want) << c.name << " at " << x << "," << y;
            }
        EXPECT_EQ(original, RandomPixelImage(260, 170, true, 2)) << c.name;
    }
}

// Six runs are compared with the first of them, so this proves agreement between layouts and
// thread counts, not that the levels themselves are right.
TEST(KTAdjustmentProcessingTest, TiledFlatAndThreadCountsGiveIdenticalBytes)
{
    // The first three rows each depart from the identity in their own way, by input range, output
    // range or gamma, so mixing up rows would show. The last row is the identity.
    const int levelsIn[4][2] = {{10, 240}, {0, 255}, {30, 200}, {0, 255}};
    const int levelsOut[4][2] = {{0, 255}, {20, 230}, {0, 255}, {0, 255}};
    const double gammas[4] = {1.3, 1, 0.8, 1};
    using LevelsJob = KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTLevelsTransformation>>;
    const KTIterativeAdjustmentTransformation<KTLevelsTransformation> levels(
        KTLevelsTransformation(levelsIn, levelsOut, gammas));
    Image mask(400, 300, true);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, (x ^ y) & 255));
    Image reference;
    for (bool tiled : {true, false})
        for (int tasks : {1, 2, 8}) {
            // Declared inside the loop body so that each run ends with the default count restored
            // before the next one sets its own.
            TaskCountScope scope(tasks);
            std::atomic<bool> cancel{false};
            LevelsJob job(&cancel, levels);
            KTAdjustmentProcessing::JobData data;
            data.image = RandomPixelImage(333, 270, tiled, 3);
            data.selection = mask;
            data.rect = QRect(0, 0, 400, 300);
            // The mask's tile borders fall 17 columns and 9 rows away from those of the image, so
            // one image tile needs several mask tiles. Rows 0 to 8 lie above the selection and are
            // only carried over.
            data.offset = QPoint(-17, 9);
            const Image result = job.Run(data);
            // The first run, tiled with one task, becomes the reference and is then compared with
            // itself.
            if (reference.IsNull())
                reference = result;
            EXPECT_EQ(result, reference) << "tiled " << tiled << " tasks " << tasks;
        }
}

TEST(KTAdjustmentProcessingTest, ACancelStopsAtTheNextRowAndReturnsTheImageAsItWas)
{
    // With one task the rows run one after another. With more, other rows could already be under
    // way when the flag goes up, and the progress of exactly 1 would not hold.
    TaskCountScope scope(1);
    for (bool tiled : {true, false})
        for (bool selected : {false, true}) {
            // A new flag for each combination, because the lambda leaves it raised.
            std::atomic<bool> cancel{false};
            InvertJob job(&cancel, {});
            // The first finished row raises the flag: no second row runs.
            QObject::connect(&job, &KTAdjustmentProcessing::ProgressChanged, [&](int) { cancel.store(true); });
            KTAdjustmentProcessing::JobData data;
            data.image = RandomPixelImage(64, 50, tiled, 4);
            if (selected) {
                // The selection is opaque and covers the whole image, so both ways through the job
                // have 50 rows to announce.
                data.selection = Image(64, 50, false);
                data.selection.Fill(KTRGBA32i(0, 0, 0, 255));
                data.rect = QRect(0, 0, 64, 50);
            }
            const Image result = job.Run(data);
            EXPECT_EQ(job.Progress(), 1) << tiled << selected;
            EXPECT_EQ(job.Range(), 50) << tiled << selected;
            // One row was finished before the stop, yet none of it may show in the result.
            EXPECT_EQ(result, RandomPixelImage(64, 50, tiled, 4)) << tiled << selected;
        }
}

// One pixel for each kind of selection level: 0 keeps the destination, 255 takes the source, 64
// mixes the two.
TEST(KTAdjustmentProcessingTest, ComposeBySelectionKeepsTakesAndBlends)
{
    Image source(3, 1, false), destination(3, 1, false), selection(3, 1, false);
    source.Fill(KTRGBA32i(200, 100, 0, 255));
    destination.Fill(KTRGBA32i(0, 100, 200, 255));
    selection.SetPixel(0, 0, KTRGBA32i(0, 0, 0, 0));
    selection.SetPixel(1, 0, KTRGBA32i(0, 0, 0, 255));
    selection.SetPixel(2, 0, KTRGBA32i(0, 0, 0, 64));
    for (int tasks : {1, 3}) {
        // Composing writes into the target, so each task count needs its own copy; otherwise the
        // second round would mix over the first.
        Image target = destination;
        KTSelectionComposeData data;
        // The data holds pointers, so the three images must stay alive and in place until the
        // compose calls return.
        data.source = &source;
        data.destination = &target;
        data.selection = &selection;
        data.width = 3;
        data.height = 1;
        // A plain int will do here: there is a single row, so the callback has only one call to
        // make even with three tasks.
        int rows = 0;
        EXPECT_TRUE(ComposeBySelectionParallel(data, nullptr, [&] { ++rows; }, tasks));
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(target.GetPixel(0, 0), KTRGBA32i(0, 100, 200, 255));
        EXPECT_EQ(target.GetPixel(1, 0), KTRGBA32i(200, 100, 0, 255));
        // Both opaque: a plain mix by 64 / 255.
        auto mix = [](double s, double d) { return int(std::floor((s * 64 + d * 191) / 255 + 0.5)); };
        // The mix works out as 12800 / 255 = 50.2, giving 50, then 100, then 38200 / 255 = 149.8,
        // giving 150.
        EXPECT_EQ(target.GetPixel(2, 0), KTRGBA32i(mix(200, 0), mix(100, 100), mix(0, 200), 255));
        // A part outside an image composes nothing.
        data.sourcePos = QPoint(1, 0);
        // With the source starting at column 1, a width of 3 would read column 3 of a 3-pixel row.
        // The call must refuse the whole part, not compose the two columns that fit.
        Image untouched = destination;
        data.destination = &untouched;
        EXPECT_FALSE(ComposeBySelection(data, nullptr, nullptr));
        EXPECT_EQ(untouched, destination);
    }
}

// Adding 1 to zero pixels counts the visits: 2 would mean a pixel was visited twice, 0 that it was
// missed.
TEST(KTAdjustmentProcessingTest, TransformImageColorsVisitsTheClippedRectangleOnce)
{
    for (bool tiled : {true, false}) {
        Image image(200, 150, tiled);
        // Clipped to the image, the rectangle is 200 x 50 at (0, 100).
        EXPECT_TRUE(TransformImageColors(image, QRect(-10, 100, 500, 100), [](KTRGBA32i& p) { p.value += 1; }));
        // A null rectangle means no pixels, not the whole image, and still counts as success. Were
        // it the whole image, the rows above 100 would read 1.
        EXPECT_TRUE(TransformImageColors(image, QRect(), [](KTRGBA32i& p) { p.value += 1; }));
        // The samples stand on both sides of the clipping edge at row 100 and of the tile border
        // at column 128.
        for (int y : {0, 99, 100, 149})
            for (int x : {0, 127, 128, 199})
                EXPECT_EQ(image.GetPixel(x, y).value, y >= 100 ? 1u : 0u) << tiled;
    }
}
