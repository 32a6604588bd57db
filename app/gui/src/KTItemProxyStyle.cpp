/*
 * Draws the drop indicator of item views in the theme's colour and leaves other primitives, or
 * calls without option or painter, to QProxyStyle.
 */
#include "KTItemProxyStyle.h"

#include <KTResource.h>

#include <QPainter>
#include <QStyleOption>

void KTItemProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element != QStyle::PE_IndicatorItemViewItemDrop || !option || !painter) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A value that is no colour gives an invalid one, which paints nothing.
    const QVariant value = KTResource::GetData(KTResource::LayerItemDropIndicator);
    const QColor color = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    painter->save();
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::NoBrush);
    const QRect rect = option->rect;
    // Item views pass a rectangle of height 0 for a drop between two items, which becomes a line;
    // a drop onto an item has a height and gets an outline.
    if (rect.height() > 0)
        painter->drawRect(rect);
    else
        painter->drawLine(rect.topLeft(), rect.topRight());
    painter->restore();
}
