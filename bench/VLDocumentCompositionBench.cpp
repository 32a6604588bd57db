// A document composing itself: the full pass and region updates of a
// 6000 x 4000 document of ten raster layers (mixed blend modes, two masks,
// one group, one clipping run), against the bare kernels composing the same
// ten images layer by layer in the same run, and the same ten layers under
// one hue/saturation adjustment layer (the plug-in's own adjustment object,
// its job road composing the layers beneath).
//
//   document_bench [benchmark options]
//
// Counters of the full passes: faults/pass, the page faults of the process
// per pass (getrusage; a pass whose memory is fresh faults each page in),
// and cpu_ns/px, the processor time of all threads per layer pixel, which
// depends less on other load on the machine than the wall time. The full
// passes are measured in their steady state, after untimed passes: the first
// pass of a fresh process takes all its memory from the system (every page
// new to the process faults in, which on a machine that hands freed memory
// back to its host costs several times the pass), the later ones take the
// tiles the earlier passes gave back. That first pass is reported beside
// them: cold_ms, its wall time, and cold_faults, its page faults.
// Counters of the region updates: tiles_touched, the composite tiles the
// update wrote (copy on write makes every written tile a new block), and
// tiles_in_rect, the tiles the rectangle meets.
#include "KTCompositionRules.h"
#include "KTDocumentRGBA32i.h"
#include "KTAdjustmentRecords.h"
#include "KTHueSaturation.h"

#include <KTHueSaturationWidget.h>

#include <VLCompose.h>

#include <QApplication>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <sys/resource.h>

#include <ctime>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

quint32 Noise(quint32 x, quint32 y, quint32 salt)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Every pixel present, alpha 64 to 255 (255 for the background).
VLImageRGBA32 MakeLayer(int salt, bool opaque)
{
    VLImageRGBA32 layer(Width, Height, true);
    std::vector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[std::size_t(y)] = y;
    QtConcurrent::blockingMap(rows, [&layer, salt, opaque](int y) {
        std::vector<KTRGBA32i> line(Width);
        for (int x = 0; x < Width; ++x) {
            const quint32 n = Noise(quint32(x), quint32(y), quint32(salt));
            const quint32 alpha = opaque ? 255u : 64u + (n >> 24) % 192u;
            line[std::size_t(x)] = (alpha << 24) | (n & 0x00FFFFFFu);
        }
        layer.WriteLine(y, 0, line.data(), Width * 4);
    });
    return layer;
}

VLImageRGBA32 MakeMask()
{
    VLImageRGBA32 mask(Width, Height, true);
    std::vector<KTRGBA32i> line(Width);
    for (int x = 0; x < Width; ++x)
        line[std::size_t(x)] = quint32((x * 255 / (Width - 1)) << 24) | 0xFFFFFFu;
    for (int y = 0; y < Height; ++y)
        mask.WriteLine(y, 0, line.data(), Width * 4);
    return mask;
}

// Blend modes of the nine layers over the background, top first.
const int Modes[9] = {0, 1, 2, 3, 0, 9, 6, 0, 12};

long Faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ColdPass
{
    double ms = 0.0;
    double faults = 0.0;
};

// Runs a pass three times, untimed: the first, which is measured, finds no
// free tiles; the second still runs while the first's result is held; the
// third is the first to find all it needs among the tiles given back.
template <class Pass>
ColdPass FirstPasses(Pass pass)
{
    ColdPass cold;
    const long faults = Faults();
    const double start = WallSeconds();
    pass();
    cold.ms = (WallSeconds() - start) * 1e3;
    cold.faults = double(Faults() - faults);
    pass();
    pass();
    return cold;
}

void ReportCold(benchmark::State& state, const ColdPass& cold)
{
    state.counters["cold_ms"] = cold.ms;
    state.counters["cold_faults"] = cold.faults;
}

struct Fixture
{
    KTDocumentRGBA32i* document = nullptr;
    std::vector<VLImageRGBA32> images;
    std::vector<int> modes;

