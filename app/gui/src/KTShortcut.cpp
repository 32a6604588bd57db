/*
 * Wraps a QShortcut whose activations arrive through the application-wide KestAppKeyHook and are
 * filtered by key. Two states are kept apart: m_enabled is what the owner asked for, while the
 * QShortcut holds what is in force, which OnShortcutsStateChanged can turn off for the time being.
 */
#include "KTShortcut.h"

#include "KestAppKeyHook.h"

#include <QShortcut>
#include <QWidget>

KTShortcut::KTShortcut(QWidget* parent, const QKeySequence& key) : QObject(parent)
{
    // Created after this object with the same parent, so the parent deletes
    // this object (which deletes the shortcut) first.
    m_shortcut = new QShortcut(key, parent, nullptr, nullptr, Qt::WindowShortcut);
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    connect(hook, &KestAppKeyHook::ShortcutActivated, this, &KTShortcut::OnShortcutActivated);
    connect(hook, &KestAppKeyHook::ShortcutActivatedAmbiguously, this, &KTShortcut::OnShortcutActivatedAmbiguously);
    hook->RegisterShortcut(this);
    m_shortcut->setContext(Qt::ApplicationShortcut);
}

KTShortcut::~KTShortcut()
{
    if (m_registered)
        KestAppKeyHook::instance()->UnregisterShortcut(this);
    // data() is null when the shortcut is already gone, and deleting null does nothing.
    delete m_shortcut.data();
}

int KTShortcut::ID() const
{
    return m_shortcut ? m_shortcut->id() : 0;
}

QKeySequence KTShortcut::Key() const
{
    return m_shortcut ? m_shortcut->key() : QKeySequence();
}

void KTShortcut::SetKey(const QKeySequence& key)
{
    if (m_shortcut)
        m_shortcut->setKey(key);
}

void KTShortcut::SetShortcutContext(Qt::ShortcutContext context)
{
    if (m_shortcut)
        m_shortcut->setContext(context);
}

// Reports the state in force: for a registered shortcut, SetEnabled(true) with the common switch
// off leaves this false.
bool KTShortcut::IsEnabled() const
{
    return m_shortcut && m_shortcut->isEnabled();
}

void KTShortcut::ApplyEnabled(bool enabled)
{
    if (m_shortcut)
        m_shortcut->setEnabled(enabled);
    emit Changed();
}

void KTShortcut::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!m_registered) {
        ApplyEnabled(enabled);
        return;
    }
    // While the switch is off only the own flag moves.
    if (KestAppKeyHook::instance()->IsAllShortcutsEnabled() && IsEnabled() != enabled)
        ApplyEnabled(enabled);
}

void KTShortcut::Disable()
{
    SetEnabled(false);
}

void KTShortcut::Enable()
{
    SetEnabled(true);
}

void KTShortcut::OnShortcutActivated(QKeySequence seq, int)
{
    // The hook's signal reaches every KTShortcut, so the key decides; two with an equal key both
    // emit.
    if (Key() == seq)
        emit Activated();
}

void KTShortcut::OnShortcutActivatedAmbiguously(QKeySequence seq, int)
{
    if (Key() == seq)
        emit ActivatedAmbiguously();
}

void KTShortcut::OnShortcutsStateChanged(bool enabled)
{
    if (!m_registered)
        return;
    if (enabled) {
        // Turning the switch back on restores only what m_enabled asks for, so a shortcut disabled
        // meanwhile stays off.
        if (m_enabled && !IsEnabled())
            ApplyEnabled(true);
    } else if (IsEnabled()) {
        ApplyEnabled(false);
    }
}
