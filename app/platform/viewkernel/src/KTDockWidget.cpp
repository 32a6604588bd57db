#include "KTDockWidget.h"

#include "KTTitleBar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>

KTDockWidget::KTDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
    , m_titleBar(new KTTitleBar(this))
{
    m_titleBar->SetText(title);
    // The dock handles presses on its title bar itself (drag to float).
    m_titleBar->Caption()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A panel is never narrower than its whole title: without a least width
    // of its own the caption's least is its text, whatever text and font it
    // takes later (a panel with next to no content read "Too").
    m_titleBar->Caption()->setMinimumWidth(0);
    QAbstractButton* close = m_titleBar->Button(KTTitleBar::CloseButtonKind);
    disconnect(close, nullptr, m_titleBar, nullptr);
    connect(close, &QAbstractButton::clicked, this, &QDockWidget::close);
    setTitleBarWidget(m_titleBar);
}

KTDockWidget::~KTDockWidget() = default;

void KTDockWidget::SetWidget(QWidget* widget)
{
    setWidget(widget);
}

QWidget* KTDockWidget::GetWidget() const
{
    return widget();
}

KTTitleBar* KTDockWidget::TitleBar() const
{
    return m_titleBar;
}

bool KTDockWidget::event(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        m_titleBar->SetText(windowTitle());
    return QDockWidget::event(event);
}
