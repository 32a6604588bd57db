// The layers panel's lists: the layers list at the four thumbnail sizes over
// a document with an open and a collapsed group, a clipped layer, a disabled
// mask, locks and colour labels; the channels list; the Layer menu open.
// The whole panel: each of its four tabs, a locked layer, a group with its
// "Pass-Through" mode, the image style area and the floating adjustment
// panel.

#include "KTChannelsListView.h"
#include "KTLayerDelegate.h"
#include "KTLayersListView.h"
#include "KTPathSelectionModel.h"
#include "LayersWidget.h"
#include "VLDocumentView.h"
#include "VLGUI.h"

#include <KTDocumentFactory.h>
#include <KTChannelModel.h>
#include <KTDocumentInterface.h>
#include <KTPathsListModel.h>
#include <KTStyleProxy.h>
#include <VLAdjustment.h>
#include <VLAdjustmentWidget.h>
#include <VLConvertImage.h>
#include <VLGallery.h>

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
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

// A drag of the selected row held over the list: between two rows (the
// line) or over a row (the rectangle). The drag's data stays with the list
// while the picture is taken.
QPixmap ShootDrag(QWidget* widget, const VLGallery::Look& look, bool ontoRow)
{
    ShootAfterThumbnails(widget, look);
    auto* list = widget->findChild<KTLayersListView*>();
    auto* data = list->model()->mimeData({list->model()->index(1, 0)});
    data->setParent(list);
    const QRect row = list->visualRect(list->model()->index(3, 0));
    const QPoint at(row.center().x(), ontoRow ? row.center().y() : row.top() + 1);
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    VLGallery::Settle();
    const QPixmap shot = widget->grab();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list->viewport(), &leave);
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

