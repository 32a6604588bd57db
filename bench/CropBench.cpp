// Auto crop's search on a 6000 x 4000 composite with a uniform border: the
// average of the four border sides and the brightness border search, as the
// Image menu's Auto crop (mode 3, all sides, tolerance 15) runs them. The
// script bench/crop_vs_vips.sh times `vips find_trim` on the same pixels.
//
//   crop_bench --write-image FILE     writes the composite as raw RGBA
//   VL_BENCH_THREADS=N crop_bench      the global pool's threads (default 4)

#include "KTSelectionMaskHelper.h"
#include "VLCanvasTransforms.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBorder = 300;
const KTRGBA32i kBackground(200, 200, 200, 255);

// A grey border around a noisy photo-like inside, so the search reads every
// row up to the first content and the box is a real one.
const VLImageRGBA32& Composite()
{
    static VLImageRGBA32 image;
    if (image.IsEmpty()) {
        image = VLImageRGBA32(kWidth, kHeight, true);
        std::vector<KTRGBA32i> row(kWidth);
        quint32 seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= kBorder && x < kWidth - kBorder && y >= kBorder && y < kHeight - kBorder;
                seed = seed * 1664525u + 1013904223u;
                row[x] = inside ? KTRGBA32i(int(seed >> 24), int(seed >> 16) & 0xFF, (x + y) & 0xFF, 255) : kBackground;
            }
            image.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
        }
    }
    return image;
}

void BM_AutoCropMode3(benchmark::State& state)
{
    const VLImageRGBA32& image = Composite();
    QRect kept;
    for (auto _ : state) {
        quint32 average = 0;
        VLCanvasTransforms::BorderAverage(image, 15, &average);
        const QRect found = KTSelectionMaskHelper::MakeImageBrightnessBorder(image, 15, KTRGBA32i(average));
        kept = VLCanvasTransforms::KeepSides(found, QSize(kWidth, kHeight), 15);
        benchmark::DoNotOptimize(kept);
    }
    if (kept != QRect(kBorder, kBorder, kWidth - 2 * kBorder, kHeight - 2 * kBorder))
        state.SkipWithError("wrong rectangle");
    state.counters["Mpix/s"] =
        benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AutoCropMode3)->Unit(benchmark::kMillisecond)->UseRealTime();

bool WriteImage(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const VLImageRGBA32& image = Composite();
    std::vector<KTRGBA32i> row(kWidth);
    std::vector<unsigned char> bytes(size_t(kWidth) * 4);
    for (int y = 0; y < kHeight; ++y) {
        image.ReadLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
        for (int x = 0; x < kWidth; ++x) {
            bytes[size_t(x) * 4 + 0] = uchar(row[x].r());
            bytes[size_t(x) * 4 + 1] = uchar(row[x].g());
            bytes[size_t(x) * 4 + 2] = uchar(row[x].b());
            bytes[size_t(x) * 4 + 3] = uchar(row[x].a());
        }
        if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-image") == 0)
        return WriteImage(argv[2]) ? 0 : 1;
    const int threads = qEnvironmentVariableIntValue("VL_BENCH_THREADS");
    QThreadPool::globalInstance()->setMaxThreadCount(threads > 0 ? threads : 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
