// The document view's frames: a 1920 x 1080 view of a 6000 x 4000 document
// of three layers, timed from the call (a scroll or a zoom) to the painted
// viewport, the viewport's new screen included; against a plain
// QGraphicsView showing a QGraphicsPixmapItem of a 6000 x 4000 pixmap of the
// same composite with smooth pixmap transformation, timed over the same
// call and its synchronous repaint, in the same run.
//
//   document_view_bench [benchmark options]
//
// Steps: a scroll by a tenth of the screen (192 pixels) and by a whole
// screen, back and forth at 100 %; zooms to 25, 33, 50, 100 and 300 % about
// the canvas centre (from 100 %, or from 50 % for the zoom to 100 %). The CPU
// column is the processor time of all threads of the process per frame,
// which depends less on other load on the machine than the wall time.
#include "VLBenchNoise.h"
#include "VLDocumentView.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTViewport.h>
#include <VLConvertImage.h>

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;

// A layer of the document: opaque noise, or a half transparent band.
VLImageRGBA32 Layer(int kind)
{
    VLImageRGBA32 image(Width, Height, true);
    std::vector<int> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[std::size_t(y)] = y;
    QtConcurrent::blockingMap(rows, [&](int y) {
        std::vector<KTRGBA32i> line(Width);
        for (int x = 0; x < Width; ++x) {
            const quint32 n = Noise(quint32(x + kind * 7919), quint32(y));
            quint32 pixel = 0;
            if (kind == 0)
                pixel = 0xFF000000u | (n & 0x00FFFFFFu);
            else if ((x / 500 + y / 400 + kind) % 3 == 0)
                pixel = 0x80000000u | (n & 0x00FF00FFu);
            line[std::size_t(x)] = pixel;
        }
        image.WriteLine(y, 0, line.data(), Width * 4);
    });
    return image;
}

// Runs every stage the call started (pool passes, their results on this
// thread, the merge) to its end.
void Drain()
{
    do {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
}

struct Fixture
{
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
    std::unique_ptr<QGraphicsView> peer;

    Fixture()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(Width, Height));
        for (int kind : {1, 2})
            document->AddLayerFromImage(QStringLiteral("band %1").arg(kind), Layer(kind));
        document->CreateBackgroundLayer(Layer(0));
        // The blending thread composes and styles the document; wait for it.
        for (int settled = 0; settled < 3;) {
            Drain();
            settled = document->IsInBlending() || document->IsStylizing() ? 0 : settled + 1;
            QThread::msleep(20);
        }

        view = std::make_unique<VLDocumentView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(ViewWidth, ViewHeight);
        view->show();
        view->SetDocument(document);
        Drain();

        peer = std::make_unique<QGraphicsView>();
        peer->setFrameShape(QFrame::NoFrame);
        peer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        peer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        peer->setRenderHint(QPainter::SmoothPixmapTransform, true);
        peer->resize(ViewWidth, ViewHeight);
        auto* scene = new QGraphicsScene(peer.get());
        auto* item = scene->addPixmap(QPixmap::fromImage(ConvertImage(document->GetFlattenedImage())));
        item->setTransformationMode(Qt::SmoothTransformation);
        peer->setScene(scene);
        peer->show();
        QCoreApplication::processEvents();
    }
    ~Fixture()
    {
        peer.reset();
        view.reset(); // releases the document
        Drain();
        KTDocumentFactory::ReleaseInstance();
    }
};

// Made on first use and released before the application object goes (its
// widgets cannot outlive it).
std::unique_ptr<Fixture>& SharedSlot()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture& Shared()
{
    if (!SharedSlot())
        SharedSlot() = std::make_unique<Fixture>();
    return *SharedSlot();
}

const QPointF Centre(Width / 2.0, Height / 2.0);

// One frame of the view: the call, then every stage it started, then the
// synchronous repaint of the viewport widget.
template <class Call>
void ViewFrame(Fixture& f, Call call)
{
    call();
    Drain();
    f.view->viewport()->repaint();
}

template <class Call>
void PeerFrame(Fixture& f, Call call)
{
    call();
    f.peer->viewport()->repaint();
}

void BM_ViewScroll(benchmark::State& state)
{
    Fixture& f = Shared();
    const int step = int(state.range(0));
    f.view->SetFactor(1.0, Centre);
    f.view->centerOn(Centre);
    Drain();
    QScrollBar* bar = f.view->horizontalScrollBar();
    const int start = bar->value();
    bool forth = true;
    for (auto _ : state) {
        ViewFrame(f, [&] { bar->setValue(forth ? start + step : start); });
        forth = !forth;
    }
}
BENCHMARK(BM_ViewScroll)->Arg(ViewWidth / 10)->Arg(ViewWidth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PeerScroll(benchmark::State& state)
{
    Fixture& f = Shared();
    const int step = int(state.range(0));
    f.peer->setTransform(QTransform());
    f.peer->centerOn(Centre);
    QCoreApplication::processEvents();
    QScrollBar* bar = f.peer->horizontalScrollBar();
    const int start = bar->value();
    bool forth = true;
    for (auto _ : state) {
        PeerFrame(f, [&] { bar->setValue(forth ? start + step : start); });
        forth = !forth;
    }
}
BENCHMARK(BM_PeerScroll)->Arg(ViewWidth / 10)->Arg(ViewWidth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

double FromZoom(double zoom)
{
    return zoom == 1.0 ? 0.5 : 1.0;
}

void BM_ViewZoom(benchmark::State& state)
{
    Fixture& f = Shared();
    const double zoom = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        state.PauseTiming();
        f.view->SetFactor(FromZoom(zoom), Centre);
        Drain();
        state.ResumeTiming();
        ViewFrame(f, [&] { f.view->SetFactor(zoom, Centre); });
    }
}
BENCHMARK(BM_ViewZoom)->Arg(25)->Arg(33)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PeerZoom(benchmark::State& state)
{
    Fixture& f = Shared();
    const double zoom = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        state.PauseTiming();
        f.peer->setTransform(QTransform::fromScale(FromZoom(zoom), FromZoom(zoom)));
        f.peer->centerOn(Centre);
        f.peer->viewport()->repaint();
        state.ResumeTiming();
        PeerFrame(f, [&] {
            f.peer->setTransform(QTransform::fromScale(zoom, zoom));
            f.peer->centerOn(Centre);
        });
    }
}
BENCHMARK(BM_PeerZoom)->Arg(25)->Arg(33)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SharedSlot().reset();
    return 0;
}
