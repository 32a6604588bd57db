#include "KTToolBarWidgetAction.h"

KTToolBarWidgetAction::KTToolBarWidgetAction(QWidget* widget, QObject* parent)
    : QWidgetAction(parent)
    , m_widget(widget)
{
}

QWidget* KTToolBarWidgetAction::Widget() const
{
    return m_widget;
}

QWidget* KTToolBarWidgetAction::createWidget(QWidget* parent)
{
    if (m_widget)
        m_widget->setParent(parent);
    return m_widget;
}

void KTToolBarWidgetAction::deleteWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
}
