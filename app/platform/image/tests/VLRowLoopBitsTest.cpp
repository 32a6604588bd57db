// The row loops of black and white and of the averaging tints pinned to
// their bits: a digest of every RGB value (alpha varying with it) through
// ProcessRow, as the plain pixel loops gave it, and each row loop equal to
// the pixel operator; every vector build of their loops equal to the plain
// one, tails of a vector included.

#include "KTColorBalanceTransformation.h"
#include "KTTintTransformation.h"
#include "VLAdjustKernels_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

quint64 RowDigest(const BaseTransformation& t)
{
    quint64 digest = 1469598103934665603ull;
    constexpr quint32 kRow = 4096;
    std::vector<KTRGBA32i> row(kRow), single(kRow);
    for (quint32 base = 0; base < (1u << 24); base += kRow) {
        for (quint32 i = 0; i < kRow; ++i) {
            const quint32 rgb = base + i;
            row[i] = KTRGBA32i(rgb | (((rgb * 2654435761u) >> 8) & 0xFF000000u));
        }
        single = row;
        t.ProcessRow(row.data(), int(kRow));
        // A stretch of pixels through the pixel operator as well.
        if (base % (1u << 20) == 0)
            for (quint32 i = 0; i < kRow; ++i) {
                t.ProcessPixel(single[i]);
                EXPECT_EQ(single[i].value, row[i].value) << std::hex << (base + i);
            }
        for (const KTRGBA32i& p : row) {
            digest ^= p.value;
            digest *= 1099511628211ull;
        }
    }
    return digest;
}

} // namespace

TEST(RowLoopBits, BlackAndWhiteAndTintsKeepTheirBits)
{
    const struct
    {
        const char* name;
        std::function<quint64()> digest;
        quint64 expected;
    } cases[] = {
        {"black and white", [] { return RowDigest(KTBlackAndWhiteTransformation(false, 0.3f, 0.59f, 0.11f)); },
         0xc84826e2ac379bf9ull},
        {"black and white, linear",
         [] { return RowDigest(KTBlackAndWhiteTransformation(true, 0.212671f, 0.71516f, 0.072169f)); },
         0x93e0bad5e773f3c5ull},
        {"black and white, clamped weight",
         [] { return RowDigest(KTBlackAndWhiteTransformation(false, 4.0f, 0.2f, 0.1f)); }, 0x942f4cf5609e8b1bull},
        {"average tint",
         [] { return RowDigest(KTAverageTintAverage(KTRGBA32i(0xFF050608u), KTRGBA32i(0xFFAAD1FFu), 75 * 2550)); },
         0x610cb4b43cc9808aull},
        {"NTSC tint, the tone alone",
         [] { return RowDigest(KTAverageTintNTSC(KTRGBA32i(0xFF102030u), KTRGBA32i(0xFFF0E0D0u), 255000)); },
         0xc3896760464355ccull},
        {"LUMA tint", [] { return RowDigest(KTAverageTintLUMA(KTRGBA32i(0xFF000000u), KTRGBA32i(0xFFFFFFFFu), 12345)); },
         0x571cd185cdeb2b6cull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.digest(), c.expected);
    }
}

TEST(RowLoopBits, EveryBuildOfBlackAndWhiteAndTintGivesThePlainBits)
{
    std::vector<quint32> cube;
    for (quint32 c = 0; c < (1u << 24); c += 5)
        cube.push_back(((c * 0x9E3779B1u) & 0xFF000000u) | c);
    // Weights as black and white makes them: encoded (1/65536) and linear
    // (1/(16 x 16383)) with an encoding table of 16384 bytes and padding.
    std::vector<qint32> encodedWeights(768), linearWeights(768);
    std::vector<quint8> encode(16384 + 3, 0);
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) {
            encodedWeights[std::size_t(256 * c + v)] = qint32((c == 0 ? 0.3 : c == 1 ? 0.59 : 0.11) * v * 65536.0 + 0.5);
            linearWeights[std::size_t(256 * c + v)] = qint32(v * v * (c + 1));
        }
    for (int i = 0; i < 16384; ++i)
        encode[std::size_t(i)] = quint8((i * 37) >> 6);
    const VLAverageTintRow tints[] = {{{333, 334, 333}, {5, 6, 8}, {170, 209, 255}, 75 * 2550},
                                      {{300, 590, 110}, {255, 0, 128}, {0, 255, 7}, 255000},
                                      {{212, 715, 73}, {0, 0, 0}, {255, 255, 255}, 1}};
    const VLAdjustRowTable& plain = VLAdjustPlainRows();
    const auto runs = [&](const char* name, const std::function<void(const VLAdjustRowTable&, quint32*, int)>& run) {
        std::vector<quint32> expected = cube;
        run(plain, expected.data(), int(expected.size()));
        for (int b = 0; b < VLAdjustSimdBuildCount(); ++b) {
            const VLAdjustBuild build = VLAdjustSimdBuild(b);
            if (!VLAdjustBuildSupported(build))
                continue;
            VLAdjustRowTable table;
            build.fill(table);
            std::vector<quint32> out = cube;
            run(table, out.data(), int(out.size()));
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], expected[i]) << name << " " << build.name << " pixel " << std::hex << cube[i];
            for (int count = 1; count <= 40; ++count) {
                std::vector<quint32> part(cube.begin() + 999, cube.begin() + 999 + count);
                run(table, part.data(), count);
                ASSERT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + 999)) << name << build.name << count;
            }
        }
    };
    runs("encoded grey", [&](const VLAdjustRowTable& t, quint32* p, int n) {
        t.weightedGrey(p, n, encodedWeights.data(), nullptr, 16384);
    });
    runs("linear grey", [&](const VLAdjustRowTable& t, quint32* p, int n) {
        t.weightedGrey(p, n, linearWeights.data(), encode.data(), 16384);
    });
    for (const VLAverageTintRow& row : tints)
        runs("tint", [&](const VLAdjustRowTable& t, quint32* p, int n) { t.averageTint(p, n, row); });
    // Fixed-point grey rows at the ends of their ranges: the largest
    // products, the longest and shortest shifts, a zero weight.
    const VLFixedGreyRow fixedRows[] = {{{10066330, 9898557, 14763950}, {256, 512, 1024}, {9, 10, 11}},
                                        {{16777215, 8388608, 0}, {1u << 22, 64, 1}, {23, 7, 1}},
                                        {{12345, 1, 16777215}, {1, 1, 1u << 14}, {1, 1, 15}}};
    for (const VLFixedGreyRow& row : fixedRows)
        runs("fixed grey", [&](const VLAdjustRowTable& t, quint32* p, int n) { t.fixedGrey(p, n, row); });
}

