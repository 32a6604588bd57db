// The brush tools' stroke through the real path: the painter and its tracer
// hand every dab to a VLBrushPaintFunction, which composes it into the
// technical layer of a 4000 x 3000 document; every changed area is merged
// and recomposed (End, BlendRect) while the stroke runs. Beside it, in the
// same run, the peer painting library's mypaint_brush_stroke_to painting as
// many dabs of the same size; and the delay from a LineTo to the hand-over
// of its point's area to the document, with points fed every 4 ms.

#include "IBrush.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushPaintFunction.h"
#include "VLBrushPainter.h"
#include "VLBrushTracePaintProcessor.h"
#include "VLImage.h"
#include "VLUID.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
}

#include <QApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int PaintCanvasWidth = 4000;
constexpr int PaintCanvasHeight = 3000;
constexpr int PaintDabSize = 100;
constexpr int PaintSteps = 2000; // 4-px LineTo steps, one dab each

using PaintClock = std::chrono::steady_clock;

// The path runs right along y = 200, down x = 3800 and back left along y = 2800, with successive
// points 4 px apart. Point 900 is the corner (3800, 200), point 1550 the corner (3800, 2800), and
// point 2000 ends the stroke at (2000, 2800), so a dab reaching 50 px around its point stays
// inside the canvas.
QPointF PaintPoint(int i)
{
    const int d = 4 * i;
    if (d <= 3600)
        return QPointF(200 + d, 200);
    if (d <= 6200)
        return QPointF(3800, 200 + (d - 3600));
    return QPointF(3800 - (d - 6200), 2800);
}

// The paint function with the time of every hand-over recorded.
class TimedPaintFunction : public VLBrushPaintFunction
{
public:
    struct HandOver
    {
        QRect area;
        PaintClock::time_point at;
    };
    // The time is read after the base has returned, so it includes the base's own work on the
    // area. Reading it under the lock, together with the append, keeps the list in time order even
    // with several calling threads; BM_PaintLineToHandOver relies on that when it stops at the
    // first match.
    void End(const QRect& rect)
    {
        VLBrushPaintFunction::End(rect);
        QMutexLocker guard(&m_lock);
        handOvers.push_back({rect, PaintClock::now()});
    }
    // The swap empties the list under the same lock, so a hand-over lands either in this result or
    // in the next one.
    std::vector<HandOver> Take()
    {
        QMutexLocker guard(&m_lock);
        std::vector<HandOver> taken;
        taken.swap(handOvers);
        return taken;
    }

private:
    QMutex m_lock;
    std::vector<HandOver> handOvers;
};

// The painter is declared after the function because members are destroyed in reverse order: the
// painter goes before the function that its tracer points to.
struct PaintRig
{
    PaintRig()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(PaintCanvasWidth, PaintCanvasHeight));
        VLImageRGBA32 white(PaintCanvasWidth, PaintCanvasHeight);
        white.Fill(KTRGBA32i(0xFFFFFFFFu));
        document->InsertLayerWithImage(QStringLiteral("Background"), white, QPoint(0, 0), 0, 1.0, 1);
        brush = factory.CreateBrush(VLUID::BRUSH_ROUND);
        brush->SetSize(PaintDabSize);
        // Spacing is in percent of the size: 4 % of 100 px is 4 px, the distance between two
        // PaintPoints, which gives the one dab per step that PaintSteps counts.
        brush->SetSpacing(4.0);
        function.SetDocument(document);
        function.SetLayerIndex(1);
        function.SetOpacity(100);
        function.SetFlow(100);
        function.SetForegroundColor(Qt::black);
        painter.SetTraceProcessor(new VLBrushTracePaintProcessor<TimedPaintFunction>(&function));
        painter.CalculateSmoothingParams(false, 0);
        // No brush plug-in is loaded here: the tracer takes the engine's brush itself.
        emit painter.InternalBrush(brush);
    }
    ~PaintRig()
    {
        painter.SetTraceProcessor(nullptr);
        factory.ReleaseBrush(brush);
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    void Begin()
    {
        function.PrepareTarget();
        painter.Begin();
    }
    void Finish()
    {
        // Painting may still be going on when End returns, so the layer is removed only after
        // WaitForFinished.
        painter.End();
        painter.WaitForFinished();
        document->RemoveAdditionalLayer(1);
    }

    KTDocumentInterface* document = nullptr;
    VLBrushFactoryImpl factory;
    IBrush* brush = nullptr;
    TimedPaintFunction function;
    VLBrushPainter painter;
};

