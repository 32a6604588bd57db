#include "KTAppearanceWidget.h"

KTAppearanceWidget::KTAppearanceWidget(QWidget* parent, bool showLanguage, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    Q_UNUSED(showLanguage)
}

KTAppearanceWidget::~KTAppearanceWidget() = default;

void KTAppearanceWidget::Accept()
{
}

void KTAppearanceWidget::Reject()
{
}
