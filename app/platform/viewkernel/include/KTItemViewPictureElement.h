#pragma once

// A thumbnail (QImage, QPixmap or QIcon in its role) of the delegate's
// thumbnail size, as wide as the ratio (width / height) asks; a delegate
// without thumbnails (type 0) gives it no room.

#include "KTItemViewElement.h"

class KTItemViewPictureElement : public KTItemViewElement
{
public:
    explicit KTItemViewPictureElement(int dataRole = Qt::DecorationRole);

    void SetRatio(double ratio);
    double GetRatio() const;

    int Width(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
              const QModelIndex& index) const override;
    int Height(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void Paint(const KTItemViewDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index, const QRect& rect) const override;

private:
    double m_ratio = 1.0;
};
