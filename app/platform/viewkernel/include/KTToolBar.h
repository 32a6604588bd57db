#pragma once

// A tool bar whose items stand in ascending order of the order numbers they
// were added with. Items of equal order stand in the order they were added.
// It lives in the top tool bar area only.

#include <QToolBar>

class KTToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit KTToolBar(QWidget* parent = nullptr);
    KTToolBar(const QString& title, QWidget* parent = nullptr);
    ~KTToolBar() override;

    QAction* AddWidget(QWidget* widget, int order);
    QAction* AddSeparator(int order);
    // An expanding gap that pushes later items to the right.
    QWidget* AddSpacer(int order);
    // Takes the widget out again; it is no longer the bar's child, so the
    // caller owns it from now on.
    void RemoveWidget(QWidget* widget);

    // The order number of an item's action, -1 when it is not an item.
    int OrderOf(QAction* action) const;

private:
    void Setup();
    QAction* ActionBefore(int order) const;
    void Remember(QAction* action, int order);

    struct Item
    {
        QAction* action;
        int order;
    };
    QList<Item> m_items;
};
