// The layers panel, offscreen:
// - an opacity drag of 50 values on a 6000 x 4000 document of ten layers,
//   from the field's value to the composed picture, through the panel (one
//   delayed command, live changes) beside the document's own
//   SetLayerOpacity for the same values, in the same run;
// - binding the panel to the view of a document of 300 layers.
//
//   layers_panel_bench --write-layers DIR   writes the ten layers as raw
//                                           RGBA files (layer0.rgba ...)

#include "KTLayersListView.h"
#include "LayersWidget.h"
#include "VLDocumentView.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTResource.h>
#include <KestUndoStack.h>
#include <VLSpinBoxWithSlider.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Synthetic noise layers fill one large document, which a shared setup shows in a view and binds
// to the layers panel. The setup is built on first use, ahead of the timed loops, and must go
// while the application object still lives. Both opacity drags change that document and wait for
// each composition, so they leave the opacity at full for whatever runs next. The bind benchmark
// borrows the same panel for its own document and then hands it back. Writing the layers to disk
// needs only the pixel functions, not the setup.
constexpr int kPanelWidth = 6000;
constexpr int kPanelHeight = 4000;
constexpr int kPanelLayers = 10;
constexpr int kDragValues = 50;

// The hash depends on its arguments alone and wraps in unsigned arithmetic, so a pixel comes out
// the same on whichever thread, and in whichever mode, it is computed.
quint32 PanelNoise(quint32 x, quint32 y, quint32 salt)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Alpha is 64 to 255, so no pixel is fully transparent: a top byte of 200 gives 64 + 200 % 192 =
// 72, and 191 gives 255. Salting with layer + 1 keeps the salt term from vanishing for layer 0.
quint32 PanelPixel(int layer, int x, int y)
{
    const quint32 n = PanelNoise(quint32(x), quint32(y), quint32(layer + 1));
    return ((64u + (n >> 24) % 192u) << 24) | (n & 0x00FFFFFFu);
}

VLImageRGBA32 PanelLayer(int layer)
{
    VLImageRGBA32 image(kPanelWidth, kPanelHeight, true);
    std::vector<int> rows(kPanelHeight);
    for (int y = 0; y < kPanelHeight; ++y)
        rows[std::size_t(y)] = y;
    // Each call fills its own line buffer and writes a different row. The map blocks until the
    // last row is done, which keeps the captured reference to the image valid.
    QtConcurrent::blockingMap(rows, [&image, layer](int y) {
        std::vector<KTRGBA32i> line(kPanelWidth);
        for (int x = 0; x < kPanelWidth; ++x)
            line[std::size_t(x)] = PanelPixel(layer, x, y);
        image.WriteLine(y, 0, line.data(), kPanelWidth * 4);
    });
    return image;
}

// Runs events until the document has composed what was asked of it.
void WaitComposed(KTDocumentInterface* document)
{
    // Connected before the state is checked, so an end of blending that arrives in between is not
    // missed. The loop is also the context object, so the connection ends with it.
    QEventLoop loop;
    QObject::connect(document, &KTDocumentInterface::InBlending, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    // Upper bound of a minute: if blending never reports its end, the caller goes on anyway.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // If the events above already brought the end, quit() had no running loop to stop; entering
    // the loop now would sit until the timeout.
    if (document->IsInBlending())
        loop.exec();
}

// The document, view and panel stay alive across benchmarks, so each one must restore what it
// changes.
struct PanelBenchSetup
{
    PanelBenchSetup()
    {
        KTResource::InitResource();
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(kPanelWidth, kPanelHeight));
        for (int i = 0; i < kPanelLayers; ++i)
            document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(i + 1), PanelLayer(i), QPoint(), 0, 1.0,
                                           uint(i + 1));
        view = std::make_unique<VLDocumentView>();
        view->resize(800, 600);
        view->SetDocument(document);
        view->show();
        LayersWidget::InitInstance(nullptr);
        panel = LayersWidget::GetInstance();
        panel->show();
        panel->setDocumentView(view.get());
        QItemSelectionModel* selection = panel->GetLayersList()->selectionModel();
        selection->select(panel->GetLayersList()->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        WaitComposed(document);
        // Looked up by object name: renaming the spin box in the panel makes this null, and the
        // drag dereferences it.
        opacity = panel->findChild<VLSpinBoxWithSlider*>(QStringLiteral("m_pOpacitySpin"));
    }
    ~PanelBenchSetup()
    {
        // The panel goes first because it is still bound to the view.
        LayersWidget::ReleaseInstance();
        view.reset();
    }

    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
    LayersWidget* panel = nullptr;
    VLSpinBoxWithSlider* opacity = nullptr;
};

// A global pointer rather than a static object, so that main can destroy the widgets before the
// QApplication.
std::unique_ptr<PanelBenchSetup> g_panelBenchSetup;

