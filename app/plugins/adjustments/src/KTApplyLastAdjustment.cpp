/*
 * Offers one menu action that repeats the adjustment applied last. The road reports each applied
 * adjustment through Instance and SetLastAdjustment, which ties the action's trigger straight to
 * that adjustment's OnApplyLast. The action is enabled only while an adjustment is remembered, and
 * UpdateActionState also asks whether that one can be applied now.
 */
#include "KTApplyLastAdjustment.h"

#include <VLDiagnostics.h>
#include <VLMenuManager.h>

#include <QAction>

namespace {

Adjustment::KTApplyLast* g_lastAdjustment = nullptr;

} // namespace

namespace Adjustment {

KTApplyLast::KTApplyLast(QObject* parent)
    : KTImageAdjustment(QStringLiteral("KTApplyLastAdjustment"), QStringLiteral("KTApplyLastAdjustment"), parent)
{
    // The first object made is the one Instance returns; a later one does not replace it.
    if (!g_lastAdjustment)
        g_lastAdjustment = this;
}

KTApplyLast::~KTApplyLast()
{
    if (g_lastAdjustment == this)
        g_lastAdjustment = nullptr;
    else
        VL_LOG(QStringLiteral("[%1:%2] Assert failed").arg(QStringLiteral("KTApplyLastAdjustment")).arg(__LINE__));
    delete m_action;
}

KTApplyLast* KTApplyLast::Instance()
{
    return g_lastAdjustment;
}

// Remembering the same adjustment again returns early, so its connections are not doubled and one
// click repeats it once. For another one the old trigger is cut first, or both would run.
void KTApplyLast::SetLastAdjustment(KTImageAdjustment* adjustment)
{
    if (adjustment == m_remembered)
        return;
    if (m_remembered) {
        disconnect(m_remembered, &QObject::destroyed, this, &KTApplyLast::OnAdjustmentDestroyed);
        if (m_action)
            disconnect(m_action, &QAction::triggered, m_remembered, &KTImageAdjustment::OnApplyLast);
    }
    m_remembered = adjustment;
    if (!m_action)
        return;
    if (m_remembered) {
        connect(m_remembered, &QObject::destroyed, this, &KTApplyLast::OnAdjustmentDestroyed);
        connect(m_action, &QAction::triggered, m_remembered, &KTImageAdjustment::OnApplyLast);
        m_action->setText(tr("Last adjustment (%1)").arg(m_remembered->GetName()));
        m_action->setEnabled(true);
    } else {
        m_action->setText(tr("Last adjustment"));
        m_action->setEnabled(false);
    }
}

// destroyed comes from the QObject destructor, when the adjustment's own part is already gone, so
// the pointer is only dropped and not used.
void KTApplyLast::OnAdjustmentDestroyed()
{
    m_remembered = nullptr;
    if (m_action) {
        m_action->setText(tr("Last adjustment"));
        m_action->setEnabled(false);
    }
}

bool KTApplyLast::CanApply() const
{
    return m_remembered && m_remembered->CanApply();
}

void KTApplyLast::CreateActions()
{
    m_action = VLMenuManager::CreateAction(VLMenuManager::AdjustMenu, 0);
    if (!m_action)
        return;
    m_action->setText(tr("Last adjustment"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    // A taken separator place costs only the separator: a throw here would
    // end the plug-in's start.
    if (QAction* separator = VLMenuManager::CreateAction(VLMenuManager::AdjustMenu, -1))
        separator->setSeparator(true);
    else
        VL_LOG(QStringLiteral("[%1:%2] Assert failed").arg(QStringLiteral("KTApplyLastAdjustment")).arg(__LINE__));
    // Nothing is remembered yet, so the action starts disabled.
    m_action->setEnabled(false);
}

void KTApplyLast::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

} // namespace Adjustment
