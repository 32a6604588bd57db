// A move tool drag on a 6000 x 4000 document of ten 6000 x 4000 layers,
// shown in a 1200 x 800 document view at 25 %, against OpenCV moving one
// layer's pixels in the same run:
// - BM_MoveToolDrag: 50 pointer moves of the fifth layer as the move tool
//   makes them (an offset change per move, with dynamic resolution scaling
//   on at the level the tool picks for the zoom, 30), each timed from the
//   call to the view's composed screen; reported per move;
// - BM_MoveToolRelease: the release's full pass (scaling off, the whole
//   document recomposed to the screen);
// - BM_OpenCVTranslate: cv::warpAffine of the same layer by a translation
//   (nearest neighbour, transparent border), the least a move costs that
//   moves pixels; per move.
//
//   move_tool_bench [benchmark options]
#include "VLBenchNoise.h"
#include "VLDocumentView.h"
#include "VLParallel.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentModel.h>
#include <KTDocumentInterface.h>

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Layers = 10;
constexpr int Moves = 50;
constexpr uint Moved = 5;

VLImageRGBA32 Layer(int kind)
{
    VLImageRGBA32 image(Width, Height, true);
    std::vector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[std::size_t(y)] = y;
    QtConcurrent::blockingMap(rows, [&](int y) {
        std::vector<KTRGBA32i> line(Width);
        for (int x = 0; x < Width; ++x) {
            const quint32 n = Noise(quint32(x + kind * 7919), quint32(y));
            // The lowest layer opaque, the others in translucent bands.
            quint32 pixel = 0;
            if (kind == 0)
                pixel = 0xFF000000u | (n & 0x00FFFFFFu);
            else if ((x / 600 + y / 500 + kind) % 3 == 0)
                pixel = 0x80000000u | (n & 0x00FF00FFu);
            line[std::size_t(x)] = pixel;
        }
        image.WriteLine(y, 0, line.data(), Width * 4);
    });
    return image;
}

// Runs the pool passes and the results they post on this thread until the
// document has composed and styled itself. A change whose pass the blending
// thread has not begun yet is not waited for: changes go through ToScreen.
void Settle(KTDocumentInterface* document)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    QTimer tick;
    tick.start(1);
    do {
        while (pool->activeThreadCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    } while (pool->activeThreadCount() > 0 || document->IsInBlending() || document->IsStylizing());
}

// Makes the change and waits for its styled composition (what the view's
// screen is drawn from), then for everything that started.
template <class Change>
void ToScreen(KTDocumentInterface* document, Change change)
{
    bool composed = false;
    const QMetaObject::Connection heard = QObject::connect(
        document, &KTDocumentInterface::StyledCompositionChanged, [&composed](QRect) { composed = true; });
    QTimer tick;
    tick.start(1);
    const auto start = std::chrono::steady_clock::now();
    change();
    while (!composed && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(heard);
    Settle(document);
}

struct Fixture
{
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;

    Fixture()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(Width, Height));
        document->CreateBackgroundLayer(Layer(0));
        // Three band patterns shared by the nine upper layers (tiles are
        // copy-on-write, so the ten layers hold four images' memory).
        const VLImageRGBA32 bands[] = {Layer(1), Layer(2), Layer(3)};
        for (int i = 1; i < Layers; ++i)
            document->AddLayerFromImage(QStringLiteral("layer %1").arg(i), bands[i % 3]);
        view = std::make_unique<VLDocumentView>();
        view->resize(1200, 800);
        view->show();
        view->SetDocument(document);
        view->SetFactor(0.25, QPointF(Width / 2.0, Height / 2.0));
        Settle(document);
    }
    ~Fixture()
    {
        view.reset();
        KTDocumentFactory::ReleaseInstance();
    }
    // What the move tool's press does with scaling enabled at 25 %: the
    // layers panel's thumbnails wait for the release.
    void StartScaling()
    {
        view->GetModel()->HoldThumbnails(true);
        document->SetDynamicResolutionScalingEnabled(true);
        view->SetDynamicResolutionScalingActive(true);
        view->SetDynamicResolutionScalingValue(0.3f);
        document->SetDynamicResolutionScalingActive(true);
        document->SetDynamicResolutionScalingFactor(0.3f);
    }
    // And its release.
    void StopScaling()
    {
        view->SetDynamicResolutionScalingActive(false);
        document->SetDynamicResolutionScalingActive(false);
        document->SetDynamicResolutionScalingHold(true);
        // The tool asks for the full pass next: the thumbnails wait for it.
        view->GetModel()->ReleaseThumbnailsWhenComposed(true);
    }
};

