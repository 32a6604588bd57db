// The colour picker's 7 x 7 average, the work of one pointer move: the mean
// of the opaque pixels of the square around a point of a tiled 6000 x 4000
// layer (KTColorInfoHelper::AverageColor with radius 3), at points walking
// across tile borders, beside cv::mean of the same 7 x 7 region of the same
// pixels held as one OpenCV matrix, in the same run.
//   picker_average_bench

#include "KTColorInfoHelper.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <QCoreApplication>

#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct PickerSetup
{
    PickerSetup()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(kWidth, kHeight));
        VLImageRGBA32 image(kWidth, kHeight, true);
        std::vector<KTRGBA32i> row(kWidth);
        pixels = cv::Mat(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[x] = KTRGBA32i((x * 7) & 0xFF, (y * 3) & 0xFF, (x + y) & 0xFF, 255);
            image.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
            std::copy(row.begin(), row.end(), pixels.ptr<KTRGBA32i>(y));
        }
        document->InsertLayerWithImage(QStringLiteral("Photo"), image, QPoint(), 0, 1.0, 1);
    }
    ~PickerSetup()
    {
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }
    // Points on a diagonal walk, a quarter of them on a tile's corner.
    static QPoint At(int step) { return QPoint(64 + (step * 37) % 5800, 64 + (step * 29) % 3800); }

    KTDocumentInterface* document = nullptr;
    cv::Mat pixels;
};

PickerSetup& Setup()
{
    static PickerSetup setup;
    return setup;
}

void BM_PickerAverage7x7(benchmark::State& state)
{
    PickerSetup& setup = Setup();
    int step = 0;
    for (auto _ : state) {
        const QColor colour = KTColorInfoHelper::AverageColor(setup.document, 1, PickerSetup::At(step++), 3);
        benchmark::DoNotOptimize(colour);
    }
}
BENCHMARK(BM_PickerAverage7x7);

void BM_OpenCVMean7x7(benchmark::State& state)
{
    PickerSetup& setup = Setup();
    int step = 0;
    for (auto _ : state) {
        const QPoint at = PickerSetup::At(step++);
        const cv::Scalar mean = cv::mean(setup.pixels(cv::Rect(at.x() - 3, at.y() - 3, 7, 7)));
        benchmark::DoNotOptimize(mean);
    }
}
BENCHMARK(BM_OpenCVMean7x7);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
