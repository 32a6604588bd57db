/*
 * Shows a preview of the brush handed to SetBrush, in a small widget of its own.
 */
#include "VLBrushPanel.h"

#include <BrushPreview.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QSpacerItem>

VLBrushPanel::VLBrushPanel(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BrushPanel"));
    resize(266, 114);
    setWindowTitle(QCoreApplication::translate("BrushPanel", "Brush tool"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_pPreview = new BrushPreview(this);
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    m_pPreview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With the fixed vertical policy the preview never drops below this height and does not grow
    // with the panel.
    m_pPreview->setMinimumHeight(90);
    grid->addWidget(m_pPreview, 0, 0, 1, 2);
    // Takes up the spare height, so the preview stays at the top.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 2);
}

VLBrushPanel::~VLBrushPanel() = default;

void VLBrushPanel::SetBrush(IBrush* pBrush)
{
    m_pPreview->SetBrush(pBrush);
}
