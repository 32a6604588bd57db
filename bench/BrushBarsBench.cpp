// Switching between two brush tools with 300 presets each, as the tools make
// the switch: the tool left releases its bar's keys and links, the tool
// activated makes its keys, refills the brush settings panel (the thumbnail
// grid and the dual brush list) and, with argument 1, its popup's preset
// list (with 0 the list, the bar's own, stays filled), sets the panel's
// pages up, links bar, popup and panel, makes its preset current and fills
// the popup's values. The two refills are timed alone too. Beside them, a
// plain QListWidget refilled with the same 300 icons twice (the two lists
// the panel refills), in the same run. The longest switch is the longest
// time the GUI thread is held by one. The retouch and quick selection bars
// are switched the same way, each pair of them in turn (popup lists kept).

#include "BrushGeneralPreviewList.h"
#include "IBrush.h"
#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLBenchBrushFactory.h"
#include "VLBrushPainter.h"
#include "VLBrushSettings.h"
#include "VLBrushSettingsWidget.h"
#include "VLBlurToolbar.h"
#include "VLBrushToolbar.h"
#include "VLBrushTraceProcessor.h"
#include "VLEraserToolbar.h"
#include "VLHealingBrushToolbar.h"
#include "VLLiquifyToolbar.h"
#include "VLPluginLoader.h"
#include "VLQuickSelectionToolBar.h"
#include "VLSmallBrushSettings.h"
#include "VLSpotHealingToolbar.h"
#include "VLUID.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kBarsPresetCount = 300;

// One tool: its bar and its presets, activated and left as the brush tool
// base does it.
struct BenchTool
{
    std::unique_ptr<VLBrushToolbarWidget> bar;
    QList<IBrush*> presets;

    BenchTool(VLBrushToolbarWidget* made, int seed) : bar(made)
    {
        IBrushFactory* factory = VLBenchBrushFactory();
        for (int i = 0; i < kBarsPresetCount; ++i) {
            IBrush* brush = factory->CreateBrush((i + seed) % 2 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND);
            brush->SetSize(3 + (i + seed) % 40);
            brush->SetSpacing(25);
            brush->SetFolder(QStringLiteral("Folder %1").arg(i * 4 / kBarsPresetCount));
            presets << brush;
        }
    }
    ~BenchTool()
    {
        bar.reset();
        for (IBrush* brush : presets)
            VLApplication::GetBrushFactory()->ReleaseBrush(brush);
    }

    // refillPopup: the popup's preset list refilled at each activation too
    // (else it was filled once and kept, being the bar's own).
    void Activate(bool refillPopup)
    {
        VLBrushSettings* panel = bar->GetBrushes();
        VLSmallBrushSettings* popup = bar->GetSmallBrushSettings();
        bar->CreateShortcuts();
        panel->SetCurrentBrush(nullptr);
        panel->Clear();
        if (refillPopup || popup->BrushesList()->Rows().isEmpty())
            popup->Clear();
        for (IBrush* preset : presets) {
            panel->AddBrush(preset);
            if (refillPopup || popup->BrushesList()->Rows().size() < presets.size())
                popup->AddBrush(preset);
        }
        bar->EnableDynamicProperties();
        panel->SetCurrentBrush(presets.value(bar->GetCurrentBrushIndex()));
        bar->UpdateSmallBrushSettings();
    }

    void Leave()
    {
        bar->ReleaseShortcuts();
        bar->DisconnectSignals();
    }
};

