// The liquify row of the build this processor runs (or the one
// VL_SIMD_TARGET names; ctest runs the tests once a build) against the
// plain loop, bit for bit: the new offsets and the sampled pixels.

#include "VLLiquifyRow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A table of cases: rows at the image's first and last rows and columns
// and inside it, steps small and large (the field's place and the source
// clamped at every edge), fields even and uneven, lengths that end inside
// a vector.
TEST(VLLiquifyRowTest, TheChosenBuildGivesThePlainLoopsBits)
{
    struct Case
    {
        int width, height, x, y, n;
        double reach;  // largest step
        double spread; // largest offset already in the field
    };
    const Case cases[] = {{40, 30, 0, 0, 40, 3.0, 2.0},     {40, 30, 0, 29, 40, 60.0, 0.0},
                          {40, 30, 5, 14, 33, 0.75, 9.0},   {40, 30, 37, 7, 3, 80.0, 40.0},
                          {7, 5, 0, 2, 7, 12.0, 5.0},       {1, 9, 0, 4, 1, 2.0, 1.0},
                          {64, 2, 0, 1, 64, 0.0, 0.0},      {64, 48, 17, 47, 31, 4.5, 0.3},
                          {100, 80, 1, 40, 98, 25.0, 25.0}, {9, 9, 8, 8, 1, 6.0, 6.0}};
    quint32 seed = 7u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Whole and half steps are common (sources on a pixel's edge); a range
    // of 0 gives zeros (the clamps' zeros keep their signs).
    const auto value = [&](double range) {
        if (range == 0.0)
            return 0.0;
        const quint32 r = next();
        const double unit = double(r >> 8 & 0xFFFF) / 65535.0 * 2.0 - 1.0;
        return (r & 3) == 0 ? double(int(unit * range)) : (r & 3) == 1 ? double(int(unit * range)) + 0.5 : unit * range;
    };
    for (const Case& c : cases) {
        const std::size_t size = std::size_t(c.width) * std::size_t(c.height);
        std::vector<double> field(2 * size);
        std::vector<quint32> pixels(size);
        for (double& v : field)
            v = value(c.spread);
        for (quint32& p : pixels) {
            const quint32 r = next();
            p = (r & 7) == 0 ? 0u : (r & 7) == 1 ? 0xFFFFFFFFu : next();
        }
        std::vector<double> mx(std::size_t(c.n)), my(mx.size());
        for (std::size_t i = 0; i < mx.size(); ++i) {
            mx[i] = value(c.reach);
            my[i] = value(c.reach);
        }
        std::vector<double> chosenNext(2 * mx.size(), -1.0), plainNext(chosenNext);
        std::vector<quint32> chosenOut(mx.size(), 1u), plainOut(chosenOut);
        VLLiquifyRow(field.data(), pixels.data(), c.width, c.height, c.x, c.y, c.n, mx.data(), my.data(),
                     chosenNext.data(), chosenOut.data());
        VLLiquifyRowPlain(field.data(), pixels.data(), c.width, c.height, c.x, c.y, c.n, mx.data(), my.data(),
                          plainNext.data(), plainOut.data());
        for (std::size_t i = 0; i < mx.size(); ++i) {
            const auto where = ::testing::Message() << "pixel " << i << " of " << c.n << " at " << c.x << ", " << c.y
                                                    << " in " << c.width << " x " << c.height;
            ASSERT_EQ(std::memcmp(&chosenNext[2 * i], &plainNext[2 * i], 2 * sizeof(double)), 0)
                << where << ": " << chosenNext[2 * i] << ", " << chosenNext[2 * i + 1] << " against "
                << plainNext[2 * i] << ", " << plainNext[2 * i + 1];
            ASSERT_EQ(chosenOut[i], plainOut[i]) << where;
        }
    }
}

} // namespace
