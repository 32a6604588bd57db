#include "KTPixelAverager.h"

#include <AVX2LIB.h>

#include <QThread>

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

    std::atomic<int> nextRow{0};
    auto work = [&]() {
        for (int j = nextRow.fetch_add(1); j < usedH; j = nextRow.fetch_add(1)) {
            KTRGBA32i* out = dst + std::size_t(j + offY) * dw + offX;
            const int y0 = rowBegin[j], y1 = rowEnd[j];
            for (int i = 0; i < usedW; ++i) {
                const int x0 = colBegin[i], x1 = colEnd[i];
                if (y0 >= y1 || x0 >= x1) {
                    out[i] = KTRGBA32i(0u);
                    continue;
                }
                std::uint64_t n = 0, a = 0, s0 = 0, s1 = 0, s2 = 0;
                for (int y = y0; y < y1; ++y) {
                    const quint32* row = reinterpret_cast<const quint32*>(src + std::size_t(y) * sw);
                    for (int x = x0; x < x1; ++x) {
                        const quint32 p = row[x];
                        const std::uint64_t alpha = p >> 24;
                        a += alpha;
                        s0 += (p & 0xFF) * alpha;
                        s1 += ((p >> 8) & 0xFF) * alpha;
                        s2 += ((p >> 16) & 0xFF) * alpha;
                    }
                    n += std::uint64_t(x1 - x0);
                }
                if (a == 0) {
                    out[i] = KTRGBA32i(0u);
                    continue;
                }
                const std::uint64_t alpha = std::min<std::uint64_t>(255, (a + n / 2) / n);
                const std::uint64_t c0 = std::min<std::uint64_t>(255, (s0 + a / 2) / a);
                const std::uint64_t c1 = std::min<std::uint64_t>(255, (s1 + a / 2) / a);
                const std::uint64_t c2 = std::min<std::uint64_t>(255, (s2 + a / 2) / a);
                out[i] = KTRGBA32i(quint32((alpha << 24) | (c2 << 16) | (c1 << 8) | c0));
            }
        }
    };

    const int tasks = std::max(1, std::min(usedH, QThread::idealThreadCount()));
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
