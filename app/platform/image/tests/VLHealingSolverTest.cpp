// The healing solve: tiny patches and uniform differences heal to the
// target, identical captures stay put, bytes clamp (alpha keeping the
// colour), the sweeps stop at 50,
// and a converged interior agrees with the discrete Laplace system solved
// directly.

#include "VLHealingSolver.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <vector>

namespace healing_solver_test {

// Packs the bytes as 0xAARRGGBB. Each part must lie in 0 to 255, since a larger or negative one
// would spill into its neighbours.
quint32 Pixel(int a, int r, int g, int b)
{
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// A hash of the two numbers, so the same patch comes out on each run. Callers that pass a running
// index as x use y as a seed: Noise(k, 1) and Noise(k, 2) give unrelated source and target pixels.
// The unsigned products wrap by design.
quint32 Noise(int x, int y)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

TEST(HealingSolver, TinyPatchesHealToTheTargetAndUniformDifferencesAfterTwoSweeps)
{
    // In a patch of side 1 or 2 each cell lies on the border, so there is no interior to solve and
    // the result is the target itself. The value HealPatch returns is its number of sweeps.
    for (int size : {1, 2}) {
        std::vector<quint32> source(std::size_t(size * size)), target(source.size()), out(source.size());
        for (int k = 0; k < size * size; ++k) {
            source[std::size_t(k)] = Noise(k, 1);
            target[std::size_t(k)] = Noise(k, 2);
        }
        EXPECT_EQ(VLHealing::HealPatch(source.data(), size, target.data(), size, size, size, out.data(), size), 1);
        EXPECT_EQ(out, target) << size;
    }
    // Opaque, target = source + 7 in every colour byte: healed to the
    // target, the second sweep changes nothing.
    const int w = 12, h = 9;
    std::vector<quint32> source(std::size_t(w * h)), target(source.size()), out(source.size());
    for (int k = 0; k < w * h; ++k) {
        // The mask keeps each colour byte at 0x7F or less, so adding 7 gives at most 0x86 and no
        // carry runs into the next channel.
        const quint32 n = (Noise(k, 3) & 0x007F7F7Fu) | 0xFF000000u;
        source[std::size_t(k)] = n;
        target[std::size_t(k)] = n + 0x00070707u;
    }
    EXPECT_EQ(VLHealing::HealPatch(source.data(), w, target.data(), w, w, h, out.data(), w), 2);
    EXPECT_EQ(out, target);
}

TEST(HealingSolver, IdenticalCapturesGiveAZeroFirstSumAndBytesClampAlphaIncluded)
{
    const int w = 8, h = 8;
    std::vector<quint32> same(std::size_t(w * h));
    for (int k = 0; k < w * h; ++k)
        same[std::size_t(k)] = Noise(k, 4);
    // Difference fills the grid it is given, while RelaxStep gets a bare pointer, so next must
    // already hold four floats for each of the w * h cells.
    std::vector<float> grid, next(std::size_t(w * h * 4), 0.0f);
    VLHealing::Difference(same.data(), w, same.data(), w, w, h, grid);
    EXPECT_EQ(VLHealing::RelaxStep(h, w, grid.data(), next.data()), 0.0);

    // A bright border around a dark inside of a bright source: the healed
    // inside overshoots 255 and clamps; a dark border pulls a dark source
    // below 0. Alpha clamps alike, the colour kept by the solved alpha.
    std::vector<quint32> source(std::size_t(w * h)), target(source.size()), out(source.size());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const bool border = i == 0 || j == 0 || i == h - 1 || j == w - 1;
            // Red differs by 250 - 10 = +240 on the border and green by 10 - 250 = -240. Spread to
            // the inside, where the source is 250 and 10, these push red and blue towards 490 and
            // green towards -230, which must end as 255 and 0 instead of wrapping.
            source[std::size_t(i * w + j)] = border ? Pixel(255, 10, 250, 10) : Pixel(255, 250, 10, 250);
            target[std::size_t(i * w + j)] = Pixel(255, 250, 10, 250);
        }
    VLHealing::HealPatch(source.data(), w, target.data(), w, w, h, out.data(), w);
    const quint32 centre = out[std::size_t(4 * w + 4)];
    EXPECT_EQ(centre >> 24, 255u);
    EXPECT_EQ((centre >> 16) & 0xFF, 255u);
    EXPECT_EQ((centre >> 8) & 0xFF, 0u);
    EXPECT_EQ(centre & 0xFF, 255u);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const bool border = i == 0 || j == 0 || i == h - 1 || j == w - 1;
            // Now only alpha differs: +240 on the border over an inside of 250, so it clamps to
            // 255. The colour must still read 200 at the centre.
            source[std::size_t(i * w + j)] = border ? Pixel(10, 200, 200, 200) : Pixel(250, 200, 200, 200);
            target[std::size_t(i * w + j)] = Pixel(250, 200, 200, 200);
        }
    VLHealing::HealPatch(source.data(), w, target.data(), w, w, h, out.data(), w);
    EXPECT_EQ(out[std::size_t(4 * w + 4)], Pixel(255, 200, 200, 200));
}

