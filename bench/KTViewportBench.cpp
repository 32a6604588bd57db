// The viewport's document screen rendering a 1920 x 1080 view of a 6000 x
// 4000 tiled composite: a full render at 25 %, 33 %, 100 % and 300 %, a scroll by a
// strip of 64 device pixels and a scroll by one whole screen, against a plain
// QPainter::drawImage of the same region with smooth scaling in the same run.
//
//   viewport_bench [benchmark options]
//
// A render pass is the screen's own work for one batch: sampling on the
// pool, colour transforms (identity here), the checkerboard and the
// composed pixmap. The CPU column is the processor time of all threads.
#include "KTDocumentFactory.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentRGBA32i.h"
#include "KTDocumentScreen.h"
#include "VLBenchNoise.h"
#include "VLBenchTemporaryFolder.h"

#include <QApplication>
#include <QPainter>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;

// The screen with its pass callable on the benchmark's thread.
class BenchScreen : public KTDocumentScreen
{
public:
    QSharedPointer<QPixmap> Pass(std::initializer_list<KTRenderTask*> tasks)
    {
        const QList<KTRenderTask*> batch(tasks);
        QSharedPointer<QPixmap> result = Render(batch);
        qDeleteAll(batch);
        return result;
    }
};

struct Fixture
{
    KTDocumentInterface* document = nullptr;
    QImage peerSource; // the same pixels for the peer
    std::unique_ptr<BenchScreen> screen;

    Fixture()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        auto* concrete = dynamic_cast<KTDocumentRGBA32i*>(document);
        concrete->StopBlending();
        concrete->SetStyleEnabledFlag(false);
        document->SetDocumentSize(QSize(Width, Height));
        // Tiled, as the document keeps its composite.
        VLImageRGBA32 composite(Width, Height, true);
        peerSource = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
        std::vector<int> rows(Height);
        for (int y = 0; y < Height; ++y)
            rows[std::size_t(y)] = y;
        QtConcurrent::blockingMap(rows, [&](int y) {
            std::vector<KTRGBA32i> line(Width);
            auto* peer = reinterpret_cast<quint32*>(peerSource.scanLine(y));
            for (int x = 0; x < Width; ++x) {
                const quint32 pixel = 0xFF000000u | (Noise(quint32(x), quint32(y)) & 0x00FFFFFFu);
                line[std::size_t(x)] = pixel;
                peer[x] = pixel;
            }
            composite.WriteLine(y, 0, line.data(), Width * 4);
        });
        {
            KTDocumentLayerLockerForWrite lock(document, 0);
            *document->GetLayerImage(0) = composite;
        }
        screen = std::make_unique<BenchScreen>();
        screen->SetDocument(document);
        screen->Pass({new KTResizeTask(QSize(ViewWidth, ViewHeight))});
    }
    ~Fixture()
    {
        screen.reset();
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The view's top-left on the scaled canvas: centred where the canvas is
// larger than the view.
QPoint Centre(double zoom)
{
    const int w = int(Width * zoom + 0.5), h = int(Height * zoom + 0.5);
    return QPoint(std::max(0, (w - ViewWidth) / 2), std::max(0, (h - ViewHeight) / 2));
}

void BM_ScreenFullRender(benchmark::State& state)
{
    Fixture& f = Shared();
    const double zoom = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        QSharedPointer<QPixmap> result = f.screen->Pass({new KTScaleTask(zoom, Centre(zoom))});
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_ScreenFullRender)->Arg(25)->Arg(33)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PeerDrawImageSmooth(benchmark::State& state)
{
    Fixture& f = Shared();
    const double zoom = double(state.range(0)) / 100.0;
    const QPoint offset = Centre(zoom);
    const QRectF target(0, 0, std::min(ViewWidth, int(Width * zoom + 0.5)), std::min(ViewHeight, int(Height * zoom + 0.5)));
    const QRectF source(offset.x() / zoom, offset.y() / zoom, target.width() / zoom, target.height() / zoom);
    QImage view(ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.fill(Qt::transparent);
        QPainter painter(&view);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, f.peerSource, source);
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_PeerDrawImageSmooth)->Arg(25)->Arg(33)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Scrolls back and forth by a strip (64 device pixels) or by a whole
// screen (a full render at the new place) at 100 %.
void BM_ScreenScroll(benchmark::State& state)
{
    Fixture& f = Shared();
    const int step = int(state.range(0));
    const QPoint start = Centre(1.0);
    f.screen->Pass({new KTScaleTask(1.0, start)});
    bool forth = true;
    for (auto _ : state) {
        const QPoint to = forth ? start + QPoint(step, 0) : start;
        forth = !forth;
        QSharedPointer<QPixmap> result = f.screen->Pass({new KTScrollTask(to)});
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_ScreenScroll)->Arg(64)->Arg(ViewWidth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The peer's scroll: the same strip drawn from the source, plus moving the
// rest of the view, at 100 %.
void BM_PeerScroll(benchmark::State& state)
{
    Fixture& f = Shared();
    const int step = int(state.range(0));
    const QPoint start = Centre(1.0);
    QImage view(ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::transparent);
    for (auto _ : state) {
        QPainter painter(&view);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (step < ViewWidth)
            painter.drawImage(0, 0, view.copy(step, 0, ViewWidth - step, ViewHeight));
        const int strip = std::min(step, ViewWidth);
        painter.drawImage(QRectF(ViewWidth - strip, 0, strip, ViewHeight), f.peerSource,
                          QRectF(start.x() + ViewWidth - strip + step, start.y(), strip, ViewHeight));
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_PeerScroll)->Arg(64)->Arg(ViewWidth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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
    return 0;
}
