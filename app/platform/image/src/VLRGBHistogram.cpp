/*
 * Counts how often each level occurs in red, green, blue and a weighted grey, and finds the lowest
 * and highest level used in each. A tiled image is counted in parallel bands whose tables are
 * summed afterwards, a QImage in one pass on the calling thread. Both routes end in
 * FinishHistogram, which folds the four copies of each table into one. Alpha is ignored, so
 * transparent pixels count with whatever colour they hold.
 */
#include "VLRGBHistogram.h"

#include "VLParallel.h"

#include <algorithm>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Four copies of the four tables, used in turn by consecutive pixels: a run
// of equal pixels then spreads its increments over four counters instead of
// waiting on one.
struct HistogramTables
{
    // Indexed by copy, then channel (red, green, blue, grey), then level.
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
    // The weights add up to 100, so white gives 25500 / 100 = 255 and the index cannot leave the
    // table.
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
    // The one to three pixels left over go to the first copy; which copy is used does not matter,
    // as they are summed in the end.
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
        // This holds only when nothing was counted, and the range then becomes 0 to 0 instead of
        // 255 to 0.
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
    // Bands of whole tile rows are counted on the pool, each into tables of
    // its own, and the tables added: the counts are whole numbers, so the
    // sum does not depend on how the rows were shared out.
    constexpr int kTileRows = VLImageRGBA32::TileHeight;
    const int height = image.Height();
    const int tileRows = (height + kTileRows - 1) / kTileRows;
    const int wanted = std::max(1, std::min(tileRows, VLProcessorCount() * 2));
    // Rounded up to whole tile rows: 10 tile rows with 4 bands wanted give 3 per band, so the last
    // band gets one.
    const int bandRows = std::max(1, (tileRows + wanted - 1) / wanted) * kTileRows;
    // At least one band even for an image without rows, because the summing below starts from
    // tables[0].
    const int bands = std::max(1, (height + bandRows - 1) / bandRows);
    std::vector<std::unique_ptr<HistogramTables>> tables;
    tables.resize(std::size_t(bands));
    VLParallelFor(bands, [&](int band) {
        auto own = NewHistogramTables();
        const int last = std::min(height, (band + 1) * bandRows);
        for (int y = band * bandRows; y < last; ++y) {
            int x = 0;
            while (x < image.Width()) {
                int run = 0;
                const KTRGBA32i* p = image.ConstRow(x, y, &run);
                if (p)
                    CountHistogramRun(reinterpret_cast<const quint32*>(p), run, *own);
                else
                    CountHistogramZeros(run, *own);
                x += run;
            }
        }
        // Each band fills just its own slot of a vector sized beforehand, so no lock is needed.
        tables[std::size_t(band)] = std::move(own);
    });
    HistogramTables& total = *tables[0];
    for (std::size_t band = 1; band < tables.size(); ++band)
        for (int copy = 0; copy < 4; ++copy)
            for (int c = 0; c < 4; ++c)
                for (int level = 0; level < 256; ++level)
                    total.t[copy][c][level] += tables[band]->t[copy][c][level];
    return FinishHistogram(total, image.Width(), height);
}

VLRGBHistogram VLRGBHistogram::Count(const QImage& source)
{
    // ARGB32 has the channel order CountHistogramPixel shifts by, and its colours are not
    // premultiplied.
    const QImage image = source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    auto tables = NewHistogramTables();
    for (int y = 0; y < image.height(); ++y)
        CountHistogramRun(reinterpret_cast<const quint32*>(image.constScanLine(y)), image.width(), *tables);
    return FinishHistogram(*tables, image.width(), image.height());
}

