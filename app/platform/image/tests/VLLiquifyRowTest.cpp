// The liquify rows of the build this processor runs (or the one
// VL_SIMD_TARGET names; ctest runs the tests once a build) against the
// plain loop, bit for bit: the new offsets and the sampled pixels.

#include "VLLiquifyRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A table of cases: rows at the image's first and last rows and columns
// and inside it, steps small and large (the field's place and the source
// clamped at every edge), fields even and uneven, lengths that end inside
// a vector, the field's fixed point from coarse to fine.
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
        const int bits = std::min(8 + 2 * int(&c - cases), VLLiquifyFieldBits(c.width, c.height));
        std::vector<qint32> field(2 * size);
        std::vector<quint32> pixels(size);
        for (qint32& v : field)
            v = qint32(std::lround(std::ldexp(value(c.spread), bits)));
        for (quint32& p : pixels) {
            const quint32 r = next();
            p = (r & 7) == 0 ? 0u : (r & 7) == 1 ? 0xFFFFFFFFu : next();
        }
        std::vector<double> mx(std::size_t(c.n)), my(mx.size());
        for (std::size_t i = 0; i < mx.size(); ++i) {
            mx[i] = value(c.reach);
            my[i] = value(c.reach);
        }
        std::vector<qint32> chosenNext(2 * mx.size(), -1), plainNext(chosenNext);
        std::vector<quint32> chosenOut(mx.size(), 1u), plainOut(chosenOut);
        VLLiquifyRow(field.data(), bits, pixels.data(), c.width, c.height, c.x, c.y, c.n, mx.data(), my.data(),
                     chosenNext.data(), chosenOut.data());
        VLLiquifyRowPlain(field.data(), bits, pixels.data(), c.width, c.height, c.x, c.y, c.n, mx.data(), my.data(),
                          plainNext.data(), plainOut.data());
        for (std::size_t i = 0; i < mx.size(); ++i) {
            const auto where = ::testing::Message() << "pixel " << i << " of " << c.n << " at " << c.x << ", " << c.y
                                                    << " in " << c.width << " x " << c.height;
            ASSERT_EQ(std::memcmp(&chosenNext[2 * i], &plainNext[2 * i], 2 * sizeof(qint32)), 0)
                << where << ": " << chosenNext[2 * i] << ", " << chosenNext[2 * i + 1] << " against "
                << plainNext[2 * i] << ", " << plainNext[2 * i + 1];
            ASSERT_EQ(chosenOut[i], plainOut[i]) << where;
        }
    }
}

