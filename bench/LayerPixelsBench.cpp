// The layers panel's pixel operations and the duplicate layer dialog, on
// 6000 x 4000 layers, offscreen, beside peers in the same run:
// - the delete-selection and Layer-via-Copy rules (the image library's row
//   modifiers) under a soft full-canvas selection, beside the same alpha
//   rule with OpenCV on planes of the same bytes, and the whole panel
//   operation (copies, undo and redo images, the command's write);
// - a large star filled by the image library's FillPath and by the panel's
//   fill path (old layer, composition, command), beside QPainter::fillPath
//   on a QImage of the same size;
// - a group of ten layers duplicated into a new document by the dialog
//   (through to the document manager's AddDocument; bench/layerops_vs_vips.sh
//   times `vips copy` of the same ten planes), and within the document by
//   the dialog beside the duplicate command alone.
//
//   layer_pixels_bench --write-layers DIR   writes the ten layers as raw
//                                           RGBA files (layer0.rgba ...)

#include "DocumentAreaTestSupport.h"
#include "KTPathSelectionModel.h"
#include "KTDuplicateLayerDialog.h"
#include "KTLayersListView.h"
#include "LayersWidget.h"
#include "MdiArea.h"
#include "PathListView.h"
#include "VLApplication.h"
#include "VLBenchNoise.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLBenchTemporaryFolder.h"

#include <ChangeCommandHelper.h>
#include <KTCommonComboBox.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTPathsListModel.h>
#include <KTSelectionModifier.h>
#include <KestUndoStack.h>
#include <VLFillPath.h>

#include <opencv2/core.hpp>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrentMap>
#include <QtMath>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Images and documents in this file share this size. Bytes and the --write-layers loop read by
// these constants and not by the image's own size, so an image of another size must not be passed
// to them.
constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr int kGroupLayers = 10;

// Fills a tiled image row by row on the thread pool. The callable runs on several threads at once,
// so it must depend on x and y alone and change no shared state.
template <class Pixel>
VLImageRGBA32 MakeImage(Pixel pixel)
{
    VLImageRGBA32 image(kW, kH, true);
    // blockingMap needs a container to walk, hence the list of row numbers. Each number goes to
    // one task, so no two threads write the same row.
    std::vector<int> rows(kH);
    for (int y = 0; y < kH; ++y)
        rows[std::size_t(y)] = y;
    // The lambda captures the image and the callable by reference, which holds because blockingMap
    // returns only when the last row is done.
    QtConcurrent::blockingMap(rows, [&](int y) {
        std::vector<KTRGBA32i> line(kW);
        for (int x = 0; x < kW; ++x)
            line[std::size_t(x)] = pixel(x, y);
        image.WriteLine(y, 0, line.data(), kW * 4);
    });
    return image;
}

VLImageRGBA32 Layer(int salt)
{
    return MakeImage([salt](int x, int y) {
        // The salt is raised by one so that layer 0 is mixed too: a factor of 0 would leave y as
        // it is. The multiplier is odd, so different salts give different values to combine with y
        // and the ten layers differ.
        const quint32 n = Noise(quint32(x), quint32(y) ^ (quint32(salt + 1) * 0xC2B2AE3Du));
        // The remainder is taken before the sum, so alpha lies between 64 and 255 and no pixel is
        // fully transparent. A top byte of 200 gives 200 % 192 = 8 and an alpha of 72. The low 24
        // bits of the noise become the colour.
        return KTRGBA32i(((64u + (n >> 24) % 192u) << 24) | (n & 0x00FFFFFFu));
    });
}

// Soft everywhere: a diagonal ramp of coverage over the whole canvas.
VLImageRGBA32 SoftSelection()
{
    // Coverage sits in the alpha byte and runs from 1 to 255: (0, 0) gives 1, (254, 0) gives 255
    // and (255, 0) starts again at 1. It is never 0, so the rules have work to do at every pixel.
    return MakeImage([](int x, int y) { return KTRGBA32i(quint32(1 + (x + y) % 255) << 24); });
}

