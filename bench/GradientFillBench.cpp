// The render of a gradient fill layer over a 6000 x 4000 canvas (the
// document's own render, which a gradient fill change and a velx read run:
// one flat canvas-sized image, its plain fills in bands on the global pool)
// beside QPainter filling the same gradient, with the same stops, into a
// QImage of that size in one fill, in the same run. Linear along the canvas
// at 30 degrees with three stops, circular about the centre scaled to 60 %
// (transparent beyond its radius), and the diamond's four triangles.
//
//   gradient_fill_bench [benchmark options]

#include "GradientFillLayerData.h"
#include "GradientFillRendering.h"
#include "KTFillRenderer.h"
#include "VLGradientFillReference.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

GradientFillLayerData Record(int style)
{
    GradientFillLayerData record;
    record.gradientStops = {{0.0, QColor(255, 0, 0)}, {0.5, QColor(255, 255, 0, 200)}, {1.0, QColor(0, 0, 255)}};
    record.gradientStyle = style;
    record.gradientAngle = 30;
    const QRectF canvas(0, 0, kWidth, kHeight);
    const QPointF centre(kWidth / 2, kHeight / 2);
    switch (style) {
    case 0:
        record.baseLine = GradientBaseLine(canvas, record.gradientAngle, 1.0);
        break;
    case 1:
        record.gradientScale = 60;
        record.baseLine = QLineF(centre, QPointF());
        record.additionalValue = int(std::sqrt(double(kWidth) * kWidth + double(kHeight) * kHeight) * 0.005 * 60);
        break;
    default:
        record.baseLine = GradientBaseLine(canvas, record.gradientAngle, 1.0);
        record.baseLine.setP1(centre);
        break;
    }
    return record;
}

void BM_FillLayerRender(benchmark::State& state)
{
    const GradientFillLayerData record = Record(int(state.range(0)));
    for (auto _ : state) {
        VLImageRGBA32 image = KTFillRenderer::RenderGradient(QSize(kWidth, kHeight), record);
        benchmark::DoNotOptimize(image.Bits());
    }
    state.SetLabel(state.range(0) == 0 ? "linear" : state.range(0) == 1 ? "circular" : "diamond");
}

// The same picture straight into a QImage: one QPainter, one fill of the
// whole canvas (the diamond: its four triangles over its end colour).
void BM_QPainterPeer(benchmark::State& state)
{
    const GradientFillLayerData record = Record(int(state.range(0)));
    for (auto _ : state) {
        QImage image = PaintGradientFillReference(QSize(kWidth, kHeight), record);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(state.range(0) == 0 ? "linear" : state.range(0) == 1 ? "circular" : "diamond");
}

} // namespace

BENCHMARK(BM_FillLayerRender)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QPainterPeer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
