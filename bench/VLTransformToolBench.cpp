// The free transform tool on a 6000 x 4000 raster layer in a real document
// window, beside OpenCV on the same pixels in the same run:
// - "Rotate 90 CW" from the menu entry to the pushed command (the layer
//   turned, tile by tile on the pool) against cv::rotate;
// - a frame drag of 100 pointer moves: the moves handled on the interface
//   thread and the previews the thread rendered until it was idle (a drag
//   keeps at most one render queued behind the running one, so the renders
//   counted stay far below the moves);
// - a frame drag of 20 moves, timed until the frame is rendered, with the
//   processor time the process spent meanwhile (the renders' bands run on
//   the pool: far more processor time than wall time), the previews
//   rendered, and the most image memory one render made, in copies of the
//   layer's bounds.

#include "TransformationThread.h"
#include "TransformationTool.h"
#include "TransformationTool_p.h"
#include "VLBenchTemporaryFolder.h"

#include <ControlNode.h>
#include <KTDocumentFactory.h>
#include <VLImageBlock.h>
#include <VLParallel.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTDocumentViewAdapter.h>
#include <KestUndoStack.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>
#include <VLMenuManager.h>
#include <VLToolBarManager.h>
#include <VLToolGroupManager.h>
#include <VLToolWidgetManager.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <ctime>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const VLImageRGBA32& Picture()
{
    static const VLImageRGBA32 image = [] {
        VLImageRGBA32 made(kWidth, kHeight);
        std::mt19937 random(7);
        std::vector<KTRGBA32i> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int noise = int(random() % 24);
                row[size_t(x)] = KTRGBA32i((x * 255 / kWidth + noise) & 0xFF, (y * 255 / kHeight + noise) & 0xFF,
                                           ((x + y) * 127 / kWidth + noise) & 0xFF, 255);
            }
            made.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
        }
        return made;
    }();
    return image;
}

// One document window with the picture as its selected layer, and the tool
// bound to it.
struct Window
{
    Window()
    {
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(kWidth, kHeight));
        document->InsertLayer(QStringLiteral("Layer"), 1);
        document->SetLayerImage(1, Picture());
        document->SetLayerPosition(1, QPoint(0, 0));
        widget.reset(new VLDocumentWidget);
        widget->GetView()->SetDocument(document);
        widget->resize(1200, 800);
        VLDocumentView* view = widget->GetView();
        view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::Select);
        adapter.reset(new KTDocumentViewAdapter(widget.get()));
        tool = TransformationTool::Instance();
        tool->SetDocumentView(adapter.get());
    }
    ~Window()
    {
        tool->SetDocumentView(nullptr);
        delete tool;
        adapter.reset();
        widget.reset();
    }
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentWidget> widget;
    std::unique_ptr<KTDocumentViewAdapter> adapter;
    TransformationTool* tool = nullptr;
};

Window* g_window = nullptr;

Window& TheWindow()
{
    if (!g_window)
        g_window = new Window;
    return *g_window;
}

void BM_ToolRotate90CW(benchmark::State& state)
{
    Window& window = TheWindow();
    TransformationToolPrivate* d = window.tool->GetPrivate();
    KestUndoStack* stack = window.adapter->GetHistory();
    for (auto _ : state) {
        d->Rotate90CW();
        state.PauseTiming();
        if (stack)
            stack->undo();
        state.ResumeTiming();
    }
    state.counters["pixels"] = double(kWidth) * kHeight;
}

