// The document view's frames: a 1920 x 1080 view of a 6000 x 4000 document
// of three layers, timed from the call (a scroll or a zoom) to the painted
// viewport, the viewport's new screen included; against a plain
// QGraphicsView showing a QGraphicsPixmapItem of a 6000 x 4000 pixmap of the
// same composite with smooth pixmap transformation, timed over the same
// call and the repaint it asks for, in the same run.
//
//   document_view_bench [benchmark options]
//
// Steps: a scroll by a tenth of the screen (192 pixels) and by a whole
// screen, back and forth at 100 %; zooms to 25, 33, 50, 100 and 300 % about
// the canvas centre (from 100 %, or from 50 % for the zoom to 100 %); a step
// of the selection's marching ants around a 960 x 540 rectangle in the
// middle of the view at 100 % (the peer: a dashed rectangle item whose dash
// moves by a pixel). The CPU column is the processor time of all threads of
// the process per frame, which depends less on other load on the machine
// than the wall time; scrolls and ants count the viewport's paints per frame
// and the pixels they cover (painted_px). Every benchmark also reports its
// slowest frame (slowest_ms) and the share of its frames over 16 ms
// (over_16ms, in per cent), the aim being every frame within 16 ms: an
// average hides the one frame that stutters.
#include "VLBenchNoise.h"
#include "VLDocumentView.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTSelectionScreen.h>
#include <KTViewport.h>
#include <KTViewportRenderer.h>
#include <VLConvertImage.h>

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPaintEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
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
// thread, the merge) to its end. The thread waits in its event loop, as the
// program's does, so a result is taken as soon as it is posted; the tick
// only ends a wait that no result would end (pool work that posts none).
void Drain()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    QTimer tick;
    tick.start(1);
    do {
        while (pool->activeThreadCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    } while (pool->activeThreadCount() > 0);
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

// Counts the paints a viewport widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    double pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += double(rect.width()) * double(rect.height());
        }
        return false;
    }
};

PaintCounter& Counter(QWidget* viewport)
{
    static std::map<QWidget*, std::unique_ptr<PaintCounter>> counters;
    std::unique_ptr<PaintCounter>& counter = counters[viewport];
    if (!counter) {
        counter = std::make_unique<PaintCounter>();
        viewport->installEventFilter(counter.get());
    }
    return *counter;
}

// Both frames end as a user's would: the widget repaints what the call and
// its results marked for repainting, through Qt's own update requests (a
// scroll of the plain view paints the exposed strip over the moved
// pixels; the document view paints what its new screen changed).
void Paint(QWidget* viewport)
{
    (void)Counter(viewport);
    QCoreApplication::sendPostedEvents();
}

// The time the view's calls took on their own (the widget's scroll, the
// requests to the renderer), summed over the frames of one benchmark.
struct CallClock
{
    double milliseconds = 0;
    long frames = 0;
};
CallClock& Calls()
{
    static CallClock clock;
    return clock;
}

// The wall time of each frame of the running benchmark, from the call to
// the painted viewport.
std::vector<double>& FrameTimes()
{
    static std::vector<double> times;
    return times;
}

// Clears the frame times when a benchmark starts and reports the slowest
// frame and the share over one 60 Hz frame (16 ms) when it ends.
class FrameReport
{
public:
    explicit FrameReport(benchmark::State& state) : m_state(state) { FrameTimes().clear(); }
    ~FrameReport()
    {
        const std::vector<double>& times = FrameTimes();
        if (times.empty())
            return;
        const double slowest = *std::max_element(times.begin(), times.end());
        const auto over = std::count_if(times.begin(), times.end(), [](double ms) { return ms > 16.0; });
        m_state.counters["slowest_ms"] = slowest;
        m_state.counters["over_16ms"] = 100.0 * double(over) / double(times.size());
    }
    FrameReport(const FrameReport&) = delete;
    FrameReport& operator=(const FrameReport&) = delete;

private:
    benchmark::State& m_state;
};

using FrameClock = std::chrono::steady_clock;

double MillisecondsSince(FrameClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(FrameClock::now() - start).count();
}

// One frame of the view: the call, then every stage it started, then the
// repaint the new screen asks for.
template <class Call>
void ViewFrame(Fixture& f, Call call)
{
    const FrameClock::time_point start = FrameClock::now();
    call();
    Calls().milliseconds += MillisecondsSince(start);
    ++Calls().frames;
    Drain();
    Paint(f.view->viewport());
    FrameTimes().push_back(MillisecondsSince(start));
}

template <class Call>
void PeerFrame(Fixture& f, Call call)
{
    const FrameClock::time_point start = FrameClock::now();
    call();
    Paint(f.peer->viewport());
    FrameTimes().push_back(MillisecondsSince(start));
}

