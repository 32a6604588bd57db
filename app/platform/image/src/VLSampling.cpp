#include "VLSampling.h"

#include "VLParallelRows.h"
#include "VLPixelRows.h"

namespace VLSampling {

namespace {

// A column's sums of alpha and of alpha times a channel hold up to this many
// rows of 255 x 255 in 32 bits; taller blocks move them on in parts.
constexpr int kRowsPerColumnSum = 66000;

// The exact sums of one block.
struct BlockSum
{
    quint64 alpha = 0, c0 = 0, c1 = 0, c2 = 0;
};

// The average pixel of a block of count pixels, alpha-weighted, each value
// rounded to the nearest byte.
quint32 Average(const BlockSum& s, quint64 count)
{
    if (s.alpha == 0 || count == 0)
        return 0u;
    const double alpha = double(s.alpha) / double(count);
    const quint32 ia = quint32(std::min(255.0, alpha) + 0.5);
    if (ia == 0)
        return 0u;
    const double inverse = 1.0 / double(s.alpha);
    auto channel = [inverse](quint64 c) { return quint32(std::min(255.0, double(c) * inverse) + 0.5); };
    return (ia << 24) | (channel(s.c2) << 16) | (channel(s.c1) << 8) | channel(s.c0);
}

} // namespace

std::vector<quint32> BlockAverage(const RGBA& source, int kx, int ky, int* width, int* height)
{
    const int sw = source.Width(), sh = source.Height();
    const int w = (sw + kx - 1) / kx;
    const int h = (sh + ky - 1) / ky;
    *width = w;
    *height = h;
    std::vector<quint32> out(size_t(w) * size_t(h), 0u);
    // Whole-number sums are exact: the rows are added column by column on
    // whole vectors (straight from the tiles), and the columns of a block
    // added together at the end of its rows.
    VLParallelRows::Run(h, qint64(w) * kx * ky, [&](int first, int last) {
        const size_t columns = size_t(sw);
        std::vector<quint32> alpha(columns), c0(columns), c1(columns), c2(columns);
        std::vector<BlockSum> sums(static_cast<size_t>(w));
        auto moveColumnsOn = [&] {
            for (int rx = 0; rx < w; ++rx) {
                BlockSum& s = sums[size_t(rx)];
                for (int x = rx * kx, end = std::min(sw, x + kx); x < end; ++x) {
                    s.alpha += alpha[size_t(x)];
                    s.c0 += c0[size_t(x)];
                    s.c1 += c1[size_t(x)];
                    s.c2 += c2[size_t(x)];
                }
            }
            std::fill(alpha.begin(), alpha.end(), 0u);
            std::fill(c0.begin(), c0.end(), 0u);
            std::fill(c1.begin(), c1.end(), 0u);
            std::fill(c2.begin(), c2.end(), 0u);
        };
        for (int ry = first; ry < last; ++ry) {
            std::fill(sums.begin(), sums.end(), BlockSum());
            const int y0 = ry * ky, y1 = std::min(sh, y0 + ky);
            int rows = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = 0; x < sw;) {
                    int run = 0;
                    // An absent tile is transparent: it adds nothing.
                    if (const KTRGBA32i* p = source.ConstRow(x, y, &run)) {
                        const size_t at = size_t(x);
                        VLPixelRows::AddWeightedColumns(reinterpret_cast<const quint32*>(p), run, &alpha[at], &c0[at],
                                                        &c1[at], &c2[at]);
                    }
                    x += run;
                }
                if (++rows == kRowsPerColumnSum) {
                    moveColumnsOn();
                    rows = 0;
                }
            }
            moveColumnsOn();
            for (int rx = 0; rx < w; ++rx) {
                const quint64 count = quint64(std::min(sw, (rx + 1) * kx) - rx * kx) * quint64(y1 - y0);
                out[size_t(ry) * size_t(w) + size_t(rx)] = Average(sums[size_t(rx)], count);
            }
        }
    });
    return out;
}

} // namespace VLSampling
