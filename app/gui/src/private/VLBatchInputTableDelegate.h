#pragma once

// The gallery's items: a folder's section row (the arrow that opens and
// closes it in its leftmost 20 pixels, the folder picture, the name in
// bold on the folder background) and a file's cell (its thumbnail in a
// frame, 2 pixels wide in the selection colour when selected or under the
// mouse, the name below, elided in the middle). An input gone from the
// disk is greyed with the warning sign.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class VLBatchInputTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // An index of sourceModel is taken as an input index as it is; gallery
    // indexes are mapped through their table model.
    explicit VLBatchInputTableDelegate(QObject* sourceModel, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static bool IsInToggleArea(const QPoint& point, const QStyleOptionViewItem& option);
    // The folder row whose arrow is under the mouse; invalid when none.
    QModelIndex HoveredToggle() const { return m_hoveredToggle; }

private:
    QModelIndex SourceIndex(const QModelIndex& index) const;
    void PaintFileCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintFolderRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    static bool IsFolderRow(const QModelIndex& index);

    QObject* m_sourceModel;
    int m_pixelRatio = 1;
    QPersistentModelIndex m_hoveredToggle;
};
