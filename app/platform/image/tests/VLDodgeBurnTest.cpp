// The dodge and burn corrections against their formulas evaluated here, at
// every range, level and a few exposures; alpha untouched by the rows.
#include "VLDodgeBurn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int Expected(bool burn, int range, double e, int level)
{
    const double v = level / 255.0;
    double w = v * v;
    if (range == 0)
        w = (1 - v) * (1 - v);
    else if (range == 1)
        w = 4 * v * (1 - v);
    const double out = burn ? v - e * w * v : v + e * w * (1 - v);
    return int(std::lround(std::clamp(out, 0.0, 1.0) * 255.0));
}

TEST(VLDodgeBurnTest, TablesFollowTheFormulasAndAnUnknownRangeCountsAsHighlights)
{
    for (double e : {0.0, 0.25, 0.5, 1.0})
        for (int range : {0, 1, 2}) {
            const VLDodgeCorrection dodge(e, range);
            const VLBurnCorrection burn(e, range);
            for (int level = 0; level < 256; ++level) {
                ASSERT_EQ(dodge(level), Expected(false, range, e, level)) << e << " " << range << " " << level;
                ASSERT_EQ(burn(level), Expected(true, range, e, level)) << e << " " << range << " " << level;
            }
        }
    EXPECT_EQ(VLDodgeCorrection(0.5, 7).Table(), VLDodgeCorrection(0.5, 2).Table());
    // Exposure is clamped; not a number changes nothing.
    EXPECT_EQ(VLBurnCorrection(3.0, 1).Table(), VLBurnCorrection(1.0, 1).Table());
    EXPECT_EQ(VLBurnCorrection(std::nan(""), 1).Table(), VLBurnCorrection(0.0, 1).Table());
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(VLBurnCorrection(0.0, 1)(level), level);
}

TEST(VLDodgeBurnTest, TheBlendFunctionCorrectsColourAndKeepsAlphaOnEveryRow)
{
    VLImageRGBA32 image(300, 140);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(x % 256, y, (x + y) % 256, 100 + y % 100));
    const VLDodgeCorrection dodge(0.6, 1);
    DodgeBurnBlendFunction(image, dodge);
    for (int y = 0; y < image.Height(); y += 7)
        for (int x = 0; x < image.Width(); x += 5) {
            const quint32 p = image.GetPixel(x, y).value;
            ASSERT_EQ(int(p >> 24), 100 + y % 100);
            ASSERT_EQ(int((p >> 16) & 0xFF), dodge(x % 256));
            ASSERT_EQ(int((p >> 8) & 0xFF), dodge(y));
            ASSERT_EQ(int(p & 0xFF), dodge((x + y) % 256));
        }
}

// The row this processor runs (its byte-permute build where it has one)
// against the plain loop: every value in every channel and alpha, for a
// table with no pattern (so a wrong half or lane shows), and every length
// up to a few vectors so the masked tail is met at each size.
TEST(VLDodgeBurnTest, TheRowsBuildGivesThePlainLoopsBitsForEveryValueAndLength)
{
    struct Shuffled : VLToneCorrectionTable
    {
        Shuffled()
        {
            for (int i = 0; i < 256; ++i)
                m_table[std::size_t(i)] = quint8((i * 167 + 89) ^ (i >> 3));
        }
    };
    const VLToneCorrectionTable tables[] = {Shuffled(), VLDodgeCorrection(0.5, 1), VLBurnCorrection(1.0, 0)};
    std::vector<quint32> pixels;
    for (quint32 v = 0; v < (1u << 16); ++v)
        pixels.push_back((v * 0x01000193u) ^ (v << 16) ^ (v >> 3) ^ (v * 2654435761u & 0xFF00FF00u));
    for (quint32 v = 0; v < 256; ++v)
        pixels.push_back(v * 0x01010101u);
    for (const VLToneCorrectionTable& table : tables) {
        std::vector<quint32> expected = pixels, row = pixels;
        DodgeBurnBlendRowPlain(expected.data(), int(expected.size()), table);
        DodgeBurnBlendRow(row.data(), int(row.size()), table);
        ASSERT_EQ(row, expected);
        for (int count = 0; count <= 50; ++count) {
            std::vector<quint32> part(pixels.begin() + 7, pixels.begin() + 7 + count + 1);
            DodgeBurnBlendRow(part.data(), count, table);
            ASSERT_TRUE(std::equal(part.begin(), part.end() - 1, expected.begin() + 7)) << count;
            // The word past the row is never touched.
            ASSERT_EQ(part.back(), pixels[std::size_t(7 + count)]) << count;
        }
    }
    if (!DodgeBurnBlendRowHasVectorBuild())
        GTEST_LOG_(INFO) << "the byte-permute build is not chosen here; the plain loop was compared with itself";
}

} // namespace
