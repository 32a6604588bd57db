// A paint bucket click that fills about half of a 6000 x 4000 photograph
// (a smooth sky over the left half, grain within the tolerance; a darker
// ground on the right), antialiased, source-over at full opacity, beside the
// same steps written with OpenCV in the same run:
// - VLFillCanRun: the canvas sample, the 4-connected flood fill at
//   tolerance 32, the 5 x 5 alpha kernel over the region's box, the brush
//   painted into the coverage, the blend onto a copy of the layer under the
//   box (the undo and redo images of the command);
// - OpenCV: cv::floodFill with a mask (fixed range, 4-connected, mask
//   only), cv::filter2D of the kernel over the region's box, and the colour
//   blended through that alpha onto a copy of the box (cv::blendLinear).
//
// And Edit > Clean up alpha of a 6000 x 4000 layer (one pool task per tile,
// in place on tiles the layer owns) beside cv::insertChannel of a 255 plane
// into a four-channel image of that size, in place.
//
//   fill_can_bench [benchmark options]
#include "KTFillTool.h"
#include "VLFillCanPixels.h"
#include "VLCompositionMode.h"
#include "VLImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kTolerance = 32;
const QPoint kSeed(1000, 2000);

quint32 Grain(quint32 x, quint32 y)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return (h ^ (h >> 12)) % 9;
}

// The sky's border wanders, so the region is ragged like a real one.
bool IsSky(int x, int y)
{
    return x < kWidth / 2 + int(300 * std::sin(y / 400.0));
}

const VLImageRGBA32& Picture()
{
    static const VLImageRGBA32 image = [] {
        VLImageRGBA32 made(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int g = int(Grain(quint32(x), quint32(y)));
                made.SetPixel(x, y,
                              IsSky(x, y) ? KTRGBA32i(120 + g + y / 400, 160 + g, 220 - g, 255)
                                          : KTRGBA32i(60 + 3 * g, 90 + (x % 13) * 5, 40 + g, 255));
            }
        return made;
    }();
    return image;
}

const cv::Mat& PictureBgr()
{
    static const cv::Mat mat = [] {
        cv::Mat bgra(kHeight, kWidth, CV_8UC4), made;
        for (int y = 0; y < kHeight; ++y)
            Picture().ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(bgra.ptr(y)), kWidth * 4);
        cv::cvtColor(bgra, made, cv::COLOR_BGRA2BGR);
        return made;
    }();
    return mat;
}

void BM_FillCanClick(benchmark::State& state)
{
    VLFillCanRequest request;
    request.canvas = QSize(kWidth, kHeight);
    request.seed = kSeed;
    request.tolerance = VLFillCanTolerance(kTolerance, false, false);
    request.contiguous = true;
    request.antialiasing = true;
    request.sampled = Picture();
    request.sampledRect = QRect(0, 0, kWidth, kHeight);
    request.brush = QBrush(QColor(0, 200, 60));
    request.operation = VLCompositionMode_SourceOver;
    request.target = Picture();
    request.targetRect = QRect(0, 0, kWidth, kHeight);
    qint64 filled = 0;
    for (auto _ : state) {
        VLFillCanResult result = VLFillCanRun(request);
        filled = qint64(result.redoGeometry.width()) * result.redoGeometry.height();
        benchmark::DoNotOptimize(result.redoImage);
    }
    state.counters["box_mpix"] = double(filled) / 1e6;
}

void BM_OpenCVFillSteps(benchmark::State& state)
{
    const cv::Mat& picture = PictureBgr();
    const cv::Mat kernel = (cv::Mat_<float>(5, 5) << 1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12, 4, 1, 1, 4, 4, 4, 1, 1, 1,
                            1, 1, 1) / 60.0f;
    for (auto _ : state) {
        cv::Mat mask(kHeight + 2, kWidth + 2, CV_8U, cv::Scalar(0));
        cv::Rect box;
        cv::floodFill(picture, mask, cv::Point(kSeed.x(), kSeed.y()), cv::Scalar(), &box,
                      cv::Scalar::all(kTolerance), cv::Scalar::all(kTolerance),
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        cv::Mat region = mask(box + cv::Point(1, 1));
        cv::Mat alpha;
        cv::filter2D(region, alpha, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        alpha /= 255.0f;
        cv::Mat inverse = 1.0f - alpha;
        cv::Mat under = picture(box).clone();
        cv::Mat colour(box.size(), CV_8UC3, cv::Scalar(60, 200, 0));
        cv::Mat blended;
        cv::blendLinear(colour, under, alpha, inverse, blended);
        benchmark::DoNotOptimize(blended.data);
    }
}

void BM_CleanUpAlpha(benchmark::State& state)
{
    VLImageRGBA32 layer = Picture();
    KTFillTool::MakeOpaque(layer);
    for (auto _ : state) {
        KTFillTool::MakeOpaque(layer);
        benchmark::ClobberMemory();
    }
}

void BM_OpenCVInsertChannel(benchmark::State& state)
{
    cv::Mat bgra(kHeight, kWidth, CV_8UC4, cv::Scalar(10, 20, 30, 0));
    const cv::Mat opaque(kHeight, kWidth, CV_8U, cv::Scalar(255));
    for (auto _ : state) {
        cv::insertChannel(opaque, bgra, 3);
        benchmark::DoNotOptimize(bgra.data);
    }
}

} // namespace

BENCHMARK(BM_CleanUpAlpha)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVInsertChannel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillCanClick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVFillSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