void BM_OpenCVRotate90CW(benchmark::State& state)
{
    cv::Mat source(kHeight, kWidth, CV_8UC4);
    for (int y = 0; y < kHeight; ++y)
        Picture().ReadLine(y, 0, source.ptr<KTRGBA32i>(y), kWidth * 4);
    cv::Mat target;
    for (auto _ : state) {
        cv::rotate(source, target, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(target.data);
    }
}

void Send(QGraphicsScene* scene, QEvent::Type type, const QPointF& at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
}

void BM_ToolFrameDrag100Moves(benchmark::State& state)
{
    Window& window = TheWindow();
    TransformationToolPrivate* d = window.tool->GetPrivate();
    QGraphicsScene* scene = window.adapter->GetScene();
    double renders = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->FreeTransformActivated();
        const int before = d->GetThread()->GetWorkObject()->GetLatestRenders();
        const QPointF corner = d->GetNodes().at(4)->scenePos();
        state.ResumeTiming();
        Send(scene, QEvent::GraphicsSceneMousePress, corner);
        for (int i = 1; i <= 100; ++i)
            Send(scene, QEvent::GraphicsSceneMouseMove, corner + QPointF(i * 5, i * 3));
        Send(scene, QEvent::GraphicsSceneMouseRelease, corner + QPointF(500, 300));
        d->GetThread()->Flush();
        state.PauseTiming();
        renders += d->GetThread()->GetWorkObject()->GetLatestRenders() - before;
        d->ResetClicked();
        state.ResumeTiming();
    }
    state.counters["renders"] = benchmark::Counter(renders, benchmark::Counter::kAvgIterations);
}

// The process's processor time in milliseconds.
double ProcessMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The most image memory a render made beyond what was alive when it began
// (every render of the thread starts a new count), sampled every half
// millisecond while it lives.
class RenderMemory
{
public:
    RenderMemory() : m_start(VLImageBlocks::LiveBlockBytes())
    {
        TransformationWorkObject::SetRenderHookForTesting([this] { m_start = VLImageBlocks::LiveBlockBytes(); });
        m_sampler = std::thread([this] {
            while (!m_stop.load()) {
                m_peak.store(std::max(m_peak.load(), VLImageBlocks::LiveBlockBytes() - m_start.load()));
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    ~RenderMemory() { Stop(); }
    qint64 Stop()
    {
        if (m_sampler.joinable()) {
            m_stop = true;
            m_sampler.join();
            TransformationWorkObject::SetRenderHookForTesting(nullptr);
        }
        return m_peak.load();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_start;
    std::atomic<qint64> m_peak{0};
    std::thread m_sampler;
};

void BM_ToolFrameDrag20Moves(benchmark::State& state)
{
    Window& window = TheWindow();
    TransformationToolPrivate* d = window.tool->GetPrivate();
    QGraphicsScene* scene = window.adapter->GetScene();
    const double layerBytes = double(kWidth) * kHeight * 4;
    double renders = 0;
    double cpu = 0;
    double extraCopies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->FreeTransformActivated();
        const int before = d->GetThread()->GetWorkObject()->GetLatestRenders();
        const QPointF corner = d->GetNodes().at(4)->scenePos();
        RenderMemory memory;
        const double cpuStart = ProcessMs();
        state.ResumeTiming();
        Send(scene, QEvent::GraphicsSceneMousePress, corner);
        for (int i = 1; i <= 20; ++i) {
            Send(scene, QEvent::GraphicsSceneMouseMove, corner + QPointF(i * 25, i * 15));
            QCoreApplication::processEvents();
        }
        Send(scene, QEvent::GraphicsSceneMouseRelease, corner + QPointF(500, 300));
        d->GetThread()->Flush();
        state.PauseTiming();
        cpu += ProcessMs() - cpuStart;
        extraCopies = std::max(extraCopies, double(memory.Stop()) / layerBytes);
        renders += d->GetThread()->GetWorkObject()->GetLatestRenders() - before;
        d->ResetClicked();
        state.ResumeTiming();
    }
    state.counters["renders"] = benchmark::Counter(renders, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["render_layer_copies"] = extraCopies;
    state.counters["pool_threads"] = QThreadPool::globalInstance()->maxThreadCount();
}

} // namespace


BENCHMARK(BM_ToolRotate90CW)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenCVRotate90CW)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ToolFrameDrag100Moves)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolFrameDrag20Moves)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    // The program's pool and OpenCV's threads as many as the processors the
    // run is pinned to.
    VLSizeGlobalPool();
    cv::setNumThreads(VLProcessorCount());
    VLToolGroupManager::InitInstance();
    VLToolBarManager::InitInstance();
    VLToolWidgetManager::InitInstance();
    VLMenuManager::InitInstance();
    KTDocumentFactory::InitInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_window;
    return 0;
}
