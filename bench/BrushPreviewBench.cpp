// One stroke of the brush settings' preview (540 x 90, pixel ratio 1 and 2,
// a 40-px hard round brush, plain and with texture, transfer and dual brush)
// from SetBrush to PaintFinished, beside the peer painting library drawing
// the same dabs (positions, radius, hardness) into a surface of the same
// size; and the GUI thread's share: the SetBrush call alone.

#include "BrushPreview.h"
#include "IBrush.h"
#include "IBrushDualBrush.h"
#include "IBrushFactory.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"
#include "VLApplication.h"
#include "VLBenchBrushFactory.h"
#include "VLBrushPainter.h"
#include "VLBrushPreviewFunction.h"
#include "VLBrushTraceProcessor.h"
#include "VLPluginLoader.h"
#include "VLUID.h"

#include <VLPixelRatioRound.h>

#include <benchmark/benchmark.h>

extern "C" {
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <libmypaint/mypaint-surface.h>
}

#include <QApplication>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

// The dab positions and sizes of one preview stroke, noted by a tracer that
// paints as the preview's does.
struct PreviewDabs
{
    QMutex lock;
    QList<QPointF> positions;
};

// Notes the position and then paints through the base class, so the stroke goes on as it would
// unrecorded. The PreviewDabs is not owned and has to outlive the tracer.
class RecordingPreviewTracer : public VLBrushPreviewTracePaintProcessor<VLBrushPreviewFunction>
{
public:
    explicit RecordingPreviewTracer(PreviewDabs* dabs)
        : m_dabs(dabs)
    {
    }

protected:
    QRect PaintDab(IBrush* brush, const QPointF& position, int index) override
    {
        {
            // The inner scope drops the lock before painting, so dabs painted on different threads
            // would not wait for each other's painting here.
            QMutexLocker guard(&m_dabs->lock);
            m_dabs->positions.append(position);
        }
        return VLBrushPreviewTracePaintProcessor<VLBrushPreviewFunction>::PaintDab(brush, position, index);
    }

private:
    PreviewDabs* m_dabs;
};

struct PreviewBrushes
{
    IBrush* brush = nullptr;
    IBrush* tip = nullptr;
    // The brush goes before the tip, which it may still refer to through SetDualBrush.
    ~PreviewBrushes()
    {
        if (IBrushFactory* factory = VLApplication::GetBrushFactory()) {
            factory->ReleaseBrush(brush);
            factory->ReleaseBrush(tip);
        }
    }
};

void MakePreviewBrush(PreviewBrushes& made, bool full)
{
    IBrushFactory* factory = VLBenchBrushFactory();
    made.brush = factory->CreateBrush(VLUID::BRUSH_ROUND);
    made.brush->SetSize(40);
    made.brush->SetHardness(100);
    if (!full)
        return;
    QImage pattern(64, 64, QImage::Format_ARGB32);
    // Diagonal stripes: x + y from 0 to 7 is dark, 8 to 15 light. Their period of 16 divides 64,
    // so the pattern repeats without a seam.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pattern.setPixel(x, y, ((x + y) / 8) % 2 ? 0xFFE0E0E0u : 0xFF303030u);
    // The round brush has to implement the texture, transfer and dual brush interfaces alike,
    // since a failed dynamic_cast gives null and the pointers are used at once.
    auto* texture = dynamic_cast<IBrushTexture*>(made.brush);
    texture->SetEnabled(true);
    texture->SetPatternIndex(0);
    texture->SetPatternImage(pattern);
    auto* transfer = dynamic_cast<IBrushTransfer*>(made.brush);
    transfer->SetEnabled(true);
    transfer->SetOpacityJitter(40);
    made.tip = factory->CreateBrush(VLUID::BRUSH_ROUND);
    auto* tip = dynamic_cast<IBrushDualBrush*>(made.tip);
    tip->SetSize(20);
    tip->SetSpacing(25);
    auto* dual = dynamic_cast<IBrushDualBrush*>(made.brush);
    dual->SetEnabled(true);
    dual->SetDualBrush(made.tip);
}