// Paints per frame: the plain view paints once, the document view the
// strip its scroll uncovered and then what its new screen changed.
void ReportPaints(benchmark::State& state, QWidget* viewport, int before, double pixelsBefore = 0)
{
    state.counters["paints"] = benchmark::Counter(double(Counter(viewport).paints - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["painted_px"] =
        benchmark::Counter(Counter(viewport).pixels - pixelsBefore, benchmark::Counter::kAvgIterations);
}

void BM_ViewScroll(benchmark::State& state)
{
    const FrameReport frames(state);
    Fixture& f = Shared();
    const int step = int(state.range(0));
    f.view->SetFactor(1.0, Centre);
    f.view->centerOn(Centre);
    Drain();
    QScrollBar* bar = f.view->horizontalScrollBar();
    const int start = bar->value();
    bool forth = true;
    const int paints = Counter(f.view->viewport()).paints;
    const double pixels = Counter(f.view->viewport()).pixels;
    Calls() = CallClock();
    for (auto _ : state) {
        ViewFrame(f, [&] { bar->setValue(forth ? start + step : start); });
        forth = !forth;
    }
    ReportPaints(state, f.view->viewport(), paints, pixels);
    // Milliseconds a frame spent in the call itself, the rest in the
    // renderer and the repaint.
    state.counters["call_ms"] = Calls().frames ? Calls().milliseconds / double(Calls().frames) : 0.0;
    Calls() = CallClock();
}
BENCHMARK(BM_ViewScroll)->Arg(ViewWidth / 10)->Arg(ViewWidth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PeerScroll(benchmark::State& state)
{
    const FrameReport frames(state);
    Fixture& f = Shared();
    const int step = int(state.range(0));
    f.peer->setTransform(QTransform());
    f.peer->centerOn(Centre);
    QCoreApplication::processEvents();
    QScrollBar* bar = f.peer->horizontalScrollBar();
    const int start = bar->value();
    bool forth = true;
    const int paints = Counter(f.peer->viewport()).paints;
    const double pixels = Counter(f.peer->viewport()).pixels;
    for (auto _ : state) {
        PeerFrame(f, [&] { bar->setValue(forth ? start + step : start); });
        forth = !forth;
    }
    ReportPaints(state, f.peer->viewport(), paints, pixels);
}
BENCHMARK(BM_PeerScroll)->Arg(ViewWidth / 10)->Arg(ViewWidth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

double FromZoom(double zoom)
{
    return zoom == 1.0 ? 0.5 : 1.0;
}

void BM_ViewZoom(benchmark::State& state)
{
    const FrameReport frames(state);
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
    const FrameReport frames(state);
    Fixture& f = Shared();
    const double zoom = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        state.PauseTiming();
        f.peer->setTransform(QTransform::fromScale(FromZoom(zoom), FromZoom(zoom)));
        f.peer->centerOn(Centre);
        Paint(f.peer->viewport());
        state.ResumeTiming();
        PeerFrame(f, [&] {
            f.peer->setTransform(QTransform::fromScale(zoom, zoom));
            f.peer->centerOn(Centre);
        });
    }
}
BENCHMARK(BM_PeerZoom)->Arg(25)->Arg(33)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The rectangle the ants go round: 960 x 540 document pixels in the middle
// of the view at 100 %.
const QRect AntsRect(int(Centre.x()) - 480, int(Centre.y()) - 270, 960, 540);

void BM_ViewAntsStep(benchmark::State& state)
{
    const FrameReport frames(state);
    Fixture& f = Shared();
    f.view->SetFactor(1.0, Centre);
    f.view->centerOn(Centre);
    VLImageRGBA32 selection(Width, Height, true);
    std::vector<KTRGBA32i> line(std::size_t(AntsRect.width()), KTRGBA32i(0xFF000000u));
    for (int y = AntsRect.top(); y <= AntsRect.bottom(); ++y)
        selection.WriteLine(y, AntsRect.left(), line.data(), AntsRect.width() * 4);
    f.document->SetSelectionMask(selection, QPoint(0, 0));
    f.view->EnableSelectionAnts(true);
    Drain();
    Paint(f.view->viewport());
    // The step the selection screen's timer takes, sent at once.
    KTSelectionScreen* ants = f.view->GetViewport()->GetRenderer()->GetSelectionScreen();
    const int paints = Counter(f.view->viewport()).paints;
    const double pixels = Counter(f.view->viewport()).pixels;
    for (auto _ : state) {
        ViewFrame(f, [&] {
            QTimerEvent tick(ants->GetAntsTimerId());
            QCoreApplication::sendEvent(ants, &tick);
        });
    }
    ReportPaints(state, f.view->viewport(), paints, pixels);
    f.view->EnableSelectionAnts(false);
    f.document->ClearSelection();
    Drain();
}
BENCHMARK(BM_ViewAntsStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PeerAntsStep(benchmark::State& state)
{
    const FrameReport frames(state);
    Fixture& f = Shared();
    f.peer->setTransform(QTransform());
    f.peer->centerOn(Centre);
    QPen pen(Qt::black, 0, Qt::DashLine);
    auto* outline = f.peer->scene()->addRect(QRectF(AntsRect), pen);
    Paint(f.peer->viewport());
    const int paints = Counter(f.peer->viewport()).paints;
    const double pixels = Counter(f.peer->viewport()).pixels;
    double dash = 0;
    for (auto _ : state) {
        PeerFrame(f, [&] {
            pen.setDashOffset(dash += 1);
            outline->setPen(pen);
        });
    }
    ReportPaints(state, f.peer->viewport(), paints, pixels);
    delete outline;
    Paint(f.peer->viewport());
}
BENCHMARK(BM_PeerAntsStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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
    SharedSlot().reset();
    return 0;
}
