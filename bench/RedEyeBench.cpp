// Red-eye reduction over a whole 24-megapixel layer (6000 x 4000, tiled as
// the document keeps it) beside the same rule written with OpenCV
// arithmetic on the same pixels (cv::split, cv::addWeighted, cv::compare,
// a masked copy, cv::merge): q = R / (G + B / 2) above the level sets R to
// G + floor(B / 2). Ours works on a copy that shares the layer's tiles, as
// the tool does, so the copies of the tiles it writes are in the figure.

#include "VLBenchNoise.h"
#include "VLRedEyeReduction.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <QThread>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Skin-like noise with red disks every 500 pixels.
quint32 RedEyePixel(int x, int y)
{
    const quint32 n = Noise(quint32(x), quint32(y));
    const int dx = x % 500 - 250, dy = y % 500 - 250;
    if (dx * dx + dy * dy < 60 * 60)
        return 0xFF000000u | quint32(170 + (n & 0x3F)) << 16 | quint32(20 + ((n >> 8) & 0x1F)) << 8 |
               quint32(25 + ((n >> 16) & 0x1F));
    return 0xFF000000u | quint32(180 + (n & 0x1F)) << 16 | quint32(130 + ((n >> 8) & 0x1F)) << 8 |
           quint32(100 + ((n >> 16) & 0x1F));
}

const VLImageRGBA32& Layer()
{
    static const VLImageRGBA32 layer = [] {
        VLImageRGBA32 image(kWidth, kHeight, true);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth;) {
                int run = 0;
                KTRGBA32i* pixels = image.RowForWrite(x, y, &run);
                for (int i = 0; i < run; ++i)
                    pixels[i] = KTRGBA32i(RedEyePixel(x + i, y));
                x += run;
            }
        return image;
    }();
    return layer;
}

void OurRedEye(benchmark::State& state)
{
    const VLImageRGBA32& layer = Layer();
    const int tasks = int(state.range(0));
    for (auto _ : state) {
        VLImageRGBA32 working = layer;
        VLRedEyeReduce(working, working.GetImageRect(), 1.0, {}, nullptr, tasks);
        int run = 0;
        benchmark::DoNotOptimize(working.ConstRow(0, 0, &run));
    }
    state.SetLabel(tasks > 0 ? "tasks " + std::to_string(tasks) : "tasks: cores - 1");
}

void OpenCVRedEye(benchmark::State& state)
{
    cv::setNumThreads(int(state.range(0)) > 0 ? int(state.range(0)) : QThread::idealThreadCount() - 1);
    cv::Mat bgra(kHeight, kWidth, CV_8UC4);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = bgra.ptr<quint32>(y);
        for (int x = 0; x < kWidth; ++x)
            row[x] = RedEyePixel(x, y);
    }
    std::vector<cv::Mat> planes;
    cv::Mat b, g, r, a, sum, redness, hit, corrected, out;
    for (auto _ : state) {
        cv::split(bgra, planes);
        planes[0].convertTo(b, CV_64F);
        planes[1].convertTo(g, CV_64F);
        planes[2].convertTo(r, CV_64F);
        cv::addWeighted(b, 0.5, g, 1.0, 0.0, sum);
        cv::divide(r, sum, redness);
        cv::compare(redness, 1.0, hit, cv::CMP_GT);
        // G + floor(B / 2), saturated to a byte.
        cv::Mat half;
        planes[0].convertTo(half, CV_8U, 0.5, -0.25);
        cv::add(planes[1], half, corrected);
        corrected.copyTo(planes[2], hit);
        cv::merge(planes, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetLabel(int(state.range(0)) > 0 ? "threads " + std::to_string(state.range(0)) : "threads: cores - 1");
}

} // namespace

BENCHMARK(OurRedEye)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVRedEye)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
