// The selection tools' background build beside OpenCV on the same mask, in
// one run, the program's pool and OpenCV's threads both sized to the
// processors the run is pinned to (taskset -c 10-14 gives five):
// - a 5800 x 3800 rectangle feathered by 50 on a 6000 x 4000 canvas (the
//   fill and three rounds of row and column box blurs) beside three rounds
//   of cv::blur with a 101 kernel and a zero border on a one-channel 8-bit
//   mask of the canvas;
// - a polygon lasso of 2,000 corners without feather beside cv::fillPoly
//   with anti-aliasing on the same mask (a hand-drawn loop and a star of
//   1,000 spikes; cv::fillPoly itself runs on one thread).
//
//   selection_mask_bench [benchmark options]
#include "VLImage.h"
#include "VLParallel.h"
#include "VLUserInteractionSelectionTool.h"

#include <QApplication>
#include <QPolygonF>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFeather = 50;
constexpr int kCorners = 2000;

class BenchSelectionTool : public VLUserInteractionSelectionTool
{
public:
    BenchSelectionTool() : VLUserInteractionSelectionTool("{bench-selection}", "Bench Selection", "Bench", 1) {}
    int GetToolBoxPosition() const override { return -1; }
};

// 2,000 corners over most of the canvas: a hand-drawn loop (a wobbling
// ellipse, two edges on most rows) or a star of 1,000 spikes (hundreds of
// edges on a row near the top and bottom).
const std::vector<cv::Point>& Corners(bool star)
{
    static const auto make = [](bool spiky) {
        std::vector<cv::Point> points;
        for (int i = 0; i < kCorners; ++i) {
            const double angle = 2 * 3.14159265358979323846 * i / kCorners;
            const double radius = spiky ? (i % 2 ? 1900.0 : 1500.0) + 80.0 * std::sin(i * 0.37)
                                        : 1700.0 + 150.0 * std::sin(7 * angle) + 3.0 * std::sin(i * 0.9);
            points.emplace_back(int(3000 + radius * 1.4 * std::cos(angle)), int(2000 + radius * std::sin(angle)));
        }
        return points;
    };
    static const std::vector<cv::Point> loop = make(false);
    static const std::vector<cv::Point> spikes = make(true);
    return star ? spikes : loop;
}

void RunBuild(benchmark::State& state, const QPainterPath& path, int feather)
{
    BenchSelectionTool tool;
    QRect placement;
    std::atomic<int> cancel{0};
    VLUserInteractionSelectionTool::ProcessingData data;
    data.path = path;
    data.feather = feather;
    data.size = QSize(kWidth, kHeight);
    data.placement = &placement;
    data.cancel = &cancel;
    for (auto _ : state) {
        VLImageRGBA32 mask = tool.BuildSelectionMask(data);
        benchmark::DoNotOptimize(mask.ConstBits());
    }
    state.counters["pixels"] = double(placement.width()) * placement.height();
}

void BM_FeatheredRectangle(benchmark::State& state)
{
    QPainterPath path;
    path.addRect(QRectF(100, 100, 5800, 3800));
    RunBuild(state, path, kFeather);
}

void BM_OpenCVThreeBlurs(benchmark::State& state)
{
    cv::setNumThreads(VLProcessorCount());
    cv::Mat mask(kHeight, kWidth, CV_8U, cv::Scalar(0));
    mask(cv::Rect(100, 100, 5800, 3800)).setTo(255);
    cv::Mat a, b;
    for (auto _ : state) {
        cv::blur(mask, a, cv::Size(2 * kFeather + 1, 2 * kFeather + 1), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        cv::blur(a, b, cv::Size(2 * kFeather + 1, 2 * kFeather + 1), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        cv::blur(b, a, cv::Size(2 * kFeather + 1, 2 * kFeather + 1), cv::Point(-1, -1), cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(a.data);
    }
}

void BM_PolygonLasso(benchmark::State& state)
{
    QPolygonF polygon;
    for (const cv::Point& corner : Corners(state.range(0) != 0))
        polygon << QPointF(corner.x, corner.y);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    RunBuild(state, path, 0);
}

void BM_OpenCVFillPoly(benchmark::State& state)
{
    cv::setNumThreads(VLProcessorCount());
    cv::Mat mask(kHeight, kWidth, CV_8U);
    const std::vector<std::vector<cv::Point>> polygons{Corners(state.range(0) != 0)};
    for (auto _ : state) {
        mask.setTo(0);
        cv::fillPoly(mask, polygons, cv::Scalar(255), cv::LINE_AA);
        benchmark::DoNotOptimize(mask.data);
    }
}

} // namespace

BENCHMARK(BM_FeatheredRectangle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCVThreeBlurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Argument 0: the hand-drawn loop, 1: the star.
BENCHMARK(BM_PolygonLasso)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCVFillPoly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // The tool's cursors are pixmaps.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VLSizeGlobalPool();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
