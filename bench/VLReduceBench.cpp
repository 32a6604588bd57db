// Reductions: a 6000 x 4000 layer drawn small (the layer and document
// thumbnails, a transform that shrinks) through the image library's
// transform, which averages blocks of source pixels before it samples.
//
//   reduce_bench [benchmark options]
//   reduce_bench --write-layer FILE   writes the layer as raw RGBA and exits
#include "VLTransformImage.h"

#include <QFile>
#include <QImage>
#include <QTransform>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

quint32 Pixel(int x, int y)
{
    quint32 h = quint32(x) * 0x9E3779B1u ^ quint32(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (quint32(64u + (h >> 24) % 192u) << 24) | (h & 0x00FFFFFFu);
}

const VLImageRGBA32& Layer()
{
    static const VLImageRGBA32 layer = [] {
        VLImageRGBA32 image(Width, Height, true);
        std::vector<int> rows(Height);
        for (int y = 0; y < Height; ++y)
            rows[std::size_t(y)] = y;
        QtConcurrent::blockingMap(rows, [&image](int y) {
            std::vector<KTRGBA32i> line(Width);
            for (int x = 0; x < Width; ++x)
                line[std::size_t(x)] = Pixel(x, y);
            image.WriteLine(y, 0, line.data(), Width * 4);
        });
        return image;
    }();
    return layer;
}

// The layer drawn to the given width (the height follows), bilinear over
// the block averages.
void BM_Reduce(benchmark::State& state)
{
    const int width = int(state.range(0));
    const double s = double(width) / Width;
    const VLImageRGBA32& layer = Layer();
    QImage out(width, int(Height * s), QImage::Format_ARGB32);
    for (auto _ : state) {
        out.fill(0);
        TransformImage(layer, QTransform::fromScale(s, s), out, QRect());
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["px/s"] = benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Reduce)->Arg(256)->Arg(1500)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-layer") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        std::vector<quint32> line(Width);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                // Raw RGBA bytes in memory order for the peer tool.
                const quint32 p = Pixel(x, y);
                line[std::size_t(x)] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            }
            file.write(reinterpret_cast<const char*>(line.data()), qint64(Width) * 4);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
