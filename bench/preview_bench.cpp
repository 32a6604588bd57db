// The live preview of the tone widgets (dialog mode) on a tiled 6000 x 4000
// photo-like layer, on the GUI thread's event loop as in the program, beside
// the bare engine time of the same transformation and cv::LUT with the same
// table on the same pixels (flat), in one run:
//   BM_Bare<T>        the processing template over a copy of the layer
//   BM_Lut<T>         cv::LUT of a 4-channel matrix with the same table
//   BM_OneChange<T>   one change of the spin box until ImageReady (the
//                     50 ms pause included)
//   BM_Burst<T>       a change every 20 ms for two seconds; the time from
//                     the last change to ImageReady; "runs" counts the jobs started per burst,
//                     "inflight" the most at one time
#include <KTBrightnessContrastWidget.h>
#include <KTThresholdWidget.h>
#include <KTToneTransformations.h>
#include <VLSpinBox.h>

#include "VLBenchNoise.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtConcurrentMap>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <atomic>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

const VLImageRGBA32& PreviewPhoto()
{
    static VLImageRGBA32 photo = [] {
        VLImageRGBA32 image(Width, Height, true);
        std::vector<int> rows(Height);
        for (int y = 0; y < Height; ++y)
            rows[std::size_t(y)] = y;
        QtConcurrent::blockingMap(rows, [&image](int y) {
            std::vector<KTRGBA32i> line(Width);
            for (int x = 0; x < Width; ++x) {
                const int grain = int(Noise(quint32(x), quint32(y)) & 15u) - 8;
                line[std::size_t(x)] = KTRGBA32i(std::clamp(40 + y * 180 / Height + grain, 0, 255),
                                                 std::clamp(90 + x * 100 / Width + grain, 0, 255),
                                                 std::clamp(200 - y * 150 / Height + grain, 0, 255));
            }
            image.WriteLine(y, 0, line.data(), Width * 4);
        });
        return image;
    }();
    return photo;
}

struct BrightnessKind
{
    using Widget = KTBrightnessContrastWidget;
    static KTBrightnessContrastTransformation Make(int v) { return KTBrightnessContrastTransformation(v % 100, 20); }
    static const char* Spin() { return "m_pBrightnessSpin"; }
    static int Value(int i) { return i % 100 - 50; }
};

struct ThresholdKind
{
    using Widget = KTThresholdWidget;
    static KTThresholdRGB32 Make(int v) { return KTThresholdRGB32(v % 250 + 1); }
    static const char* Spin() { return "m_pThresholdLevel"; }
    static int Value(int i) { return i % 250 + 1; }
};

template <class Kind>
void BM_Bare(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<decltype(Kind::Make(0))>> processing(
            static_cast<const std::atomic<bool>*>(nullptr), Kind::Make(++i));
        KTAdjustmentProcessing::JobData data;
        data.image = PreviewPhoto();
        const VLImageRGBA32 result = processing.Run(data);
        benchmark::DoNotOptimize(result.GetPixel(1, 1));
    }
}

// The same 256-entry map (the brightness table; the threshold's step at its
// level) on a flat matrix of the same pixels.
template <class Kind>
void BM_Lut(benchmark::State& state)
{
    static cv::Mat flat = [] {
        cv::Mat m(Height, Width, CV_8UC4);
        for (int y = 0; y < Height; ++y)
            PreviewPhoto().ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(m.ptr(y)), Width * 4);
        return m;
    }();
    cv::Mat table(1, 256, CV_8UC4);
    const KTBrightnessContrastTransformation bc(30, 20);
    for (int v = 0; v < 256; ++v) {
        const quint8 t = std::is_same<Kind, ThresholdKind>::value ? quint8(v >= 128 ? 255 : 0) : bc.Table(0)[v];
        table.at<cv::Vec4b>(0, v) = cv::Vec4b(t, t, t, quint8(v));
    }
    cv::Mat out;
    for (auto _ : state) {
        cv::LUT(flat, table, out);
        benchmark::DoNotOptimize(out.data);
    }
}

template <class Kind>
struct WidgetRig
{
    typename Kind::Widget widget{true};
    VLSpinBox* spin = widget.template findChild<VLSpinBox*>(QLatin1String(Kind::Spin()));
    std::atomic<int> runs{0};

    WidgetRig()
    {
        QObject::connect(widget.GetEngine(), &KTPreviewEngine::ProcessingStarted, [this] { runs.fetch_add(1); });
        widget.SetImage(PreviewPhoto(), VLImageRGBA32(), QPoint(), QRect());
        WaitForReady();
    }
    void WaitForReady()
    {
        QEventLoop loop;
        QObject::connect(&widget, &KTAdjustmentWidget::ImageReady, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

template <class Kind>
void BM_OneChange(benchmark::State& state)
{
    WidgetRig<Kind> rig;
    int i = 0;
    for (auto _ : state) {
        rig.spin->setValue(Kind::Value(++i));
        rig.WaitForReady();
    }
}

template <class Kind>
void BM_Burst(benchmark::State& state)
{
    WidgetRig<Kind> rig;
    int i = 0;
    int runs = 0;
    for (auto _ : state) {
        rig.runs.store(0);
        for (int change = 0; change < 100; ++change) {
            rig.spin->setValue(Kind::Value(++i));
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
        }
        // The time to the result after the burst: from its last change.
        QElapsedTimer clock;
        clock.start();
        rig.WaitForReady();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        runs += rig.runs.load();
    }
    state.counters["runs"] = double(runs) / double(state.iterations());
}

} // namespace

BENCHMARK_TEMPLATE(BM_Bare, BrightnessKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Lut, BrightnessKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneChange, BrightnessKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Burst, BrightnessKind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_TEMPLATE(BM_Bare, ThresholdKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Lut, ThresholdKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneChange, ThresholdKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Burst, ThresholdKind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
