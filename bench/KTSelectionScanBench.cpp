// Bounding-box scans of the selection-mask helper over a 6000 x 4000 image,
// tiled and flat, against a plain serial scan of the same pixels (one pass
// over every row, the floor of a single-threaded scan); and the colour
// averager of the samplers reading a square of a document's layer pixel by
// pixel.

#include "KTColorInfoHelper.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTSelectionMaskHelper.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Every tile present (a painted photo layer), opaque only inside a band, so
// the scan reads everything and the box is a real one.
const VLImageRGBA32& Layer(bool tiled)
{
    static VLImageRGBA32 images[2];
    VLImageRGBA32& image = images[tiled ? 1 : 0];
    if (image.IsEmpty()) {
        image = VLImageRGBA32(kWidth, kHeight, tiled);
        std::vector<KTRGBA32i> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[x] = KTRGBA32i(x & 0xFF, y & 0xFF, 7, (x > 1000 && x < 5000 && y > 500 && y < 3500) ? 255 : 0);
            image.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
        }
    }
    return image;
}

QRect SerialScan(const VLImageRGBA32& image)
{
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    std::vector<KTRGBA32i> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        image.ReadLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
        for (int x = 0; x < kWidth; ++x)
            if (row[x].value >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right >= left ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

void Report(benchmark::State& state)
{
    state.counters["MPix/s"] =
        benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_BoundRectTiled(benchmark::State& state)
{
    const VLImageRGBA32& image = Layer(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(KTSelectionMaskHelper::GetSelectionBoundRect(image));
    Report(state);
}

void BM_BoundRectFlat(benchmark::State& state)
{
    const VLImageRGBA32& image = Layer(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(KTSelectionMaskHelper::GetSelectionBoundRect(image));
    Report(state);
}

void BM_BrightnessBorderTiled(benchmark::State& state)
{
    const VLImageRGBA32& image = Layer(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(KTSelectionMaskHelper::MakeImageBrightnessBorder(image, 250, KTRGBA32i(0u)));
    Report(state);
}

void BM_SerialScanTiled(benchmark::State& state)
{
    const VLImageRGBA32& image = Layer(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(SerialScan(image));
    Report(state);
}

// A document holding the tiled layer above as layer 1.
KTDocumentInterface* Document()
{
    static KTDocumentInterface* document = nullptr;
    if (!document) {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SuspendBlending(true, true);
        document->SetDocumentSize(QSize(kWidth, kHeight));
        document->InsertLayerWithImage("Layer", Layer(true), QPoint(), 0, 1.0, 1);
    }
    return document;
}

// The (2 radius + 1)^2 square around a point in the painted band.
void BM_AverageColor(benchmark::State& state)
{
    KTDocumentInterface* document = Document();
    const int radius = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(KTColorInfoHelper::AverageColor(document, 1, QPoint(3000, 2000), radius));
    const double side = 2.0 * radius + 1.0;
    state.counters["MPix/s"] =
        benchmark::Counter(side * side * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BoundRectTiled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundRectFlat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrightnessBorderTiled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialScanTiled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AverageColor)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
