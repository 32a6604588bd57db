#include "VLBoxBlurPixels.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// One box pass along lines of a flat buffer (premultiplied channels as
// ints, four a pixel): count lines of length n, the pixel step along a line
// and between lines; positions beyond the ends repeat the end pixels. Each
// line is gathered with its repeated ends first, so the running sums need
// no bounds.
void BoxPass(std::vector<int>& values, int n, int count, int along, int across, int reach, std::vector<int>& line)
{
    const int taps = 2 * reach + 1;
    const int padded = n + 2 * reach;
    line.resize(std::size_t(padded) * 4);
    for (int l = 0; l < count; ++l) {
        int* base = values.data() + std::size_t(l) * std::size_t(across) * 4;
        for (int i = 0; i < padded; ++i) {
            const int* from = base + std::size_t(std::clamp(i - reach, 0, n - 1)) * std::size_t(along) * 4;
            int* to = line.data() + std::size_t(i) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = from[3];
        }
        // Division by the tap count as a multiplication (exact to within
        // a level far below the rounding for sums of at most 11 x 255).
        const quint64 reciprocal = ((quint64(1) << 32) + quint64(taps) - 1) / quint64(taps);
        int sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < taps; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += line[std::size_t(i) * 4 + std::size_t(c)];
        for (int i = 0; i < n; ++i) {
            int* to = base + std::size_t(i) * std::size_t(along) * 4;
            const int* enter = line.data() + std::size_t(i + taps) * 4;
            const int* leave = line.data() + std::size_t(i) * 4;
            for (int c = 0; c < 4; ++c) {
                to[c] = int((quint64(sum[c] + taps / 2) * reciprocal) >> 32);
                if (i + 1 < n)
                    sum[c] += enter[c] - leave[c];
            }
        }
    }
}

// v x a / 255 and v x 255 / a, rounded, for every level pair.
struct AlphaTables
{
    quint8 premultiply[256][256];
    quint8 straight[256][256];
    AlphaTables()
    {
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v) {
                premultiply[a][v] = quint8((v * a + 127) / 255);
                straight[a][v] = a ? quint8(std::min(255, (v * 255 + a / 2) / a)) : 0;
            }
    }
};

const AlphaTables& Alpha()
{
    static const AlphaTables tables;
    return tables;
}

// The box pass down the columns, row by row: every column's running sum
// over the window of rows, so the rows are read in storage order.
void BoxColumns(const std::vector<int>& values, int width, int height, int reach, std::vector<int>& out,
                std::vector<int>& sums)
{
    const int taps = 2 * reach + 1;
    const quint64 reciprocal = ((quint64(1) << 32) + quint64(taps) - 1) / quint64(taps);
    const std::size_t stride = std::size_t(width) * 4;
    out.resize(values.size());
    sums.assign(stride, 0);
    const auto row = [&](int y) { return values.data() + std::size_t(std::clamp(y, 0, height - 1)) * stride; };
    for (int i = -reach; i <= reach; ++i) {
        const int* r = row(i);
        for (std::size_t k = 0; k < stride; ++k)
            sums[k] += r[k];
    }
    for (int y = 0; y < height; ++y) {
        int* o = out.data() + std::size_t(y) * stride;
        for (std::size_t k = 0; k < stride; ++k)
            o[k] = int((quint64(sums[k] + taps / 2) * reciprocal) >> 32);
        if (y + 1 < height) {
            const int* enter = row(y + reach + 1);
            const int* leave = row(y - reach);
            for (std::size_t k = 0; k < stride; ++k)
                sums[k] += enter[k] - leave[k];
        }
    }
}

} // namespace

namespace VLBoxBlurPixelsPlain {

void BoxBlurStraightPixels(quint32* pixels, int width, int height, int reach)
{
    if (reach <= 0 || width <= 0 || height <= 0)
        return;
    thread_local std::vector<int> values;
    thread_local std::vector<int> line;
    thread_local std::vector<int> columns;
    thread_local std::vector<int> sums;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    values.resize(count * 4);
    const AlphaTables& alpha = Alpha();
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 p = pixels[i];
        const int a = int(p >> 24);
        for (int c = 0; c < 3; ++c)
            values[i * 4 + std::size_t(c)] = alpha.premultiply[a][(p >> (8 * c)) & 0xFF];
        values[i * 4 + 3] = a;
    }
    BoxPass(values, width, height, 1, width, reach, line); // rows
    BoxColumns(values, width, height, reach, columns, sums);
    values.swap(columns);
    for (std::size_t i = 0; i < count; ++i) {
        const int a = values[i * 4 + 3];
        quint32 p = quint32(a) << 24;
        for (int c = 0; c < 3; ++c)
            p |= quint32(alpha.straight[a][std::min(values[i * 4 + std::size_t(c)], 255)]) << (8 * c);
        pixels[i] = p;
    }
}

} // namespace VLBoxBlurPixelsPlain
