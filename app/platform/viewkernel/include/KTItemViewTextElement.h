#pragma once

// A line of text from its role, cut with an ellipsis when it does not fit.

#include "KTItemViewElement.h"

class KTItemViewTextElement : public KTItemViewElement
{
public:
    explicit KTItemViewTextElement(int dataRole = Qt::DisplayRole);

    int Width(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
              const QModelIndex& index) const override;
    int Height(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void Paint(const KTItemViewDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index, const QRect& rect) const override;
};
