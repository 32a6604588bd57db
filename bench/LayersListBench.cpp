// The layers list over a document of 500 layers (groups, masks, clipping
// masks, locks, colour labels), offscreen:
// - binding the list to the document view;
// - a selection change with its state checks (the machine's queued
//   transitions run inside the timing);
// - repainting the visible rows at each thumbnail size, beside a plain
//   QListView with QStyledItemDelegate painting the same rows (name and the
//   same thumbnail pixmaps at the same row height) in the same run;
// - a thumbnail-size change: the row delegate rebuilt, the rows laid out
//   and painted once.

#include "KTLayerDelegate.h"
#include "KTLayersListView.h"
#include "VLDocumentView.h"
#include "VLBenchTemporaryFolder.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTResource.h>
#include <VLApplication.h>

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QStateMachine>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLayers = 500;

void SettleLayersBench()
{
    for (int i = 0; i < 10; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

VLImageRGBA32 BenchLayerImage(int seed)
{
    VLImageRGBA32 image(200, 150, true);
    image.Fill(0x80000000u | quint32(seed * 2654435761u) >> 8);
    return image;
}

// One document, its view and a list bound to it, made once.
struct LayersBenchSetup
{
    LayersBenchSetup()
    {
        KTResource::InitResource();
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(1200, 800));
        for (int i = 1; i <= kLayers; ++i)
            document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(i), BenchLayerImage(i), QPoint(0, 0), 0,
                                           1.0, uint(i));
        VLImageRGBA32 mask(1200, 800, true);
        mask.Fill(0xFFFFFFFFu);
        for (uint i = 1; i < kLayers; i += 10) {
            document->CreateLayerMask(i + 2, mask, true);
            document->CreateClippingMasks({i + 4});
            document->SetLayerLocks(i + 6, (i % 20) == 1 ? 8 : 1);
            document->SetLayerColor(i + 7, QColor(138, 182, 158));
        }
        // Groups of five, from the bottom so the indices above stay put.
        for (int g = kLayers / 10 - 1; g >= 0; --g) {
            const uint first = uint(g * 10 + 1);
            document->CreateGroupFromLayers(QStringLiteral("Group %1").arg(g), 0, QColor(210, 108, 139), 1.0,
                                            {first + 5, first + 6, first + 7, first + 8, first + 9}, first + 5);
        }
        view = std::make_unique<VLDocumentView>();
        view->resize(300, 200);
        view->SetDocument(document);
        list = std::make_unique<KTLayersListView>();
        list->resize(320, 900);
        list->show();
        list->SetDocumentView(view.get());
        SettleLayersBench();

        // The plain list: the same names and thumbnail pixmaps.
        plain = std::make_unique<QListView>();
        plain->resize(320, 900);
        plainModel = std::make_unique<QStandardItemModel>();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            auto* item = new QStandardItem(index.data(Qt::DisplayRole).toString());
            const QImage thumb = index.data(KTDocumentModel::LayerThumbnailRole).value<QImage>();
            item->setData(QPixmap::fromImage(thumb), Qt::DecorationRole);
            plainModel->appendRow(item);
        }
        plain->setModel(plainModel.get());
        plain->setItemDelegate(new QStyledItemDelegate(plain.get()));
        plain->show();
    }

    // The list's rows at the type, with the plain list at the same height.
    void UseType(int type)
    {
        list->GetEmptyAreaMenu()->actions().at(type)->trigger();
        SettleLayersBench();
        const int height = list->GetDelegate()->sizeHint({}, QModelIndex()).height();
        plain->setIconSize(QSize(height - 6, height - 6));
        plain->setUniformItemSizes(true);
        plain->setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(height));
        SettleLayersBench();
    }

    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
    std::unique_ptr<KTLayersListView> list;
    std::unique_ptr<QListView> plain;
    std::unique_ptr<QStandardItemModel> plainModel;
};

// Made on first use, gone before the application object.
std::unique_ptr<LayersBenchSetup> g_layersBenchSetup;

LayersBenchSetup& BenchSetup()
{
    if (!g_layersBenchSetup)
        g_layersBenchSetup = std::make_unique<LayersBenchSetup>();
    return *g_layersBenchSetup;
}

void RenderViewport(QAbstractItemView* view, QImage& target)
{
    QPainter painter(&target);
    view->viewport()->render(&painter);
}

void BM_LayersListBind(benchmark::State& state)
{
    LayersBenchSetup& s = BenchSetup();
    for (auto _ : state) {
        s.list->SetDocumentView(nullptr);
        s.list->SetDocumentView(s.view.get());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LayersListBind)->Unit(benchmark::kMillisecond);

void BM_LayersListSelectionCheck(benchmark::State& state)
{
    LayersBenchSetup& s = BenchSetup();
    QItemSelectionModel* selection = s.list->selectionModel();
    int row = 0;
    for (auto _ : state) {
        selection->clearSelection();
        selection->select(s.list->model()->index(row, 0), QItemSelectionModel::Select);
        if (state.range(0) == 2)
            selection->select(s.list->model()->index(row + 1, 0), QItemSelectionModel::Select);
        QCoreApplication::processEvents();
        row = (row + 37) % (kLayers - 2);
    }
}
BENCHMARK(BM_LayersListSelectionCheck)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same changes with only the state machine's queued transitions run:
// the list's own part (selection handling, edit targets and the checks).
void BM_LayersListSelectionCheckOnly(benchmark::State& state)
{
    LayersBenchSetup& s = BenchSetup();
    QItemSelectionModel* selection = s.list->selectionModel();
    auto* machine = s.list->findChild<QStateMachine*>();
    int row = 0;
    for (auto _ : state) {
        selection->clearSelection();
        selection->select(s.list->model()->index(row, 0), QItemSelectionModel::Select);
        if (state.range(0) == 2)
            selection->select(s.list->model()->index(row + 1, 0), QItemSelectionModel::Select);
        QCoreApplication::sendPostedEvents(machine);
        QCoreApplication::sendPostedEvents(machine);
        row = (row + 37) % (kLayers - 2);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_LayersListSelectionCheckOnly)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LayersListRepaint(benchmark::State& state)
{
    LayersBenchSetup& s = BenchSetup();
    s.UseType(int(state.range(0)));
    QImage target(s.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        RenderViewport(s.list.get(), target);
}
BENCHMARK(BM_LayersListRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PlainListRepaint(benchmark::State& state)
{
    LayersBenchSetup& s = BenchSetup();
    s.UseType(int(state.range(0)));
    QImage target(s.plain->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        RenderViewport(s.plain.get(), target);
}
BENCHMARK(BM_PlainListRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_LayersListThumbnailSizeChange(benchmark::State& state)
{
    LayersBenchSetup& s = BenchSetup();
    QImage target(s.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int type = 0;
    for (auto _ : state) {
        s.list->GetEmptyAreaMenu()->actions().at(type)->trigger();
        s.list->doItemsLayout();
        RenderViewport(s.list.get(), target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        type = (type + 1) % 4;
    }
}
BENCHMARK(BM_LayersListThumbnailSizeChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VLApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_layersBenchSetup.reset();
    SettleLayersBench();
    return 0;
}
