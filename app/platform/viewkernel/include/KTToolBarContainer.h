#pragma once

// A row of actions (as tool buttons) and widgets standing in ascending order
// of their order numbers; equal orders keep the order they were added in.

#include <QWidget>

class QAction;
class QHBoxLayout;

class KTToolBarContainer : public QWidget
{
    Q_OBJECT
public:
    explicit KTToolBarContainer(QWidget* parent = nullptr);
    ~KTToolBarContainer() override;

    // The tool button made for the action.
    QWidget* AddAction(QAction* action, int order);
    void AddWidget(QWidget* widget, int order);
    void RemoveWidget(QWidget* widget);

    // The widgets in the order they stand.
    QList<QWidget*> Items() const;

private:
    void Insert(QWidget* widget, int order);

    QHBoxLayout* m_layout;
    struct Item
    {
        QWidget* widget;
        int order;
    };
    QList<Item> m_items;
};
