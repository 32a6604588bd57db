// The ruler's Straighten on a ten-layer 6000 x 4000 document by 3.5
// degrees with smooth resampling, to the pushed step (the canvas turned and
// cropped, every layer recorded; undone outside the timing), beside OpenCV's
// warpAffine (bicubic, as the step's smooth resampling) of the same ten
// layers through the same transform into the same rectangle (the step keeps
// the pixels outside the canvas: each layer's whole turned footprint), in the
// same run and with as many threads each.
//   VL_BENCH_THREADS=N straighten_bench   (default 4: our pool and OpenCV's)

#include "ChangeCommandHelper.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KestUndoStack.h"
#include "Ruler_p.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>
#include <QThreadPool>

#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kLayers = 10;
constexpr double kDegrees = 3.5;

// A photo-like layer: smooth colour ramps with a little noise.
VLImageRGBA32 Layer()
{
    VLImageRGBA32 image(kWidth, kHeight, true);
    std::vector<KTRGBA32i> row(kWidth);
    quint32 seed = 99;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = KTRGBA32i((x / 24 + (seed >> 29)) & 0xFF, (y / 16) & 0xFF, ((x + y) / 40) & 0xFF, 255);
        }
        image.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
    }
    return image;
}

struct StraightenSetup
{
    StraightenSetup()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(kWidth, kHeight));
        layer = Layer();
        for (int i = 0; i < kLayers; ++i)
            document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(i + 1), layer, QPoint(), 0, 1.0, 1);
        crop = RulerPrivate::ComputeStraightenCrop(RulerPrivate::StraightenAngle(kDegrees), QSize(kWidth, kHeight));
        source = cv::Mat(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            layer.ReadLine(y, 0, source.ptr<KTRGBA32i>(y), kWidth * int(sizeof(KTRGBA32i)));
    }
    ~StraightenSetup()
    {
        stack.clear();
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    KTDocumentInterface* document = nullptr;
    KestUndoStack stack;
    VLImageRGBA32 layer;
    RulerPrivate::StraightenCrop crop;
    cv::Mat source;
};

StraightenSetup& Setup()
{
    static StraightenSetup setup;
    return setup;
}

void BM_Straighten(benchmark::State& state)
{
    StraightenSetup& setup = Setup();
    for (auto _ : state) {
        if (!ChangeCommandHelper::MakeCropCommand(setup.document, QStringLiteral("Straighten"), setup.crop.transform,
                                                  setup.crop.size, true, true, &setup.stack,
                                                  QStringLiteral("VLRulerTool:icon"))) {
            state.SkipWithError("the crop refused the straighten");
            break;
        }
        state.PauseTiming();
        if (setup.document->GetDocumentSize() != setup.crop.size)
            state.SkipWithError("the canvas did not turn");
        setup.stack.undo();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["MPix/s"] = benchmark::Counter(double(kWidth) * kHeight * kLayers * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Straighten)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same turn of the same ten layers with OpenCV, each into an image of
// its own (kept, as the document keeps its layers).
void BM_OpenCVWarpAffine(benchmark::State& state)
{
    StraightenSetup& setup = Setup();
    const QRectF footprint = setup.crop.transform.mapRect(QRectF(0, 0, kWidth, kHeight));
    const QTransform t = setup.crop.transform * QTransform::fromTranslate(-footprint.left(), -footprint.top());
    const cv::Mat forward = (cv::Mat_<double>(2, 3) << t.m11(), t.m21(), t.dx(), t.m12(), t.m22(), t.dy());
    const cv::Size size(int(footprint.width()), int(footprint.height()));
    std::vector<cv::Mat> turned(kLayers);
    for (auto _ : state) {
        for (cv::Mat& out : turned)
            cv::warpAffine(setup.source, out, forward, size, cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar());
        benchmark::DoNotOptimize(turned.back().data);
        state.PauseTiming();
        for (cv::Mat& out : turned)
            out.release();
        state.ResumeTiming();
    }
    state.counters["MPix/s"] = benchmark::Counter(double(kWidth) * kHeight * kLayers * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenCVWarpAffine)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The step shows the wait cursor while it works.
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    const int threads = qEnvironmentVariableIntValue("VL_BENCH_THREADS");
    QThreadPool::globalInstance()->setMaxThreadCount(threads > 0 ? threads : 4);
    cv::setNumThreads(threads > 0 ? threads : 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