// A dab's rows against the steps of the plain formulas handed to the plain
// row: every mode, radii from one pixel to a disc wider than the image,
// centres on and between pixels, at the corners (the edge's weakening) and
// inside, motions forward and back; every pixel of the disc.
TEST(VLLiquifyRowTest, ADabsRowsGiveThePlainStepsAndRowsBits)
{
    struct Case
    {
        double cx, cy;
        int r, mode;
        double motionX, motionY, strength;
    };
    const Case cases[] = {{40.0, 30.0, 12, 0, 3.5, -2.25, 1.0},   {2.3, 57.6, 9, 0, -7.0, 0.5, 0.73},
                          {40.0, 30.0, 12, 1, 0.0, 0.0, 1.0},     {87.5, 1.2, 20, 1, 0.0, 0.0, 0.4},
                          {33.7, 21.1, 17, 2, 0.0, 0.0, 0.73},    {0.0, 0.0, 30, 2, 0.0, 0.0, 1.0},
                          {45.2, 35.9, 1, 3, 0.0, 0.0, 1.0},      {44.0, 34.0, 80, 3, 0.0, 0.0, 0.73},
                          {70.4, 60.5, 25, 4, 0.0, 0.0, 0.01},    {12.0, 54.5, 6, 4, 0.0, 0.0, 1.0}};
    const int width = 90, height = 70;
    const std::size_t size = std::size_t(width) * std::size_t(height);
    // The falloff's shape as the tool builds it.
    std::vector<double> falloff(1250);
    for (int i = 0; i < 1250; ++i)
        falloff[std::size_t(i)] = std::pow((std::cos(3.14159265358979323846 * std::sqrt(i * 0.0008)) + 1.0) / 2.0, 0.7);
    quint32 seed = 11u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const int bits = VLLiquifyFieldBits(width, height);
    const auto fixed = [bits](double v) { return qint32(std::lround(std::ldexp(v, bits))); };
    std::vector<qint32> field(2 * size);
    std::vector<quint32> pixels(size);
    for (std::size_t i = 0; i < size; ++i) {
        const int x = int(i % std::size_t(width)), y = int(i / std::size_t(width));
        field[2 * i] = fixed(std::clamp(double(int(next() % 2001) - 1000) / 300.0, -double(x), double(width - 1 - x)));
        field[2 * i + 1] =
            fixed(std::clamp(double(int(next() % 2001) - 1000) / 300.0, -double(y), double(height - 1 - y)));
        pixels[i] = next();
    }
    for (const Case& c : cases) {
        VLLiquifyDab dab;
        dab.cx = c.cx;
        dab.cy = c.cy;
        dab.r2 = double(c.r) * double(c.r);
        dab.edge = 0.2 * c.r;
        dab.strength = c.strength;
        dab.motionX = c.motionX;
        dab.motionY = c.motionY;
        dab.mode = c.mode;
        dab.falloff = falloff.data();
        dab.entries = 1250;
        dab.bits = bits;
        const double s = c.strength;
        for (int y = 0; y < height; ++y) {
            const double dy = y - c.cy;
            std::vector<double> mx, my;
            int from = -1;
            for (int x = 0; x < width; ++x) {
                const double dx = x - c.cx;
                const int entry = int((dx * dx + dy * dy) * 1250 / dab.r2);
                if (entry >= 1250)
                    continue;
                if (from < 0)
                    from = x;
                ASSERT_EQ(x, from + int(mx.size())) << "a disc's row is one run";
                const double f = falloff[std::size_t(entry)];
                const double m[5][2] = {{-c.motionX * f * s, -c.motionY * f * s},
                                        {-dx * f * 0.1 * s, -dy * f * 0.1 * s},
                                        {dx * f * 0.1 * s, dy * f * 0.1 * s},
                                        {dy * f * 0.5 * s, -dx * f * 0.5 * s},
                                        {-dy * f * 0.5 * s, dx * f * 0.5 * s}};
                double stepX = m[c.mode][0], stepY = m[c.mode][1];
                const double toEdge = std::min({double(x), double(y), double(width - 1 - x), double(height - 1 - y)});
                if (toEdge < dab.edge) {
                    stepX *= std::max(0.0, toEdge / dab.edge);
                    stepY *= std::max(0.0, toEdge / dab.edge);
                }
                mx.push_back(stepX);
                my.push_back(stepY);
            }
            const int n = int(mx.size());
            if (n == 0)
                continue;
            std::vector<qint32> dabNext(2 * mx.size(), -1), plainNext(dabNext);
            std::vector<quint32> dabOut(mx.size(), 1u), plainOut(dabOut);
            VLLiquifyDabRow(dab, field.data(), pixels.data(), width, height, from, y, n, dabNext.data(), dabOut.data());
            VLLiquifyRowPlain(field.data(), bits, pixels.data(), width, height, from, y, n, mx.data(), my.data(),
                              plainNext.data(), plainOut.data());
            ASSERT_EQ(std::memcmp(dabNext.data(), plainNext.data(), dabNext.size() * sizeof(qint32)), 0)
                << "row " << y << " of the dab at " << c.cx << ", " << c.cy << " radius " << c.r << " mode " << c.mode;
            ASSERT_EQ(dabOut, plainOut) << "row " << y << " of the dab at " << c.cx << ", " << c.cy << " radius "
                                        << c.r << " mode " << c.mode;
            // The plain build of the dab's row is the same road.
            std::vector<qint32> plainDabNext(dabNext.size(), -1);
            std::vector<quint32> plainDabOut(dabOut.size(), 1u);
            VLLiquifyDabRowPlain(dab, field.data(), pixels.data(), width, height, from, y, n, plainDabNext.data(),
                                 plainDabOut.data());
            ASSERT_EQ(std::memcmp(plainDabNext.data(), plainNext.data(), dabNext.size() * sizeof(qint32)), 0);
            ASSERT_EQ(plainDabOut, plainOut);
        }
    }
}

} // namespace
