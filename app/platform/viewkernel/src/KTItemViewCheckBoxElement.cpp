/*
 * Draws an item's check mark as one fixed-width cell of the row the delegate lays out. The style
 * supplies the indicator size and the drawing; the model value under the element's role supplies
 * the state. Width and Height add a one-pixel border on each side, which Paint takes off again.
 */
#include "KTItemViewCheckBoxElement.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace {

// Falls back to the application style when the view option carries no widget.
QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

KTItemViewCheckBoxElement::KTItemViewCheckBoxElement(int dataRole)
    : KTItemViewElement(dataRole, Fixed)
{
}

int KTItemViewCheckBoxElement::Width(const KTItemViewDelegate&, const QStyleOptionViewItem& option,
                                     const QModelIndex&) const
{
    return StyleOf(option)->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget) + 2;
}

int KTItemViewCheckBoxElement::Height(const KTItemViewDelegate&, const QStyleOptionViewItem& option,
                                      const QModelIndex&) const
{
    return StyleOf(option)->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget) + 2;
}

void KTItemViewCheckBoxElement::Paint(const KTItemViewDelegate&, QPainter* painter,
                                      const QStyleOptionViewItem& option, const QModelIndex& index,
                                      const QRect& rect) const
{
    const QVariant value = index.data(GetDataRole());
    // No value under the role means no box is drawn, though Width still reserves the space.
    if (!value.isValid())
        return;
    QStyleOptionViewItem opt(option);
    const int w = rect.width() - 2;
    const int h = StyleOf(option)->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    // Centres the indicator vertically: in a cell 15 wide and 30 high with a 13-pixel indicator,
    // the box is 13 by 13, one pixel in and 8 down.
    opt.rect = QRect(rect.left() + 1, rect.top() + (rect.height() - h) / 2, w, h);
    // The incoming option may already carry check or focus flags, so they are cleared before
    // exactly one check state is set.
    opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
    switch (value.toInt()) {
    case Qt::Checked:
        opt.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        opt.state |= QStyle::State_NoChange;
        break;
    default:
        opt.state |= QStyle::State_Off;
        break;
    }
    StyleOf(option)->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, painter, option.widget);
}