    Fixture()
    {
        document = static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance());
        document->SuspendBlending(true, true);
        document->SetDocumentSize(QSize(Width, Height));
        images.push_back(MakeLayer(1, true));
        modes.push_back(0);
        document->CreateBackgroundLayer(images.back());
        for (int i = 8; i >= 0; --i) {
            images.push_back(MakeLayer(i + 2, false));
            modes.push_back(Modes[i]);
            document->InsertLayerWithImage(QStringLiteral("layer %1").arg(i), images.back(), QPoint(0, 0),
                                           uint(Modes[i]), 0.9, 1);
        }
        // Table: 1 .. 9 the layers (1 on top), 10 the background.
        document->CreateLayerMask(3, MakeMask(), true);
        document->CreateLayerMask(6, MakeMask(), false);
        document->CreateClippingMasks({1});
        // A normal group of layers 4 and 5 (the group entry lands at 4).
        document->CreateGroupFromLayers(QStringLiteral("group"), 0, Qt::red, 0.8, {4, 5}, 4);
        cold = FirstPasses([this] { document->ComposeLayersInRect(QRect()); });
    }

    ColdPass cold;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// The same ten images (sharing their tiles) as plain layers: no mask, no
// group, no clipping; the document's own cost over the kernels.
KTDocumentRGBA32i* ThePlainDocument()
{
    static KTDocumentRGBA32i* document = [] {
        Fixture& f = TheFixture();
        auto* d = static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance());
        d->SuspendBlending(true, true);
        d->SetDocumentSize(QSize(Width, Height));
        d->CreateBackgroundLayer(f.images[0]);
        for (std::size_t i = 1; i < f.images.size(); ++i)
            d->InsertLayerWithImage(QStringLiteral("plain %1").arg(i), f.images[i], QPoint(0, 0), uint(f.modes[i]),
                                    0.9, 1);
        return d;
    }();
    return document;
}

ColdPass ThePlainColdPass()
{
    static const ColdPass cold = FirstPasses([] { ThePlainDocument()->ComposeLayersInRect(QRect()); });
    return cold;
}

// Hue/saturation whose new sessions start at hue +40, saturation +25 and
// lightness -10 (the plug-in's own object otherwise).
class BenchHueSaturation : public KTHueSaturation
{
public:
    void InitSession(const QString& session) override
    {
        SetSessionData(session, 1, 0);
        SetSessionData(session, KTAdjustmentRecords::Write(KTHueSaturationWidget::Params{40, 25, -10, false}), 1);
    }
};

// The fixture's ten layers (sharing their tiles) under one hue/saturation
// adjustment layer on top: the cost of the adjustment in a full pass.
KTDocumentRGBA32i* TheHueSaturationDocument()
{
    static BenchHueSaturation adjustment;
    static KTDocumentRGBA32i* document = [] {
        Fixture& f = TheFixture();
        auto* d = static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance());
        d->SuspendBlending(true, true);
        d->SetDocumentSize(QSize(Width, Height));
        d->CreateBackgroundLayer(f.images[0]);
        for (std::size_t i = 1; i < f.images.size(); ++i)
            d->InsertLayerWithImage(QStringLiteral("plain %1").arg(i), f.images[i], QPoint(0, 0), uint(f.modes[i]),
                                    0.9, 1);
        d->InsertAdjustmentLayer(QStringLiteral("Hue/Saturation"), 1, &adjustment);
        return d;
    }();
    return document;
}

ColdPass TheHueSaturationColdPass()
{
    static const ColdPass cold = FirstPasses([] { TheHueSaturationDocument()->ComposeLayersInRect(QRect()); });
    return cold;
}

