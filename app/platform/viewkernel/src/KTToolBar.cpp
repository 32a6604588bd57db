#include "KTToolBar.h"

#include "KTToolBarWidgetAction.h"

#include <QAction>

KTToolBar::KTToolBar(QWidget* parent)
    : QToolBar(parent)
{
    Setup();
}

KTToolBar::KTToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    Setup();
}

KTToolBar::~KTToolBar()
{
    // The actions die with the base class, after our list: stop listening.
    for (const Item& item : qAsConst(m_items))
        disconnect(item.action, &QObject::destroyed, this, nullptr);
    m_items.clear();
}

void KTToolBar::Setup()
{
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
    setMovable(false);
}

QAction* KTToolBar::ActionBefore(int order) const
{
    for (const Item& item : m_items) {
        if (item.order > order)
            return item.action;
    }
    return nullptr;
}

void KTToolBar::Remember(QAction* action, int order)
{
    int i = 0;
    while (i < m_items.size() && m_items[i].order <= order)
        ++i;
    m_items.insert(i, Item{action, order});
    connect(action, &QObject::destroyed, this, [this, action] {
        for (int k = 0; k < m_items.size(); ++k) {
            if (m_items[k].action == action) {
                m_items.removeAt(k);
                break;
            }
        }
    });
}

QAction* KTToolBar::AddWidget(QWidget* widget, int order)
{
    if (!widget)
        return nullptr;
    auto* action = new KTToolBarWidgetAction(widget, this);
    insertAction(ActionBefore(order), action);
    Remember(action, order);
    return action;
}

QAction* KTToolBar::AddSeparator(int order)
{
    QAction* action = insertSeparator(ActionBefore(order));
    Remember(action, order);
    return action;
}

QWidget* KTToolBar::AddSpacer(int order)
{
    auto* spacer = new QWidget(this);
    spacer->setObjectName(QStringLiteral("KTToolBarSpacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    AddWidget(spacer, order);
    return spacer;
}

void KTToolBar::RemoveWidget(QWidget* widget)
{
    if (!widget)
        return;
    for (int k = 0; k < m_items.size(); ++k) {
        QAction* action = m_items[k].action;
        auto* own = qobject_cast<KTToolBarWidgetAction*>(action);
        if (own && own->Widget() == widget) {
            m_items.removeAt(k);
            disconnect(action, &QObject::destroyed, this, nullptr);
            own->HandBack();
            removeAction(action); // the bar lets the widget go, alive
            widget->hide();
            widget->setParent(nullptr);
            delete action;
            return;
        }
    }
}

int KTToolBar::OrderOf(QAction* action) const
{
    for (const Item& item : m_items) {
        if (item.action == action)
            return item.order;
    }
    return -1;
}