std::unique_ptr<Fixture>& Shared()
{
    static std::unique_ptr<Fixture> fixture;
    if (!fixture)
        fixture = std::make_unique<Fixture>();
    return fixture;
}

void BM_MoveToolDrag(benchmark::State& state)
{
    Fixture& f = *Shared();
    f.StartScaling();
    Settle(f.document);
    const QPoint origin = f.document->GetLayerRect(Moved).topLeft();
    double total = 0;
    double slowest = 0;
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 1; i <= Moves; ++i) {
            const auto start = std::chrono::steady_clock::now();
            ToScreen(f.document, [&] { f.document->SetLayerPositions({{Moved, origin + QPoint(i * 12, i * 8)}}); });
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total += ms;
            slowest = std::max(slowest, ms);
            times.push_back(ms);
            if (qEnvironmentVariableIsSet("VL_MOVE_BENCH_TRACE"))
                fprintf(stderr, "move %d: %.1f ms\n", i, ms);
        }
        state.PauseTiming();
        ToScreen(f.document, [&] { f.document->SetLayerPositions({{Moved, origin}}); });
        state.ResumeTiming();
    }
    f.StopScaling();
    f.document->BlendAll();
    Settle(f.document);
    state.counters["per_move_ms"] = total / double(state.iterations() * Moves);
    state.counters["slowest_move_ms"] = slowest;
    std::sort(times.begin(), times.end());
    state.counters["median_move_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
}

void BM_MoveToolRelease(benchmark::State& state)
{
    Fixture& f = *Shared();
    const QPoint origin = f.document->GetLayerRect(Moved).topLeft();
    bool there = false;
    for (auto _ : state) {
        state.PauseTiming();
        f.StartScaling();
        ToScreen(f.document,
                 [&] { f.document->SetLayerPositions({{Moved, there ? origin : origin + QPoint(600, 400)}}); });
        there = !there;
        state.ResumeTiming();
        ToScreen(f.document, [&] {
            f.StopScaling();
            f.document->BlendAll();
        });
    }
    f.document->SetLayerPositions({{Moved, origin}});
    f.document->BlendAll();
    Settle(f.document);
}

void BM_OpenCVTranslate(benchmark::State& state)
{
    const VLImageRGBA32 layer = Layer(2);
    cv::Mat source(Height, Width, CV_8UC4);
    for (int y = 0; y < Height; ++y)
        layer.ReadLine(y, 0, source.ptr<KTRGBA32i>(y), Width * 4);
    cv::Mat target(Height, Width, CV_8UC4);
    int i = 0;
    for (auto _ : state) {
        i = i % Moves + 1;
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, i * 12, 0, 1, i * 8);
        cv::warpAffine(source, target, shift, target.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                       cv::Scalar(0, 0, 0, 0));
        benchmark::DoNotOptimize(target.data);
    }
}

} // namespace

BENCHMARK(BM_MoveToolDrag)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MoveToolRelease)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OpenCVTranslate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    // The program's pool and OpenCV's threads as many as the processors the
    // run is pinned to (taskset -c 10-14 gives five).
    VLSizeGlobalPool();
    cv::setNumThreads(VLProcessorCount());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Shared().reset();
    return 0;
}
