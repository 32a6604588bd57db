#include "KToolBoxWidget.h"

#include "KToolBoxButton.h"

#include <QAction>
#include <QGridLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {
constexpr int kSpacerRow = 38;
constexpr int kColorWidgetRow = 39;
constexpr int kBottomSpacerRow = 40;
// The two spacers and the colour widget.
constexpr int kFixedItems = 3;
} // namespace

KToolBoxWidget* KToolBoxWidget::m_pInstance = nullptr;

KToolBoxWidget::KToolBoxWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pLayout(new QGridLayout(this))
    , m_pVisibilityAction(new QAction(tr("Tool box"), this))
{
    m_pLayout->setContentsMargins(0, 2, 0, 0);
    m_pLayout->setSpacing(0);
    m_pLayout->addItem(new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Fixed), kSpacerRow, 0, 1, 3,
                       Qt::AlignCenter);
    m_pLayout->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), kBottomSpacerRow, 0,
                       1, 2, Qt::AlignCenter);
    m_pVisibilityAction->setCheckable(true);
    m_pVisibilityAction->setChecked(isVisible());
}

KToolBoxWidget::~KToolBoxWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // The buttons it still holds go with it: no news of them from a panel
    // that is half gone.
    for (const QPointer<QObject>& button : qAsConst(m_buttons)) {
        if (button)
            disconnect(button.data(), nullptr, this, nullptr);
    }
}

void KToolBoxWidget::InitInstance(QWidget* parent)
{
    if (!m_pInstance)
        m_pInstance = new KToolBoxWidget(parent, Qt::WindowFlags());
}

KToolBoxWidget* KToolBoxWidget::GetInstance()
{
    return m_pInstance;
}

void KToolBoxWidget::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void KToolBoxWidget::AddToolButton(KToolBoxButton* button, int position)
{
    if (!button || position < 0)
        return;
    m_pLayout->addWidget(button, position / 2, position % 2);
    m_buttons.append(button);
    // A widget tells of its end before its guards clear: it leaves the list
    // here, so the news finds it gone. By then it is a plain QWidget, which
    // only the list's QObject guards compare without a cast.
    connect(button, &QObject::destroyed, this, [this](QObject* gone) {
        for (int i = m_buttons.size() - 1; i >= 0; --i) {
            if (m_buttons.at(i).data() == gone || m_buttons.at(i).isNull())
                m_buttons.removeAt(i);
        }
        emit ButtonsChanged();
    });
    emit ButtonsChanged();
}

void KToolBoxWidget::AddToolButton(KToolBoxButton* button)
{
    AddToolButton(button, qMax(0, m_pLayout->count() - kFixedItems));
}

void KToolBoxWidget::AddBackgroundForegroundWidget(QWidget* widget)
{
    if (widget)
        m_pLayout->addWidget(widget, kColorWidgetRow, 0, 1, 2, Qt::AlignCenter);
}

void KToolBoxWidget::RemoveButton(KToolBoxButton*)
{
}

void KToolBoxWidget::SetCurrentToolBoxButton(KToolBoxButton* button)
{
    m_pCurrentButton = button;
}

KToolBoxButton* KToolBoxWidget::GetCurrentToolBoxButton() const
{
    return m_pCurrentButton.data();
}

void KToolBoxWidget::SetLockState(bool locked)
{
    m_lockState = locked;
    m_buttons.removeAll(QPointer<QObject>());
    for (const QPointer<QObject>& button : qAsConst(m_buttons))
        static_cast<KToolBoxButton*>(button.data())->SetLockState(locked);
}

bool KToolBoxWidget::GetLockState() const
{
    return m_lockState;
}

void KToolBoxWidget::SetTopMargin(int top)
{
    m_pLayout->setContentsMargins(0, top, 0, 0);
}

QAction* KToolBoxWidget::GetVisibilityAction() const
{
    return m_pVisibilityAction;
}

QList<KToolBoxButton*> KToolBoxWidget::GetButtons() const
{
    QList<KToolBoxButton*> buttons;
    for (const QPointer<QObject>& button : m_buttons) {
        if (button)
            buttons.append(static_cast<KToolBoxButton*>(button.data()));
    }
    return buttons;
}

void KToolBoxWidget::showEvent(QShowEvent* event)
{
    const QSignalBlocker blocker(m_pVisibilityAction);
    m_pVisibilityAction->setChecked(true);
    event->accept();
}

void KToolBoxWidget::hideEvent(QHideEvent* event)
{
    const QSignalBlocker blocker(m_pVisibilityAction);
    m_pVisibilityAction->setChecked(false);
    event->accept();
}
