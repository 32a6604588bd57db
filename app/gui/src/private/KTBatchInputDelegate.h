#pragma once

// A row of the batch input list: the file's thumbnail (from the
// process-wide thumbnail manager, empty until it arrives) or the folder
// picture, then the name in bold; folder rows on their own background, an
// input gone from the disk greyed with the warning sign.

#include <QStyledItemDelegate>

class KTBatchInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KTBatchInputDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_pixelRatio = 1;
};
