// The tints: the averaging tints' exact integer results, the amount's ends
// and clamp, alpha kept, the forms and the choice by type.

#include "KTTintTransformation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QRgb DefaultBlack = qRgb(5, 6, 8);
const QRgb DefaultWhite = qRgb(170, 209, 255);

KTRGBA32i Tinted(int type, int percent, KTRGBA32i pixel)
{
    const std::unique_ptr<BaseTransformation> t = KTMakeTintTransformation(DefaultBlack, DefaultWhite, percent, type);
    t->ProcessPixel(pixel);
    return pixel;
}

} // namespace

TEST(KTTintTransformationTest, AveragingTintsGiveTheExactTruncatedResults)
{
    struct TintCase
    {
        int type;
        KTRGBA32i in;
        KTRGBA32i out;
    };
    const TintCase cases[] = {
        {KTTintType_Average, KTRGBA32i(0, 0, 0), KTRGBA32i(3, 4, 6)},
        {KTTintType_NTSC, KTRGBA32i(0, 0, 0), KTRGBA32i(3, 4, 6)},
        {KTTintType_LUMA, KTRGBA32i(0, 0, 0), KTRGBA32i(3, 4, 6)},
        {KTTintType_Average, KTRGBA32i(255, 255, 255), KTRGBA32i(191, 220, 255)},
        {KTTintType_NTSC, KTRGBA32i(255, 255, 255), KTRGBA32i(191, 220, 255)},
        {KTTintType_LUMA, KTRGBA32i(255, 255, 255), KTRGBA32i(191, 220, 255)},
        {KTTintType_Average, KTRGBA32i(128, 128, 128), KTRGBA32i(97, 112, 130)},
        {KTTintType_NTSC, KTRGBA32i(128, 128, 128), KTRGBA32i(97, 112, 130)},
        {KTTintType_LUMA, KTRGBA32i(128, 128, 128), KTRGBA32i(97, 112, 130)},
        {KTTintType_Average, KTRGBA32i(200, 100, 50), KTRGBA32i(110, 98, 102)},
        {KTTintType_NTSC, KTRGBA32i(200, 100, 50), KTRGBA32i(113, 103, 108)},
        {KTTintType_LUMA, KTRGBA32i(200, 100, 50), KTRGBA32i(110, 99, 103)},
    };
    for (const TintCase& c : cases)
        for (int alpha : {0, 1, 254, 255}) {
            KTRGBA32i in = c.in, out = c.out;
            in.SetA(alpha);
            out.SetA(alpha);
            EXPECT_EQ(Tinted(c.type, 75, in), out) << "type " << c.type << " pixel " << std::hex << in.value;
        }
}

TEST(KTTintTransformationTest, AmountEndsAndAmountsBeyondTheRange)
{
    std::vector<KTRGBA32i> pixels;
    for (int v = 0; v < 256; v += 5)
        pixels.emplace_back(v, 255 - v, (v * 3) & 255, v);
    for (int type = KTTintType_Average; type <= KTTintType_RGB; ++type)
        for (const KTRGBA32i& p : pixels) {
            EXPECT_EQ(Tinted(type, 0, p), p) << type;
            EXPECT_EQ(Tinted(type, -30, p), p) << type;
            // Beyond 100 % acts as 100 %; alpha stays.
            const KTRGBA32i full = Tinted(type, 100, p);
            EXPECT_EQ(full.a(), p.a());
            EXPECT_EQ(Tinted(type, 150, p), full) << type;
            EXPECT_EQ(Tinted(type, 100000, p), full) << type;
        }
    // The tone at 100 % for black and white: exactly the two tones.
    for (int type = KTTintType_Average; type <= KTTintType_RGB; ++type) {
        EXPECT_EQ(Tinted(type, 100, KTRGBA32i(0, 0, 0)), KTRGBA32i(5, 6, 8)) << type;
        EXPECT_EQ(Tinted(type, 100, KTRGBA32i(255, 255, 255)), KTRGBA32i(170, 209, 255)) << type;
    }
    // A raw amount beyond 255000 cannot leave the byte range either.
    KTAverageTintAverage wild(KTRGBA32i(255, 255, 255), KTRGBA32i(255, 255, 255), 2000000000);
    KTRGBA32i p(0, 0, 0, 200);
    wild.Apply(p);
    EXPECT_EQ(p, KTRGBA32i(255, 255, 255, 200));
}

TEST(KTTintTransformationTest, FormsAndTheChoiceByType)
{
    EXPECT_EQ(KTMakeTintTransformation(DefaultBlack, DefaultWhite, 75, 4), nullptr);
    EXPECT_EQ(KTMakeTintTransformation(DefaultBlack, DefaultWhite, 75, -1), nullptr);
    // Without a vector routine no tint is vectorisable and the block
    // operator touches nothing.
    KTAverageTintNTSC plain(KTRGBA32i(DefaultBlack), KTRGBA32i(DefaultWhite), 75 * 2550);
    EXPECT_FALSE(plain.IsVectorisable());
    unsigned char block[BaseTransformation::BlockPixels * 4] = {1, 2, 3, 4};
    plain(block, false);
    EXPECT_EQ(block[0], 1);

    // The iterative form works on its buffer by index, like the pixel
    // operator of the job form.
    std::vector<KTRGBA32i> buffer = {KTRGBA32i(200, 100, 50, 9), KTRGBA32i(128, 128, 128, 0)};
    KTIterativeTintTransformation<KTAverageTintLUMA> iterative(KTRGBA32i(DefaultBlack), KTRGBA32i(DefaultWhite),
                                                               75 * 2550);
    iterative.SetBuffer(buffer.data());
    iterative(1);
    iterative(0);
    EXPECT_EQ(buffer[0], KTRGBA32i(110, 99, 103, 9));
    EXPECT_EQ(buffer[1], KTRGBA32i(97, 112, 130, 0));

    const std::unique_ptr<BaseTransformation> rgb = KTMakeTintTransformation(DefaultBlack, DefaultWhite, 40, 3, true);
    std::vector<KTRGBA32i> row = {KTRGBA32i(200, 100, 50, 77)};
    rgb->ProcessRow(row.data(), 1);
    // tone = (black (255 - v) + white v) / 255, mix (tone 40 + v 60) / 100.
    auto channel = [](int k, int w, int v) { return ((k * (255 - v) + w * v) / 255 * 40 + v * 60) / 100; };
    EXPECT_EQ(row[0], KTRGBA32i(channel(5, 170, 200), channel(6, 209, 100), channel(8, 255, 50), 77));
}