PanelBenchSetup& PanelSetup()
{
    if (!g_panelBenchSetup)
        g_panelBenchSetup = std::make_unique<PanelBenchSetup>();
    return *g_panelBenchSetup;
}

// Through the panel: each value composed before the next; the run is one
// delayed history step, committed at the end.
void BM_PanelOpacityDrag(benchmark::State& state)
{
    PanelBenchSetup& setup = PanelSetup();
    for (auto _ : state) {
        for (int i = 0; i < kDragValues; ++i) {
            // Percent values 30 to 79.
            setup.opacity->setValue(30 + i);
            WaitComposed(setup.document);
        }
        state.PauseTiming();
        // Closes the drag's step before the opacity returns to 100; the second commit closes that
        // return, so the next drag starts a step of its own.
        setup.view->GetHistory()->commit();
        setup.opacity->setValue(100);
        WaitComposed(setup.document);
        setup.view->GetHistory()->commit();
        state.ResumeTiming();
    }
    state.counters["values"] = kDragValues;
}
// Wall time, because the composing on pool threads would not show in this thread's CPU time. One
// iteration is the whole drag, so the reported time covers 50 values.
BENCHMARK(BM_PanelOpacityDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The document's own setter for the same values.
void BM_DirectOpacityDrag(benchmark::State& state)
{
    PanelBenchSetup& setup = PanelSetup();
    for (auto _ : state) {
        for (int i = 0; i < kDragValues; ++i) {
            // Dividing by 100.0 keeps the fraction, 0.30 to 0.79; an integer division would give 0
            // throughout.
            setup.document->SetLayerOpacity(1, (30 + i) / 100.0);
            WaitComposed(setup.document);
        }
        state.PauseTiming();
        setup.document->SetLayerOpacity(1, 1.0);
        WaitComposed(setup.document);
        state.ResumeTiming();
    }
    state.counters["values"] = kDragValues;
}
BENCHMARK(BM_DirectOpacityDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Binding the panel to the view of a 300-layer document and back to none.
void BM_PanelBindLargeDocument(benchmark::State& state)
{
    // Needed here because a benchmark filter can run this one alone, before the shared setup
    // exists.
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* large = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    large->StopBlending();
    large->SetDocumentSize(QSize(1200, 800));
    VLImageRGBA32 small(200, 150, true);
    small.Fill(0xFF336699u);
    for (int i = 1; i <= 300; ++i)
        large->InsertLayerWithImage(QStringLiteral("Layer %1").arg(i), small, QPoint(), 0, 1.0, uint(i));
    VLDocumentView view;
    view.resize(300, 200);
    view.SetDocument(large);
    LayersWidget* panel = PanelSetup().panel;
    VLDocumentView* previous = panel->GetDocumentView();
    for (auto _ : state) {
        panel->setDocumentView(&view);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Unbinding and draining the pool stay untimed, so each iteration binds from an empty
        // panel with no work left over from the last one.
        panel->setDocumentView(nullptr);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The panel must leave the local view before that view is destroyed, and later benchmarks
    // expect the shared one.
    panel->setDocumentView(previous);
}
BENCHMARK(BM_PanelBindLargeDocument)->Unit(benchmark::kMillisecond);

// The same pixels as raw RGBA rows, for the peer tool.
int WritePanelLayers(const QString& folder)
{
    std::vector<unsigned char> line(std::size_t(kPanelWidth) * 4);
    for (int i = 0; i < kPanelLayers; ++i) {
        QFile file(folder + QStringLiteral("/layer%1.rgba").arg(i));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        for (int y = 0; y < kPanelHeight; ++y) {
            for (int x = 0; x < kPanelWidth; ++x) {
                const quint32 p = PanelPixel(i, x, y);
                unsigned char* o = &line[std::size_t(x) * 4];
                // From 0xAARRGGBB to R, G, B, A bytes whatever the machine's byte order:
                // 0x80112233 is written as 11 22 33 80.
                o[0] = (p >> 16) & 255;
                o[1] = (p >> 8) & 255;
                o[2] = p & 255;
                o[3] = p >> 24;
            }
            // A short write counts as failure too; files written so far stay in the folder.
            if (file.write(reinterpret_cast<const char*>(line.data()), qint64(line.size())) != qint64(line.size()))
                return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before any GUI application is made. Without the folder argument the option falls
    // through and is reported as unrecognized below.
    if (argc == 3 && std::strcmp(argv[1], "--write-layers") == 0) {
        QCoreApplication core(argc, argv);
        return WritePanelLayers(QString::fromLocal8Bit(argv[2]));
    }
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Widgets may not outlive the application object.
    g_panelBenchSetup.reset();
    return 0;
}
