#pragma once

// The delegate base of the kernel combo box. Besides painting the entries of
// the pop-up list it paints the current entry on the closed combo box
// (PaintOnComboBox) and tells the combo box how wide its entries would like
// to be (IdealItemSize). Its editorEvent reports left presses as Clicked and
// left double clicks as DoubleClicked; the combo box makes a clicked entry
// current and closes the pop-up.

#include <QStyledItemDelegate>

class KTComboBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KTComboBoxItemDelegate(QObject* parent = nullptr);
    ~KTComboBoxItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    virtual void PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const;
    virtual QSize IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    virtual QSize IdealItemSize(const QStyleOptionViewItem& option) const;

signals:
    void Clicked(const QModelIndex& index);
    void DoubleClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
