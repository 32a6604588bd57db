// The panel widgets' pixel work on a 6000 x 4000 composite, one thread each,
// beside OpenCV in the same run:
// - the histogram's count (red, green, blue and luminance tables in one
//   pass) against calcHist of the three colour planes and of a luminance
//   plane (made beforehand), and with the luminance plane made by cvtColor
//   inside the timing;
// - the navigator's thumbnail (to 1023 x 682) against cv::resize with
//   INTER_AREA of the same pixels.
// - activating a view whose history holds 1,000 steps in the history panel
//   (rows built and laid out) against a QListWidget filled with the same
//   1,000 texts and icons and laid out.
// Our side runs with every thread of the global pool held busy, so the
// image library's row sharing stays on the calling thread; OpenCV runs with
// setNumThreads(1).

#include "HistogramWidget_p.h"
#include "NavigatorWidget_p.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KestCommand.h>
#include <KestUndoStack.h>
#include <VLConvertImage.h>
#include <VLDocumentView.h>
#include <VLHistoryPanel.h>

#include <QApplication>
#include <QGridLayout>
#include <QListWidget>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photograph-like composite: smooth gradients with noise, opaque.
const VLImageRGBA32& Composite()
{
    static const VLImageRGBA32 image = [] {
        VLImageRGBA32 made(kWidth, kHeight);
        std::mt19937 random(7);
        std::vector<KTRGBA32i> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int noise = int(random() % 24);
                row[size_t(x)] = KTRGBA32i((x * 255 / kWidth + noise) & 0xFF, (y * 255 / kHeight + noise) & 0xFF,
                                           ((x + y) * 127 / kWidth + noise) & 0xFF, 255);
            }
            made.WriteLine(y, 0, row.data(), kWidth * 4);
        }
        return made;
    }();
    return image;
}

// The same pixels as one OpenCV matrix (bytes B, G, R, A as in memory).
const cv::Mat& CompositeMat()
{
    static const cv::Mat mat = [] {
        const QImage flat = ConvertImage(Composite());
        cv::Mat copy(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(copy.ptr(y), flat.constScanLine(y), size_t(kWidth) * 4);
        return copy;
    }();
    return mat;
}

// Holds every thread of the global pool while it lives.
class BusyPool
{
public:
    BusyPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            m_tasks.push_back(QtConcurrent::run(pool, [this] {
                m_started.release();
                m_gate.acquire();
            }));
        m_started.acquire(int(m_tasks.size()));
    }
    ~BusyPool()
    {
        m_gate.release(int(m_tasks.size()));
        for (QFuture<void>& task : m_tasks)
            task.waitForFinished();
    }

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    std::vector<QFuture<void>> m_tasks;
};

