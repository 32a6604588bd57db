// A brush stroke through the painter and its tracer, beside the peer
// painting library's stroke of as many dabs of the same size into its own
// tiled surface; the tracing alone; and the delay from a LineTo to the dab
// of its point with points fed every 4 ms.

#include "IBrush.h"
#include "IBrushDabSource.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushPainter.h"
#include "VLBrushTraceProcessor.h"
#include "VLDabCompose.h"
#include "VLDabMask.h"
#include "VLUID.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
}

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int StrokeCanvasWidth = 4000;
constexpr int StrokeCanvasHeight = 3000;
constexpr int StrokeDabSize = 100;
constexpr int StrokeSteps = 2000;  // 4-px LineTo steps, one dab each

using StrokeClock = std::chrono::steady_clock;

// The stroke's points: 4-px steps along a rectangle inside the canvas.
QPointF StrokePoint(int i)
{
    // i runs to 2000, so d ends at 8000: 900 steps go right to (3800, 200), 650 go down to (3800,
    // 2800), and the last 450 go left to (2000, 2800).
    const int d = 4 * i;
    if (d <= 3600)
        return QPointF(200 + d, 200);
    if (d <= 6200)
        return QPointF(3800, 200 + (d - 3600));
    return QPointF(3800 - (d - 6200), 2800);
}

// With paint off a dab is only counted and given a nominal area, so the difference between the two
// modes is the cost of the mask and its composition.
class BenchStrokeTracer : public VLBrushTraceProcessor
{
public:
    explicit BenchStrokeTracer(bool paint)
        : m_paint(paint)
        , m_image(StrokeCanvasWidth, StrokeCanvasHeight)
    {
    }
    // Must be called here: once this body ends, the PaintDab override and the mask, mutex and
    // image it uses are gone before the base destructor runs.
    ~BenchStrokeTracer() override { StopWork(); }

    std::atomic<int> dabs{0};
    // When each dab was painted, by index (the delay measurement).
    std::vector<StrokeClock::time_point>* stamps = nullptr;

protected:
    // The image is not cleared between strokes, so later iterations paint over the earlier ones.
    void BeginStroke() override {}
    QRect PaintDab(IBrush* brush, const QPointF& point, int index) override
    {
        ++dabs;
        // Nominal square around the point, (200, 200) giving 150..249 on both axes. It is returned
        // when nothing is painted; otherwise the area reported by the composition replaces it.
        QRect area(point.toPoint() - QPoint(StrokeDabSize / 2, StrokeDabSize / 2), QSize(StrokeDabSize, StrokeDabSize));
        if (m_paint) {
            auto* source = dynamic_cast<IBrushDabSource*>(brush);
            if (source && source->RenderDabMask(point, m_mask)) {
                // Guards the image only. The mask is rendered into the shared m_mask before the
                // lock, so PaintDab calls on one tracer must not overlap.
                QMutexLocker guard(&m_lock);
                area = ComposeDabIntoImage(m_image, m_mask, VLDabPaint());
            }
        }
        // Taken after the composition, so the delay includes rendering and painting the dab.
        // Indices past the end of the vector are ignored.
        if (stamps && index < int(stamps->size()))
            (*stamps)[std::size_t(index)] = StrokeClock::now();
        return area;
    }
    void EndStroke(const QRect&) override {}

private:
    bool m_paint;
    QMutex m_lock;
    VLDabMask m_mask;
    VLImageRGBA32 m_image;
};

struct StrokeRig
{
    explicit StrokeRig(bool paint)
        : tracer(new BenchStrokeTracer(paint))
    {
        brush = factory.CreateBrush(VLUID::BRUSH_ROUND);
        brush->SetSize(StrokeDabSize);
        brush->SetSpacing(4.0);
        painter.SetTraceProcessor(tracer);
        painter.CalculateSmoothingParams(false, 0);
        // The only place where the rig hands its brush to the painter, so it must come before the
        // first Stroke.
        emit painter.InternalBrush(brush);
    }
    ~StrokeRig()
    {
        // The tracer is detached first, because PaintDab works through the brush pointer that is
        // released next.
        painter.SetTraceProcessor(nullptr);
        factory.ReleaseBrush(brush);
    }

    void Stroke()
    {
        painter.Begin();
        painter.MoveTo(StrokePoint(0), Tablet::TabletProperties());
        for (int i = 1; i <= StrokeSteps; ++i)
            painter.LineTo(StrokePoint(i), Tablet::TabletProperties());
        painter.End();
        // Keeps the timing open until the dabs are done, and makes the tracer's counts and stamps
        // complete before the caller reads them.
        painter.WaitForFinished();
    }

    VLBrushFactoryImpl factory;
    IBrush* brush = nullptr;
    VLBrushPainter painter;
    BenchStrokeTracer* tracer;
};