// Encoded black and white computes its weights in whole numbers where they
// are its tables' entries: the row loop must give the pixel operator's bits
// (the tables) for every RGB value, for weights that take that road and for
// those too small for it, which keep the tables.
TEST(RowLoopBits, EncodedBlackAndWhiteRowsGiveTheirTablesBits)
{
    const float weights[][3] = {{0.3f, 0.59f, 0.11f}, {1.0f, 1.0f, 1.0f}, {0.212671f, 0.71516f, 0.072169f},
                                {0.0f, 0.0f, 0.5f},   {0.999999f, 1e-3f, 0.33333334f}, {1e-6f, 0.4f, 0.2f}};
    constexpr int kRow = 4096;
    std::vector<KTRGBA32i> row(kRow);
    for (const auto& w : weights) {
        const KTBlackAndWhiteTransformation t(false, w[0], w[1], w[2]);
        for (quint32 base = 0; base < (1u << 24); base += kRow) {
            for (int i = 0; i < kRow; ++i)
                row[std::size_t(i)] = KTRGBA32i((base + quint32(i)) | 0x80000000u);
            t.ProcessRow(row.data(), kRow);
            for (int i = 0; i < kRow; ++i) {
                KTRGBA32i one((base + quint32(i)) | 0x80000000u);
                t.Apply(one);
                ASSERT_EQ(row[std::size_t(i)].value, one.value)
                    << w[0] << " " << w[1] << " " << w[2] << " " << std::hex << (base + quint32(i));
            }
        }
    }
}

// Why the linear-light (CIE) weights keep their tables while the encoded
// ones multiply: any whole-number product (v x m + r) >> s steps up by
// m >> s or one more between neighbouring levels, so its steps spread over
// at most one. The encoded tables do that; the linear ones follow the sRGB
// curve, whose steps grow from a fraction of a unit to hundreds, so no
// multiplier, rounding and shift gives every entry. Every entry of the
// tables is pinned as well, so a faster form has these bits to meet.
TEST(RowLoopBits, LinearBlackAndWhiteTablesAreNoWholeNumberProducts)
{
    const auto spread = [](const qint32* table) {
        qint32 low = table[1] - table[0], high = low;
        for (int v = 1; v < 255; ++v) {
            low = std::min(low, table[v + 1] - table[v]);
            high = std::max(high, table[v + 1] - table[v]);
        }
        return high - low;
    };
    const auto digest = [](const KTBlackAndWhiteTransformation& t) {
        quint64 hash = 1469598103934665603ull;
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) {
                hash ^= quint32(t.WeightTable(c)[v]);
                hash *= 1099511628211ull;
            }
        return hash;
    };
    const struct
    {
        const char* name;
        bool linear;
        float weights[3];
        bool products;
        quint64 entries;
    } cases[] = {
        {"CIE, linear light", true, {0.212671f, 0.71516f, 0.072169f}, false, 0xbf29f6538f0d900ull},
        {"NTSC, linear light", true, {0.3f, 0.59f, 0.11f}, false, 0x2b53d9062f7ef129ull},
        {"NTSC, encoded", false, {0.3f, 0.59f, 0.11f}, true, 0x2fcee5375e76e5a4ull},
        {"CIE, encoded", false, {0.212671f, 0.71516f, 0.072169f}, true, 0x8e52c5d1c079aa41ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KTBlackAndWhiteTransformation t(c.linear, c.weights[0], c.weights[1], c.weights[2]);
        for (int channel = 0; channel < 3; ++channel) {
            if (c.products)
                EXPECT_LE(spread(t.WeightTable(channel)), 1) << channel;
            else
                EXPECT_GT(spread(t.WeightTable(channel)), 100) << channel;
        }
        const quint64 entries = digest(t);
        EXPECT_EQ(entries, c.entries) << "0x" << std::hex << entries;
    }
}
