// The retouch paint functions through the real path: the painter and its
// tracer hand every dab of a stroke to the blur, dodge or brush paint
// function over a 4000 x 3000 noise document; beside them, in the same run,
// OpenCV's box blur (cv::blur) of the very pixels every blur dab reads, and
// the dodge's table applied by cv::LUT to the same dab rectangles.

#include "IBrush.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLBenchNoise.h"
#include "VLBlurPaintFunction.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushPainter.h"
#include "VLBrushTracePaintProcessor.h"
#include "VLDodgeBurn.h"
#include "VLDodgePaintFunction.h"
#include "VLImage.h"
#include "VLUID.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

constexpr int RetouchWidth = 4000;
constexpr int RetouchHeight = 3000;
constexpr int RetouchDab = 100;
constexpr int RetouchSteps = 500; // 4-px LineTo steps, one dab each

// Opaque noise: every pixel's colour from its position.
VLImageRGBA32 VLBenchNoiseImage(int width, int height)
{
    VLImageRGBA32 image(width, height);
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[std::size_t(x)] = KTRGBA32i(Noise(quint32(x), quint32(y)) | 0xFF000000u);
        image.WriteLine(y, 0, row.data(), width * int(sizeof(KTRGBA32i)));
    }
    return image;
}

QPointF RetouchPoint(int i)
{
    return QPointF(200 + 4 * i, 1500);
}

template <class PF> struct RetouchRig
{
    RetouchRig()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(RetouchWidth, RetouchHeight));
        document->InsertLayerWithImage(QStringLiteral("Background"), VLBenchNoiseImage(RetouchWidth, RetouchHeight),
                                       QPoint(0, 0), 0, 1.0, 1);
        brush = factory.CreateBrush(VLUID::BRUSH_ROUND);
        brush->SetSize(RetouchDab);
        brush->SetSpacing(4.0);
        function.SetDocument(document);
        function.SetLayerIndex(1);
        function.SetOpacity(100);
        function.SetFlow(100);
        painter.SetTraceProcessor(new VLBrushTracePaintProcessor<PF>(&function));
        painter.CalculateSmoothingParams(false, 0);
        emit painter.InternalBrush(brush);
    }
    ~RetouchRig()
    {
        painter.SetTraceProcessor(nullptr);
        factory.ReleaseBrush(brush);
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }
    void Stroke()
    {
        function.PrepareTarget();
        painter.Begin();
        painter.MoveTo(RetouchPoint(0), Tablet::TabletProperties());
        for (int i = 1; i <= RetouchSteps; ++i)
            painter.LineTo(RetouchPoint(i), Tablet::TabletProperties());
        painter.End();
        painter.WaitForFinished();
        document->RemoveAdditionalLayer(1);
    }

    KTDocumentInterface* document = nullptr;
    VLBrushFactoryImpl factory;
    IBrush* brush = nullptr;
    PF function;
    VLBrushPainter painter;
};

// The noise document's pixels as an OpenCV image (4 channels).
cv::Mat NoiseMat()
{
    const VLImageRGBA32 noise = VLBenchNoiseImage(RetouchWidth, RetouchHeight);
    cv::Mat mat(RetouchHeight, RetouchWidth, CV_8UC4);
    for (int y = 0; y < RetouchHeight; ++y)
        noise.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(mat.ptr(y)), RetouchWidth * 4);
    return mat;
}

// The dab rectangles of the stroke: one per step, the dab's box.
cv::Rect DabBox(int i, int grow)
{
    const QPointF c = RetouchPoint(i);
    return cv::Rect(int(c.x()) - RetouchDab / 2 - grow, int(c.y()) - RetouchDab / 2 - grow, RetouchDab + 2 * grow,
                    RetouchDab + 2 * grow);
}

void BM_BlurStroke(benchmark::State& state)
{
    RetouchRig<VLBlurPaintFunction> rig;
    rig.function.SetStrength(255);
    for (auto _ : state)
        rig.Stroke();
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_BlurStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerBoxBlurOfTheDabs(benchmark::State& state)
{
    const cv::Mat source = NoiseMat();
    const int reach = VLBlurPaintFunction::KernelReach(255);
    cv::Mat out;
    for (auto _ : state) {
        for (int i = 0; i <= RetouchSteps; ++i) {
            cv::blur(source(DabBox(i, reach)), out, cv::Size(2 * reach + 1, 2 * reach + 1));
            benchmark::DoNotOptimize(out.data);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_PeerBoxBlurOfTheDabs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DodgeStroke(benchmark::State& state)
{
    RetouchRig<VLDodgePaintFunction> rig;
    rig.function.SetStrength(50);
    rig.function.SetRange(1);
    for (auto _ : state)
        rig.Stroke();
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_DodgeStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerLookUpOfTheDabs(benchmark::State& state)
{
    const cv::Mat source = NoiseMat();
    const VLDodgeCorrection dodge(0.5, 1);
    cv::Mat table(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(0, i) = dodge(i);
    cv::Mat out;
    for (auto _ : state) {
        for (int i = 0; i <= RetouchSteps; ++i) {
            cv::LUT(source(DabBox(i, 0)), table, out);
            benchmark::DoNotOptimize(out.data);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * RetouchSteps);
}
BENCHMARK(BM_PeerLookUpOfTheDabs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
