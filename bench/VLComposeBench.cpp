// Composition speed: ten 6000 x 4000 layers composed onto one image with
// each blend mode the layers panel offers, against a plain memory pass over
// the same bytes (read the ten layers, write one image).
//
//   compose_bench [benchmark options]
//   compose_bench --write-layers DIR   writes the ten layers as raw RGBA
//                                      files (layer0.rgba ...) and exits
#include "VLCompose.h"
#include "VLCompositionMode.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Layers = 10;

quint32 Noise(quint32 x, quint32 y, quint32 salt)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Layer i: every pixel present (no empty tiles to skip); alpha from 64 to
// 255 so that every formula does its full work.
quint32 LayerPixel(int layer, int x, int y)
{
    const quint32 n = Noise(quint32(x), quint32(y), quint32(layer + 1));
    const quint32 alpha = 64u + (n >> 24) % 192u;
    return (alpha << 24) | (n & 0x00FFFFFFu);
}

struct Stack
{
    std::vector<VLImageRGBA32> layers;
    VLImageRGBA32 dest;

    Stack()
    {
        layers.reserve(Layers);
        for (int i = 0; i < Layers; ++i) {
            VLImageRGBA32 layer(Width, Height, true);
            std::vector<int> rows(Height);
            for (int y = 0; y < Height; ++y)
                rows[std::size_t(y)] = y;
            QtConcurrent::blockingMap(rows, [&layer, i](int y) {
                std::vector<KTRGBA32i> line(Width);
                for (int x = 0; x < Width; ++x)
                    line[std::size_t(x)] = LayerPixel(i, x, y);
                layer.WriteLine(y, 0, line.data(), Width * 4);
            });
            layers.push_back(layer);
        }
        dest = VLImageRGBA32(Width, Height, true);
        dest.Fill(0xFFFFFFFFu);
        dest.OwnTiles(dest.GetImageRect());
    }
};

Stack& TheStack()
{
    static Stack stack;
    return stack;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Layer pixels composed per second (ten per destination pixel), and the
// processor time of all threads per layer pixel (less sensitive to other
// load on the machine than the wall time).
void SetRate(benchmark::State& state, double cpuSeconds)
{
    const double pixels = double(Width) * Height * Layers;
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ns/px"] = cpuSeconds * 1e9 / (pixels * double(state.iterations()));
}

// The whole stack at once, each destination tile visited once.
void BM_ComposeStack(benchmark::State& state)
{
    Stack& stack = TheStack();
    std::vector<VLComposeLayer> layers(Layers);
    for (int i = 0; i < Layers; ++i) {
        layers[std::size_t(i)].image = &stack.layers[std::size_t(i)];
        layers[std::size_t(i)].mode = int(state.range(0));
        layers[std::size_t(i)].opacity = 1.0;
    }
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state)
        ComposeStack(layers.data(), Layers, stack.dest, false);
    SetRate(state, ProcessCpuSeconds() - cpu);
}

// Ten separate Compose calls, as a layer-by-layer walk makes them.
void BM_ComposeLayerByLayer(benchmark::State& state)
{
    Stack& stack = TheStack();
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state)
        for (int i = 0; i < Layers; ++i)
            Compose(stack.layers[std::size_t(i)], QRect(), int(state.range(0)), stack.dest, QRect(), 1.0, false);
    SetRate(state, ProcessCpuSeconds() - cpu);
}

// The floor: read the same ten layers and write one image, tile by tile on
// the same thread pool, with no arithmetic but an OR.
void BM_MemoryPass(benchmark::State& state)
{
    Stack& stack = TheStack();
    const int tiles = stack.dest.TileCount();
    std::vector<int> indices(static_cast<std::size_t>(tiles));
    for (int i = 0; i < tiles; ++i)
        indices[std::size_t(i)] = i;
    const int across = stack.dest.TilesAcross();
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state) {
        QtConcurrent::blockingMap(indices, [&](int t) {
            const int tx = t % across, ty = t / across;
            quint32* out = reinterpret_cast<quint32*>(stack.dest.TileForWrite(tx, ty));
            const quint32* in[Layers];
            for (int i = 0; i < Layers; ++i)
                in[i] = reinterpret_cast<const quint32*>(stack.layers[std::size_t(i)].GetTile(tx, ty));
            for (int p = 0; p < VLImageRGBA32::TilePixels; ++p) {
                quint32 v = 0;
                for (int i = 0; i < Layers; ++i)
                    v |= in[i][p];
                out[p] = v;
            }
        });
    }
    SetRate(state, ProcessCpuSeconds() - cpu);
}

// The operations of the layers panel's blend modes: normal, multiply,
// screen, overlay, difference, exclusion, lighten, darken, soft light, hard
// light, colour dodge, colour burn and addition.
void PanelModes(benchmark::internal::Benchmark* b)
{
    for (int mode : {VLCompositionMode_SourceOver, VLCompositionMode_Multiply, VLCompositionMode_Screen,
                     VLCompositionMode_Overlay, VLCompositionMode_Difference, VLCompositionMode_Exclusion,
                     VLCompositionMode_Lighten, VLCompositionMode_Darken, VLCompositionMode_SoftLight,
                     VLCompositionMode_HardLight, VLCompositionMode_ColorDodge, VLCompositionMode_ColorBurn,
                     VLCompositionMode_Plus})
        b->Arg(mode);
}

BENCHMARK(BM_ComposeStack)->Apply(PanelModes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeLayerByLayer)->Apply(PanelModes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raw RGBA bytes (red, green, blue, alpha) of the ten layers, for the peer
// tool. Written row by row so that no whole copy is held.
int WriteLayers(const QString& folder)
{
    std::vector<unsigned char> line(std::size_t(Width) * 4);
    for (int i = 0; i < Layers; ++i) {
        QFile file(folder + QString("/layer%1.rgba").arg(i));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const quint32 p = LayerPixel(i, x, y);
                unsigned char* o = &line[std::size_t(x) * 4];
                o[0] = (p >> 16) & 255;
                o[1] = (p >> 8) & 255;
                o[2] = p & 255;
                o[3] = p >> 24;
            }
            if (file.write(reinterpret_cast<const char*>(line.data()), qint64(line.size())) != qint64(line.size())) {
                fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-layers") == 0)
        return WriteLayers(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    printf("Threads in the pool: %d\n", QThreadPool::globalInstance()->maxThreadCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
