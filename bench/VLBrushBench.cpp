// Brush dab speed: dabs of the engine's round tip painted into a tiled
// 4000 x 3000 layer, beside the peer library's dabs on a fixed tiled
// surface of the same size, in the same run.
//
//   brush_bench [benchmark options]
//
// (a) 2,000 dabs of 300 px, hardness 50 %, black on transparent, 30 px
//     apart; the peer draws the same dabs in atomic batches of 100;
// (b) the same with 100 px at hardness 0 and with 20 px;
// (c) a stroke with size jitter, texture, transfer and a colour per dab,
//     against the peer's own stroke (same radius, spacing and path), dabs
//     counted on both sides;
// and one 2,500 px dab. (The peer paints nothing at hardness 0: it gets 5 %
// where ours has 0.) Each case reports dabs per second and the heap
// allocations per dab of the timed loop. The peer works on 16-bit samples,
// the engine on 8.

#include "BrushDynamicControl.h"
#include "VLBrushImpl.h"
#include "VLBrushPixels.h"
#include "VLBrushTexture.h"
#include "VLDabCompose.h"
#include "VLRoundTip.h"

#include <QColor>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#ifdef VL_WITH_PEER
extern "C" {
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
}
#endif

namespace {

std::atomic<long> g_allocations{0};

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kDabs = 2000;
constexpr int kBatch = 100;
constexpr double kStep = 30.0;

// Dab i of the path: rows across the layer, 30 px apart. Slanted: the rows
// climb by a little every dab, so no two dabs share their sub-pixel phase
// (no mask is found again by its exact values).
QPointF DabAt(int i, bool slanted)
{
    const int perRow = int((kWidth - 400) / kStep);
    const double x = 200.3 + kStep * (i % perRow);
    const double y = 200.6 + kStep * (i / perRow) + (slanted ? 0.0137 * i : 0.0);
    return QPointF(x, y);
}

void Report(benchmark::State& state, long dabs, long allocations)
{
    state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
    state.counters["allocs/dab"] = dabs ? double(allocations) / double(dabs) : 0.0;
}

// ---- ours -----------------------------------------------------------------

void Ours(benchmark::State& state)
{
    const int size = int(state.range(0));
    const double hardness = double(state.range(1));
    const bool slanted = state.range(2) != 0;
    VLBrushImpl brush(VLRoundTip::Shared());
    brush.VLBrushBasePart::SetSize(size);
    brush.SetHardness(hardness);
    VLDabMask mask;
    VLDabPaint paint;
    paint.colour = 0xFF000000u;
    long dabs = 0, allocations = 0;
    VLImageRGBA32 layer(kWidth, kHeight);
    // Warm: the scratch rows, the profile table, the tiles of the path.
    for (int i = 0; i < kDabs; ++i) {
        brush.RenderDabMask(DabAt(i, slanted), mask);
        ComposeDabIntoImage(layer, mask, paint);
    }
    // Slanted: each pass of the path is moved down by a little more, so no
    // phase of one pass comes again in another (the masks found in the cache
    // are those its quantised keys share).
    const int hitsBefore = brush.Renderer().CacheHits();
    int pass = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        const QPointF moved(0.0, slanted ? 0.000613 * ++pass : 0.0);
        for (int i = 1; i < kDabs; ++i) {
            brush.RenderDabMask(DabAt(i, slanted) + moved, mask);
            ComposeDabIntoImage(layer, mask, paint);
        }
        allocations += g_allocations.load() - before;
        dabs += kDabs - 1;
        benchmark::DoNotOptimize(layer.GetPixel(200, 200));
    }
    Report(state, dabs, allocations);
    state.counters["hits/dab"] = dabs ? double(brush.Renderer().CacheHits() - hitsBefore) / double(dabs) : 0.0;
}

