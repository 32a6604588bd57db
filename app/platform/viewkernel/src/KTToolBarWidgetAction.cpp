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
    if (!m_handBack) {
        // The bar goes or drops the item: the widget goes with it.
        QWidgetAction::deleteWidget(widget);
        return;
    }
    m_handBack = false;
    widget->hide();
    widget->setParent(nullptr);
}
