#include "KTTitleBarButton.h"

#include <QPainter>
#include <QStyleOption>

KTTitleBarButton::KTTitleBarButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    static const char* const names[] = {"MinimizeButton", "MaximizeButton", "RestoreButton",
                                        "CloseButton"};
    setObjectName(QLatin1String(names[glyph]));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KTTitleBarButton::sizeHint() const
{
    return QSize(26, 22);
}

void KTTitleBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    if (isDown())
        opt.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    if (!icon().isNull()) {
        const QSize s = iconSize().boundedTo(size());
        icon().paint(&p, QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
        return;
    }

    QColor c = palette().color(QPalette::ButtonText);
    if (underMouse())
        c = c.lighter(130);
    if (!isEnabled())
        c.setAlpha(110);
    p.setRenderHint(QPainter::Antialiasing, m_glyph == CloseGlyph);
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    const int cx = width() / 2;
    const int cy = height() / 2;
    switch (m_glyph) {
    case MinimizeGlyph:
        p.drawLine(cx - 4, cy + 3, cx + 4, cy + 3);
        break;
    case MaximizeGlyph:
        p.drawRect(cx - 4, cy - 4, 8, 8);
        p.drawLine(cx - 4, cy - 3, cx + 4, cy - 3);
        break;
    case RestoreGlyph:
        p.drawRect(cx - 4, cy - 1, 6, 6);
        p.drawLine(cx - 2, cy - 3, cx + 4, cy - 3);
        p.drawLine(cx + 4, cy - 3, cx + 4, cy + 3);
        break;
    case CloseGlyph:
        p.drawLine(QPointF(cx - 3.5, cy - 3.5), QPointF(cx + 3.5, cy + 3.5));
        p.drawLine(QPointF(cx - 3.5, cy + 3.5), QPointF(cx + 3.5, cy - 3.5));
        break;
    }
}
