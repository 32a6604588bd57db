// The render of a gradient fill layer over a 6000 x 4000 canvas (the
// document's own render, which a gradient fill change and a velx read run:
// one flat canvas-sized image painted in bands on the global pool) beside
// QPainter filling the same gradient, with the same stops, into a QImage of
// that size, in the same run. Linear along the canvas at 30 degrees with
// three stops, circular about the centre scaled to 60 % (transparent
// beyond its radius), and the diamond's four triangles.
//
//   gradient_fill_bench [benchmark options]

#include "GradientFillLayerData.h"
#include "GradientFillRendering.h"
#include "KTFillRenderer.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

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

// The same picture straight into a QImage: the canvas filled transparent
// (the diamond: its end colour), one fill of the gradient (four clipped
// triangles for the diamond).
void BM_QPainterPeer(benchmark::State& state)
{
    const GradientFillLayerData record = Record(int(state.range(0)));
    QPainterPath canvasPath;
    canvasPath.addRect(QRectF(0, 0, kWidth, kHeight));
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(record.gradientStyle == 2 ? record.gradientStops.last().second : QColor(Qt::transparent));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (record.gradientStyle == 0) {
            QLinearGradient gradient(record.baseLine.p1(), record.baseLine.p2());
            ApplyStopsToGradient(gradient, record.gradientStops, false);
            painter.fillPath(canvasPath, gradient);
        } else if (record.gradientStyle == 1) {
            QRadialGradient gradient(record.baseLine.p1(), record.additionalValue);
            gradient.setColorAt(1, Qt::transparent);
            ApplyStopsToGradient(gradient, record.gradientStops, false);
            painter.fillPath(canvasPath, gradient);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient gradient(record.baseLine.p1(), record.baseLine.p2());
            ApplyStopsToGradient(gradient, record.gradientStops, false);
            QLineF line = record.baseLine;
            for (int side = 0; side < 4; ++side) {
                QLineF turned = line;
                turned.setAngle(line.angle() + 90);
                gradient.setFinalStop((line.p2() + turned.p2()) / 2);
                QPainterPath triangle;
                triangle.moveTo(line.p1());
                triangle.lineTo(line.p2());
                triangle.lineTo(turned.p2());
                triangle.closeSubpath();
                painter.fillPath(triangle.intersected(canvasPath), gradient);
                line = turned;
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(state.range(0) == 0 ? "linear" : state.range(0) == 1 ? "circular" : "diamond");
}

} // namespace

BENCHMARK(BM_FillLayerRender)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QPainterPeer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
