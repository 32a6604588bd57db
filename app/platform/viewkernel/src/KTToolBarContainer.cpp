#include "KTToolBarContainer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

KTToolBarContainer::KTToolBarContainer(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

KTToolBarContainer::~KTToolBarContainer()
{
    // The widgets die with the base class, after our list: stop listening.
    for (const Item& item : qAsConst(m_items))
        disconnect(item.widget, &QObject::destroyed, this, nullptr);
    m_items.clear();
}

QWidget* KTToolBarContainer::AddAction(QAction* action, int order)
{
    if (!action)
        return nullptr;
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("KTToolBarContainerButton"));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    Insert(button, order);
    return button;
}

void KTToolBarContainer::AddWidget(QWidget* widget, int order)
{
    if (!widget)
        return;
    widget->setParent(this);
    Insert(widget, order);
    widget->show();
}

void KTToolBarContainer::Insert(QWidget* widget, int order)
{
    int i = 0;
    while (i < m_items.size() && m_items[i].order <= order)
        ++i;
    m_items.insert(i, Item{widget, order});
    m_layout->insertWidget(i, widget);
    connect(widget, &QObject::destroyed, this, [this, widget] {
        for (int k = 0; k < m_items.size(); ++k) {
            if (m_items[k].widget == widget) {
                m_items.removeAt(k);
                break;
            }
        }
    });
}

void KTToolBarContainer::RemoveWidget(QWidget* widget)
{
    for (int k = 0; k < m_items.size(); ++k) {
        if (m_items[k].widget == widget) {
            m_items.removeAt(k);
            disconnect(widget, &QObject::destroyed, this, nullptr);
            m_layout->removeWidget(widget);
            widget->hide();
            widget->setParent(nullptr);
            return;
        }
    }
}

QList<QWidget*> KTToolBarContainer::Items() const
{
    QList<QWidget*> list;
    for (const Item& item : m_items)
        list.append(item.widget);
    return list;
}
