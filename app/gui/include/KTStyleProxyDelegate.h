#pragma once

// The item delegate of an effect list: a left click (or double click) on a
// row's check box toggles the effect, announcing the change first with
// AboutToChange. Other events are left to the view.

#include <QStyledItemDelegate>

class KTStyleProxyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KTStyleProxyDelegate(QObject* parent = nullptr);
    ~KTStyleProxyDelegate() override;

signals:
    void AboutToChange();

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
