/*
 * Counts how many pixels of an image have each level from 0 to 255 in four tables: red, green,
 * blue and a weighted grey. Both Count overloads feed runs of 32-bit pixels into zeroed Tables,
 * then Finish adds up the copies and finds the lowest and highest used level of each table.
 */
#include "HistogramWidget_p.h"

#include <cstring>
#include <memory>

namespace {

// Four copies of the four tables, used in turn by consecutive pixels: a run
// of equal pixels then spreads its increments over four counters instead of
// waiting on one.
struct Tables
{
    // Indexed by copy, then table, then level.
    quint32 t[4][4][256];
};

inline void CountPixel(quint32 px, quint32 (*t)[256])
{
    const quint32 r = (px >> 16) & 0xFF;
    const quint32 g = (px >> 8) & 0xFF;
    const quint32 b = px & 0xFF;
    ++t[0][r];
    ++t[1][g];
    ++t[2][b];
    // The weights add up to 100, so the result stays within 0 to 255: red 200, green 100, blue 50
    // gives 12450 / 100 = 124. Alpha plays no part.
    ++t[3][(30 * r + 59 * g + 11 * b) / 100];
}

void CountRun(const quint32* p, int n, Tables& tables)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        CountPixel(p[i], tables.t[0]);
        CountPixel(p[i + 1], tables.t[1]);
        CountPixel(p[i + 2], tables.t[2]);
        CountPixel(p[i + 3], tables.t[3]);
    }
    // The last one to three pixels go to copy 0; Finish sums the copies, so the choice doesn't
    // affect the totals.
    for (; i < n; ++i)
        CountPixel(p[i], tables.t[0]);
}

// Pixels that are all zero (absent tiles): level 0 in every table.
void CountZeros(int n, Tables& tables)
{
    for (int c = 0; c < 4; ++c)
        tables.t[0][c][0] += quint32(n);
}

HistogramWidget::ProcessResult Finish(const Tables& tables, int width, int height)
{
    HistogramWidget::ProcessResult result;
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
        // Max is below min only when the table counted no pixels; the range then becomes 0 to 0.
        if (max < min)
            min = max = 0;
        result.ranges[c][0] = min;
        result.ranges[c][1] = max;
    }
    result.pixels = width * height;
    return result;
}

std::unique_ptr<Tables> NewTables()
{
    auto tables = std::make_unique<Tables>();
    std::memset(tables.get(), 0, sizeof(Tables));
    return tables;
}

} // namespace

namespace HistogramCounter {

HistogramWidget::ProcessResult Count(const VLImage<KTRGBA32i, 128, 128>& image)
{
    auto tables = NewTables();
    for (int y = 0; y < image.Height(); ++y) {
        int x = 0;
        while (x < image.Width()) {
            int run = 0;
            // ConstRow must report a run of at least one pixel even when it returns null, or x
            // would not advance.
            const KTRGBA32i* p = image.ConstRow(x, y, &run);
            if (p)
                CountRun(reinterpret_cast<const quint32*>(p), run, *tables);
            else
                CountZeros(run, *tables);
            x += run;
        }
    }
    return Finish(*tables, image.Width(), image.Height());
}

HistogramWidget::ProcessResult Count(const QImage& source)
{
    // CountPixel reads red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so other
    // formats are converted first.
    const QImage image = source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    auto tables = NewTables();
    for (int y = 0; y < image.height(); ++y)
        CountRun(reinterpret_cast<const quint32*>(image.constScanLine(y)), image.width(), *tables);
    return Finish(*tables, image.width(), image.height());
}

} // namespace HistogramCounter
