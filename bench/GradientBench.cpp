// One rendering of the gradient tool into a technical layer fitted to a
// 6000 x 4000 canvas, linear and diamond, beside QPainter filling the same
// gradient into a QImage of that size on one thread (the drawing's floor),
// in the same run. "Render" is the drawing alone, "RenderAndMerge" the whole
// rendering as a node move runs it (drawing, opacity, merge over the layer
// for display, recomposition).
//
//   VL_BENCH_THREADS=N gradient_bench    the global pool's threads (default 4)

#include "GradientRendering.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

VLGradient Ramp()
{
    return FromGradientStops({{0.0, QColor(255, 0, 0)}, {0.5, QColor(255, 255, 0)}, {1.0, QColor(0, 0, 255)}});
}

GradientRendering::ProcessingData Data(KTDocumentInterface* document, int type)
{
    GradientRendering::ProcessingData data;
    data.document = document;
    data.layerIndex = 1;
    data.type = type;
    data.gradient = Ramp();
    data.start = type == 2 ? QPointF(kWidth / 2.0, kHeight / 2.0) : QPointF(300, 200);
    data.end = type == 2 ? QPointF(kWidth / 2.0 + 1500, kHeight / 2.0 + 700) : QPointF(5700, 3800);
    return data;
}

struct Canvas
{
    Canvas()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(kWidth, kHeight));
        VLImageRGBA32 layer(kWidth, kHeight);
        layer.Fill(KTRGBA32i(0xFF808080u));
        document->InsertLayerWithImage(QStringLiteral("Background"), layer, QPoint(0, 0), 0, 1.0, 1);
        document->RequestAdditionalLayer(1, true);
    }
    // The factory keeps the document to the end of the run.
    KTDocumentInterface* document = nullptr;
};

Canvas& Shared()
{
    static Canvas canvas;
    return canvas;
}

void BM_GradientRender(benchmark::State& state)
{
    KTDocumentInterface* document = Shared().document;
    const GradientRendering::ProcessingData data = Data(document, int(state.range(0)));
    const QRect canvas(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        document->LockAdditionalLayerForWrite(1);
        VLImageRGBA32* image = document->GetAdditionalLayerImage(1);
        if (data.type == 2) {
            GradientRendering::DrawDiamondInto(*image, QPoint(0, 0), data, canvas);
        } else {
            QLinearGradient gradient(data.start, data.end);
            GradientRendering::SetGradientStops(&gradient, ToGradientStops(data.gradient), 1, 0, false);
            GradientRendering::FillArea(*image, canvas, QBrush(gradient), QPoint(0, 0));
        }
        document->UnlockAdditionalLayer(1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_GradientRender)->Arg(0)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientRenderAndMerge(benchmark::State& state)
{
    KTDocumentInterface* document = Shared().document;
    const GradientRendering::ProcessingData data = Data(document, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GradientRendering::Process(data));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_GradientRenderAndMerge)->Arg(0)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: QPainter filling a QImage of the canvas's size, one thread; the
// diamond as the four triangles of its square, each with its own linear
// gradient from the centre to the middle of its outer edge.
void BM_QPainterFloor(benchmark::State& state)
{
    const GradientRendering::ProcessingData data = Data(nullptr, int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (data.type == 2) {
            painter.fillRect(image.rect(), Qt::transparent);
            painter.setRenderHint(QPainter::Antialiasing, true);
            QLineF line(data.start, data.end);
            for (int k = 0; k < 4; ++k) {
                QLineF turned = line;
                turned.setAngle(line.angle() + 90);
                QLinearGradient gradient(data.start, (line.p2() + turned.p2()) / 2);
                GradientRendering::SetGradientStops(&gradient, ToGradientStops(data.gradient), 1, 0, false);
                QPainterPath triangle;
                triangle.moveTo(data.start);
                triangle.lineTo(line.p2());
                triangle.lineTo(turned.p2());
                triangle.closeSubpath();
                painter.fillPath(triangle, QBrush(gradient));
                line = turned;
            }
        } else {
            QLinearGradient gradient(data.start, data.end);
            GradientRendering::SetGradientStops(&gradient, ToGradientStops(data.gradient), 1, 0, false);
            painter.fillRect(image.rect(), QBrush(gradient));
        }
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_QPainterFloor)->Arg(0)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    QThreadPool::globalInstance()->setMaxThreadCount(qEnvironmentVariableIntValue("VL_BENCH_THREADS") > 0
                                                         ? qEnvironmentVariableIntValue("VL_BENCH_THREADS")
                                                         : 4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
