// Source-over at coverage levels along a row: the build this processor
// runs (or the one VL_SIMD_TARGET names; ctest runs the tests once a build)
// gives the plain loop's bits, at every dab level from none to full, over
// pixels where coverage and alpha extremes are common, for rows that end
// inside a vector.

#include "VLSourceOverRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(VLSourceOverRowTest, TheChosenBuildGivesThePlainLoopsBits)
{
    quint32 seed = 9u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const auto edgy = [&](quint32 r) { return (r & 3) == 0 ? 0u : (r & 3) == 1 ? 255u : (r >> 8) & 0xFF; };
    for (int level : {0, 1, 77, 128, 254, 255})
        for (int n : {1, 5, 8, 17, 100}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << n << " pixels");
            std::vector<quint32> row(static_cast<std::size_t>(n)), colour(row.size());
            std::vector<quint8> coverage(row.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                row[i] = (next() & 0x00FFFFFFu) | edgy(next()) << 24;
                colour[i] = (next() & 0x00FFFFFFu) | edgy(next()) << 24;
                coverage[i] = quint8(edgy(next()));
            }
            std::vector<quint32> plain = row;
            VLSourceOverRow(row.data(), colour.data(), coverage.data(), n, level);
            VLSourceOverRowPlain(plain.data(), colour.data(), coverage.data(), n, level);
            for (std::size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(row[i], plain[i]) << i;
        }
    // Runs of no coverage and of full strength beside a partly covered
    // pixel, as inside and around a hard dab.
    for (int partly : {0, 3, 9}) {
        std::vector<quint32> row(40, 0x80336699u), colour(40, 0xFFC08040u);
        std::vector<quint8> coverage(40, 255);
        std::fill(coverage.begin(), coverage.begin() + 16, quint8(0));
        coverage[std::size_t(16 + partly)] = 100;
        std::vector<quint32> plain = row;
        VLSourceOverRow(row.data(), colour.data(), coverage.data(), 40, 255);
        VLSourceOverRowPlain(plain.data(), colour.data(), coverage.data(), 40, 255);
        EXPECT_EQ(row, plain) << partly;
    }
    // Every source alpha at every coverage, at a middle level, over a
    // translucent pixel (every quotient by 65025 the blur and dodge meet).
    std::vector<quint32> row(256 * 256), colour(row.size());
    std::vector<quint8> coverage(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = 0x80336699u;
        colour[i] = quint32(i & 0xFF) << 24 | 0x00C08040u;
        coverage[i] = quint8(i >> 8);
    }
    for (int level : {200, 255}) {
        std::vector<quint32> vector = row, plain = row;
        VLSourceOverRow(vector.data(), colour.data(), coverage.data(), int(row.size()), level);
        VLSourceOverRowPlain(plain.data(), colour.data(), coverage.data(), int(row.size()), level);
        int differing = 0;
        for (std::size_t i = 0; i < row.size(); ++i)
            differing += vector[i] != plain[i];
        EXPECT_EQ(differing, 0) << "level " << level;
    }
}

} // namespace