// The image's bytes as a four-channel matrix (B, G, R, A).
cv::Mat Bytes(const VLImageRGBA32& image)
{
    // OpenCV takes rows before columns. A pixel is a 32-bit word with alpha in its top byte, so on
    // a little-endian machine alpha is the fourth byte, the channel 3 that the OpenCV cases
    // extract.
    cv::Mat bytes(kH, kW, CV_8UC4);
    for (int y = 0; y < kH; ++y)
        image.ReadLine(y, 0, bytes.ptr<KTRGBA32i>(y), kW * 4);
    return bytes;
}

QPainterPath Star()
{
    QPainterPath star;
    const QPointF centre(kW / 2.0, kH / 2.0);
    // Ten corners 36 degrees apart take the outer and the inner radius in turn. The first angle is
    // -90 degrees, which points up because y grows downwards: corner 0 is at (3000, 2000 - 1950) =
    // (3000, 50), so the star stays inside the canvas.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 800.0 : 1950.0;
        const double angle = M_PI / 5 * i - M_PI / 2;
        const QPointF p = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            star.moveTo(p);
        else
            star.lineTo(p);
    }
    star.closeSubpath();
    return star;
}

// Built on the first call and kept until the process ends, so the row modifier, OpenCV and panel
// cases work on the same pixels. Code that changes them must take a copy first.
const VLImageRGBA32& SharedLayer()
{
    static const VLImageRGBA32 layer = Layer(0);
    return layer;
}
const VLImageRGBA32& SharedSelection()
{
    static const VLImageRGBA32 selection = SoftSelection();
    return selection;
}

// ---- the rules alone ---------------------------------------------------------

