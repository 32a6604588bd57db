/*
 * Keeps the full text apart from the shown text and shortens it again to the label's width
 * whenever the text is set or the widget is resized.
 */
#include "KTElidedTextLabel.h"

#include <QResizeEvent>

KTElidedTextLabel::KTElidedTextLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

KTElidedTextLabel::~KTElidedTextLabel() = default;

void KTElidedTextLabel::setUnelidedText(const QString& text)
{
    m_text = text;
    ShowElided(width());
}

QString KTElidedTextLabel::unelidedText() const
{
    return m_text;
}

void KTElidedTextLabel::SetElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
}

Qt::TextElideMode KTElidedTextLabel::GetElideMode() const
{
    return m_mode;
}

// Measures the full text in a temporary label, so a layout can offer room for all of it; QLabel's
// own hint would follow the shortened text.
QSize KTElidedTextLabel::sizeHint() const
{
    QLabel plain(m_text);
    plain.setFont(font());
    return plain.sizeHint();
}

QSize KTElidedTextLabel::minimumSizeHint() const
{
    QLabel plain(QStringLiteral("\u2026"));
    plain.setFont(font());
    plain.setMargin(margin());
    plain.setIndent(indent());
    return plain.minimumSizeHint();
}

void KTElidedTextLabel::resizeEvent(QResizeEvent* event)
{
    ShowElided(event->size().width());
    QLabel::resizeEvent(event);
}

void KTElidedTextLabel::ShowElided(int width)
{
    setText(fontMetrics().elidedText(m_text, m_mode, width, Qt::TextSingleLine));
}
