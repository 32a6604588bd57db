/*
 * Remembers the current brush and calls ReadBrushData only when a different, non-null brush
 * arrives.
 */
#include "VLBrushPage.h"

#include "IBrush.h"

VLBrushPage::VLBrushPage(QWidget* parent)
    : QWidget(parent)
{
}

VLBrushPage::~VLBrushPage() = default;

void VLBrushPage::SetCurrentBrush(IBrush* brush)
{
    if (brush == m_brush)
        return;
    m_brush = brush;
    if (brush)
        ReadBrushData(brush);
}
