/*
 * Toggles an item's check box on a left press or double click inside its indicator, announcing the
 * change through AboutToChange before the model is written; other events are left to the view.
 */
#include "KTStyleProxyDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

KTStyleProxyDelegate::KTStyleProxyDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

KTStyleProxyDelegate::~KTStyleProxyDelegate() = default;

bool KTStyleProxyDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem opt(option);
    // The style reserves room for the indicator only when this feature is set.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    if (!check.contains(mouse->pos()))
        return false;
    const int state = index.data(Qt::CheckStateRole).toInt();
    emit AboutToChange();
    // A partially checked item counts as not checked and so becomes checked.
    model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}
