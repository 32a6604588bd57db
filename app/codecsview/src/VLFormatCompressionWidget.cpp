/*
 * Passes the parent and window flags on to the settings page.
 */
#include "VLFormatCompressionWidget.h"

VLFormatCompressionWidget::VLFormatCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : KTSettingsWidget(parent, flags)
{
}

VLFormatCompressionWidget::~VLFormatCompressionWidget() = default;
