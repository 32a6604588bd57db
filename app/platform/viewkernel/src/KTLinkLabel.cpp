/*
 * A text link built on a button, so clicks and keyboard activation come from QAbstractButton. Only
 * the size hints and the painting are its own.
 */
#include "KTLinkLabel.h"

#include <QPainter>
#include <QStyleOption>

KTLinkLabel::KTLinkLabel(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on mouse enter and leave, which the hover colour in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

KTLinkLabel::~KTLinkLabel() = default;

void KTLinkLabel::SetText(const QString& text)
{
    setText(text);
    // The size hint depends on the text, so the layout has to ask again.
    updateGeometry();
    update();
}

QColor KTLinkLabel::GetLinkColor() const
{
    // An invalid colour means none was set, and the palette decides.
    return m_linkColor.isValid() ? m_linkColor : palette().color(QPalette::Link);
}

void KTLinkLabel::SetLinkColor(const QColor& color)
{
    m_linkColor = color;
    update();
}

QString KTLinkLabel::GetText() const
{
    return text();
}

QSize KTLinkLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()) + 4, fm.height() + 2);
}

QSize KTLinkLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    // Room for the ellipsis is enough, because paintEvent shortens longer text.
    return QSize(fm.horizontalAdvance(QStringLiteral("...")) + 4, fm.height() + 2);
}

void KTLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // Lets a style sheet background show.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    QColor c = GetLinkColor();
    if (underMouse())
        c = c.lighter(120);
    // Comes after the hover test so that a disabled link never looks active.
    if (!isEnabled())
        c = palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(c);
    // Two pixels on each side, the 4 that sizeHint adds.
    const QRect r = rect().adjusted(2, 0, -2, 0);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}
