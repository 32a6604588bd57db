/*
 * Paints a row of the colour popup by giving the style a copy of the item option whose icon is a
 * pixmap filled with the row's colour.
 */
#include "KTColorItemDelegate.h"

#include "KTColorComboBox.h"

#include <VLIconHelper.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>

KTColorItemDelegate::KTColorItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

KTColorItemDelegate::~KTColorItemDelegate() = default;

void KTColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QVariant value = index.data(KTColorComboBox::kColorRole);
    // A row without a colour under the role yields an invalid QColor.
    const QColor color = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    QStyleOptionViewItem opt(option);
    // Without this flag the style draws no focus frame around the swatch.
    opt.state &= ~QStyle::State_HasFocus;
    opt.features |= QStyleOptionViewItem::HasDecoration;
    QPixmap swatch(opt.decorationSize.isEmpty() ? QSize(16, 16) : opt.decorationSize);
    swatch.fill(color);
    opt.icon = VLIconHelper::DisabledIcon(swatch);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->restore();
}

QSize KTColorItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QSize swatch = option.decorationSize.isEmpty() ? QSize(16, 16) : option.decorationSize;
    // Leaves 4 pixels on each side: a 16x16 swatch gets a 24x24 cell.
    return swatch + QSize(8, 8);
}