// Page faults and processor time of the process over a benchmark's loop.
class PassMeter
{
public:
    PassMeter() : m_faults(Faults()), m_cpu(CpuSeconds()) {}
    void Report(benchmark::State& state) const
    {
        const double passes = double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["MPix/s"] =
            benchmark::Counter(double(Width) * Height * 10, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["faults/pass"] = double(Faults() - m_faults) / passes;
        state.counters["cpu_ns/px"] = (CpuSeconds() - m_cpu) * 1e9 / (double(Width) * Height * 10 * passes);
    }

private:
    long m_faults;
    double m_cpu;
};

void BM_DocumentFullPassPlain(benchmark::State& state)
{
    KTDocumentRGBA32i* document = ThePlainDocument();
    ReportCold(state, ThePlainColdPass());
    const PassMeter meter;
    for (auto _ : state)
        benchmark::DoNotOptimize(document->ComposeLayersInRect(QRect()));
    meter.Report(state);
}

void BM_DocumentFullPassHueSaturation(benchmark::State& state)
{
    KTDocumentRGBA32i* document = TheHueSaturationDocument();
    ReportCold(state, TheHueSaturationColdPass());
    const PassMeter meter;
    for (auto _ : state)
        benchmark::DoNotOptimize(document->ComposeLayersInRect(QRect()));
    meter.Report(state);
}

void BM_DocumentFullPass(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ReportCold(state, f.cold);
    const PassMeter meter;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.document->ComposeLayersInRect(QRect()));
    meter.Report(state);
}

void RegionUpdate(benchmark::State& state, const QRect& region)
{
    Fixture& f = TheFixture();
    VLImageRGBA32& composite = f.document->GetContainer().composite.composite;
    int touched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const VLImageRGBA32 before = composite; // shares every tile
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.document->ComposeLayersInRect(region));
        state.PauseTiming();
        touched = 0;
        for (int ty = 0; ty < composite.TilesDown(); ++ty)
            for (int tx = 0; tx < composite.TilesAcross(); ++tx)
                touched += composite.GetTile(tx, ty) != before.GetTile(tx, ty) ? 1 : 0;
        state.ResumeTiming();
    }
    const int tilesInRect = (region.right() / 128 - region.left() / 128 + 1) * (region.bottom() / 128 - region.top() / 128 + 1);
    state.counters["tiles_touched"] = touched;
    state.counters["tiles_in_rect"] = tilesInRect;
}

void BM_DocumentRegion512(benchmark::State& state)
{
    RegionUpdate(state, QRect(2000, 1500, 512, 512));
}

// A brush dab: 40 x 40 pixels across a tile corner.
void BM_DocumentRegionBrush(benchmark::State& state)
{
    RegionUpdate(state, QRect(1900, 1260, 40, 40));
}

// The bare kernels: the same ten images composed one by one with Compose
// (the background at full opacity, the others at 0.9, as in the documents),
// each with the operation its layer's blend mode composes with.
void RawTenLayerCompose(const Fixture& f, VLImageRGBA32& dest)
{
    for (std::size_t i = 0; i < f.images.size(); ++i)
        Compose(f.images[i], f.images[i].GetImageRect(), KTCompositionRules::ComposeOperation(f.modes[i]), dest,
                dest.GetImageRect(), i == 0 ? 1.0 : 0.9, false);
}

void BM_RawTenLayerCompose(benchmark::State& state)
{
    Fixture& f = TheFixture();
    VLImageRGBA32 dest(Width, Height, true);
    static const ColdPass cold = FirstPasses([&f, &dest] {
        dest = VLImageRGBA32(Width, Height, true);
        RawTenLayerCompose(f, dest);
    });
    ReportCold(state, cold);
    const PassMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        dest = VLImageRGBA32(Width, Height, true);
        state.ResumeTiming();
        RawTenLayerCompose(f, dest);
    }
    meter.Report(state);
}

} // namespace

BENCHMARK(BM_DocumentFullPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentFullPassPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentFullPassHueSaturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawTenLayerCompose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentRegion512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentRegionBrush)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The adjustment objects are widgets' owners; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
