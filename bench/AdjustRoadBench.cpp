// The Adjust menu's roads on a 6000 x 4000 layer of a real document shown in
// a document window, with the adjustments plug-in's objects:
//
// - the live preview of Hue Saturation: one slider change to the recomposed
//   document (the preview job, WriteResultToLayer and the blend), at full
//   size and under dynamic resolution (a 30 % cache at a zoom of 0.25),
//   beside the engine's own Run of the same transformation on the full
//   layer and on the cache;
// - Ctrl+I: Invert from the menu action to the installed result and the
//   pushed command (the progress window answered at once), beside the
//   template's Run of the inversion alone and cv::bitwise_not on the same
//   pixels with the same thread count.
//
// bench/adjust_vs_peers.sh runs it beside `vips invert` and `convert
// -negate` on a picture of the same size.

#include "ImageAdjustmentPlugin.h"
#include "KTHueSaturation.h"
#include "KTOneShotAdjustments.h"
#include "VLBenchNoise.h"
#include "VLBenchThreads.h"
#include "VLBenchTemporaryFolder.h"

#include <KTAdjustmentProcessing.h>
#include <KTDialog.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <KTHueSaturationTransformation.h>
#include <KTHueSaturationWidget.h>
#include <KTKernelTesting.h>
#include <KestUndoStack.h>
#include <MdiArea.h>
#include <VLAdjustmentManager.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>
#include <VLIterativeProcess.h>
#include <VLMenuManager.h>
#include <VLToolGroupManager.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

class BenchDocumentManager : public KTDocumentManager
{
public:
    explicit BenchDocumentManager(MdiArea* area) : KTDocumentManager(area, nullptr) {}
    bool AddBatchDocument(KTBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchFilePath(KTBatchDocument*, const QString&) override { return false; }
    bool SetDocumentFilePath(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchFilePath(KTBatchDocument*, QString&) override { return false; }
    bool GetDocumentFilePath(KTDocumentInterface*, QString&, QByteArray&) override { return false; }
    KTDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KTBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString GetNewDocumentName() override { return QString(); }
    void ShowDocument(KTDocumentInterface*) override {}
};

// Gradients with fine noise, every tile present and opaque.
const VLImageRGBA32& Photo()
{
    static VLImageRGBA32 image;
    if (image.IsEmpty()) {
        image = VLImageRGBA32(kWidth, kHeight, true);
        std::vector<KTRGBA32i> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const quint32 n = Noise(quint32(x), quint32(y));
                row[std::size_t(x)] = KTRGBA32i((x * 255 / kWidth + int(n & 15)) & 255,
                                                (y * 255 / kHeight + int((n >> 4) & 15)) & 255,
                                                int((n >> 8) & 255), 255);
            }
            image.WriteLine(y, 0, row.data(), kWidth * 4);
        }
    }
    return image;
}

// The plug-in as the program has it, with its Adjust menu, and one
// document window per case.
struct Program
{
    Program()
    {
        KTKernelTesting::SetEnabled(true);
        KTDocumentFactory::InitInstance();
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        VLMenuManager::InitInstance();
        menu = VLMenuManager::CreateMenu(VLMenuManager::AdjustMenu, QStringLiteral("Adjust"));
        area = new MdiArea(nullptr, MdiArea::Tabbed);
        manager = new BenchDocumentManager(area);
        root.Initialize();
        for (VLPlugin* plugin : root.GetPlugins()) {
            if (auto* h = qobject_cast<KTHueSaturation*>(plugin))
                hue = h;
            if (auto* i = qobject_cast<KTInvert*>(plugin))
                invert = i;
        }
    }

    // A document of the photo, shown, its layer selected and followed.
    KTDocumentInterface* Open(double zoom, int scalingPercent)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(kWidth, kHeight));
        document->InsertLayerWithImage(QStringLiteral("Photo"), Photo(), QPoint(0, 0), 0, 1.0, 1);
        auto* window = new VLDocumentWidget;
        window->resize(1200, 800);
        window->GetView()->SetDocument(document);
        window->show();
        window->GetView()->Scale(zoom / window->GetView()->GetScale(), QPointF());
        if (scalingPercent > 0) {
            document->SetDynamicResolutionScalingEnabled(true);
            document->SetDynamicResolutionScalingValue(scalingPercent);
        }
        QItemSelectionModel* selection = window->GetView()->GetLayerSelection();
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (VLPlugin* plugin : root.GetPlugins())
            if (auto* adjustment = qobject_cast<KTImageAdjustment*>(plugin))
                adjustment->OnDocumentActivated(window);
        windows.push_back(window);
        // The first composition holds the document; the entries open after.
        QElapsedTimer clock;
        clock.start();
        while ((document->GetLockState() || document->IsInBlending()) && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return document;
    }

    ImageAdjustmentPlugin root;
    QMenu* menu = nullptr;
    MdiArea* area = nullptr;
    BenchDocumentManager* manager = nullptr;
    KTHueSaturation* hue = nullptr;
    KTInvert* invert = nullptr;
    std::vector<VLDocumentWidget*> windows;
};

