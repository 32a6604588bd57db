/*
 * Shows the model's text on one line, cut with an ellipsis when the cell is too narrow. It starts
 * out expanding, so the delegate's layout normally decides its width.
 */
#include "KTItemViewTextElement.h"

#include <QPainter>

KTItemViewTextElement::KTItemViewTextElement(int dataRole)
    : KTItemViewElement(dataRole, Expanding)
{
}

int KTItemViewTextElement::Width(const KTItemViewDelegate&, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const QString text = index.data(GetDataRole()).toString();
    // For an expanding element this only feeds the size hint; Layout replaces it with a share of
    // the free space.
    if (GetSizePolicy() == Expanding)
        return 20;
    // With a fixed policy, empty text gives zero width and the cell disappears together with its
    // spacing.
    return text.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(text) + 4;
}

int KTItemViewTextElement::Height(const KTItemViewDelegate&, const QStyleOptionViewItem& option,
                                  const QModelIndex&) const
{
    return option.fontMetrics.height() + 4;
}

void KTItemViewTextElement::Paint(const KTItemViewDelegate&, QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, const QRect& rect) const
{
    if (rect.isEmpty())
        return;
    const QString text = index.data(GetDataRole()).toString();
    painter->save();
    // Selected rows need the highlight text colour to stay readable on the background the delegate
    // has drawn.
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, rect.width()));
    painter->restore();
}