// A levels adjustment with a settings page of three sliders.
class GalleryLevels : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Levels"); }
    QString GetPluginID() const override { return QStringLiteral("{55555555-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Levels"); }
    QString GetID() const override { return QStringLiteral("{55555555-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer; }
    QString CreateSession() override { return QStringLiteral("levels"); }
    bool ReleaseSession(const QString&) override { return true; }
    QWidget* GetSessionWidget(const QString&) const override { return m_widget; }
    QWidget* CreateWidget(const QString&) override
    {
        if (!m_widget) {
            m_widget = new VLAdjustmentWidget;
            m_widget->setWindowTitle(QStringLiteral("Levels"));
            auto* form = new QFormLayout(m_widget);
            const struct
            {
                const char* label;
                int value;
            } rows[] = {{"Shadows", 12}, {"Midtones", 50}, {"Highlights", 88}};
            for (const auto& row : rows) {
                auto* slider = new QSlider(Qt::Horizontal, m_widget);
                slider->setRange(0, 100);
                slider->setValue(row.value);
                form->addRow(QLatin1String(row.label), slider);
            }
        }
        return m_widget;
    }
    ~GalleryLevels() override { delete m_widget.data(); }

private:
    QPointer<VLAdjustmentWidget> m_widget;
};

GalleryLevels* Levels()
{
    static GalleryLevels levels;
    return &levels;
}

enum class PanelShot { Layers, Locked, Group, Style, Narrow, Channels, Paths, Clipboard, Adjustment };

// The panel over a hidden view of the layered document (with an adjustment
// layer on top), the row and tab of the shot chosen.
QWidget* BuildPanel(PanelShot shot)
{
    LayersWidget::InitInstance(nullptr);
    LayersWidget* panel = LayersWidget::GetInstance();
    auto* view = new VLDocumentView(panel);
    view->hide();
    KTDocumentInterface* document = LayeredDocument(panel);
    document->InsertAdjustmentLayer(QStringLiteral("Levels"), 1, Levels());
    if (KTStyleProxy* proxy = document->GetStyleProxy())
        proxy->SetStyleName(QStringLiteral("Watercolour"));
    KTPathsListModel* paths = document->GetPathListModel();
    view->SetDocument(document);
    if (paths) {
        QList<KTPathElement> outline;
        outline << KTPathElement(QPointF(20, 20), KTPathElement::MoveToElement);
        for (const QPointF& point : {QPointF(200, 30), QPointF(160, 170), QPointF(20, 20)})
            outline << KTPathElement(point, KTPathElement::LineToElement);
        for (const char* name : {"Path 1", "Horizon", "Outline"})
            paths->PushBackPath(KTPath(), QLatin1String(name));
        paths->AddSubPath(2, outline, KTPathsListModel::Replace, true);
    }
    // The narrow shot: the style area at the dock's starting width.
    panel->resize(shot == PanelShot::Narrow ? 260 : 330, 520);
    panel->setDocumentView(view);
    panel->setPathsModel(paths, view->GetPathSelection());
    // Rows: Levels, Clipped shadow, Base shape, Open group, Locked detail, ...
    int row = 2;
    if (shot == PanelShot::Locked)
        row = 4;
    else if (shot == PanelShot::Group)
        row = 3;
    if (shot == PanelShot::Group)
        document->SetLayerBlendMode(4, VLGUI::BM_PASSTHGROUGH);
    else if (shot == PanelShot::Adjustment)
        row = 0;
    QItemSelectionModel* selection = panel->GetLayersList()->selectionModel();
    selection->clearSelection();
    selection->select(panel->GetLayersList()->model()->index(row, 0), QItemSelectionModel::Select);
    if (shot == PanelShot::Style || shot == PanelShot::Narrow) {
        document->SetStyleEnabled(true);
        panel->findChild<QWidget*>(QStringLiteral("m_pBlendingState"))->show();
    }
    if (shot == PanelShot::Channels)
        panel->GetTabs()->setCurrentIndex(1);
    if (shot == PanelShot::Paths) {
        panel->GetTabs()->setCurrentIndex(2);
        if (paths)
            view->GetPathSelection()->setCurrentIndex(paths->index(2, 0), QItemSelectionModel::ClearAndSelect);
    }
    if (shot == PanelShot::Clipboard) {
        auto* items = new QStandardItemModel(panel);
        const char* const names[] = {"Selection 640 x 480", "Layer \"Base shape\"", "Merged copy"};
        int seed = 3;
        for (const char* name : names)
            items->appendRow(new QStandardItem(QIcon(QPixmap::fromImage(VLGallery::SamplePicture(32, 32, seed++))),
                                               QLatin1String(name)));
        panel->SetClipboardModel(items, nullptr, {});
        panel->GetTabs()->setCurrentIndex(3);
    }
    if (shot == PanelShot::Adjustment)
        panel->EditAdjustment();
    return panel;
}

QPixmap ShootAdjustmentPanel(QWidget* widget, const VLGallery::Look& look)
{
    ShootAfterThumbnails(widget, look);
    QWidget* floating = static_cast<LayersWidget*>(widget)->GetAdjustmentPanel();
    floating->resize(380, 160);
    floating->move(widget->mapToGlobal(QPoint(60, 140)));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(widget, floating, look);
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
        {QStringLiteral("layerslist-drag-between"), [] { return BuildLayersList(KTLayerDelegate::MediumThumbnails); },
         [](QWidget* widget, const VLGallery::Look& look) { return ShootDrag(widget, look, false); }, 200},
        {QStringLiteral("layerslist-drag-onto"), [] { return BuildLayersList(KTLayerDelegate::MediumThumbnails); },
         [](QWidget* widget, const VLGallery::Look& look) { return ShootDrag(widget, look, true); }, 200},
        {QStringLiteral("channelslist"), BuildChannelsList, ShootAfterThumbnails, 150},
        {QStringLiteral("panel-layers"), [] { return BuildPanel(PanelShot::Layers); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-locked"), [] { return BuildPanel(PanelShot::Locked); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-group"), [] { return BuildPanel(PanelShot::Group); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-style"), [] { return BuildPanel(PanelShot::Style); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-narrow"), [] { return BuildPanel(PanelShot::Narrow); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-channels"), [] { return BuildPanel(PanelShot::Channels); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-paths"), [] { return BuildPanel(PanelShot::Paths); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-clipboard"), [] { return BuildPanel(PanelShot::Clipboard); }, ShootAfterThumbnails, 400},
        {QStringLiteral("panel-adjustment"), [] { return BuildPanel(PanelShot::Adjustment); }, ShootAdjustmentPanel, 400},
    };
});

} // namespace