void OursHuge(benchmark::State& state)
{
    VLBrushImpl brush(VLRoundTip::Shared());
    brush.VLBrushBasePart::SetSize(2500);
    brush.SetHardness(50);
    VLImageRGBA32 layer(kWidth, kHeight);
    VLDabMask mask;
    VLDabPaint paint;
    int i = 0;
    for (auto _ : state) {
        // A new phase every time: the mask is rendered, never found.
        brush.RenderDabMask(QPointF(2000.11 + 0.01 * i, 1500.7), mask);
        ComposeDabIntoImage(layer, mask, paint);
        ++i;
    }
    state.counters["dabs/s"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}

// The dynamics stroke: 100 px, 25 % spacing along a wave, size jitter 30 %,
// angle jitter, a texture, transfer with opacity jitter and a jittered
// colour per dab.
void OursDynamics(benchmark::State& state)
{
    VLBrushImpl brush(VLRoundTip::Shared());
    brush.SeedRandom(1);
    brush.VLBrushBasePart::SetSize(100);
    brush.SetHardness(50);
    brush.VLBrushShapePart::SetEnabled(true);
    brush.SetSizeJitter(30);
    brush.SetAngleJitter(20);
    brush.VLBrushColorPart::SetEnabled(true);
    brush.SetHueJitter(60);
    brush.VLBrushTransferPart::SetEnabled(true);
    brush.SetOpacityJitter(40);
    QImage pattern(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pattern.setPixel(x, y, qRgba(0, 0, 0, 128 + ((x ^ y) & 127)));
    brush.SetPatternImage(pattern);
    brush.VLBrushTexturePart::SetEnabled(true);
    const auto texture = brush.GetTexture();
    VLDabMask mask;
    long dabs = 0, allocations = 0;
    VLImageRGBA32 layer(kWidth, kHeight);
    for (auto _ : state) {
        const long before = g_allocations.load();
        VLTransferDabState transfer;
        transfer.ceiling = 0.0;
        for (double x = 100; x < kWidth - 100; x += 25.0) {
            const QPointF at(x, 1500 + 600 * std::sin(x / 500.0));
            const QColor colour = brush.MakeColor(QColor(20, 40, 200), Qt::black, Qt::white);
            transfer.opacity = brush.GetCurrentOpacity();
            transfer.ceiling = VLTransferCeiling(transfer.opacity, transfer.ceiling);
            brush.RenderDabMask(at, mask);
            VLDabPaint paint;
            paint.colour = colour.rgba();
            paint.texture = texture.get();
            paint.transfer = &transfer;
            ComposeDabIntoImage(layer, mask, paint);
            ++dabs;
        }
        allocations += g_allocations.load() - before;
    }
    Report(state, dabs, allocations);
}

#ifdef VL_WITH_PEER

// ---- the peer -------------------------------------------------------------

std::atomic<long> g_peerDabs{0};
MyPaintSurfaceDrawDabFunction g_peerDraw = nullptr;

int CountedDab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b, float opaque,
               float hardness, float eraser, float aspect, float angle, float lockAlpha, float colorize)
{
    ++g_peerDabs;
    return g_peerDraw(self, x, y, radius, r, g, b, opaque, hardness, eraser, aspect, angle, lockAlpha, colorize);
}

MyPaintSurface* PeerSurface(MyPaintFixedTiledSurface** fixed)
{
    *fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(*fixed);
    g_peerDraw = surface->draw_dab;
    surface->draw_dab = CountedDab;
    return surface;
}

void Peer(benchmark::State& state)
{
    const int size = int(state.range(0));
    const float hardness = float(state.range(1)) / 100.0f;
    const bool slanted = state.range(2) != 0;
    long dabs = 0, allocations = 0;
    // One surface for every iteration: making and clearing 96 MB each time
    // would cost more than the dabs.
    MyPaintFixedTiledSurface* fixed = nullptr;
    MyPaintSurface* surface = PeerSurface(&fixed);
    for (auto _ : state) {
        const long before = g_allocations.load();
        for (int batch = 0; batch < kDabs; batch += kBatch) {
            mypaint_surface_begin_atomic(surface);
            for (int i = batch; i < batch + kBatch; ++i) {
                const QPointF at = DabAt(i, slanted);
                mypaint_surface_draw_dab(surface, float(at.x()), float(at.y()), size / 2.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                         std::max(hardness, 0.05f), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
            }
            MyPaintRectangle roi;
            mypaint_surface_end_atomic(surface, &roi);
        }
        allocations += g_allocations.load() - before;
        dabs += kDabs;
    }
    mypaint_surface_unref(surface);
    Report(state, dabs, allocations);
}

void PeerDynamics(benchmark::State& state)
{
    long dabs = 0, allocations = 0;
    MyPaintFixedTiledSurface* fixed = nullptr;
    MyPaintSurface* surface = PeerSurface(&fixed);
    for (auto _ : state) {
        state.PauseTiming();
        MyPaintBrush* brush = mypaint_brush_new();
        mypaint_brush_from_defaults(brush);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(50.0f));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 0.5f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 2.0f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM, 0.3f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_SLOW_TRACKING, 0.0f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_CHANGE_COLOR_H, 0.1f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, 0.8f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, 0.8f);
        g_peerDabs = 0;
        state.ResumeTiming();
        const long before = g_allocations.load();
        mypaint_surface_begin_atomic(surface);
        mypaint_brush_stroke_to(brush, surface, 100.0f, 1500.0f, 0.0f, 0.0f, 0.0f, 0.0);
        int events = 0;
        for (double x = 100; x < kWidth - 100; x += 5.0) {
            mypaint_brush_stroke_to(brush, surface, float(x), float(1500 + 600 * std::sin(x / 500.0)), 1.0f, 0.0f,
                                    0.0f, 0.01);
            if (++events % 50 == 0) {
                MyPaintRectangle roi;
                mypaint_surface_end_atomic(surface, &roi);
                mypaint_surface_begin_atomic(surface);
            }
        }
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
        allocations += g_allocations.load() - before;
        dabs += g_peerDabs.load();
        state.PauseTiming();
        mypaint_brush_unref(brush);
        state.ResumeTiming();
    }
    mypaint_surface_unref(surface);
    Report(state, dabs, allocations);
}

#endif

void Cases(benchmark::internal::Benchmark* b)
{
    // size, hardness, slanted path
    for (int slanted : {0, 1}) {
        b->Args({300, 50, slanted});
        b->Args({100, 0, slanted});
        b->Args({20, 50, slanted});
    }
    b->ArgNames({"size", "hardness", "slanted"});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Ours)->Apply(Cases)->UseRealTime();
BENCHMARK(OursHuge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursDynamics)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef VL_WITH_PEER
BENCHMARK(Peer)->Apply(Cases)->UseRealTime();
BENCHMARK(PeerDynamics)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

// Every heap allocation of the process is counted, so a case can report
// what its timed loop allocated.
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK_MAIN();
