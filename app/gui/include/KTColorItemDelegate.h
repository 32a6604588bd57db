#pragma once
// One swatch of a colour combo box's drop-down: a standard item whose
// decoration is filled with the row's colour (role Qt::UserRole + 1).
#include <QStyledItemDelegate>

class KTColorItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KTColorItemDelegate(QObject* parent = nullptr);
    ~KTColorItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A swatch of the view's icon size with a small border: the rows carry
    // no text or decoration of their own, which the standard size would
    // make zero and leave the drop-down empty.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