// Returns once IsPainting is false. The 20 s timer does not end the wait; it only leads to another
// look at IsPainting, in case the signal was missed.
bool WaitForPreviewStroke(BrushPreview& preview)
{
    while (preview.IsPainting()) {
        QEventLoop loop;
        QObject::connect(preview.Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (preview.IsPainting())
            loop.exec();
    }
    return true;
}

// A shown preview that has painted its first stroke.
void ShowPainted(BrushPreview& preview, IBrush* brush)
{
    preview.resize(540, 90);
    preview.show();
    preview.SetBrush(brush);
    // Waiting out the first stroke here keeps one-off set-up costs away from the timed loop.
    WaitForPreviewStroke(preview);
}

void BM_PreviewStroke(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    const bool full = state.range(1) != 0;
    // The ratio is shared by the whole process. It is set before the preview exists, so that it
    // holds from the first stroke, and put back to 1 at the end for the benchmarks that follow.
    VLPixelRatioRound::SetPixelRatio(ratio);
    // Declared before the preview and so destroyed after it, which keeps the brushes alive as long
    // as the preview.
    PreviewBrushes made;
    MakePreviewBrush(made, full);
    BrushPreview preview;
    ShowPainted(preview, made.brush);
    double guiSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        preview.SetBrush(made.brush);
        guiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        WaitForPreviewStroke(preview);
    }
    // An average per call: 0.25 s of SetBrush over 100 iterations reads 2.5 ms. kDefaults reports
    // the value as it stands.
    state.counters["SetBrush_ms"] =
        benchmark::Counter(guiSeconds * 1000.0 / double(state.iterations()), benchmark::Counter::kDefaults);
    VLPixelRatioRound::SetPixelRatio(1.0);
}
// Makes four runs: range(0) is the ratio, and range(1) decides whether MakePreviewBrush adds the
// texture, transfer and dual brush.
BENCHMARK(BM_PreviewStroke)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"ratio", "texture_transfer_dual"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same dabs through the peer: positions noted from one preview stroke,
// the radius of the preview's dabs, hardness 1, into a fixed tiled surface
// of the preview canvas's size.
void BM_PeerPreviewDabs(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    VLPixelRatioRound::SetPixelRatio(ratio);
    PreviewDabs dabs;
    {
        // The maker is static and holds a reference to the local dabs, so it has to be cleared
        // before this function returns; that happens at the end of this scope, once the stroke is
        // painted.
        BrushPreview::SetProcessorMakerForTesting([&dabs](VLBrushPreviewFunction* function) {
            auto* tracer = new RecordingPreviewTracer(&dabs);
            tracer->SetFunction(function);
            return tracer;
        });
        PreviewBrushes made;
        MakePreviewBrush(made, false);
        BrushPreview preview;
        ShowPainted(preview, made.brush);
        BrushPreview::SetProcessorMakerForTesting({});
    }
    // The noted positions are used unscaled, while radius and surface grow with the ratio: at 2
    // the radius is 40 and the surface 1080 x 180.
    const float radius = float(40 * ratio / 2.0);
    const int width = int(540 * ratio);
    const int height = int(90 * ratio);
    MyPaintFixedTiledSurface* canvas = mypaint_fixed_tiled_surface_new(width, height);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(canvas);
    for (auto _ : state) {
        // Drawing a dab queues it per tile, and ending the atomic section renders the queue, so
        // both belong in the timed part.
        mypaint_surface_begin_atomic(surface);
        for (const QPointF& p : qAsConst(dabs.positions))
            mypaint_surface_draw_dab(surface, float(p.x()), float(p.y()), radius, 0, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f,
                                     0.0f, 0.0f, 0.0f);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    }
    state.counters["dabs"] = double(dabs.positions.size());
    mypaint_surface_unref(surface);
    VLPixelRatioRound::SetPixelRatio(1.0);
}
BENCHMARK(BM_PeerPreviewDabs)->Arg(1)->Arg(2)->ArgName("ratio")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // In place before QApplication reads it, so that ShowPainted can show its widget without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
