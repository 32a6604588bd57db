/*
 * Heals a patch by keeping the source's detail while meeting the target at the patch border. The
 * target minus source difference goes into a float grid, its border cells stay fixed, and the
 * inner cells are relaxed towards the average of their neighbours until they hardly change. Adding
 * the smoothed difference back to the source gives the result, which equals the target along the
 * border, up to rounding.
 */
#include "VLHealingSolver.h"

#include <algorithm>
#include <cstring>

namespace VLHealing {

namespace {

// One colour's pass: cells with (i + j) % 2 == parity; neighbours from
// around, the centre from a.
double Pass(int rows, int columns, const float* a, const float* around, float* b, int parity)
{
    double sum = 0.0;
    const std::size_t stride = std::size_t(columns) * 4;
    for (int i = 0; i < rows; ++i) {
        const bool edgeRow = i == 0 || i == rows - 1;
        for (int j = (i + parity) & 1; j < columns; j += 2) {
            const std::size_t at = std::size_t(i) * stride + std::size_t(j) * 4;
            if (edgeRow || j == 0 || j == columns - 1) {
                std::memcpy(b + at, a + at, 4 * sizeof(float));
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                const std::size_t k = at + std::size_t(c);
                const float n = (around[k - 4] + around[k + 4]) + (around[k - stride] + around[k + stride]);
                // Over-relaxation: 0.45 is 1.8 times the quarter that would give the plain
                // average. With a centre of 0 and neighbours adding up to 40, the average is 10
                // and the new value 18.
                const float v = float(double(a[k]) + 0.45 * double(n - 4.0f * a[k]));
                const float d = v - b[k];
                b[k] = v;
                sum += double(d * d);
            }
        }
    }
    return sum;
}

} // namespace

// The order of the passes matters: a cell's four neighbours all have the other parity, so the
// second pass reads values that the first has just written to b, border copies included.
double RelaxStep(int rows, int columns, const float* a, float* b)
{
    if (rows <= 0 || columns <= 0)
        return 0.0;
    double sum = Pass(rows, columns, a, a, b, 0);
    sum += Pass(rows, columns, a, b, b, 1);
    return sum;
}

namespace {

// A pixel's four values as the solve works on them: colour times alpha
// (in levels, c x a / 255) in cells 0..2, alpha in cell 3. Opaque colour
// stays the level itself, exactly.
inline void HealingValues(quint32 p, float* values)
{
    const quint32 a = p >> 24;
    const float weight = a == 255 ? 1.0f : float(a) * (1.0f / 255.0f);
    for (int c = 0; c < 3; ++c)
        values[c] = float((p >> (8 * c)) & 0xFF) * weight;
    values[3] = float(a);
}

} // namespace

void Difference(const quint32* source, int sourceStride, const quint32* target, int targetStride, int width,
                int height, std::vector<float>& grid)
{
    grid.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const quint32 s = source[std::size_t(i) * std::size_t(sourceStride) + std::size_t(j)];
            const quint32 t = target[std::size_t(i) * std::size_t(targetStride) + std::size_t(j)];
            float* cell = grid.data() + (std::size_t(i) * std::size_t(width) + std::size_t(j)) * 4;
            float sv[4], tv[4];
            HealingValues(s, sv);
            HealingValues(t, tv);
            for (int c = 0; c < 4; ++c)
                cell[c] = tv[c] - sv[c];
        }
}

// Returns the number of sweeps run, which alone does not tell whether the last one fell below the
// threshold. Scratch starts at zero, so the first sum measures the values themselves rather than a
// change.
int Solve(int rows, int columns, std::vector<float>& grid, std::vector<float>& scratch)
{
    scratch.assign(grid.size(), 0.0f);
    int sweeps = 0;
    while (sweeps < MaxSweeps) {
        const double sum = RelaxStep(rows, columns, grid.data(), scratch.data());
        ++sweeps;
        // Copied before the test, so the grid holds the latest sweep on either way out.
        std::copy(scratch.begin(), scratch.end(), grid.begin());
        if (sum < StopBelow)
            break;
    }
    return sweeps;
}

void AddBack(const quint32* source, int sourceStride, const std::vector<float>& grid, int width, int height,
             quint32* out, int outStride)
{
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const quint32 s = source[std::size_t(i) * std::size_t(sourceStride) + std::size_t(j)];
            const float* cell = grid.data() + (std::size_t(i) * std::size_t(width) + std::size_t(j)) * 4;
            float v[4];
            HealingValues(s, v);
            for (int c = 0; c < 4; ++c)
                v[c] += cell[c];
            const int alpha = std::clamp(int(v[3] + 0.5f), 0, 255);
            quint32 p = 0;
            // Alpha of at least 1 means v[3] is at least 0.5, so the division below is never by
            // zero. A solved alpha of 510 with a colour value of 200 gives level 100 and a stored
            // alpha of 255.
            if (alpha > 0) {
                // Straight again by the solved alpha (before its clamp, so
                // an overshoot keeps the colour); opaque stays as solved.
                const float straight = v[3] == 255.0f ? 1.0f : 255.0f / v[3];
                p = quint32(alpha) << 24;
                for (int c = 0; c < 3; ++c) {
                    const float level = v[3] == 255.0f ? v[c] : v[c] * straight;
                    p |= quint32(std::clamp(int(level + 0.5f), 0, 255)) << (8 * c);
                }
            }
            out[std::size_t(i) * std::size_t(outStride) + std::size_t(j)] = p;
        }
}

int HealPatch(const quint32* source, int sourceStride, const quint32* target, int targetStride, int width,
              int height, quint32* out, int outStride)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Kept per thread so that later patches reuse the memory; both are filled anew on each call.
    thread_local std::vector<float> grid;
    thread_local std::vector<float> scratch;
    Difference(source, sourceStride, target, targetStride, width, height, grid);
    const int sweeps = Solve(height, width, grid, scratch);
    // The target has been read in full by now, so out may be the target's own pixels.
    AddBack(source, sourceStride, grid, width, height, out, outStride);
    return sweeps;
}

} // namespace VLHealing
