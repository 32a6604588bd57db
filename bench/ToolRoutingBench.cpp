// The tool framework's routing: scene moves through the active tool's event
// filter to its OnMouseMove, beside a bare event filter on the same scene
// that reads the same position and hands it to a virtual handler; and a
// switch between two tools with option bars and panels through the tool
// group manager, beside showing and hiding the same widgets directly.
//
//   tool_routing_bench [benchmark options]
//
// Each iteration of the moves is 100,000 scene mouse moves sent to the
// scene of a real document view (200 x 150 document, one layer); each
// iteration of the switches is 1,000 switches (A, B, A, ...).
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentViewAdapter.h"
#include "VLActivateAction.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLUserInteractionTool.h"
#include "VLBenchTemporaryFolder.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMoves = 100000;
constexpr int kSwitches = 1000;

class BenchTool : public VLUserInteractionTool
{
public:
    BenchTool(const QString& name, bool dressed)
        : VLUserInteractionTool("{bench-" + name + "}", name, name, 1), m_dressed(dressed)
    {
    }
    int GetToolBoxPosition() const override { return -1; }
    void Initialize() override
    {
        VLUserInteractionTool::Initialize();
        if (m_dressed)
            RegisterToolUI(new QLabel("bar of " + GetName()), new QLabel("panel of " + GetName()));
    }
    void OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons, const Tablet::TabletProperties&) override
    {
        sum += pos.x() + pos.y();
    }
    QWidget* Bar() const { return GetToolBar(); }
    QWidget* Panel() const { return GetToolPanel(); }
    double sum = 0.0;

private:
    bool m_dressed;
};

// The peer: what a hand-written tool filter does for the same event.
class BareHandler
{
public:
    virtual ~BareHandler() = default;
    virtual void Moved(const QPointF& pos) { sum += pos.x() + pos.y(); }
    double sum = 0.0;
};

class BareFilter : public QObject
{
public:
    explicit BareFilter(BareHandler* handler) : m_handler(handler) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::GraphicsSceneMouseMove)
            return false;
        m_handler->Moved(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
        return true;
    }

private:
    BareHandler* m_handler;
};

struct RoutingStage
{
    RoutingStage()
    {
        VLToolGroupManager::InitInstance();
        VLToolBarManager::InitInstance();
        VLToolWidgetManager::InitInstance();
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(200, 150));
        document->InsertLayer("Layer", 1);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(VLToolBarManager::GeneralContent());
        layout->addWidget(VLToolWidgetManager::GeneralContent());
        widget = new VLDocumentWidget(window.get());
        layout->addWidget(widget);
        widget->GetView()->SetDocument(document);
        window->resize(640, 480);
        window->show();
        adapter = std::make_unique<KTDocumentViewAdapter>(widget);
        mover = std::make_unique<BenchTool>("Mover", false);
        first = std::make_unique<BenchTool>("First", true);
        second = std::make_unique<BenchTool>("Second", true);
        for (BenchTool* tool : {mover.get(), first.get(), second.get()}) {
            tool->Initialize();
            tool->SetCurrentDocument(adapter.get());
        }
    }
    ~RoutingStage()
    {
        mover.reset();
        first.reset();
        second.reset();
        adapter.reset();
        window.reset();
        VLToolWidgetManager::ReleaseInstance();
        VLToolBarManager::ReleaseInstance();
        VLToolGroupManager::ReleaseInstance();
    }
    QGraphicsScene* Scene() const { return widget->GetView()->scene(); }

    KTDocumentInterface* document = nullptr;
    std::unique_ptr<QWidget> window;
    VLDocumentWidget* widget = nullptr;
    std::unique_ptr<KTDocumentViewAdapter> adapter;
    std::unique_ptr<BenchTool> mover;
    std::unique_ptr<BenchTool> first;
    std::unique_ptr<BenchTool> second;
};

// Made on first use and ended by main while the application still runs: the
// tools hide their bars and panels as they go, which a stage ended among
// the statics after the application did crashed on.
std::unique_ptr<RoutingStage>& StageSlot()
{
    static std::unique_ptr<RoutingStage> stage;
    return stage;
}

RoutingStage& Stage()
{
    std::unique_ptr<RoutingStage>& stage = StageSlot();
    if (!stage)
        stage = std::make_unique<RoutingStage>();
    return *stage;
}

void SendMoves(QGraphicsScene* scene)
{
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    for (int i = 0; i < kMoves; ++i) {
        move.setScenePos(QPointF(i % 200, (i / 200) % 150));
        QCoreApplication::sendEvent(scene, &move);
    }
}

void BM_MovesThroughTheActiveTool(benchmark::State& state)
{
    RoutingStage& stage = Stage();
    VLToolGroupManager::Activate(stage.mover->GetActivateAction());
    for (auto _ : state)
        SendMoves(stage.Scene());
    benchmark::DoNotOptimize(stage.mover->sum);
    state.SetItemsProcessed(state.iterations() * kMoves);
    // Leaves the scene to the peer.
    VLToolGroupManager::Activate(stage.first->GetActivateAction());
}
BENCHMARK(BM_MovesThroughTheActiveTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovesThroughABareFilter(benchmark::State& state)
{
    RoutingStage& stage = Stage();
    // No tool filters the scene meanwhile: they all leave the view.
    for (BenchTool* tool : {stage.mover.get(), stage.first.get(), stage.second.get()})
        tool->SetCurrentDocument(nullptr);
    BareHandler handler;
    BareFilter filter(&handler);
    stage.Scene()->installEventFilter(&filter);
    for (auto _ : state)
        SendMoves(stage.Scene());
    stage.Scene()->removeEventFilter(&filter);
    for (BenchTool* tool : {stage.mover.get(), stage.first.get(), stage.second.get()})
        tool->SetCurrentDocument(stage.adapter.get());
    benchmark::DoNotOptimize(handler.sum);
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MovesThroughABareFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchesBetweenTwoTools(benchmark::State& state)
{
    RoutingStage& stage = Stage();
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i)
            VLToolGroupManager::Activate((i % 2 ? stage.second : stage.first)->GetActivateAction());
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
}
BENCHMARK(BM_SwitchesBetweenTwoTools)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchesByShowingAndHiding(benchmark::State& state)
{
    // The very bars and panels of the two tools, where the managers keep them.
    RoutingStage& stage = Stage();
    QWidget* bars[] = {stage.first->Bar(), stage.second->Bar()};
    QWidget* panels[] = {stage.first->Panel(), stage.second->Panel()};
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            const int on = i % 2;
            bars[1 - on]->hide();
            panels[1 - on]->hide();
            bars[on]->show();
            panels[on]->show();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
}
BENCHMARK(BM_SwitchesByShowingAndHiding)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StageSlot().reset();
    return 0;
}
