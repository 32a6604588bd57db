#include "LayersWidget.h"

LayersWidget* LayersWidget::s_instance = nullptr;

LayersWidget::LayersWidget(QWidget* parent) : QWidget(parent)
{
    s_instance = this;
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
