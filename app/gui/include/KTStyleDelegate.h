#pragma once

// Paints one tile of a style preset list (a KTStyleItemModel): the preview
// cropped from the middle to a landscape tile 43/30 as wide as high, a badge
// for presets that hold a filter, and the bold name with a drop shadow at
// the bottom. A selected tile shows a frame of the selection colour around
// the preview. Sizes and colours come from the theme constants.

#include <QStyledItemDelegate>

class KTStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KTStyleDelegate(QObject* parent = nullptr);
    ~KTStyleDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A picture that covers `tile` exactly, cropped from the middle (at the
    // picture's device pixel ratio); a null picture stays null.
    static QImage ScalePreviewToTile(const QSize& tile, const QImage& picture);
};
