// One quick-selection dab on a 6000 x 4000 opaque picture beside OpenCV
// alone on the same block, in one run:
// - a 100-pixel brush (grab-cut road): the whole dab (footprint, growing,
//   labels, refinement) beside cv::grabCut with one iteration, initialised
//   from the same prepared mask, on the dab's block;
// - the outline rebuilt after that dab (the chunks it met, the polygons);
// - a 1100-pixel brush (its block passes 1,000,000 pixels: the guided
//   filter's road) beside
//   cv::ximgproc::guidedFilter on the same block.
//
//   quick_selection_bench [benchmark options]
#include "VLQuickSelectionSegmentation.h"

#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Built on first use and then shared, so the engine and OpenCV read the same pixels.
const cv::Mat& Picture()
{
    static const cv::Mat picture = [] {
        cv::Mat made(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = made.ptr<cv::Vec4b>(y);
            for (int x = 0; x < kWidth; ++x) {
                // Hashing the coordinates and keeping the top 5 bits gives noise of 0..31 that is
                // the same in every run, with no generator state.
                const quint32 h = (quint32(x) * 0x9E3779B1u ^ quint32(y) * 0x85EBCA77u) >> 27;
                const double s = std::sin(x / 300.0) * std::cos(y / 250.0);
                row[x] = cv::Vec4b(uchar(100 + 50 * std::cos((x - y) / 400.0) + h),
                                   uchar(120 + 60 * std::sin((x + y) / 500.0) + h), uchar(128 + 100 * s + h), 255);
            }
        }
        return made;
    }();
    return picture;
}

// A hard-edged black disc on a transparent square. The fill must come first, since a new QImage's
// pixels are uninitialised.
QImage Tip(int diameter)
{
    QImage tip(diameter, diameter, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    QPainter painter(&tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    return tip;
}

// The centre of pixel (3000, 2000). Even the 1100-pixel tip, reaching 550 pixels each way, stays
// well inside the picture, and one shared point keeps the blocks comparable.
const QPointF kAt(3000.5, 2000.5);

void BM_QuickSelectionDab100(benchmark::State& state)
{
    const QImage tip = Tip(100);
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(Picture(), QPoint(0, 0));
    for (auto _ : state) {
        state.PauseTiming();
        // Every dab has to start from cleared labels, or later iterations would work on the
        // previous one's selection. Clearing 24 million labels is kept out of the timing.
        engine.ResetLabels(QSize(kWidth, kHeight));
        state.ResumeTiming();
        engine.ProcessDab(kAt, tip, 15, false);
    }
    const QRect block = engine.GetChangedRect();
    state.counters["block_px"] = double(block.width()) * block.height();
}
BENCHMARK(BM_QuickSelectionDab100)->Unit(benchmark::kMillisecond);

void BM_OpenCVGrabCutOnTheBlock(benchmark::State& state)
{
    // The block and the mask the dab hands to grab-cut.
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(Picture(), QPoint(0, 0));
    engine.ResetLabels(QSize(kWidth, kHeight));
    // An untimed dab that supplies the block and the labels for the peer.
    engine.ProcessDab(kAt, Tip(100), 15, false);
    const QRect block = engine.GetChangedRect();  // the dab's own block
    const cv::Rect r(block.x(), block.y(), block.width(), block.height());
    cv::Mat image;
    cv::cvtColor(Picture()(r), image, cv::COLOR_BGRA2BGR);
    // A clone, so that the change below leaves the engine's labels alone.
    cv::Mat prepared = engine.Labels()(r).clone();
    // To grab-cut 0 means certain background, which it never alters; 2 means probable background,
    // which it may turn into foreground. Without this step the unlabelled pixels would stay fixed.
    prepared.setTo(2, prepared == 0);
    for (auto _ : state) {
        // grabCut writes its result into the mask, so each iteration needs a fresh copy; the
        // copying is timed too. The empty models are likewise new each time, as the mask
        // initialises them.
        cv::Mat mask = prepared.clone();
        cv::Mat background, foreground;
        cv::grabCut(image, mask, cv::Rect(), background, foreground, 1, cv::GC_INIT_WITH_MASK);
        benchmark::DoNotOptimize(mask.data);
    }
    state.counters["block_px"] = double(r.width) * r.height;
}
BENCHMARK(BM_OpenCVGrabCutOnTheBlock)->Unit(benchmark::kMillisecond);

void BM_OutlineAfterTheDab(benchmark::State& state)
{
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(Picture(), QPoint(0, 0));
    engine.ResetLabels(QSize(kWidth, kHeight));
    // Done once ahead of the loop, so that only building the path is timed.
    engine.ProcessDab(kAt, Tip(100), 15, false);
    for (auto _ : state) {
        const QPainterPath path = engine.BuildOutlinePath();
        benchmark::DoNotOptimize(path.elementCount());
    }
}
BENCHMARK(BM_OutlineAfterTheDab)->Unit(benchmark::kMillisecond);

// A 1100 x 1100 tip spans 1,210,000 pixels, past the 1,000,000 at which the guided filter takes
// over; the 100-pixel tip spans 10,000.
void BM_QuickSelectionDab1100(benchmark::State& state)
{
    const QImage tip = Tip(1100);
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(Picture(), QPoint(0, 0));
    bool guided = false;
    for (auto _ : state) {
        state.PauseTiming();
        engine.ResetLabels(QSize(kWidth, kHeight));
        state.ResumeTiming();
        engine.ProcessDab(kAt, tip, 15, false);
        guided = engine.LastUsedGuidedFilter();
    }
    const QRect block = engine.GetChangedRect();
    state.counters["block_px"] = double(block.width()) * block.height();
    // Reported as 1 or 0, so the output shows which road the last dab took and whether the guided
    // filter is the right peer.
    state.counters["guided"] = guided;
}
BENCHMARK(BM_QuickSelectionDab1100)->Unit(benchmark::kMillisecond);

void BM_OpenCVGuidedFilterOnTheBlock(benchmark::State& state)
{
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(Picture(), QPoint(0, 0));
    engine.ResetLabels(QSize(kWidth, kHeight));
    engine.ProcessDab(kAt, Tip(1100), 15, false);
    const QRect block = engine.GetChangedRect();
    const cv::Rect r(block.x(), block.y(), block.width(), block.height());
    cv::Mat guide, source;
    cv::cvtColor(Picture()(r), guide, cv::COLOR_BGRA2BGR);
    // Foreground labels are odd: 1 and 3 give 1, 0 and 2 give 0. The filter's source is thus a
    // float plane of 0.0 and 1.0.
    cv::Mat foregroundBits = engine.Labels()(r) & 1;
    foregroundBits.convertTo(source, CV_32F);
    for (auto _ : state) {
        cv::Mat filtered;
        // Radius 8, and an epsilon weighed against the variance of the guide's 0..255 values: 200
        // corresponds to a deviation of about 14 levels. The -1 keeps the source's depth.
        cv::ximgproc::guidedFilter(guide, source, filtered, 8, 200.0, -1);
        benchmark::DoNotOptimize(filtered.data);
    }
    state.counters["block_px"] = double(r.width) * r.height;
}
BENCHMARK(BM_OpenCVGuidedFilterOnTheBlock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
