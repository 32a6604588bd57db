// The drop shadow of a 2000 x 1500 preview (four row passes of the alpha
// accumulator and four column passes of the colourising one, radius 20)
// beside four box-filter passes each way of OpenCV's cv::blur, same radius,
// on the same alpha plane, in the same run; and one whole preview update at
// 2000 pixels (image size, crop, the transformation with shadow and pattern
// background, no effects) through the rendering the preview and the batch
// program share. With the gui library: the image style panel binding a
// 6000 x 4000 document with 200 registered presets until every visible tile
// has its preview, beside the visible presets' KTStyleProxy::ProcessImage
// run directly (in parallel) on the same thumbnail, in the same run.

#include "VLConvertImage.h"
#include "VLOutputRendering.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#ifdef VL_STYLE_PANEL_BENCH
#include "KTImageStyleWidget.h"
#include "KTImageStyleWidget_p.h"
#include "KTStyleItemModel.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QtConcurrentMap>
#endif

#include <QGuiApplication>

#include <memory>
#include <QPainter>
#include <QThread>

namespace {

// Times shadow blurring, a whole preview update and, with VL_STYLE_PANEL_BENCH, the binding of a
// document to the style panel. The two blur benchmarks start from one drawn silhouette and count
// pixels, so their rates compare directly. The panel pair shares a single PanelBench, built on
// first use ahead of the timed loops. Panel work runs on the global thread pool and reaches the
// tiles through the event loop, so the helpers pump events and compare preview addresses to tell
// when a binding has finished. main must drop the shared bench while the application object is
// alive.
constexpr int kShadowWidth = 2000;
constexpr int kShadowHeight = 1500;
constexpr int kShadowRadius = 20;

// A silhouette: an opaque rounded block with soft-edged holes.
QImage Silhouette()
{
    QImage image(kShadowWidth, kShadowHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so the clear comes before any drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(150, 120, 1700, 1260), 60, 60);
    // Clear mode erases instead of painting: the ellipses below cut holes down to alpha 0, and
    // antialiasing leaves partial alpha on their rims.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // Centres run from x = 300 to 1620 in steps of 120, with y cycling through 700, 790 and 880,
    // so each hole lies inside the block.
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF(300 + i * 120, 700 + (i % 3) * 90), 40, 40);
    return image;
}

void BM_ShadowBlur(benchmark::State& state)
{
    const VLImage<KTRGBA32i, 128, 128> source = ConvertImage(Silhouette(), false);
    for (auto _ : state) {
        // The copy is made with the clock stopped, and each iteration blurs a fresh one, so no run
        // starts from an already blurred picture.
        state.PauseTiming();
        VLImage<KTRGBA32i, 128, 128> image = source.Clone(false);
        state.ResumeTiming();
        BlurShadow(image, kShadowRadius, qRgb(0, 0, 0));
        benchmark::DoNotOptimize(image);
    }
    // The product is evaluated from the left in the 64-bit iteration count, so 3,000,000 pixels
    // per iteration do not overflow an int.
    state.SetItemsProcessed(state.iterations() * kShadowWidth * kShadowHeight);
}

