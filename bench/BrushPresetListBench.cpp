// A preset list of 300 brushes in four folders (rows 250 x 50, canvases of
// 248 x 48), from the first AppendBrush to every row's stroke painted, with
// the threads and resident memory it takes and the longest single call on
// the GUI thread; beside the peer painting library drawing the same 300
// dab sequences (the rows' waves at each brush's spacing) into 300
// surfaces of the canvases' size.

#include "BrushGeneralPreviewList.h"
#include "IBrush.h"
#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLBenchBrushFactory.h"
#include "VLBrushPainter.h"
#include "VLBrushTraceProcessor.h"
#include "VLPluginLoader.h"
#include "VLUID.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <libmypaint/mypaint-surface.h>
}

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kPresetCount = 300;
const QSize kRowSize(300, 50); // as the owner passes it: items of 250 x 50

struct PresetBrushes
{
    std::vector<IBrush*> brushes;
    PresetBrushes()
    {
        IBrushFactory* factory = VLBenchBrushFactory();
        for (int i = 0; i < kPresetCount; ++i) {
            IBrush* brush = factory->CreateBrush(i % 2 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND);
            brush->SetSize(3 + i % 40);
            brush->SetSpacing(25);
            // Multiplying before dividing splits the presets into four runs of 75: 74 gives 296 /
            // 300 = 0, 75 gives 1, and 299 gives 3.
            brush->SetFolder(QStringLiteral("Folder %1").arg(i * 4 / kPresetCount));
            // Comes after the setters, since BM_PeerPresetDabs reads the size back through
            // GetDefaultSize.
            brush->SaveAsDefaultSettings();
            brushes.push_back(brush);
        }
    }
    ~PresetBrushes()
    {
        for (IBrush* brush : brushes)
            VLApplication::GetBrushFactory()->ReleaseBrush(brush);
    }
};

// Linux keeps one directory per thread here, the main thread included; where the path does not
// exist, the count is 0.
int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the resident size in pages, taken as 4 KiB each: 25600 pages are 100
    // MiB. A missing field gives 0, as does a file that cannot be opened.
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Stops at the first row still painting and stores it in which; on false, which is left as it was.
// Rows that are not a BrushItem are passed over.
bool AnyPainting(const BrushGeneralPreviewList& list, BrushItem** which)
{
    for (QGraphicsItem* row : list.Rows()) {
        auto* item = dynamic_cast<BrushItem*>(row);
        if (item && item->IsPainting()) {
            *which = item;
            return true;
        }
    }
    return false;
}

void BM_PresetListPainted(benchmark::State& state)
{
    PresetBrushes presets;
    double longestCall = 0;
    int threads = 0;
    double resident = 0;
    for (auto _ : state) {
        auto list = std::make_unique<BrushGeneralPreviewList>();
        list->SetItemSize(kRowSize);
        for (IBrush* brush : presets.brushes) {
            const auto start = std::chrono::steady_clock::now();
            list->AppendBrush(brush);
            longestCall = std::max(longestCall,
                                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        BrushItem* painting = nullptr;
        // Waits for one row and then scans the list again, so rows that finish meanwhile cost no
        // wait of their own.
        while (AnyPainting(*list, &painting)) {
            QEventLoop loop;
            QObject::connect(painting->Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            // The row may have finished between the scan and the connect, with its signal already
            // gone; this second check avoids sitting out the 20 s timer.
            if (painting->IsPainting())
                loop.exec();
        }
        // Threads and memory are read while the list is still alive; the reading and the list's
        // destruction stay out of the time.
        state.PauseTiming();
        threads = std::max(threads, ThreadCount());
        resident = std::max(resident, ResidentMiB());
        list.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = threads;
    state.counters["rss_MiB"] = resident;
    state.counters["longest_gui_call_ms"] = longestCall;
}
BENCHMARK(BM_PresetListPainted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same strokes through the peer: dabs along each row's wave, one
// surface per row.
void BM_PeerPresetDabs(benchmark::State& state)
{
    PresetBrushes presets;
    const int width = kRowSize.width() - 50 - 2;
    const int height = kRowSize.height() - 2;
    const QPainterPath wave = MakeBrushItemPath(width, height);
    std::vector<std::vector<QPointF>> strokes;
    for (IBrush* brush : presets.brushes) {
        // A quarter of the size matches the spacing of 25 set in PresetBrushes, but never less
        // than 1 px: size 3 gives 0.75 and is raised to 1, size 42 gives 10.5.
        const double step = std::max(1.0, brush->GetDefaultSize() * 0.25);
        std::vector<QPointF> dabs;
        // percentAtLength turns a length along the path into the parameter that pointAtPercent
        // takes. On curves the two are not proportional, so stepping by percent would space the
        // dabs unevenly.
        for (double at = 0; at <= wave.length(); at += step)
            dabs.push_back(wave.pointAtPercent(wave.percentAtLength(at)));
        strokes.push_back(std::move(dabs));
    }
    size_t dabCount = 0;
    for (const auto& dabs : strokes)
        dabCount += dabs.size();
    for (auto _ : state) {
        for (size_t i = 0; i < strokes.size(); ++i) {
            // Creating and releasing the row's surface is part of the time, as building the rows
            // is in BM_PresetListPainted.
            MyPaintFixedTiledSurface* canvas = mypaint_fixed_tiled_surface_new(width, height);
            MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(canvas);
            const float radius = float(presets.brushes[i]->GetDefaultSize()) / 2.0f;
            const float hardness = i % 2 ? 0.0f : 1.0f;
            mypaint_surface_begin_atomic(surface);
            for (const QPointF& p : strokes[i])
                mypaint_surface_draw_dab(surface, float(p.x()), float(p.y()), radius, 0, 0, 0, 1.0f, hardness, 1.0f,
                                         1.0f, 0.0f, 0.0f, 0.0f);
            MyPaintRectangle roi;
            mypaint_surface_end_atomic(surface, &roi);
            mypaint_surface_unref(surface);
        }
    }
    state.counters["dabs"] = double(dabCount);
    state.counters["threads"] = ThreadCount();
}
BENCHMARK(BM_PeerPresetDabs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication, whose constructor picks the platform plug-in; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
