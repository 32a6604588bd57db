/*
 * Lays out one plain content widget inside fixed margins for callers to fill, and paints the bar
 * itself through the widget style.
 */
#include "KTFooterBar.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

KTFooterBar::KTFooterBar(QWidget* parent)
    : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 4);
    box->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("KTFooterBarContent"));
    box->addWidget(m_content);
}

KTFooterBar::~KTFooterBar() = default;

QWidget* KTFooterBar::Content() const
{
    return m_content;
}

QWidget* KTFooterBar::GetContent() const
{
    return m_content;
}

void KTFooterBar::paintEvent(QPaintEvent*)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    // A QWidget subclass shows no style sheet background or border of its own unless it draws this
    // primitive.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}
