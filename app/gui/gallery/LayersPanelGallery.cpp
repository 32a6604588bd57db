// The layers panel's lists: the layers list at the four thumbnail sizes over
// a document with an open and a collapsed group, a clipped layer, a disabled
// mask, locks and colour labels; the channels list; the Layer menu open.

#include "KTChannelsListView.h"
#include "KTLayerDelegate.h"
#include "KTLayersListView.h"
#include "VLDocumentView.h"

#include <KTDocumentFactory.h>
#include <KTChannelModel.h>
#include <KTDocumentInterface.h>
#include <VLConvertImage.h>
#include <VLGallery.h>

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QThreadPool>

#include <atomic>

namespace {

// Rows from the top: a clipped layer over its base, an open red group with
// a fully locked member and a member with a disabled mask, a collapsed green
// group, and a partly locked background.
KTDocumentInterface* LayeredDocument(QWidget* owner)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(300, 200));
    const char* const names[] = {"Clipped shadow", "Base shape", "Locked detail", "Masked texture", "Kept aside",
                                 "Background"};
    uint index = 1;
    for (const char* name : names) {
        document->InsertLayerWithImage(QLatin1String(name),
                                       ConvertImage(VLGallery::SamplePicture(300, 200, int(index) * 7)), QPoint(0, 0),
                                       0, 1.0, index);
        ++index;
    }
    QImage half(300, 200, QImage::Format_ARGB32);
    half.fill(Qt::white);
    document->CreateLayerMask(4, ConvertImage(half), true);
    document->SetMaskEnabled(4, false);
    document->CreateClippingMasks({1});
    document->SetLayerLocks(3, 8);
    document->SetLayerLocks(6, 1);
    document->CreateGroupFromLayers(QStringLiteral("Closed group"), 0, QColor(138, 182, 158), 1.0, {5}, 5);
    document->CreateGroupFromLayers(QStringLiteral("Open group"), 0, QColor(210, 108, 139), 1.0, {3, 4}, 3);
    document->SetGroupCollapsed(6, true);
    document->SetLayerColor(2, QColor(141, 148, 216));
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    QObject::connect(owner, &QObject::destroyed, [document] { KTDocumentFactory::Instance()->Release(document); });
    return document;
}

// The list bound to a hidden view of the document, its first rows selected.
QWidget* BuildLayersList(KTLayerDelegate::Type type)
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new VLDocumentView(panel);
    view->hide();
    view->SetDocument(LayeredDocument(panel));
    auto* list = new KTLayersListView(panel);
    list->setObjectName(QStringLiteral("LayersList"));
    layout->addWidget(list);
    panel->resize(300, type == KTLayerDelegate::NoThumbnails ? 260 : 420);
    list->SetDocumentView(view);
    list->GetEmptyAreaMenu()->actions().at(int(type))->trigger();
    list->selectionModel()->clearSelection();
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    return panel;
}

QPixmap ShootAfterThumbnails(QWidget* widget, const VLGallery::Look&)
{
    for (int round = 0; round < 6; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        VLGallery::Settle();
    }
    return widget->grab();
}

QPixmap ShootLayerMenu(QWidget* widget, const VLGallery::Look& look)
{
    ShootAfterThumbnails(widget, look);
    auto* list = widget->findChild<KTLayersListView*>();
    QMenu* menu = list->GetLayerMenu();
    menu->popup(widget->mapToGlobal(QPoint(20, 10)));
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(widget, menu, look);
    menu->hide();
    return shot;
}

QWidget* BuildChannelsList()
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    KTDocumentInterface* document = LayeredDocument(panel);
    QImage alpha = VLGallery::SamplePicture(300, 200, 11).convertToFormat(QImage::Format_Grayscale8);
    document->AddChannel(QStringLiteral("Sky mask"), ConvertImage(alpha.convertToFormat(QImage::Format_ARGB32)));
    document->AddChannel(QStringLiteral("New channel 1"), ConvertImage(alpha.mirrored().convertToFormat(QImage::Format_ARGB32)));
    auto* list = new KTChannelsListView(panel);
    layout->addWidget(list);
    list->setModel(document->GetChannelModel());
    list->OnSetCanvasSize(document->GetDocumentSize());
    list->selectionModel()->select(list->model()->index(4, 0), QItemSelectionModel::Select);
    panel->resize(300, 260);
    return panel;
}

VLGallery::Registrar layerspanelEntries(QStringLiteral("layerspanel"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("layerslist-none"), [] { return BuildLayersList(KTLayerDelegate::NoThumbnails); },
         ShootAfterThumbnails, 150},
        {QStringLiteral("layerslist-small"), [] { return BuildLayersList(KTLayerDelegate::SmallThumbnails); },
         ShootAfterThumbnails, 200},
        {QStringLiteral("layerslist-medium"), [] { return BuildLayersList(KTLayerDelegate::MediumThumbnails); },
         ShootAfterThumbnails, 200},
        {QStringLiteral("layerslist-large"), [] { return BuildLayersList(KTLayerDelegate::LargeThumbnails); },
         ShootAfterThumbnails, 200},
        {QStringLiteral("layerslist-layermenu"), [] { return BuildLayersList(KTLayerDelegate::MediumThumbnails); },
         ShootLayerMenu, 200},
        {QStringLiteral("channelslist"), BuildChannelsList, ShootAfterThumbnails, 150},
    };
});

} // namespace