void BM_OpenCVBoxBlur(benchmark::State& state)
{
    const VLImage<KTRGBA32i, 128, 128> source = ConvertImage(Silhouette(), false);
    cv::Mat alpha(kShadowHeight, kShadowWidth, CV_8UC1);
    for (int y = 0; y < kShadowHeight; ++y)
        for (int x = 0; x < kShadowWidth; ++x)
            alpha.at<uchar>(y, x) = uchar(source.GetPixel(x, y).a());
    // Gives OpenCV as many threads as the machine has logical cores.
    cv::setNumThreads(QThread::idealThreadCount());
    // A box of radius r covers the centre and r pixels on either side: 2 * 20 + 1 = 41.
    const int k = 2 * kShadowRadius + 1;
    for (auto _ : state) {
        cv::Mat plane = alpha.clone();
        // Each pass reads the result of the one before it, so four passes reach 4 * 20 = 80 pixels
        // to either side. The anchor (-1, -1) centres the box, and the border mode repeats the
        // edge pixel outwards.
        for (int pass = 0; pass < 4; ++pass)
            cv::blur(plane, plane, cv::Size(k, 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        for (int pass = 0; pass < 4; ++pass)
            cv::blur(plane, plane, cv::Size(1, k), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(plane.data);
    }
    state.SetItemsProcessed(state.iterations() * kShadowWidth * kShadowHeight);
}

// Only the drawing chain is timed. Source, pattern and settings are built once, and each step
// takes the picture the step before it returned.
void BM_PreviewUpdate(benchmark::State& state)
{
    QImage source(3000, 2000, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(120, 160, 200));
    QImage pattern(32, 32, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(QColor(60, 60, 60));
    KTOutputBackdrop backdrop;
    backdrop.pattern = pattern;
    KTOutputImageSize imageSize;
    imageSize.restriction = 1;
    imageSize.value = 2400;
    KTOutputCrop crop;
    crop.type = 3;
    KTOutputTransformation t;
    t.enabled = true;
    t.angle = 5;
    t.margins = QMargins(60, 60, 60, 60);
    t.shadowSize = 30;
    t.shadowDistance = 20;
    t.backgroundType = 1;
    const QSize widget(2000, 2000);
    for (auto _ : state) {
        QImage picture = ApplyImageSize(source, imageSize, 1.0);
        // Taken before the picture is fitted to the widget, because the crop scale and the
        // composition both need the unfitted size.
        QSize output = picture.size();
        if (picture.width() > widget.width() || picture.height() > widget.height())
            picture = picture.scaled(widget, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The last argument is the ratio of preview to output pixels. Were the sized picture 2400
        // x 1600, fitting would make it 2000 wide and the ratio 2000 / 2400 = 0.83; a picture that
        // already fits gives 1.
        picture = ApplyCrop(picture, crop, double(picture.width()) / output.width());
        QImage canvas = ComposeTransformation(picture, output, widget, t, backdrop);
        benchmark::DoNotOptimize(canvas.bits());
    }
}

#ifdef VL_STYLE_PANEL_BENCH

// A layer effect with real pixel work: every pixel inverted.
class InvertEffect : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Invert"); }
    QString GetPluginID() const override { return QStringLiteral("bench-invert-plugin"); }
    QString GetName() const override { return QStringLiteral("Invert"); }
    QString GetID() const override { return QStringLiteral("{B0000000-0000-0000-0000-000000000001}"); }
    int GetFlags() const override { return MayBeEffect; }
    // Each call gives a new name: s1, s2 and so on. Nothing is stored per session, so releasing
    // one or setting its blob has nothing to do but report success.
    QString CreateSession() override { return QStringLiteral("s%1").arg(++m_next); }
    bool ReleaseSession(const QString&) override { return true; }
    bool SetSessionBlob(const QString&, const QByteArray&) override { return true; }
    bool Process(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        // Works in place on the whole image; the session, rectangle and size are ignored.
        image->invertPixels();
        ++runs;
        return true;
    }

    // Atomic because presets are styled on several pool threads at once. It only grows, so a
    // benchmark takes the difference between two readings.
    std::atomic<int> runs {0};

private:
    std::atomic<int> m_next {0};
};

// The stage both panel benchmarks share: the managers, 200 presets with one effect each, a
// document in a view, and the shown panel.
struct PanelBench
{
    PanelBench()
    {
        VLAdjustmentManager::InitInstance();
        // The effect is registered before the presets below refer to it by its ID.
        VLAdjustmentManager::GetInstance()->Register(&effect);
        KTStyleManager::InitInstance();
        for (int i = 0; i < 200; ++i) {
            KTStyle* style = KTStyleManager::Instance()->CreateStyle(QStringLiteral("Preset %1").arg(i), nullptr);
            style->AppendEffect(effect.GetID(), QByteArray(), true);
        }
        KTDocumentFactory::InitInstance();
        window = std::make_unique<VLDocumentWidget>();
        panel = std::make_unique<KTImageStyleWidget>();
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(6000, 4000));
        // scaled() ignores the aspect ratio by default, so the 4:3 silhouette is stretched to fill
        // the 3:2 document.
        VLImage<KTRGBA32i, 128, 128> pixels = ConvertImage(Silhouette().scaled(6000, 4000), false);
        document->CreateBackgroundLayer(pixels);
        window->GetView()->SetDocument(document);
        m_private = panel->findChild<KTImageStyleWidgetPrivate*>();
        m_tiles = panel->findChild<QListView*>(QStringLiteral("m_pStyles"));
        panel->resize(330, 900);
        panel->show();
        // The thumbnail the binding styles is made once, before the runs.
        QElapsedTimer clock;
        clock.start();
        // Events are pumped in slices of up to 20 ms until the thumbnail exists, for at most a
        // minute. Without one there is nothing to style, so the program aborts.
        while (window->GetView()->GetModel()->GetRawDocumentThumbnail().isNull() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        thumbnail = window->GetView()->GetModel()->GetRawDocumentThumbnail();
        if (thumbnail.isNull())
            qFatal("The document's thumbnail did not come.");
    }
    ~PanelBench()
    {
        // Unbinds the document, then waits for the pool, so background runs have ended before the
        // effect, window and panel are destroyed.
        Private()->OnDocumentActivated(nullptr);
        QThreadPool::globalInstance()->waitForDone();
    }
    KTImageStyleWidgetPrivate* Private() const { return m_private; }
    QListView* Tiles() const { return m_tiles; }
    QList<int> VisibleRows() const
    {
        QList<int> rows;
        QListView* tiles = Tiles();
        // Forces any pending layout, so the rectangles tested below are current. A tile that shows
        // only in part counts as visible.
        tiles->doItemsLayout();
        for (int row = 0; row < tiles->model()->rowCount(); ++row)
            if (tiles->visualRect(tiles->model()->index(row, 0)).intersects(tiles->viewport()->rect()))
                rows << row;
        return rows;
    }

    // Members are destroyed in reverse order, so the effect, declared first, outlives the panel
    // and the window.
    InvertEffect effect;
    std::unique_ptr<VLDocumentWidget> window;
    std::unique_ptr<KTImageStyleWidget> panel;
    QImage thumbnail;
    // This and the list view are children of the panel, which owns them; they are valid only as
    // long as it is.
    KTImageStyleWidgetPrivate* m_private = nullptr;
    QListView* m_tiles = nullptr;
};

// Made at first use, released before the application object goes.
std::unique_ptr<PanelBench> g_panelBench;

PanelBench& Bench()
{
    if (!g_panelBench)
        g_panelBench = std::make_unique<PanelBench>();
    return *g_panelBench;
}

// The previews of the visible tiles, as the model holds them now.
QMap<int, const void*> Previews(PanelBench& bench)
{
    QMap<int, const void*> previews;
    QAbstractItemModel* model = bench.Tiles()->model();
    for (int row : bench.VisibleRows())
        previews[row] = model->index(row, 0).data(259).value<QSharedPointer<QImage>>().data();
    return previews;
}

// Runs events until every visible tile shows a preview newer than `before`;
// false after 20 seconds.
bool WaitForNewPreviews(PanelBench& bench, const QMap<int, const void*>& before)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bool done = true;
        const QMap<int, const void*> now = Previews(bench);
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            done = done && it.value() && it.value() != before.value(it.key());
        if (done)
            return true;
        if (clock.elapsed() > 20000)
            return false;
    }
}

// Lets every background run end and every event it posted be delivered;
// the pool keeps its threads (waitForDone would end them, and the next
// binding would pay for new ones).
void Quiet()
{
    // Delivered events can start further background runs, so waiting and delivering are repeated.
    for (int round = 0; round < 3; ++round) {
        while (QThreadPool::globalInstance()->activeThreadCount() > 0)
            QThread::yieldCurrentThread();
        QCoreApplication::processEvents();
    }
}

void BM_PanelBindsADocument(benchmark::State& state)
{
    PanelBench& bench = Bench();
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QMap<int, const void*> before = Previews(bench);
        // Binding no document first brings back the previews of the default picture, so each timed
        // binding has the same starting point and must replace every visible preview.
        bench.Private()->OnDocumentActivated(nullptr);
        if (!WaitForNewPreviews(bench, before))
            state.SkipWithError("the previews of the default picture did not come");
        Quiet();
        before = Previews(bench);
        const int runsBefore = bench.effect.runs;
        state.ResumeTiming();
        bench.Private()->OnDocumentActivated(bench.window.get());
        if (!WaitForNewPreviews(bench, before))
            state.SkipWithError("the previews did not come");
        // The clock stops once the visible tiles are new. Runs that finish later still enter the
        // effect count but not the time.
        state.PauseTiming();
        Quiet();
        runs += bench.effect.runs - runsBefore;
        state.ResumeTiming();
    }
    state.counters["tiles"] = bench.VisibleRows().size();
    // Effect runs per binding: one per visible tile with an effect, none twice.
    state.counters["styled"] = double(runs) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_VisiblePresetsStyledDirectly(benchmark::State& state)
{
    PanelBench& bench = Bench();
    const int tiles = bench.VisibleRows().size();
    QList<KTStyleProxy*> proxies;
    const QList<KTStyle*> styles = KTStyleManager::Instance()->GetStyles();
    // With 12 visible tiles this makes one proxy without a style and eleven for presets 0 to 10,
    // matching the order of the tiles.
    for (int i = 0; i < tiles; ++i)
        proxies << new KTStyleProxy(i == 0 ? nullptr : styles.value(i - 1)); // "Normal" first
    const QImage thumbnail = bench.thumbnail;
    for (auto _ : state) {
        // Returns only when every proxy is done, so capturing the local thumbnail by reference
        // holds. Each worker styles its own deep copy.
        QtConcurrent::blockingMap(proxies, [&thumbnail](KTStyleProxy* proxy) {
            QImage copy = thumbnail.copy();
            proxy->ProcessImage(copy, thumbnail.size(), copy.rect());
        });
    }
    qDeleteAll(proxies);
    state.counters["tiles"] = tiles;
}

#endif

} // namespace

// Wall-clock time is used because much of the work happens on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_ShadowBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVBoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VL_STYLE_PANEL_BENCH
BENCHMARK(BM_PanelBindsADocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VisiblePresetsStyledDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char** argv)
{
#ifdef VL_STYLE_PANEL_BENCH
    // A platform already chosen in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
#else
    // Without the panel no widget is made, so the lighter application class is enough for painting
    // images.
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
#ifdef VL_STYLE_PANEL_BENCH
    // The bench is a global and would otherwise be destroyed after main returns, when the
    // application its widgets need is gone.
    g_panelBench.reset();
#endif
    return 0;
}