// Painting with the engine's dab kernel, or tracing alone (dabs placed,
// nothing painted).
void BM_PainterStroke(benchmark::State& state, bool paint)
{
    StrokeRig rig(paint);
    for (auto _ : state)
        rig.Stroke();
    // The count is never reset, so it covers all iterations of this rig, as the item rate needs.
    state.SetItemsProcessed(rig.tracer->dabs.load());
}
BENCHMARK_CAPTURE(BM_PainterStroke, painting, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PainterStroke, tracing_only, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerStroke(benchmark::State& state)
{
    MyPaintFixedTiledSurface* canvas = mypaint_fixed_tiled_surface_new(StrokeCanvasWidth, StrokeCanvasHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(canvas);
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    // The setting holds the natural logarithm of the radius: ln(50), about 3.91.
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(StrokeDabSize / 2.0f));
    // One dab per 4 px, as the stroke above.
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, StrokeDabSize / 2.0f / 4.0f);
    // With these two at zero only the distance rule places dabs: 50 / 4 = 12.5 dabs per radius,
    // and 50 px / 12.5 = 4 px.
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_SLOW_TRACKING, 0.0f);
    for (auto _ : state) {
        // Without the reset the new stroke would be joined to the end of the previous one at
        // (2000, 2800).
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        mypaint_surface_begin_atomic(surface);
        const QPointF start = StrokePoint(0);
        // The first event after a reset only sets the position; drawing starts in the loop, which
        // begins again at point 0 with full pressure.
        mypaint_brush_stroke_to(brush, surface, float(start.x()), float(start.y()), 0.0f, 0.0f, 0.0f, 1.0);
        for (int i = 0; i <= StrokeSteps; ++i) {
            const QPointF point = StrokePoint(i);
            mypaint_brush_stroke_to(brush, surface, float(point.x()), float(point.y()), 1.0f, 0.0f, 0.0f, 0.01);
        }
        MyPaintRectangle roi;
        // The tiled surface queues dabs and processes them here, so this call has to stay inside
        // the timed loop.
        mypaint_surface_end_atomic(surface, &roi);
    }
    // Nominal count, one dab per step, whereas BM_PainterStroke reports the dabs it counted.
    state.SetItemsProcessed(int64_t(state.iterations()) * StrokeSteps);
    mypaint_brush_unref(brush);
    // The surface is the interface of canvas itself, so this releases both.
    mypaint_surface_unref(surface);
}
BENCHMARK(BM_PeerStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Points every 4 ms; the delay from each LineTo to its point's dab (the
// dab's Invalidate follows at once), at the 50th and 99th percentiles.
void BM_LineToDelay(benchmark::State& state)
{
    // 250 points at 4 ms make one second per iteration and 1000 px of path, all on the top edge.
    constexpr int points = 250;
    StrokeRig rig(true);
    // One slot more than points, since index 0 belongs to the MoveTo. Pairing stamps[i] with
    // sent[i] relies on one dab per point and on dab indices starting at 0 in each stroke.
    std::vector<StrokeClock::time_point> stamps(points + 1), sent(points + 1);
    rig.tracer->stamps = &stamps;
    std::vector<double> delays;
    for (auto _ : state) {
        rig.painter.Begin();
        auto next = StrokeClock::now();
        sent[0] = next;
        rig.painter.MoveTo(StrokePoint(0), Tablet::TabletProperties());
        for (int i = 1; i <= points; ++i) {
            // Deadlines advance from the previous deadline, not from the wake-up time, so late
            // wake-ups do not add up.
            next += std::chrono::milliseconds(4);
            std::this_thread::sleep_until(next);
            // Read after the sleep, so oversleeping is not counted as painting delay.
            sent[std::size_t(i)] = StrokeClock::now();
            rig.painter.LineTo(StrokePoint(i), Tablet::TabletProperties());
        }
        rig.painter.End();
        rig.painter.WaitForFinished();
        // Runs after WaitForFinished, when the stamps are written, and skips the MoveTo point.
        for (int i = 1; i <= points; ++i)
            delays.push_back(std::chrono::duration<double, std::milli>(stamps[std::size_t(i)] - sent[std::size_t(i)]).count());
    }
    std::sort(delays.begin(), delays.end());
    // Four iterations give 1000 delays, so the sorted entries 500 and 990 are reported, without
    // interpolation.
    state.counters["p50_ms"] = delays[delays.size() / 2];
    state.counters["p99_ms"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
}
// The count is fixed because the pace is set by the sleeps; the result is in the two counters, not
// in the iteration time.
BENCHMARK(BM_LineToDelay)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Created before any rig and destroyed after the last one, so the Qt code in the benchmarks
    // has an application object. main itself starts no event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
