#include "KTPixelAverager.h"

#include <AVX2LIB.h>
#include <VLParallel.h>
#include <VLPixelRows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <vector>

namespace {

// Source spans [begin, end) of each destination column or row of a used
// extent `used` over a source extent `source`, starting `skip` source units
// in (the cut-off part when covering).
void Spans(int source, int used, std::int64_t sourceExtent, std::int64_t skip, std::vector<int>& begin,
           std::vector<int>& end)
{
    begin.resize(used);
    end.resize(used);
    for (int i = 0; i < used; ++i) {
        std::int64_t b = skip + std::int64_t(i) * sourceExtent / used;
        std::int64_t e = skip + (std::int64_t(i) + 1) * sourceExtent / used;
        b = std::min<std::int64_t>(b, source);
        e = std::min<std::int64_t>(e, source);
        begin[i] = int(b);
        end[i] = int(e);
    }
}

} // namespace

void AveragePixels(const KTRGBA32i* src, int sw, int sh, KTRGBA32i* dst, int dw, int dh, Qt::AspectRatioMode mode)
{
    if (!src || !dst || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;

    // Placement of the used block in the destination, and the part of the
    // source it shows.
    int usedW = dw, usedH = dh, offX = 0, offY = 0;
    std::int64_t srcExtentX = sw, srcExtentY = sh, skipX = 0, skipY = 0;
    const double ratio = double(sw) / double(sh);
    if (mode == Qt::KeepAspectRatio) {
        if (ratio > double(dw) / double(dh)) {
            usedH = std::max(1, int(dw / ratio));
            offY = (dh - usedH) / 2;
        } else {
            usedW = std::max(1, int(dh * ratio));
            offX = (dw - usedW) / 2;
        }
        if (usedW != dw || usedH != dh)
            std::memset(static_cast<void*>(dst), 0, std::size_t(dw) * dh * sizeof(KTRGBA32i));
    } else if (mode == Qt::KeepAspectRatioByExpanding) {
        // Cover the destination: the source is cut to the destination's
        // proportions, the overflow shared equally by both sides.
        if (ratio > double(dw) / double(dh)) {
            srcExtentX = std::max<std::int64_t>(1, std::int64_t(sh) * dw / dh);
            skipX = (sw - srcExtentX) / 2;
        } else {
            srcExtentY = std::max<std::int64_t>(1, std::int64_t(sw) * dh / dw);
            skipY = (sh - srcExtentY) / 2;
        }
    }

    if (usedW == sw && usedH == sh && srcExtentX == sw && srcExtentY == sh) {
        for (int y = 0; y < sh; ++y)
            std::memcpy(static_cast<void*>(dst + std::size_t(y + offY) * dw + offX), src + std::size_t(y) * sw,
                        std::size_t(sw) * sizeof(KTRGBA32i));
        return;
    }

    std::vector<int> colBegin, colEnd, rowBegin, rowEnd;
    Spans(sw, usedW, srcExtentX, skipX, colBegin, colEnd);
    Spans(sh, usedH, srcExtentY, skipY, rowBegin, rowEnd);

    // Each destination row first sums its box's source rows column by column
    // (alpha and alpha-weighted channels, a vector loop over whole rows),
    // then adds up the column sums of each destination pixel's box. Column
    // sums are 32 bits wide, so boxes taller than ChunkRows are summed in
    // chunks; the totals are 64 bits, as exact as summing pixel by pixel.
    constexpr int ChunkRows = 65536;
    const int from = colBegin[0];
    const int span = std::max(0, colEnd[std::size_t(usedW - 1)] - from);
    std::atomic<int> nextRow{0};
    auto work = [&]() {
        std::vector<quint32> columns(std::size_t(span) * 4);
        quint32* ca = columns.data();
        quint32* c0 = ca + span;
        quint32* c1 = c0 + span;
        quint32* c2 = c1 + span;
        std::vector<std::uint64_t> totals(std::size_t(usedW) * 4);
        for (int j = nextRow.fetch_add(1); j < usedH; j = nextRow.fetch_add(1)) {
            KTRGBA32i* out = dst + std::size_t(j + offY) * dw + offX;
            const int y0 = rowBegin[j], y1 = rowEnd[j];
            std::fill(totals.begin(), totals.end(), 0);
            for (int chunk = y0; chunk < y1; chunk += ChunkRows) {
                std::fill(columns.begin(), columns.end(), 0u);
                for (int y = chunk; y < std::min(y1, chunk + ChunkRows); ++y)
                    VLPixelRows::AddWeightedColumns(reinterpret_cast<const quint32*>(src + std::size_t(y) * sw) + from,
                                                    span, ca, c0, c1, c2);
                for (int i = 0; i < usedW; ++i) {
                    std::uint64_t* total = &totals[std::size_t(i) * 4];
                    for (int x = colBegin[i] - from; x < colEnd[i] - from; ++x) {
                        total[0] += ca[x];
                        total[1] += c0[x];
                        total[2] += c1[x];
                        total[3] += c2[x];
                    }
                }
            }
            for (int i = 0; i < usedW; ++i) {
                const std::uint64_t* total = &totals[std::size_t(i) * 4];
                const std::uint64_t a = total[0];
                if (y0 >= y1 || colBegin[i] >= colEnd[i] || a == 0) {
                    out[i] = KTRGBA32i(0u);
                    continue;
                }
                const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(colEnd[i] - colBegin[i]);
                const std::uint64_t alpha = std::min<std::uint64_t>(255, (a + n / 2) / n);
                const std::uint64_t v0 = std::min<std::uint64_t>(255, (total[1] + a / 2) / a);
                const std::uint64_t v1 = std::min<std::uint64_t>(255, (total[2] + a / 2) / a);
                const std::uint64_t v2 = std::min<std::uint64_t>(255, (total[3] + a / 2) / a);
                out[i] = KTRGBA32i(quint32((alpha << 24) | (v2 << 16) | (v1 << 8) | v0));
            }
        }
    };

    const int tasks = std::max(1, std::min(usedH, VLProcessorCount()));
    std::vector<std::future<void>> futures;
    futures.reserve(tasks - 1);
    for (int t = 1; t < tasks; ++t)
        futures.push_back(std::async(std::launch::async, work));
    work();
    for (auto& f : futures)
        f.get();
}

KTPixelAverageFunction ResolvePixelAverager()
{
    // Looked up once per process: the library does not come and go.
    static const KTPixelAverageFunction chosen = []() {
        using VectorRoutine = void (*)(const KTRGBA32i*, int, int, KTRGBA32i*, int, int, Qt::AspectRatioMode);
        if (void* module = AVX2LIB::Instance()) {
            if (QFunctionPointer routine = AVX2LIB::Resolve(module, "AveragePixelsAVX2"))
                return KTPixelAverageFunction(reinterpret_cast<VectorRoutine>(routine));
        }
        return KTPixelAverageFunction(&AveragePixels);
    }();
    return chosen;
}
