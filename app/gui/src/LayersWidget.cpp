#include "LayersWidget.h"

#include "KTLayersListView.h"
#include "VLDocumentView.h"

#include <QTabWidget>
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
