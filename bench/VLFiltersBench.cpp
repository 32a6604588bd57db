// Speed of the filters over a tiled 6000 x 4000 photo-like layer.
//   filters_bench [benchmark options]
//   filters_bench --write-layer FILE   writes the layer as raw RGBA and exits
// BM_AddNoise: Add noise (gaussian, 10 %) over a copy of the layer (the
// copy shares its tiles, so the run pays for the tiles it writes, as the
// preview does). BM_CopyPass: the same copy with every tile written once
// and no noise: the memory floor.
// BM_Gaussian / BM_Box: Gaussian blur sigma 10 and Box blur radius 50
// through the jobs' processing, over a copy of the tiled layer (as layers
// are; arguments 1, x) and over a flat image (0, x); BM_CvGaussian /
// BM_CvBox: OpenCV's cv::GaussianBlur (61 taps, sigma 10) and cv::blur
// (101 x 101) on the same pixels as CV_8UC4 with the border replicated. The
// last argument is 0 for all threads, 1 for one thread (our pool and
// OpenCV's alike).
// BM_Sharpen / BM_CvSharpen: Sharpen 50 through the jobs' processing (the
// same arguments as BM_Box) beside cv::sepFilter2D with the same taps.
// BM_HighPass: the high pass of radius 10 under Overlay over a copy of the
// tiled layer; BM_GaussianCompose: its parts without the subtraction walk
// (the premultiplied Gaussian of a copy and one Overlay compose), the
// floor the high pass is measured against.
// BM_RefineSelection: refine selection with smooth 20 and feather 50 over
// a 6000 x 4000 selection mask with a ragged elliptical edge; BM_CvRefine:
// OpenCV's opening, closing (the same element) and Gaussian on the same
// mask as one 8-bit plane.
#include "KTAddNoiseProcessing.h"
#include "KTBlurProcessing.h"
#include "KTHighPassProcessing.h"
#include "VLCompose.h"
#include "VLCompositionMode.h"
#include "VLConvolution.h"
#include "VLRefineSelectionProcessing.h"
#include "VLBenchNoise.h"
#include "VLBenchThreads.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