void SetPixelCounters(benchmark::State& state)
{
    const double pixels = double(kWidth) * kHeight;
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HistogramCount(benchmark::State& state)
{
    const VLImageRGBA32& image = Composite();
    for (auto _ : state) {
        HistogramWidget::ProcessResult result = VLRGBHistogram::Count(image);
        benchmark::DoNotOptimize(result.counts[0][0]);
    }
    SetPixelCounters(state);
}

// calcHist of the three colour planes of the composite and of a grey plane.
void CalcHists(const cv::Mat& bgra, const cv::Mat& grey, cv::Mat (&hist)[4])
{
    const int size = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (int c = 0; c < 3; ++c)
        cv::calcHist(&bgra, 1, &c, cv::Mat(), hist[c], 1, &size, ranges);
    const int zero = 0;
    cv::calcHist(&grey, 1, &zero, cv::Mat(), hist[3], 1, &size, ranges);
}

void BM_OpenCVCalcHistPlanes(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat& bgra = CompositeMat();
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    for (auto _ : state) {
        cv::Mat hist[4];
        CalcHists(bgra, grey, hist);
        benchmark::DoNotOptimize(hist[3].data);
    }
    SetPixelCounters(state);
}

void BM_OpenCVCalcHistWithLuminance(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat& bgra = CompositeMat();
    for (auto _ : state) {
        cv::Mat grey;
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        cv::Mat hist[4];
        CalcHists(bgra, grey, hist);
        benchmark::DoNotOptimize(hist[3].data);
    }
    SetPixelCounters(state);
}

void BM_NavigatorThumbnail(benchmark::State& state)
{
    const VLImageRGBA32& image = Composite();
    BusyPool busy;
    QImage thumbnail;
    for (auto _ : state) {
        QTransform transform;
        thumbnail = NavigatorThumbnail(image, &transform);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
    if (thumbnail.size() != QSize(1023, 682))
        state.SkipWithError("unexpected thumbnail size");
    SetPixelCounters(state);
}

void BM_OpenCVResizeArea(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat& bgra = CompositeMat();
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(bgra, out, cv::Size(1023, 682), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data);
    }
    SetPixelCounters(state);
}

// How far the two thumbnails lie apart (largest channel difference), as a
// check that both compute the same thing.
void BM_ThumbnailDifference(benchmark::State& state)
{
    QTransform transform;
    const QImage ours = NavigatorThumbnail(Composite(), &transform);
    cv::Mat theirs;
    cv::setNumThreads(1);
    cv::resize(CompositeMat(), theirs, cv::Size(1023, 682), 0, 0, cv::INTER_AREA);
    int worst = 0;
    for (int y = 0; y < 682; ++y) {
        const uchar* a = ours.constScanLine(y);
        const uchar* b = theirs.ptr(y);
        for (int i = 0; i < 1023 * 4; ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(worst);
    state.counters["max_difference"] = worst;
}

constexpr int kHistorySteps = 1000;

class BenchHistoryStep : public KestCommand
{
public:
    explicit BenchHistoryStep(const QString& text) { setText(text); }
    void RedoExecute(KestCommandData*) override {}
    void UndoExecute(KestCommandData*) override {}
};

QImage BenchHistoryIcon()
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(90, 140, 200));
    return icon;
}

void BM_HistoryPanelActivation(benchmark::State& state)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(64, 64));
    KestCommand::SetIcon(QStringLiteral("bench"), BenchHistoryIcon());
    {
        VLDocumentView view;
        view.SetDocument(document);
        view.GetHistory()->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("bench"));
        for (int i = 1; i < kHistorySteps; ++i) {
            auto* step = new BenchHistoryStep(QStringLiteral("Brush stroke %1").arg(i));
            step->SetIcon(QStringLiteral("bench"));
            view.GetHistory()->push(step);
        }
        VLHistoryPanel panel;
        panel.resize(220, 400);
        panel.show();
        for (auto _ : state) {
            panel.DocumentActivated(&view);
            panel.RowContainer()->layout()->activate();
            benchmark::DoNotOptimize(panel.Count());
            state.PauseTiming();
            panel.DocumentActivated(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents();
            state.ResumeTiming();
        }
    }
    for (KTDocumentInterface* made : KTDocumentFactory::Instance()->CreatedDocuments())
        KTDocumentFactory::Instance()->Release(made);
}

void BM_QListWidgetFill(benchmark::State& state)
{
    const QIcon icon(QPixmap::fromImage(BenchHistoryIcon()));
    QStringList texts{QStringLiteral("Open")};
    for (int i = 1; i < kHistorySteps; ++i)
        texts << QStringLiteral("Brush stroke %1").arg(i);
    QListWidget list;
    list.resize(220, 400);
    list.show();
    for (auto _ : state) {
        for (const QString& text : texts)
            list.addItem(new QListWidgetItem(icon, text));
        list.doItemsLayout();
        benchmark::DoNotOptimize(list.count());
        state.PauseTiming();
        list.clear();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_HistoryPanelActivation)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_QListWidgetFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HistogramCount)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenCVCalcHistPlanes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenCVCalcHistWithLuminance)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NavigatorThumbnail)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenCVResizeArea)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ThumbnailDifference)->Iterations(1);

int main(int argc, char** argv)
{
    // The history panel and its peer are widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
