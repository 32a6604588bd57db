#include "VLSampling.h"

#include "VLParallelRows.h"

namespace VLSampling {

std::vector<quint32> BlockAverage(const RGBA& source, int kx, int ky, int* width, int* height)
{
    const int w = (source.Width() + kx - 1) / kx;
    const int h = (source.Height() + ky - 1) / ky;
    *width = w;
    *height = h;
    std::vector<quint32> out(size_t(w) * size_t(h), 0u);
    VLParallelRows::Run(h, qint64(w) * kx * ky, [&](int first, int last) {
        std::vector<KTRGBA32i> line(static_cast<size_t>(source.Width()));
        std::vector<Sum> sums(static_cast<size_t>(w));
        for (int ry = first; ry < last; ++ry) {
            std::fill(sums.begin(), sums.end(), Sum());
            const int y0 = ry * ky, y1 = std::min(source.Height(), y0 + ky);
            for (int y = y0; y < y1; ++y) {
                source.ReadLine(y, 0, line.data(), source.Width() * int(sizeof(KTRGBA32i)));
                for (int x = 0; x < source.Width(); ++x)
                    sums[size_t(x / kx)].Add(line[size_t(x)], 1.0f);
            }
            for (int rx = 0; rx < w; ++rx) {
                const int count = (std::min(source.Width(), (rx + 1) * kx) - rx * kx) * (y1 - y0);
                out[size_t(ry) * size_t(w) + size_t(rx)] = sums[size_t(rx)].Pixel(float(count));
            }
        }
    });
    return out;
}

} // namespace VLSampling