// A sky-to-ground gradient with a little grain, every pixel opaque.
quint32 PhotoPixel(int x, int y)
{
    const int grain = int(Noise(quint32(x), quint32(y)) & 15u) - 8;
    const int r = std::clamp(40 + y * 180 / Height + grain, 0, 255);
    const int g = std::clamp(90 + x * 100 / Width + grain, 0, 255);
    const int b = std::clamp(200 - y * 150 / Height + grain, 0, 255);
    return 0xFF000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// A tiled frame of the pixels pixel(x, y) gives, rows made on the pool.
VLImageRGBA32 TiledImageOf(quint32 (*pixel)(int, int))
{
    VLImageRGBA32 image(Width, Height, true);
    std::vector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[std::size_t(y)] = y;
    QtConcurrent::blockingMap(rows, [&image, pixel](int y) {
        std::vector<KTRGBA32i> line(Width);
        for (int x = 0; x < Width; ++x)
            line[std::size_t(x)] = pixel(x, y);
        image.WriteLine(y, 0, line.data(), Width * 4);
    });
    return image;
}

const VLImageRGBA32& Photo()
{
    static const VLImageRGBA32 photo = TiledImageOf(PhotoPixel);
    return photo;
}

void BM_AddNoise(benchmark::State& state)
{
    KTAddNoiseProcessing::Params params;
    params.amount = 10;
    params.distribution = KTAddNoiseProcessing::Gaussian;
    params.seed = 1;
    for (auto _ : state) {
        VLImageRGBA32 copy = Photo();
        KTAddNoiseProcessing::Apply(copy, copy.GetImageRect(), params);
        benchmark::DoNotOptimize(copy.GetPixel(10, 10));
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CopyPass(benchmark::State& state)
{
    for (auto _ : state) {
        VLImageRGBA32 copy = Photo();
        copy.OwnTiles(copy.GetImageRect());
        benchmark::DoNotOptimize(copy.GetPixel(10, 10));
    }
}

// All threads or one, for our pool and for OpenCV.
void UseThreads(bool one)
{
    static const int all = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(one ? 1 : all);
    cv::setNumThreads(one ? 1 : all);
}

const VLImageRGBA32& FlatPhoto()
{
    static const VLImageRGBA32 flat = Photo().Clone(false);
    return flat;
}

const cv::Mat& PhotoMat()
{
    static const cv::Mat mat = [] {
        cv::Mat m(Height, Width, CV_8UC4);
        for (int y = 0; y < Height; ++y)
            Photo().ReadLine(y, 0, m.ptr<KTRGBA32i>(y), Width * 4);
        return m;
    }();
    return mat;
}

template <class Run>
void BlurBench(benchmark::State& state, const Run& run)
{
    const bool tiled = state.range(0) == 1;
    UseThreads(state.range(1) == 1);
    VLImageRGBA32 flat = FlatPhoto().Clone(false);
    for (auto _ : state) {
        if (tiled) {
            VLImageRGBA32 copy = Photo();
            run(copy);
            benchmark::DoNotOptimize(copy.GetPixel(10, 10));
        } else {
            run(flat);
            benchmark::DoNotOptimize(flat.GetPixel(10, 10));
        }
    }
    UseThreads(false);
    state.counters["MPix/s"] =
        benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Gaussian(benchmark::State& state)
{
    BlurBench(state, [](VLImageRGBA32& image) { KTGaussianBlurProcessing::Apply(image, image.GetImageRect(), 10.0); });
}

void BM_Box(benchmark::State& state)
{
    BlurBench(state, [](VLImageRGBA32& image) { KTBoxBlurProcessing::Apply(image, image.GetImageRect(), 50); });
}

void BM_Sharpen(benchmark::State& state)
{
    BlurBench(state, [](VLImageRGBA32& image) { KTSharpenProcessing::Apply(image, image.GetImageRect(), 50); });
}

void BM_CvGaussian(benchmark::State& state)
{
    UseThreads(state.range(0) == 1);
    cv::Mat out;
    for (auto _ : state) {
        cv::GaussianBlur(PhotoMat(), out, cv::Size(61, 61), 10.0, 10.0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    UseThreads(false);
}

void BM_CvBox(benchmark::State& state)
{
    UseThreads(state.range(0) == 1);
    cv::Mat out;
    for (auto _ : state) {
        cv::blur(PhotoMat(), out, cv::Size(101, 101), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    UseThreads(false);
}

// Sharpen 50's taps (-0.5, 2, -0.5 across and down), the border replicated.
void BM_CvSharpen(benchmark::State& state)
{
    UseThreads(state.range(0) == 1);
    const cv::Mat taps = (cv::Mat_<float>(1, 3) << -0.5f, 2.0f, -0.5f);
    cv::Mat out;
    for (auto _ : state) {
        cv::sepFilter2D(PhotoMat(), out, -1, taps, taps, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    UseThreads(false);
}

void BM_HighPass(benchmark::State& state)
{
    for (auto _ : state) {
        VLImageRGBA32 copy = Photo();
        KTHighPassProcessing::Apply(copy, copy.GetImageRect(), 10.0, VLCompositionMode_Overlay, 100);
        benchmark::DoNotOptimize(copy.GetPixel(10, 10));
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GaussianCompose(benchmark::State& state)
{
    const VLKernel kernel = VLBlur::CreateGaussianKernel(10.0);
    for (auto _ : state) {
        VLImageRGBA32 image = Photo();
        VLImageRGBA32 copy = Photo().Clone(true);
        VLIterativeConvolutionFast2D<VLImageRGBA32> blur(kernel, copy, copy.GetImageRect());
        blur.SetPremultiply(true);
        blur.Run(nullptr, {});
        Compose(copy, QRect(), VLCompositionMode_Overlay, image, QRect(), 1.0, false);
        benchmark::DoNotOptimize(image.GetPixel(10, 10));
    }
}

// A selection: an ellipse over most of the frame with a ragged edge and a
// soft band of half-selected pixels.
quint32 SelectionPixel(int x, int y)
{
    const double ex = (x - Width / 2.0) / (Width * 0.42), ey = (y - Height / 2.0) / (Height * 0.42);
    const double d = ex * ex + ey * ey + double(Noise(quint32(x), quint32(y)) & 63u) / 2000.0;
    return (d < 0.95 ? 255u : (d < 1.0 ? 128u : 0u)) << 24;
}

const VLImageRGBA32& SelectionMask()
{
    static const VLImageRGBA32 mask = TiledImageOf(SelectionPixel);
    return mask;
}

void BM_RefineSelection(benchmark::State& state)
{
    VLRefineSelectionProcessing::Params params;
    params.smooth = 20;
    params.feather = 50;
    const QRect canvas(0, 0, Width, Height);
    for (auto _ : state) {
        VLImageRGBA32 refined = VLRefineSelectionProcessing::Apply(SelectionMask(), canvas, params);
        benchmark::DoNotOptimize(refined.GetPixel(10, 10));
    }
}

void BM_CvRefine(benchmark::State& state)
{
    static const cv::Mat plane = [] {
        cv::Mat m(Height, Width, CV_8U);
        std::vector<KTRGBA32i> line(Width);
        for (int y = 0; y < Height; ++y) {
            SelectionMask().ReadLine(y, 0, line.data(), Width * 4);
            for (int x = 0; x < Width; ++x)
                m.at<uchar>(y, x) = uchar(line[std::size_t(x)].a());
        }
        return m;
    }();
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(21, 21));
    cv::Mat out;
    for (auto _ : state) {
        cv::morphologyEx(plane, out, cv::MORPH_OPEN, element);
        cv::morphologyEx(out, out, cv::MORPH_CLOSE, element);
        cv::GaussianBlur(out, out, cv::Size(101, 101), 50 / 3.0, 50 / 3.0, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
}

int WriteLayer(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    std::vector<KTRGBA32i> line(Width);
    std::vector<unsigned char> bytes(std::size_t(Width) * 4);
    for (int y = 0; y < Height; ++y) {
        Photo().ReadLine(y, 0, line.data(), Width * 4);
        for (int x = 0; x < Width; ++x) {
            const KTRGBA32i p = line[std::size_t(x)];
            unsigned char* o = &bytes[std::size_t(x) * 4];
            o[0] = uchar(p.r());
            o[1] = uchar(p.g());
            o[2] = uchar(p.b());
            o[3] = uchar(p.a());
        }
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    return 0;
}

} // namespace

BENCHMARK(BM_AddNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPass)->Unit(benchmark::kMillisecond)->UseRealTime();
// (tiled, one thread)
BENCHMARK(BM_Gaussian)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvGaussian)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvSharpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianCompose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefineSelection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvRefine)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-layer") == 0)
        return WriteLayer(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    UseBenchThreads();
    printf("Threads in the pool: %d\n", QThreadPool::globalInstance()->maxThreadCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
