/*
 * Hands parent and window flags to QWidget and adds no behaviour.
 */
#include "VLAdjustmentWidget.h"

VLAdjustmentWidget::VLAdjustmentWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

VLAdjustmentWidget::~VLAdjustmentWidget() = default;