void BM_DeleteRuleRowModifier(benchmark::State& state)
{
    // The rule class is the panel's own, so a change of the rule in LayersWidget is measured here
    // as well.
    const KTBlend::KTSelectionPixelModifier<LayersWidget::DeleteLayerPixel> modifier;
    for (auto _ : state) {
        VLImageRGBA32 copy = SharedLayer(); // tiles shared: the run writes its own
        // The modifier works in place, so each pass needs a fresh copy; otherwise the second pass
        // would start from alpha that is already reduced. Equal rectangles lay the selection over
        // the layer pixel for pixel.
        modifier.Run(copy, QRect(0, 0, kW, kH), SharedSelection(), QRect(0, 0, kW, kH));
        benchmark::DoNotOptimize(copy.GetPixel(10, 10));
    }
}
// The work may run on pool threads, whose processor time the calling thread's clock does not
// include. Wall time is therefore the measure, here and in the cases below.
BENCHMARK(BM_DeleteRuleRowModifier)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyRuleRowModifier(benchmark::State& state)
{
    const KTBlend::KTSelectionModifier<LayersWidget::SelectedLayerPixels> modifier;
    for (auto _ : state) {
        VLImageRGBA32 copy = SharedLayer();
        modifier.Run(copy, QRect(0, 0, kW, kH), SharedSelection(), QRect(0, 0, kW, kH));
        benchmark::DoNotOptimize(copy.GetPixel(10, 10));
    }
}
BENCHMARK(BM_CopyRuleRowModifier)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rules with OpenCV on the same bytes: a copy of the layer (as
// the panel works on one), its alpha and the coverage taken out as planes,
// alpha x (255 - s) / 255 or alpha x s / 255, and the alpha put back.
template <bool Delete>
void OpenCVRule(benchmark::State& state)
{
    // Both conversions stay outside the loop, so the time holds only OpenCV's own work. The
    // matrices declared next are reused: OpenCV allocates them in the first pass and keeps the
    // buffers while size and type stay the same.
    const cv::Mat layer = Bytes(SharedLayer());
    const cv::Mat selection = Bytes(SharedSelection());
    cv::Mat work, alpha, coverage, inverse, out;
    for (auto _ : state) {
        layer.copyTo(work);
        cv::extractChannel(work, alpha, 3);
        cv::extractChannel(selection, coverage, 3);
        if (Delete) {
            cv::subtract(cv::Scalar(255), coverage, inverse);
            // The scale is applied before the result is clipped to a byte, so large products
            // survive. Alpha 200 under coverage 51 gives 200 x 204 / 255 = 160 here, and 200 x 51
            // / 255 = 40 in the other branch; the two parts add up to the old alpha.
            cv::multiply(alpha, inverse, out, 1.0 / 255.0);
        } else {
            cv::multiply(alpha, coverage, out, 1.0 / 255.0);
        }
        cv::insertChannel(out, work, 3);
        benchmark::DoNotOptimize(work.data);
    }
}

void BM_DeleteRuleOpenCV(benchmark::State& state)
{
    OpenCVRule<true>(state);
}
BENCHMARK(BM_DeleteRuleOpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyRuleOpenCV(benchmark::State& state)
{
    OpenCVRule<false>(state);
}
BENCHMARK(BM_CopyRuleOpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the arithmetic, on alpha and coverage planes prepared beforehand.
void BM_DeleteRulePlanesOpenCV(benchmark::State& state)
{
    // The gap between this case and BM_DeleteRuleOpenCV is the cost of copying the layer, taking
    // out the planes and putting the alpha back.
    cv::Mat alpha, coverage, inverse, out;
    cv::extractChannel(Bytes(SharedLayer()), alpha, 3);
    cv::extractChannel(Bytes(SharedSelection()), coverage, 3);
    for (auto _ : state) {
        cv::subtract(cv::Scalar(255), coverage, inverse);
        cv::multiply(alpha, inverse, out, 1.0 / 255.0);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_DeleteRulePlanesOpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPathLibrary(benchmark::State& state)
{
    const QPainterPath star = Star();
    for (auto _ : state) {
        // A new image in each pass puts its allocation into the time, as the QImage does in the
        // QPainter case.
        VLImageRGBA32 image(kW, kH, false);
        FillPath(image, star, QPainter::CompositionMode_Source, QBrush(QColor(200, 80, 40)), false);
        // The centre lies well inside the star, whose inner corners are 800 pixels away, so the
        // pixel read is a filled one.
        benchmark::DoNotOptimize(image.GetPixel(kW / 2, kH / 2));
    }
}
BENCHMARK(BM_FillPathLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPathQPainter(benchmark::State& state)
{
    const QPainterPath star = Star();
    for (auto _ : state) {
        QImage image(kW, kH, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be cleared before the star is drawn on it.
        image.fill(0);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(star, QBrush(QColor(200, 80, 40)));
        // The painter has to finish before the image is read.
        painter.end();
        benchmark::DoNotOptimize(image.pixel(kW / 2, kH / 2));
    }
}
BENCHMARK(BM_FillPathQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every document the factory made, once the views are gone.
void ReleaseDocuments()
{
    // The order matters: first the pool runs dry, so that no job still works on a document, then
    // objects marked by deleteLater go, then the documents, and the factory last.
    QThreadPool::globalInstance()->waitForDone();
    // Deferred deletions normally wait for a running event loop. The benchmarks never start one,
    // so the events are sent by hand; a null receiver means the events of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (KTDocumentInterface* made : KTDocumentFactory::Instance()->CreatedDocuments())
        KTDocumentFactory::Instance()->Release(made);
    KTDocumentFactory::ReleaseInstance();
}

// ---- the panel ----------------------------------------------------------------

struct PanelScene
{
    // Sets up what the panel operations act on: one layer, the soft mask, a view with the layer's
    // row selected, and the star as the current path. The factory and the panel must be
    // initialised before their instances are fetched.
    PanelScene()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        // Stops the composition, which would otherwise compete with the measured operation for the
        // cores.
        document->StopBlending();
        document->SetDocumentSize(QSize(kW, kH));
        document->InsertLayerWithImage(QStringLiteral("Layer"), SharedLayer(), QPoint(), 0, 1.0, 1);
        document->SetSelectionMask(SharedSelection(), QPoint());
        LayersWidget::InitInstance(nullptr);
        panel = LayersWidget::GetInstance();
        view = std::make_unique<VLDocumentView>();
        view->resize(200, 200);
        view->SetDocument(document);
        panel->setDocumentView(view.get());
        view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        paths = document->GetPathListModel();
        paths->PushBackPath(KTPath(), QStringLiteral("Star"));
        paths->AddSubPath(0, ConvertTo(Star()), KTPathsListModel::Replace, true);
        panel->setPathsModel(paths, view->GetPathSelection());
        panel->GetPathList()->selectionModel()->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // Delivers the events queued during the setup now, so that they do not fall into the first
        // timed pass.
        QCoreApplication::processEvents();
    }
    // Taken down in reverse order of use: the panel was given a raw pointer to the view, and the
    // view one to the document.
    ~PanelScene()
    {
        LayersWidget::ReleaseInstance();
        view.reset();
        ReleaseDocuments();
    }
    KTDocumentInterface* document = nullptr;
    LayersWidget* panel = nullptr;
    std::unique_ptr<VLDocumentView> view;
    KTPathsListModel* paths = nullptr;
};

void BM_PanelDeleteSelection(benchmark::State& state)
{
    PanelScene scene;
    for (auto _ : state) {
        scene.panel->DeleteSelection(QStringLiteral("Delete selection"));
        state.PauseTiming();
        // Undo puts the layer back outside the measured time. Without it each pass would delete
        // from the result of the one before, and the history would grow.
        scene.view->GetHistory()->undo();
        state.ResumeTiming();
    }
}
// With a fixed count the library does not call the function again with growing counts to find a
// suitable one, so the costly scene is not rebuilt for that.
BENCHMARK(BM_PanelDeleteSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PanelLayerViaCopy(benchmark::State& state)
{
    PanelScene scene;
    for (auto _ : state) {
        // Adding the new layer and undoing it changes the rows, so the source layer is selected
        // again before each copy. This call is part of the measured time.
        scene.view->GetLayerSelection()->select(scene.view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        scene.panel->OnNewLayerBySelection();
        state.PauseTiming();
        scene.view->GetHistory()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelLayerViaCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PanelFillPath(benchmark::State& state)
{
    PanelScene scene;
    // Removes the scene's soft mask, so that the fill runs without a selection like the two plain
    // fill cases.
    scene.document->ClearSelection();
    for (auto _ : state) {
        scene.panel->FillPathWithForeground();
        state.PauseTiming();
        scene.view->GetHistory()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelFillPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// ---- duplicating a group of ten layers -------------------------------------------

// Keeps the document handed to it, as the shell opens it in a window.
class KeepingManager : public TestDocumentManager
{
public:
    using TestDocumentManager::TestDocumentManager;
    // Returns true to report the document as taken. Only the pointer is stored: the benchmark
    // releases the document through the factory and clears the pointer before the next pass.
    bool AddDocument(KTDocumentInterface* document, const QString&, const QByteArray&) override
    {
        added = document;
        return true;
    }
    KTDocumentInterface* added = nullptr;
};

struct GroupScene
{
    GroupScene()
    {
        KTDocumentFactory::InitInstance();
        window = std::make_unique<QMainWindow>();
        area = new MdiArea(window.get(), MdiArea::Tabbed);
        manager = std::make_unique<KeepingManager>(area);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(kW, kH));
        QList<uint> members;
        for (int i = 0; i < kGroupLayers; ++i) {
            document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(i + 1), Layers().at(i), QPoint(), 0, 1.0,
                                           1);
            // The list runs from 1 to 10 and leaves out index 0. All ten layers join the group, so
            // the order in which the inserts leave them does not matter for the membership.
            members << uint(i + 1);
        }
        document->CreateGroupFromLayers(QStringLiteral("Group 1"), 100, QColor(), 1.0, members, 1);
        documentWindow = new VLDocumentWidget;
        documentWindow->GetView()->SetDocument(document);
        area->AddDocument(documentWindow);
        view = documentWindow->GetView();
        view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
    }
    // The manager was built on the area, and the area on the window, so the manager goes first.
    // The documents follow once the window and its views are gone.
    ~GroupScene()
    {
        manager.reset();
        window.reset();
        ReleaseDocuments();
    }
    // Made on the first call and kept, since ten layers are 10 x 6000 x 4000 x 4 = 960,000,000
    // bytes of pixels to compute. The --write-layers mode uses the same list, so the files hold
    // the pixels measured here. The check for an empty list has no lock; call it from the main
    // thread only.
    static const QList<VLImageRGBA32>& Layers()
    {
        static QList<VLImageRGBA32> layers;
        if (layers.isEmpty())
            for (int i = 0; i < kGroupLayers; ++i)
                layers << Layer(i);
        return layers;
    }
    // The caller owns the dialog. It is built on the current layer selection, so the group's row
    // must be selected beforehand.
    KTDuplicateLayerDialog* Dialog()
    {
        auto* dialog = new KTDuplicateLayerDialog(view->GetModel(), view->GetLayerSelection());
        return dialog;
    }
    std::unique_ptr<QMainWindow> window;
    MdiArea* area = nullptr;
    std::unique_ptr<KeepingManager> manager;
    KTDocumentInterface* document = nullptr;
    VLDocumentWidget* documentWindow = nullptr;
    VLDocumentView* view = nullptr;
};

void BM_DuplicateGroupToNewDocument(benchmark::State& state)
{
    GroupScene scene;
    for (auto _ : state) {
        // Building the dialog and choosing the destination count towards the time here, whereas
        // the case within the same document does both while the timer is paused.
        std::unique_ptr<KTDuplicateLayerDialog> dialog(scene.Dialog());
        auto* destinations = dialog->findChild<KTCommonComboBox*>(QStringLiteral("m_pDocumentCombo"));
        destinations->setCurrentIndex(destinations->count() - 1); // "New"
        dialog->OnAccept();
        state.PauseTiming();
        dialog.reset();
        // Releases the new document in each pass, so that the copies do not pile up in memory.
        // Clearing the pointer afterwards keeps a pass that adds no document from releasing the
        // last one twice.
        if (scene.manager->added)
            KTDocumentFactory::Instance()->Release(scene.manager->added);
        scene.manager->added = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DuplicateGroupToNewDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_DuplicateGroupSameDocumentDialog(benchmark::State& state)
{
    GroupScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KTDuplicateLayerDialog> dialog(scene.Dialog());
        dialog->findChild<KTCommonComboBox*>(QStringLiteral("m_pDocumentCombo"))->setCurrentIndex(0);
        state.ResumeTiming();
        dialog->OnAccept();
        state.PauseTiming();
        dialog.reset();
        // Undo removes the duplicate, and the row is selected again because the next dialog starts
        // from this selection.
        scene.view->GetHistory()->undo();
        scene.view->GetLayerSelection()->select(scene.view->GetModel()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DuplicateGroupSameDocumentDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_DuplicateGroupCommandAlone(benchmark::State& state)
{
    GroupScene scene;
    for (auto _ : state) {
        // The values 1.0 and 100 repeat those the scene's group was created with. The difference
        // between this time and that of the case above is what accepting the dialog adds to the
        // command.
        ChangeCommandHelper::MakeDuplicateLayerCommand(1, QStringLiteral("Group 1 copy"), 1.0, 100,
                                                       scene.view->GetLayerSelection(), scene.view->GetModel(),
                                                       scene.view->GetHistory());
        state.PauseTiming();
        scene.view->GetHistory()->undo();
        scene.view->GetLayerSelection()->select(scene.view->GetModel()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DuplicateGroupCommandAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // It replaces any value set by the user.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VLApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    if (argc == 3 && QByteArray(argv[1]) == "--write-layers") {
        for (int i = 0; i < kGroupLayers; ++i) {
            QFile file(QStringLiteral("%1/layer%2.rgba").arg(QString::fromLocal8Bit(argv[2])).arg(i));
            // QFile does not create folders, so the target folder must exist; the first file that
            // cannot be opened ends the run with exit code 1.
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            const VLImageRGBA32& layer = GroupScene::Layers().at(i);
            std::vector<uchar> line(std::size_t(kW) * 4);
            std::vector<KTRGBA32i> pixels(kW);
            for (int y = 0; y < kH; ++y) {
                layer.ReadLine(y, 0, pixels.data(), kW * 4);
                for (int x = 0; x < kW; ++x) {
                    const quint32 p = pixels[std::size_t(x)];
                    uchar* o = &line[std::size_t(x) * 4];
                    // Turns the pixel word into the byte order R, G, B, A: 0x80112233 becomes 11
                    // 22 33 80. Rows follow each other without header or padding, so each file has
                    // 6000 x 4000 x 4 = 96,000,000 bytes and the reader must be told the size.
                    o[0] = uchar(p >> 16), o[1] = uchar(p >> 8), o[2] = uchar(p), o[3] = uchar(p >> 24);
                }
                file.write(reinterpret_cast<const char*>(line.data()), qint64(line.size()));
            }
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
