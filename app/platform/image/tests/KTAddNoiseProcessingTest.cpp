/*
 * Runs the noise operation on small fields of one colour and checks the resulting pixels, then
 * checks the stream operators of its parameter record. Since each field starts uniform, a pixel's
 * difference from the fill colour is the noise it received. Expected values come from two sides:
 * Offset recomputed per pixel and channel, which ties Apply to that function, and statistics over
 * a whole field, which check the noise itself without using Offset. Seeds are fixed, so a run can
 * be repeated.
 */
#include "KTAddNoiseProcessing.h"

#include <QByteArray>
#include <QDataStream>
#include <QThreadPool>

#include <cmath>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

namespace {

using NoiseRecord = KTAddNoiseProcessing::Params;

VLImageRGBA32 NoiseField(int width, int height, KTRGBA32i pixel)
{
    VLImageRGBA32 image(width, height);
    image.Fill(pixel.value);
    return image;
}

NoiseRecord NoiseParams(int amount, int distribution, bool mono, quint32 seed)
{
    NoiseRecord params;
    params.amount = amount;
    params.distribution = distribution;
    params.monochromatic = mono;
    params.seed = seed;
    return params;
}

// Rounds to the nearest level, then limits to a byte: channel 120 with offset -130.4 gives -10 and
// so 0.
int NoiseExpected(int channel, double offset)
{
    return std::clamp(int(std::lround(channel + offset)), 0, 255);
}

} // namespace

// Each pixel is its formula, on the pool and when the pool has one thread.
TEST(KTAddNoiseProcessingTest, PixelsFollowTheFormulaOnAnyNumberOfThreads)
{
    const NoiseRecord params = NoiseParams(30, KTAddNoiseProcessing::Gaussian, false, 7);
    // Three different colour values make a swapped channel show up, and an alpha below 255 shows
    // that colours are neither scaled by alpha nor alpha changed.
    const KTRGBA32i grey(120, 130, 140, 200);
    VLImageRGBA32 pooled = NoiseField(300, 260, grey);
    ASSERT_TRUE(KTAddNoiseProcessing::Apply(pooled, pooled.GetImageRect(), params));

    VLImageRGBA32 single = NoiseField(300, 260, grey);
    {
        // The braces end the life of `one` right after this Apply. Equal pixels from both runs
        // require noise that depends on position and seed, not on the order in which rows are
        // processed.
        const VLTest::PoolThreads one(1);
        ASSERT_TRUE(KTAddNoiseProcessing::Apply(single, single.GetImageRect(), params));
    }

    for (int y = 0; y < 260; y += 7) {
        for (int x = 0; x < 300; x += 5) {
            const KTRGBA32i p = pooled.GetPixel(x, y);
            ASSERT_EQ(p.value, single.GetPixel(x, y).value) << x << "," << y;
            EXPECT_EQ(p.r(), NoiseExpected(120, KTAddNoiseProcessing::Offset(params, x, y, 0)));
            EXPECT_EQ(p.g(), NoiseExpected(130, KTAddNoiseProcessing::Offset(params, x, y, 1)));
            EXPECT_EQ(p.b(), NoiseExpected(140, KTAddNoiseProcessing::Offset(params, x, y, 2)));
            EXPECT_EQ(p.a(), 200);
        }
    }
}

// On a mid grey field the offsets have mean 0 and the amount's deviation
// (uniform: half width the amount, deviation amount / sqrt(3)).
TEST(KTAddNoiseProcessingTest, StatisticsOnAGreyField)
{
    struct Case
    {
        int distribution;
        double deviationPerAmount;
    };
    for (const Case& c : {Case{KTAddNoiseProcessing::Gaussian, 1.0}, Case{KTAddNoiseProcessing::Uniform, 1 / std::sqrt(3.0)}}) {
        const NoiseRecord params = NoiseParams(10, c.distribution, false, 99);
        // Mid grey leaves about five Gaussian deviations (25.5 levels each) on either side, so
        // clamping hardly distorts the mean or the spread.
        VLImageRGBA32 image = NoiseField(256, 256, KTRGBA32i(128, 128, 128));
        ASSERT_TRUE(KTAddNoiseProcessing::Apply(image, image.GetImageRect(), params));
        double sum = 0;
        double squares = 0;
        int n = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double d = image.GetPixel(x, y).g() - 128.0;
                sum += d;
                squares += d * d;
                ++n;
            }
        const double mean = sum / n;
        const double deviation = std::sqrt(squares / n - mean * mean);
        // Amount 10 is a tenth of 255, so 25.5 levels for Gaussian and 25.5 / sqrt(3), about 14.7,
        // for uniform.
        const double wanted = 25.5 * c.deviationPerAmount;
        // With 65536 samples the mean's standard error is at most about 0.1 level, so 0.5 leaves a
        // wide margin.
        EXPECT_NEAR(mean, 0.0, 0.5) << c.distribution;
        EXPECT_NEAR(deviation, wanted, wanted * 0.05) << c.distribution;
    }
}

