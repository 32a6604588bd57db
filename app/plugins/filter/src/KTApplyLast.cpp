/*
 * Keeps one menu action pointed at the filter given last. SetLastFilter connects the action
 * straight to that filter's OnApplyLast, so a trigger does not pass through this class.
 * CreateActions has to run before SetLastFilter, since the wiring needs the action.
 */
#include "KTApplyLast.h"

#include <VLMenuManager.h>

#include <QAction>

namespace {

Filter::KTApplyLast* g_lastFilterInstance = nullptr;

} // namespace

namespace Filter {

KTApplyLast::KTApplyLast(QObject* parent)
    : KTFilter(QStringLiteral("KTApplyLastFilter"), QStringLiteral("KTApplyLastFilter"), parent)
{
    // Only the first object registers. A second one leaves the pointer alone, both here and in its
    // destructor.
    if (!g_lastFilterInstance)
        g_lastFilterInstance = this;
}

KTApplyLast::~KTApplyLast()
{
    if (g_lastFilterInstance == this)
        g_lastFilterInstance = nullptr;
    delete m_action;
}

KTApplyLast* KTApplyLast::Instance()
{
    return g_lastFilterInstance;
}

void KTApplyLast::SetLastFilter(KTFilter* filter)
{
    if (filter == m_filter)
        return;
    if (m_filter) {
        // Without this, the destruction of the former filter would later clear the new one.
        disconnect(m_filter, &QObject::destroyed, this, &KTApplyLast::OnFilterDestroyed);
        if (m_action)
            disconnect(m_action, &QAction::triggered, m_filter, &KTFilter::OnApplyLast);
    }
    m_filter = filter;
    if (m_filter) {
        connect(m_filter, &QObject::destroyed, this, &KTApplyLast::OnFilterDestroyed);
        if (m_action) {
            connect(m_action, &QAction::triggered, m_filter, &KTFilter::OnApplyLast);
            m_action->setText(tr("Last filter (%1)").arg(m_filter->GetName()));
            m_action->setEnabled(true);
        }
    } else if (m_action) {
        m_action->setText(tr("Last filter"));
        m_action->setEnabled(false);
    }
}

void KTApplyLast::OnFilterDestroyed()
{
    // Qt drops the connections of a destroyed object itself, so only the pointer and the menu
    // entry are reset.
    m_filter = nullptr;
    if (m_action) {
        m_action->setText(tr("Last filter"));
        m_action->setEnabled(false);
    }
}

bool KTApplyLast::CanApply() const
{
    return m_filter && m_filter->CanApply();
}

void KTApplyLast::CreateActions()
{
    m_action = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, 0);
    if (!m_action)
        return;
    m_action->setText(tr("Last filter"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    m_action->setEnabled(false);
    // The action is complete by now and stays usable even if the separator cannot be made.
    if (QAction* separator = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, 1))
        separator->setSeparator(true);
}

void KTApplyLast::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

} // namespace Filter
