/*
 * Hands parent and flags to QWidget and adds nothing more.
 */
#include "KTStyleWidget.h"

KTStyleWidget::KTStyleWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
}

KTStyleWidget::~KTStyleWidget() = default;
