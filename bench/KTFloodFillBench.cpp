// The fills by colour beside OpenCV on the same 6000 x 4000 opaque picture
// (broad smooth shading with fine grain, as a photograph), in one run:
// - KTFloodFillHelper::FloodFill (tiled source and result, tolerance 32,
//   4-connected) beside cv::floodFill (3 channels, FLOODFILL_FIXED_RANGE,
//   the same tolerance, 4-connected, mask only; the zeroed mask counted, as
//   our fill makes its own visited map);
// - KTFloodFillHelper::ColorRangeFill beside cv::inRange on four channels;
// - the wand's own steps around the fill: the layer copied into a canvas
//   sample, the fill, the result cut to the filled area.
//
//   flood_fill_bench [benchmark options]
#include "KTFloodFillHelper.h"
#include "VLCompose.h"
#include "VLImage.h"
#include "VLParallel.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kTolerance = 32;
const QPoint kSeed(3000, 2000);

quint32 Grain(quint32 x, quint32 y)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return (h ^ (h >> 12)) % 9;
}

const VLImageRGBA32& Picture()
{
    static const VLImageRGBA32 image = [] {
        VLImageRGBA32 made(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int g = int(Grain(quint32(x), quint32(y)));
                const double s = std::sin(x / 900.0) * std::cos(y / 700.0);
                made.SetPixel(x, y,
                              KTRGBA32i(int(128 + 100 * s) + g, int(120 + 60 * std::sin((x + y) / 1500.0)) + g,
                                        int(100 + 50 * std::cos((x - y) / 1100.0)) + g, 255));
            }
        }
        return made;
    }();
    return image;
}

const cv::Mat& PictureBgra()
{
    static const cv::Mat mat = [] {
        cv::Mat made(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            Picture().ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(made.ptr(y)), kWidth * 4);
        return made;
    }();
    return mat;
}

const cv::Mat& PictureBgr()
{
    static const cv::Mat mat = [] {
        cv::Mat made;
        cv::cvtColor(PictureBgra(), made, cv::COLOR_BGRA2BGR);
        return made;
    }();
    return mat;
}

constexpr quint32 kToleranceWord = quint32(kTolerance) * 0x01010101u;

void BM_FloodFill(benchmark::State& state)
{
    const VLImageRGBA32& source = Picture();
    QRect area;
    for (auto _ : state) {
        VLImageRGBA32 result(kWidth, kHeight);
        KTFloodFillHelper::FloodFill(source, result, kSeed, kToleranceWord, 0xFF000000u, &area);
        benchmark::DoNotOptimize(result);
    }
    state.counters["area_mpx"] = double(area.width()) * area.height() / 1e6;
}
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond);

void BM_OpenCVFloodFill(benchmark::State& state)
{
    cv::Mat image = PictureBgr().clone();
    cv::Rect area;
    for (auto _ : state) {
        cv::Mat mask(kHeight + 2, kWidth + 2, CV_8U, cv::Scalar(0));
        cv::floodFill(image, mask, cv::Point(kSeed.x(), kSeed.y()), cv::Scalar(), &area,
                      cv::Scalar::all(kTolerance), cv::Scalar::all(kTolerance),
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        benchmark::DoNotOptimize(mask.data);
    }
    state.counters["area_mpx"] = double(area.width) * area.height / 1e6;
}
BENCHMARK(BM_OpenCVFloodFill)->Unit(benchmark::kMillisecond);

void BM_ColorRangeFill(benchmark::State& state)
{
    const VLImageRGBA32& source = Picture();
    for (auto _ : state) {
        VLImageRGBA32 result(kWidth, kHeight);
        QRect area;
        KTFloodFillHelper::ColorRangeFill(source, result, kSeed, kToleranceWord, 0xFF000000u, &area);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ColorRangeFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCVInRange(benchmark::State& state)
{
    const cv::Mat& image = PictureBgra();
    const cv::Vec4b s = image.at<cv::Vec4b>(kSeed.y(), kSeed.x());
    const auto lo = [](int v) { return std::max(0, v - kTolerance); };
    const auto hi = [](int v) { return std::min(255, v + kTolerance); };
    for (auto _ : state) {
        cv::Mat inside;
        cv::inRange(image, cv::Scalar(lo(s[0]), lo(s[1]), lo(s[2]), lo(s[3])),
                    cv::Scalar(hi(s[0]), hi(s[1]), hi(s[2]), hi(s[3])), inside);
        benchmark::DoNotOptimize(inside.data);
    }
}
BENCHMARK(BM_OpenCVInRange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WandSteps(benchmark::State& state)
{
    const VLImageRGBA32& layer = Picture();
    for (auto _ : state) {
        VLImageRGBA32 sample(kWidth, kHeight);
        VLImageRGBA32 result(kWidth, kHeight);
        ComposeSource(layer, layer.GetImageRect(), sample, sample.GetImageRect());
        QRect area;
        KTFloodFillHelper::FloodFill(sample, result, kSeed, kToleranceWord, 0xFF000000u, &area);
        result = result.Crop(area);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_WandSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The program's pool and OpenCV's threads as many as the processors the
    // run is pinned to (taskset -c 10-14 gives five).
    VLSizeGlobalPool();
    cv::setNumThreads(VLProcessorCount());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