// Lets the preset rows' strokes end, so one switch's painting does not
// overlap the next one's timing.
void WaitForRows(VLSmallBrushSettings* popup)
{
    for (int round = 0; round < 1000; ++round) {
        BrushItem* painting = nullptr;
        for (QGraphicsItem* row : popup->BrushesList()->Rows()) {
            auto* item = dynamic_cast<BrushItem*>(row);
            if (item && item->IsPainting()) {
                painting = item;
                break;
            }
        }
        if (!painting)
            return;
        QEventLoop loop;
        QObject::connect(painting->Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        if (painting->IsPainting())
            loop.exec();
    }
}

// Switches between the two tools for the benchmark's iterations (the first
// activation of each fills its popup's list); the longest switch is a
// counter.
void SwitchTools(benchmark::State& state, BenchTool& first, BenchTool& second, bool refillPopup)
{
    first.bar->show();
    second.bar->show();
    BenchTool* active = &first;
    active->Activate(true);
    WaitForRows(active->bar->GetSmallBrushSettings());
    second.Activate(true);
    WaitForRows(second.bar->GetSmallBrushSettings());
    second.Leave();
    active->Activate(refillPopup);
    WaitForRows(active->bar->GetSmallBrushSettings());
    double longest = 0;
    for (auto _ : state) {
        BenchTool* next = active == &first ? &second : &first;
        const auto start = std::chrono::steady_clock::now();
        active->Leave();
        next->Activate(refillPopup);
        QCoreApplication::sendPostedEvents();
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        WaitForRows(next->bar->GetSmallBrushSettings());
        active = next;
        state.ResumeTiming();
    }
    active->Leave();
    VLBrushSettingsWidget::GetInstance()->GetBrushes()->SetCurrentBrush(nullptr);
    VLBrushSettingsWidget::GetInstance()->GetBrushes()->Clear();
    state.counters["longest_switch_ms"] = longest;
}

void BM_BrushToolSwitch(benchmark::State& state)
{
    VLBrushSettingsWidget::InitInstance(nullptr);
    {
        BenchTool brush(new VLBrushToolbar, 0);
        BenchTool eraser(new VLEraserToolbar, 1);
        SwitchTools(state, brush, eraser, state.range(0) != 0);
    }
    VLBrushSettingsWidget::ReleaseInstance();
}
// Argument 1: the popup's list refilled at each switch; 0: kept.
BENCHMARK(BM_BrushToolSwitch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The retouch and quick selection bars by their argument: 0 healing brush,
// 1 spot healing, 2 blur, 3 liquify, 4 quick selection.
VLBrushToolbarWidget* MakeRetouchBar(int64_t kind)
{
    switch (kind) {
    case 0:
        return new VLHealingBrushToolbar;
    case 1:
        return new VLSpotHealingToolbar;
    case 2:
        return new VLBlurToolbar;
    case 3:
        return new VLLiquifyToolbar;
    default:
        return new VLQuickSelectionToolBar;
    }
}

// Two of those bars switched back and forth, popup lists kept.
void BM_RetouchBarSwitch(benchmark::State& state)
{
    VLBrushSettingsWidget::InitInstance(nullptr);
    {
        BenchTool first(MakeRetouchBar(state.range(0)), 0);
        BenchTool second(MakeRetouchBar(state.range(1)), 1);
        SwitchTools(state, first, second, false);
    }
    VLBrushSettingsWidget::ReleaseInstance();
}
BENCHMARK(BM_RetouchBarSwitch)
    ->Apply([](benchmark::internal::Benchmark* bench) {
        for (int first = 0; first < 5; ++first)
            for (int second = first + 1; second < 5; ++second)
                bench->Args({first, second});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// The parts of a switch: the panel's refill (grid and dual brush list) and
// the popup's (the preset list, whose rows each start a stroke painter).
void BM_SwitchPanelRefill(benchmark::State& state)
{
    VLBrushSettingsWidget::InitInstance(nullptr);
    {
        BenchTool tool(new VLEraserToolbar, 0);
        VLBrushSettings* panel = tool.bar->GetBrushes();
        for (auto _ : state) {
            panel->Clear();
            for (IBrush* preset : tool.presets)
                panel->AddBrush(preset);
            QCoreApplication::sendPostedEvents();
        }
        panel->Clear();
    }
    VLBrushSettingsWidget::ReleaseInstance();
}
BENCHMARK(BM_SwitchPanelRefill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SwitchPopupRefill(benchmark::State& state)
{
    BenchTool tool(new VLEraserToolbar, 0);
    VLSmallBrushSettings* popup = tool.bar->GetSmallBrushSettings();
    for (auto _ : state) {
        popup->Clear();
        for (IBrush* preset : tool.presets)
            popup->AddBrush(preset);
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        WaitForRows(popup);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchPopupRefill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The peer: a plain list of the same 300 icons, refilled twice per switch.
void BM_PlainListRefill(benchmark::State& state)
{
    BenchTool tool(new VLEraserToolbar, 0);
    QList<QIcon> icons;
    for (IBrush* brush : tool.presets)
        icons << QIcon(brush->GetThumbnail());
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.show();
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            list.clear();
            for (int i = 0; i < icons.size(); ++i)
                list.addItem(new QListWidgetItem(icons.at(i), QString::number(i)));
        }
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_PlainListRefill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
