#pragma once

// The layers list's style: the application's style with the list's own drop
// indicator, a one-pixel outline in the theme colour "LayerItemDropIndicator"
// (a rectangle over the row a drop lands on, a line across the gap between
// rows). Everything else is the application style's.

#include <QProxyStyle>

class KTItemProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    KTItemProxyStyle() = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