Program* g_program = nullptr;

Program& TheProgram()
{
    if (!g_program)
        g_program = new Program;
    return *g_program;
}

// One slider change to the recomposed document: the job, the result written
// into the layer (or its cache) and the blend of what it covers.
void BM_HuePreviewToCanvas(benchmark::State& state)
{
    const bool scaled = state.range(0) != 0;
    Program& program = TheProgram();
    KTDocumentInterface* document = program.Open(scaled ? 0.25 : 1.0, scaled ? 30 : 0);
    program.hue->GetAction()->trigger();
    auto* widget =
        qobject_cast<KTHueSaturationWidget*>(program.hue->GetSessionWidget(KTImageAdjustment::BaseSession));
    if (!widget || program.hue->GetRoadState() != KTImageAdjustment::Open) {
        state.SkipWithError("the dialog did not open");
        return;
    }
    KTPreviewEngine* engine = widget->GetEngine();
    int hueValue = 20;
    for (auto _ : state) {
        hueValue = hueValue == 20 ? 140 : 20;
        QEventLoop loop;
        QObject::connect(document, &KTDocumentInterface::CompositionChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        widget->OnHueChanged(hueValue);
        QMetaObject::invokeMethod(engine->RestartTimer(), "timeout");
        loop.exec();
    }
    state.counters["source_width"] = widget->SourceImage().Width();
    program.hue->GetDialog()->Reject();
    // A preview still running ends the road when it finishes.
    QElapsedTimer clock;
    clock.start();
    while (program.hue->GetRoadState() != KTImageAdjustment::Idle && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
BENCHMARK(BM_HuePreviewToCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's own transformation of the same change, on the full layer and
// on a 30 % cache.
void BM_HueEngineRun(benchmark::State& state)
{
    const bool scaled = state.range(0) != 0;
    KTAdjustmentProcessing::JobData data;
    data.image = scaled ? VLImageRGBA32(kWidth * 3 / 10, kHeight * 3 / 10, true) : Photo();
    if (scaled)
        data.image.Fill(KTRGBA32i(120, 60, 30, 255));
    using Template = KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTHueSaturationTransformation>>;
    Template processing(static_cast<const std::atomic<bool>*>(nullptr), KTHueSaturationTransformation(140, 0, 0, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(processing.Run(data));
}
BENCHMARK(BM_HueEngineRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+I to the installed result and the pushed command; each step is undone
// outside the measurement.
void BM_InvertCommand(benchmark::State& state)
{
    Program& program = TheProgram();
    program.Open(1.0, 0);
    KestUndoStack* history = program.windows.back()->GetView()->GetHistory();
    for (auto _ : state) {
        KTKernelTesting::AnswerDialog(1);
        program.invert->GetAction()->trigger();
        state.PauseTiming();
        history->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InvertCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The inversion alone: the template's Run of the command's transformation on
// the same layer image.
void BM_InvertRun(benchmark::State& state)
{
    KTAdjustmentProcessing::JobData data;
    data.image = Photo();
    using Template = KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTInvertTransformation>>;
    Template processing(static_cast<const std::atomic<bool>*>(nullptr), KTInvertTransformation());
    for (auto _ : state)
        benchmark::DoNotOptimize(processing.Run(data));
}
BENCHMARK(BM_InvertRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCVBitwiseNot(benchmark::State& state)
{
    cv::Mat source(kHeight, kWidth, CV_8UC4);
    for (int y = 0; y < kHeight; ++y)
        Photo().ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(source.ptr(y)), kWidth * 4);
    cv::Mat result;
    for (auto _ : state) {
        cv::bitwise_not(source, result);
        benchmark::DoNotOptimize(result.data);
    }
}
BENCHMARK(BM_OpenCVBitwiseNot)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        // The run's folder goes at the end of this block: the process ends
        // without tearing down, so no destructor after it runs.
        const VLBenchTemporaryFolder temporary;
        cv::setNumThreads(VLIterativeTaskCount());
        UseBenchThreads();
        Photo();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        // The document windows close, as they do in the program, so their
        // histories take their undo files and folder with them; the rest of
        // the program's objects stay to the end of the process.
        if (g_program) {
            for (VLDocumentWidget* window : g_program->windows)
                delete window;
        }
    }
    std::fflush(stdout);
    std::_Exit(0);
}