TEST(KTAddNoiseProcessingTest, MonochromeAlphaAndClamping)
{
    VLImageRGBA32 image = NoiseField(64, 64, KTRGBA32i(100, 100, 100, 77));
    ASSERT_TRUE(KTAddNoiseProcessing::Apply(image, image.GetImageRect(),
                                            NoiseParams(40, KTAddNoiseProcessing::Gaussian, true, 3)));
    int changed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            ASSERT_EQ(p.r(), p.g());
            ASSERT_EQ(p.g(), p.b());
            ASSERT_EQ(p.a(), 77);
            changed += p.r() != 100;
        }
    // Some pixels may draw an offset that rounds to 0, so up to 255 of the 4096 may keep their
    // value.
    EXPECT_GT(changed, 64 * 60);

    // Full amount on black and white: every channel stays in range and
    // some reach the ends.
    for (int level : {0, 255}) {
        VLImageRGBA32 field = NoiseField(64, 64, KTRGBA32i(level, level, level));
        ASSERT_TRUE(KTAddNoiseProcessing::Apply(field, field.GetImageRect(),
                                                NoiseParams(100, KTAddNoiseProcessing::Uniform, false, 1)));
        int atEnd = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                atEnd += field.GetPixel(x, y).r() == level;
        // About half the offsets point beyond the range and clamp back to the starting level, near
        // 2048 of 4096; a third is the lower bound. Values that wrapped around instead would miss
        // it.
        EXPECT_GT(atEnd, 64 * 64 / 3) << level;
    }
}

TEST(KTAddNoiseProcessingTest, OnlyTheRectangleChangesAndCancelStops)
{
    VLImageRGBA32 image = NoiseField(50, 40, KTRGBA32i(90, 90, 90));
    const QRect rect(10, 5, 20, 10);
    ASSERT_TRUE(KTAddNoiseProcessing::Apply(image, rect, NoiseParams(50, 1, false, 5)));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            if (!rect.contains(x, y)) {
                ASSERT_EQ(image.GetPixel(x, y).r(), 90);
            }
        }
    }

    // The flag is set before the call, so this covers a cancel seen at the start, not one arriving
    // midway.
    std::atomic<int> cancel{1};
    VLImageRGBA32 untouched = NoiseField(50, 40, KTRGBA32i(90, 90, 90));
    EXPECT_FALSE(KTAddNoiseProcessing::Apply(untouched, untouched.GetImageRect(), NoiseRecord(), &cancel));
    EXPECT_EQ(untouched.GetPixel(25, 20).r(), 90);
}

// The record's byte form: round trip, defaults on a cut, empty or foreign
// stream, values clamped on reading.
TEST(KTAddNoiseProcessingTest, RecordReadsBackOrFallsBackToDefaults)
{
    auto write = [](auto&&... values) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        (stream << ... << values);
        return bytes;
    };
    auto read = [](const QByteArray& bytes) {
        // Starts from values unlike the defaults, so a failed read that merely left the record
        // alone would not pass for one that reset it.
        NoiseRecord params = NoiseParams(55, 0, true, 9);
        QDataStream stream(bytes);
        stream >> params;
        return params;
    };
    const NoiseRecord custom = NoiseParams(42, KTAddNoiseProcessing::Uniform, true, 1234);
    const QByteArray good = write(custom);
    EXPECT_EQ(read(good), custom);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        NoiseRecord wanted;
    };
    // The foreign stream has valid fields after its tag, so the tag alone must cause the fallback.
    // A cut stream must give the whole default record, keeping no field read before the cut.
    // Out-of-range numbers are no failure: 900 becomes 100 and -5 becomes 1, while the seed and
    // the other valid fields are kept.
    const Case cases[] = {
        {"empty", QByteArray(), NoiseRecord()},
        {"cut short", good.left(good.size() - 3), NoiseRecord()},
        {"foreign tag", write(QStringLiteral("KTBoxBlur"), qint32(1), qint32(42), qint32(0), true, quint32(1)), NoiseRecord()},
        {"too large", write(QStringLiteral("KTAddNoise"), qint32(1), qint32(900), qint32(7), false, quint32(3)),
         NoiseParams(100, KTAddNoiseProcessing::Gaussian, false, 3)},
        {"too small", write(QStringLiteral("KTAddNoise"), qint32(1), qint32(-5), qint32(0), true, quint32(0)),
         NoiseParams(1, KTAddNoiseProcessing::Uniform, true, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.bytes), c.wanted) << c.name;
}