void BM_PaintFunctionStroke(benchmark::State& state)
{
    PaintRig rig;
    for (auto _ : state) {
        rig.Begin();
        rig.painter.MoveTo(PaintPoint(0), Tablet::TabletProperties());
        for (int i = 1; i <= PaintSteps; ++i)
            rig.painter.LineTo(PaintPoint(i), Tablet::TabletProperties());
        rig.Finish();
        rig.function.Take();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PaintSteps);
}
BENCHMARK(BM_PaintFunctionStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerPaintStroke(benchmark::State& state)
{
    MyPaintFixedTiledSurface* canvas = mypaint_fixed_tiled_surface_new(PaintCanvasWidth, PaintCanvasHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(canvas);
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(PaintDabSize / 2.0f));
    // Dabs per radius: 50 / 4 = 12.5 of them over 50 px puts one every 4 px. The two other dab
    // rates are set to 0 below, so that distance alone decides the number.
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, PaintDabSize / 2.0f / 4.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_SLOW_TRACKING, 0.0f);
    for (auto _ : state) {
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        mypaint_surface_begin_atomic(surface);
        const QPointF start = PaintPoint(0);
        mypaint_brush_stroke_to(brush, surface, float(start.x()), float(start.y()), 0.0f, 0.0f, 0.0f, 1.0);
        for (int i = 0; i <= PaintSteps; ++i) {
            const QPointF point = PaintPoint(i);
            mypaint_brush_stroke_to(brush, surface, float(point.x()), float(point.y()), 1.0f, 0.0f, 0.0f, 0.01);
        }
        MyPaintRectangle roi;
        // The dabs are queued per tile and rendered when the atomic section ends, so this call has
        // to stay inside the timed loop.
        mypaint_surface_end_atomic(surface, &roi);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PaintSteps);
    mypaint_brush_unref(brush);
    mypaint_surface_unref(surface);
}
BENCHMARK(BM_PeerPaintStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Points every 4 ms; the delay from each LineTo to the first hand-over whose
// area holds its point, at the 50th and 99th percentiles.
void BM_PaintLineToHandOver(benchmark::State& state)
{
    constexpr int points = 250;
    PaintRig rig;
    std::vector<PaintClock::time_point> sent(points + 1);
    std::vector<double> delays;
    for (auto _ : state) {
        rig.Begin();
        auto next = PaintClock::now();
        rig.painter.MoveTo(PaintPoint(0), Tablet::TabletProperties());
        for (int i = 1; i <= points; ++i) {
            next += std::chrono::milliseconds(4);
            // Sleeping until an absolute time keeps a late wake-up from shifting the points after
            // it: point 250 stays due 1 s after the start.
            std::this_thread::sleep_until(next);
            sent[std::size_t(i)] = PaintClock::now();
            rig.painter.LineTo(PaintPoint(i), Tablet::TabletProperties());
        }
        rig.Finish();
        const std::vector<TimedPaintFunction::HandOver> handOvers = rig.function.Take();
        for (int i = 1; i <= points; ++i) {
            const QPoint at = PaintPoint(i).toPoint();
            for (const TimedPaintFunction::HandOver& handOver : handOvers) {
                // A dab reaches 50 px, so the area of an earlier one can hold this point before it
                // was sent: the dab at point 1 (x = 204) covers point 10 (x = 240). The time test
                // drops such hand-overs, and the list's time order makes the first one left the
                // earliest.
                if (handOver.at >= sent[std::size_t(i)] && handOver.area.contains(at)) {
                    delays.push_back(std::chrono::duration<double, std::milli>(handOver.at - sent[std::size_t(i)]).count());
                    break;
                }
            }
        }
    }
    if (delays.empty())
        return;
    // With all 1000 delays of the four strokes present, the counters read the sorted elements 500
    // and 990.
    std::sort(delays.begin(), delays.end());
    state.counters["p50_ms"] = delays[delays.size() / 2];
    state.counters["p99_ms"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
}
BENCHMARK(BM_PaintLineToHandOver)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Constructed before the benchmarks run, so it outlives the rigs, and it takes out the
    // arguments it knows before the benchmark library parses the rest.
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