TEST(HealingSolver, NeverMoreThanFiftySweepsAndTheOrderWithinAPassDoesNotMatter)
{
    const int w = 120, h = 100;
    std::vector<quint32> source(std::size_t(w * h)), target(source.size()), out(source.size());
    for (int k = 0; k < w * h; ++k) {
        source[std::size_t(k)] = Noise(k, 5);
        target[std::size_t(k)] = Noise(k, 6);
    }
    // Noise in both images leaves the differences far from settled, so the sweep limit ends the
    // solve here, not convergence.
    EXPECT_EQ(VLHealing::HealPatch(source.data(), w, target.data(), w, w, h, out.data(), w), VLHealing::MaxSweeps);
    // Each red cell reads only black ones: a sweep visiting the rows bottom
    // up gives the same grid.
    std::vector<float> a, b(std::size_t(w * h * 4), 0.0f), reverse(b.size(), 0.0f);
    VLHealing::Difference(source.data(), w, target.data(), w, w, h, a);
    VLHealing::RelaxStep(h, w, a.data(), b.data());
    // Parity 0 goes first and reads its neighbours from the old grid. Parity 1 then reads them
    // from reverse, where that first pass has just put them. Swapping the passes would give other
    // numbers, while the order of cells inside one pass is free because a cell's four neighbours
    // all have the other parity.
    for (int parity : {0, 1}) {
        const std::vector<float>& around = parity ? reverse : a;
        for (int i = h - 1; i >= 0; --i)
            for (int j = w - 1; j >= 0; --j) {
                if (((i + j) & 1) != parity)
                    continue;
                const std::size_t at = (std::size_t(i) * std::size_t(w) + std::size_t(j)) * 4;
                for (int c = 0; c < 4; ++c) {
                    const std::size_t k = at + std::size_t(c);
                    // Border cells are the fixed values of the solve and are copied as they are.
                    // The test must come before the neighbour reads, which would leave the grid at
                    // an edge.
                    if (i == 0 || j == 0 || i == h - 1 || j == w - 1) {
                        reverse[k] = a[k];
                        continue;
                    }
                    const std::size_t s = std::size_t(w) * 4;
                    // The result is compared for exact equality, so the grouping of the sum and
                    // the mix of float and double matter down to the last bit. A cell of 10 with
                    // neighbours 10, 10, 10 and 20 gives n = 50 and 10 + 0.45 * (50 - 40) = 14.5,
                    // past the plain average of 12.5.
                    const float n = (around[k - 4] + around[k + 4]) + (around[k - s] + around[k + s]);
                    reverse[k] = float(double(a[k]) + 0.45 * double(n - 4.0f * a[k]));
                }
            }
    }
    EXPECT_EQ(b, reverse);
}

TEST(HealingSolver, TheConvergedInteriorOfASixteenPatchMatchesTheLaplaceSystem)
{
    const int n = 16;
    std::vector<quint32> source(std::size_t(n * n)), target(source.size()), out(source.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Smooth borders so the solve settles well within 50 sweeps.
            source[std::size_t(i * n + j)] = Pixel(255, 60 + (Noise(j, i) & 31), 100, 80);
            target[std::size_t(i * n + j)] = Pixel(255, 120 + 3 * i + 2 * j, 90 + i, 70 + j);
        }
    VLHealing::HealPatch(source.data(), n, target.data(), n, n, n, out.data(), n);
    // The red difference d: d = target - source on the border, the
    // discrete Laplacian of d zero inside.
    const int inner = n - 2;
    cv::Mat system = cv::Mat::zeros(inner * inner, inner * inner, CV_64F);
    cv::Mat rhs = cv::Mat::zeros(inner * inner, 1, CV_64F);
    // The bytes go to int before the subtraction, as an unsigned difference below zero would wrap.
    const auto diff = [&](int i, int j) {
        return double(int((target[std::size_t(i * n + j)] >> 16) & 0xFF) -
                      int((source[std::size_t(i * n + j)] >> 16) & 0xFF));
    };
    for (int i = 1; i <= inner; ++i)
        for (int j = 1; j <= inner; ++j) {
            // Inner cells are numbered row by row from 0: cell (2, 3) is row 1 * 14 + 2 = 16.
            const int row = (i - 1) * inner + (j - 1);
            system.at<double>(row, row) = 4.0;
            const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int ii = i + di[k], jj = j + dj[k];
                // A border neighbour is known and moves to the right-hand side; an inner one stays
                // an unknown with factor -1. Cell (1, 1) has two of each.
                if (ii == 0 || jj == 0 || ii == n - 1 || jj == n - 1)
                    rhs.at<double>(row) += diff(ii, jj);
                else
                    system.at<double>(row, (ii - 1) * inner + (jj - 1)) = -1.0;
            }
        }
    cv::Mat solved;
    ASSERT_TRUE(cv::solve(system, rhs, solved, cv::DECOMP_LU));
    for (int i = 1; i <= inner; ++i)
        for (int j = 1; j <= inner; ++j) {
            const double expected =
                std::clamp(double((source[std::size_t(i * n + j)] >> 16) & 0xFF) +
                               solved.at<double>((i - 1) * inner + (j - 1)),
                           0.0, 255.0);
            const double got = double((out[std::size_t(i * n + j)] >> 16) & 0xFF);
            // One level is allowed for rounding to bytes and for what the limited number of sweeps
            // leaves unsettled.
            EXPECT_LE(std::abs(got - expected), 1.0) << i << "," << j;
        }
}

} // namespace healing_solver_test
