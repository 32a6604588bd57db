#include "LayersWidget.h"

#include "KTChannelsListView.h"
#include "KTLayersListView.h"
#include "VLDocumentView.h"

#include <KTChannelModel.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>

#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

LayersWidget* LayersWidget::s_instance = nullptr;

LayersWidget::LayersWidget(QWidget* parent) : QWidget(parent)
{
    s_instance = this;
    setObjectName(QStringLiteral("LayersWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("LayersTabs"));
    layout->addWidget(m_tabs);
    m_layers = new KTLayersListView(m_tabs);
    m_layers->setObjectName(QStringLiteral("LayersList"));
    m_layers->setDragEnabled(true);
    m_layers->setAcceptDrops(true);
    m_layers->setDropIndicatorShown(true);
    m_layers->setFocusPolicy(Qt::NoFocus);
    m_tabs->addTab(m_layers, tr("Layers"));
    connect(m_layers, &KTLayersListView::LoadImageToLayer, this, &LayersWidget::LoadImageToLayer);
    connect(m_layers, &KTLayersListView::LoadImageToMask, this, &LayersWidget::LoadImageToMask);
    m_layers->SetDocumentView(nullptr);

    auto* channelsPage = new QWidget(m_tabs);
    channelsPage->setObjectName(QStringLiteral("ChannelsPage"));
    auto* channelsLayout = new QVBoxLayout(channelsPage);
    channelsLayout->setContentsMargins(0, 0, 0, 0);
    m_channels = new KTChannelsListView(channelsPage);
    m_channels->setObjectName(QStringLiteral("ChannelsList"));
    channelsLayout->addWidget(m_channels);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct
    {
        const char* name;
        const char* tip;
        void (KTChannelsListView::*slot)();
        void (KTChannelsListView::*allow)(bool);
    } channelButtons[] = {
        {"m_pLoadChannelAsSelection", QT_TR_NOOP("Load the channel as a selection"),
         &KTChannelsListView::OnLoadChannelAsSelection, &KTChannelsListView::LoadAsSelectionAllow},
        {"m_pSaveSelectionAsChannel", QT_TR_NOOP("Save the selection as a channel"),
         &KTChannelsListView::OnSaveSelectionAsChannel, &KTChannelsListView::SaveAsChannelAllow},
        {"m_pNewChannel", QT_TR_NOOP("Add a channel"), &KTChannelsListView::OnNewChannel,
         &KTChannelsListView::NewLayerAllow},
        {"m_pDeleteCurrentChannel", QT_TR_NOOP("Delete the selected channel"),
         &KTChannelsListView::OnDeleteCurrentChannel, &KTChannelsListView::DeleteAllow},
    };
    const char* const icons[] = {"theme:loadpathasselection.png", "theme:saveaschannel.png", "theme:layer_add.png",
                                 "theme:deletecurrentpath.png"};
    int i = 0;
    for (const auto& entry : channelButtons) {
        auto* button = new QToolButton(channelsPage);
        button->setObjectName(QLatin1String(entry.name));
        button->setToolTip(tr(entry.tip));
        button->setIcon(QIcon(QLatin1String(icons[i++])));
        button->setEnabled(false);
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, m_channels, entry.slot);
        connect(m_channels, entry.allow, button, &QWidget::setEnabled);
    }
    channelsLayout->addLayout(buttons);
    m_tabs->addTab(channelsPage, tr("Channels"));
}

LayersWidget::~LayersWidget()
{
    if (s_instance == this)
        s_instance = nullptr;
}

LayersWidget* LayersWidget::GetInstance()
{
    return s_instance;
}

void LayersWidget::setDocumentView(VLDocumentView* view)
{
    m_view = view;
    m_layers->SetDocumentView(view);
    if (m_channelDocument)
        disconnect(m_channelDocument, &KTDocumentInterface::SizeChanged, m_channels, &KTChannelsListView::OnSetCanvasSize);
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    m_channelDocument = document;
    m_channels->setModel(document ? document->GetChannelModel() : nullptr);
    m_channels->SetHistory(view ? view->GetHistory() : nullptr);
    if (document) {
        m_channels->OnSetCanvasSize(document->GetDocumentSize());
        connect(document, &KTDocumentInterface::SizeChanged, m_channels, &KTChannelsListView::OnSetCanvasSize);
    }
}

VLDocumentView* LayersWidget::GetDocumentView() const
{
    return m_view;
}

void LayersWidget::BlockLayerOrderOperations(bool block)
{
    m_layerOrderBlocked = block;
}

void LayersWidget::BlockPathOrderOperations(bool block)
{
    m_pathOrderBlocked = block;
}

void LayersWidget::BlockStylization(bool block)
{
    m_stylizationBlocked = block;
}
