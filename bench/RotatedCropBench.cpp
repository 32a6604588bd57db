// Applying a crop frame turned by 45 degrees to a 6000 x 4000 document of
// one or ten layers, as the crop tool's Apply does it: the frame's transform
// through ChangeCommandHelper::MakeCropCommand with smooth resampling and
// "Delete" (the cropped area dropped), pushed on an undo stack as one step
// and undone outside the timing. Beside it, in the same run and with as many
// threads, OpenCV's cv::warpAffine (bicubic) of the same layers: straight
// into the frame's size, and of the whole turned layer with the frame's
// region taken out of it afterwards (the work the crop command does).
//
//   VL_BENCH_THREADS=N rotated_crop_bench   (default 4: our global pool and
//                                            OpenCV's threads)

#include "VLBenchTemporaryFolder.h"

#include <ChangeCommandHelper.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KestUndoStack.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QGuiApplication>
#include <QThreadPool>
#include <QTransform>

#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// The frame: 4000 x 2600 about the canvas's centre, turned 45 degrees
// clockwise on screen.
constexpr int kFrameWidth = 4000;
constexpr int kFrameHeight = 2600;
constexpr double kAngle = 45.0;

// A photo-like layer: smooth ramps with noise.
VLImageRGBA32 TurnLayer()
{
    VLImageRGBA32 image(kWidth, kHeight, true);
    std::vector<KTRGBA32i> row(kWidth);
    quint32 seed = 4242;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = KTRGBA32i((x / 24 + int(seed >> 29)) & 0xFF, (y / 16 + int(seed >> 28)) & 0xFF,
                               ((x + y) / 40) & 0xFF, 255);
        }
        image.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
    }
    return image;
}

// What the crop tool hands the command for the frame: the document turned
// back by the angle, then moved so the frame's corner is the origin.
QTransform FrameTransform()
{
    const QTransform back = QTransform().rotate(-kAngle);
    const QPointF centre = back.map(QPointF(kWidth / 2.0, kHeight / 2.0));
    const QPointF origin = centre - QPointF(kFrameWidth / 2.0, kFrameHeight / 2.0);
    return back * QTransform::fromTranslate(-origin.x(), -origin.y());
}

struct TurnSetup
{
    TurnSetup()
    {
        KTDocumentFactory::InitInstance();
        layer = TurnLayer();
        pixels = cv::Mat(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            layer.ReadLine(y, 0, pixels.ptr<KTRGBA32i>(y), kWidth * int(sizeof(KTRGBA32i)));
    }
    ~TurnSetup() { KTDocumentFactory::ReleaseInstance(); }

    VLImageRGBA32 layer;
    cv::Mat pixels;
};

TurnSetup& Setup()
{
    static TurnSetup setup;
    return setup;
}

void BM_CropToolTurnedFrame(benchmark::State& state)
{
    TurnSetup& setup = Setup();
    const int layers = int(state.range(0));
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(kWidth, kHeight));
    for (int i = 0; i < layers; ++i)
        document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(i + 1), setup.layer, QPoint(), 0, 1.0, 1);
    KestUndoStack stack;
    const QTransform transform = FrameTransform();
    bool cropped = true;
    for (auto _ : state) {
        cropped = cropped && ChangeCommandHelper::MakeCropCommand(document, QStringLiteral("Crop tool"), transform,
                                                                  QSize(kFrameWidth, kFrameHeight), false, true,
                                                                  &stack, QStringLiteral("VLCropTool:crop"));
        state.PauseTiming();
        cropped = cropped && document->GetDocumentSize() == QSize(kFrameWidth, kFrameHeight) && stack.index() == 1;
        stack.undo();
        state.ResumeTiming();
    }
    if (!cropped)
        state.SkipWithError("the crop made no step of the frame's size");
    KTDocumentFactory::Instance()->Release(document);
    state.counters["Mpix/s"] = benchmark::Counter(double(kFrameWidth) * kFrameHeight * layers,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CropToolTurnedFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

cv::Mat AffineOf(const QTransform& t)
{
    return (cv::Mat_<double>(2, 3) << t.m11(), t.m21(), t.dx(), t.m12(), t.m22(), t.dy());
}

void BM_OpenCVWarpAffineIntoFrame(benchmark::State& state)
{
    TurnSetup& setup = Setup();
    const int layers = int(state.range(0));
    const cv::Mat affine = AffineOf(FrameTransform());
    cv::Mat turned;
    for (auto _ : state) {
        for (int i = 0; i < layers; ++i) {
            cv::warpAffine(setup.pixels, turned, affine, cv::Size(kFrameWidth, kFrameHeight), cv::INTER_CUBIC,
                           cv::BORDER_CONSTANT, cv::Scalar());
            benchmark::DoNotOptimize(turned.data);
        }
    }
    state.counters["Mpix/s"] = benchmark::Counter(double(kFrameWidth) * kFrameHeight * layers,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenCVWarpAffineIntoFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole layer turned into its bounding box, then the frame's region
// copied out.
void BM_OpenCVWarpAffineThenRegion(benchmark::State& state)
{
    TurnSetup& setup = Setup();
    const int layers = int(state.range(0));
    const QTransform transform = FrameTransform();
    const QRect box = transform.mapRect(QRectF(0, 0, kWidth, kHeight)).toAlignedRect();
    const cv::Mat affine = AffineOf(transform * QTransform::fromTranslate(-box.left(), -box.top()));
    const cv::Rect region(-box.left(), -box.top(), kFrameWidth, kFrameHeight);
    cv::Mat turned;
    cv::Mat cropped;
    for (auto _ : state) {
        for (int i = 0; i < layers; ++i) {
            cv::warpAffine(setup.pixels, turned, affine, cv::Size(box.width(), box.height()), cv::INTER_CUBIC,
                           cv::BORDER_CONSTANT, cv::Scalar());
            turned(region).copyTo(cropped);
            benchmark::DoNotOptimize(cropped.data);
        }
    }
    state.counters["Mpix/s"] = benchmark::Counter(double(kFrameWidth) * kFrameHeight * layers,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenCVWarpAffineThenRegion)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    const int threads = qEnvironmentVariableIntValue("VL_BENCH_THREADS");
    QThreadPool::globalInstance()->setMaxThreadCount(threads > 0 ? threads : 4);
    cv::setNumThreads(threads > 0 ? threads : 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
