/*
 * Ties the private object to the widget's lifetime: Init() after creation, Release() before
 * deletion.
 */
#include "KTImageStyleWidget.h"

#include "KTImageStyleWidget_p.h"

KTImageStyleWidget::KTImageStyleWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), d(new KTImageStyleWidgetPrivate(this))
{
    d->Init();
}

KTImageStyleWidget::~KTImageStyleWidget()
{
    d->Release();
    delete d;
}
