#include "VLRGBHistogram.h"

#include <algorithm>

#include <cstring>
#include <memory>

namespace {

// Four copies of the four tables, used in turn by consecutive pixels: a run
// of equal pixels then spreads its increments over four counters instead of
// waiting on one.
struct HistogramTables
{
    quint32 t[4][4][256];
};

inline void CountHistogramPixel(quint32 px, quint32 (*t)[256])
{
    const quint32 r = (px >> 16) & 0xFF;
    const quint32 g = (px >> 8) & 0xFF;
    const quint32 b = px & 0xFF;
    ++t[0][r];
    ++t[1][g];
    ++t[2][b];
    ++t[3][(30 * r + 59 * g + 11 * b) / 100];
}

void CountHistogramRun(const quint32* p, int n, HistogramTables& tables)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        CountHistogramPixel(p[i], tables.t[0]);
        CountHistogramPixel(p[i + 1], tables.t[1]);
        CountHistogramPixel(p[i + 2], tables.t[2]);
        CountHistogramPixel(p[i + 3], tables.t[3]);
    }
    for (; i < n; ++i)
        CountHistogramPixel(p[i], tables.t[0]);
}

// Pixels that are all zero (absent tiles): level 0 in every table.
void CountHistogramZeros(int n, HistogramTables& tables)
{
    for (int c = 0; c < 4; ++c)
        tables.t[0][c][0] += quint32(n);
}

VLRGBHistogram FinishHistogram(const HistogramTables& tables, int width, int height)
{
    VLRGBHistogram result;
    for (int c = 0; c < 4; ++c) {
        int min = 255, max = 0;
        for (int level = 0; level < 256; ++level) {
            const quint32 sum =
                tables.t[0][c][level] + tables.t[1][c][level] + tables.t[2][c][level] + tables.t[3][c][level];
            result.counts[c][level] = int(sum);
            if (sum != 0) {
                min = std::min(min, level);
                max = std::max(max, level);
            }
        }
        if (max < min)
            min = max = 0;
        result.ranges[c][0] = min;
        result.ranges[c][1] = max;
    }
    result.pixels = width * height;
    return result;
}

std::unique_ptr<HistogramTables> NewHistogramTables()
{
    auto tables = std::make_unique<HistogramTables>();
    std::memset(tables.get(), 0, sizeof(HistogramTables));
    return tables;
}

} // namespace

VLRGBHistogram VLRGBHistogram::Count(const VLImageRGBA32& image)
{
    auto tables = NewHistogramTables();
    for (int y = 0; y < image.Height(); ++y) {
        int x = 0;
        while (x < image.Width()) {
            int run = 0;
            const KTRGBA32i* p = image.ConstRow(x, y, &run);
            if (p)
                CountHistogramRun(reinterpret_cast<const quint32*>(p), run, *tables);
            else
                CountHistogramZeros(run, *tables);
            x += run;
        }
    }
    return FinishHistogram(*tables, image.Width(), image.Height());
}

VLRGBHistogram VLRGBHistogram::Count(const QImage& source)
{
    const QImage image = source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    auto tables = NewHistogramTables();
    for (int y = 0; y < image.height(); ++y)
        CountHistogramRun(reinterpret_cast<const quint32*>(image.constScanLine(y)), image.width(), *tables);
    return FinishHistogram(*tables, image.width(), image.height());
}

