#include "KToolBoxButton.h"

#include "KTShortcut.h"
#include "KToolBoxWidget.h"

#include <QActionGroup>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QToolTip>

KToolBoxButton::KToolBoxButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &KToolBoxButton::NextCycle, this, &KToolBoxButton::OnNextCycle);
}

KToolBoxButton::~KToolBoxButton()
{
    StopPopupTimer();
    // Out of sight before the end is told: the panel tells of a button that
    // goes while it is still its child, and a window that shows the panel
    // then would show and polish the half-destroyed button, which a style
    // sheet then keeps in its caches after the button is gone.
    hide();
}

KTShortcut* KToolBoxButton::ReplaceShortcut(KTShortcut* old, const QKeySequence& key)
{
    delete old;
    return new KTShortcut(this, key);
}

void KToolBoxButton::SetShortcut(const QKeySequence& key)
{
    m_pShortcut = ReplaceShortcut(m_pShortcut, key);
    connect(m_pShortcut, &KTShortcut::Activated, this, &KToolBoxButton::OnShortcutActivated);
}

void KToolBoxButton::SetAlternateShortcut(const QKeySequence& key)
{
    m_pAlternateShortcut = ReplaceShortcut(m_pAlternateShortcut, key);
    connect(m_pAlternateShortcut, &KTShortcut::Activated, this, &KToolBoxButton::OnShortcutActivated);
    connect(m_pAlternateShortcut, &KTShortcut::Activated, this, &KToolBoxButton::AltenativeTrigger);
}

void KToolBoxButton::SetCycleShortcut(const QKeySequence& key)
{
    m_pCycleShortcut = ReplaceShortcut(m_pCycleShortcut, key);
    connect(m_pCycleShortcut, &KTShortcut::Activated, this, &KToolBoxButton::OnCycleShortcutActivated);
}

void KToolBoxButton::SetAlternateCycleShortcut(const QKeySequence& key)
{
    m_pAlternateCycleShortcut = ReplaceShortcut(m_pAlternateCycleShortcut, key);
    connect(m_pAlternateCycleShortcut, &KTShortcut::Activated, this, &KToolBoxButton::OnCycleShortcutActivated);
}

void KToolBoxButton::SetLockState(bool locked)
{
    m_lockState = locked;
}

bool KToolBoxButton::GetLockState() const
{
    return m_lockState;
}

int KToolBoxButton::PopupTimerId() const
{
    return m_popupTimer;
}

void KToolBoxButton::StopPopupTimer()
{
    if (m_popupTimer != -1) {
        killTimer(m_popupTimer);
        m_popupTimer = -1;
    }
}

void KToolBoxButton::PopupGroupMenu()
{
    QMenu* groupMenu = menu();
    if (groupMenu && groupMenu->actions().size() > 1)
        groupMenu->popup(mapToGlobal(QPoint(0, height())));
}

bool KToolBoxButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_pShortcut) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString keys = m_pShortcut->Key().toString(QKeySequence::PortableText);
        QToolTip::showText(help->globalPos(), toolTip() + tr(" (%1)").arg(keys), this);
        return true;
    }
    return QToolButton::event(event);
}

void KToolBoxButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_popupTimer) {
        QToolButton::timerEvent(event);
        return;
    }
    StopPopupTimer();
    PopupGroupMenu();
}

void KToolBoxButton::mousePressEvent(QMouseEvent* event)
{
    if (m_lockState)
        return;
    if (event->button() == Qt::LeftButton) {
        if (KToolBoxWidget* panel = KToolBoxWidget::GetInstance())
            panel->SetCurrentToolBoxButton(this);
        emit LMousePressed(this);
        if (isChecked()) {
            StopPopupTimer();
            m_popupTimer = startTimer(M_POPUPTIMEOUT, Qt::CoarseTimer);
        }
    } else if (event->button() == Qt::RightButton) {
        emit RMousePressed(this);
        if (isChecked())
            PopupGroupMenu();
    }
}

void KToolBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_lockState)
        return;
    if (event->button() == Qt::LeftButton)
        StopPopupTimer();
}

void KToolBoxButton::OnShortcutActivated()
{
    emit LMousePressed(this);
}

void KToolBoxButton::OnCycleShortcutActivated()
{
    if (isChecked())
        emit NextCycle();
    else
        emit LMousePressed(this);
}

void KToolBoxButton::OnNextCycle()
{
    QAction* current = defaultAction();
    QMenu* groupMenu = menu();
    if (!current || !current->actionGroup() || !groupMenu)
        return;
    const QList<QAction*> actions = groupMenu->actions();
    const int i = actions.indexOf(current);
    if (i < 0)
        return;
    const int n = actions.size();
    QAction* next = actions.at((i + 1) % n);
    for (int step = 1; step <= n; ++step) {
        QAction* candidate = actions.at((i + step) % n);
        if (candidate->isEnabled()) {
            next = candidate;
            break;
        }
    }
    if (next != current)
        next->trigger();
}
