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
};
