/*
 * Measures and draws a check box for a delegate's rows, keeping no fields beyond its base's role
 * and size policy, so one instance serves every row through the index passed in.
 */
#pragma once

// A check box showing a check state role (0 unchecked, 1 partly, 2 checked).

#include "KTItemViewElement.h"

class KTItemViewCheckBoxElement : public KTItemViewElement
{
public:
    // Elements with different roles give one row several check boxes, told apart by HitTest's
    // element index.
    explicit KTItemViewCheckBoxElement(int dataRole = Qt::CheckStateRole);

    int Width(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
              const QModelIndex& index) const override;
    int Height(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void Paint(const KTItemViewDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index, const QRect& rect) const override;
};
