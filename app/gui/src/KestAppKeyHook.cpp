#include "KestAppKeyHook.h"

#include "KTShortcut.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWindow>

#include <vector>

namespace {

KestAppKeyHook* g_appKeyHook = nullptr;

// Deletes the hook when the library unloads.
struct HookRelease
{
    ~HookRelease()
    {
        delete g_appKeyHook;
        g_appKeyHook = nullptr;
    }
} g_hookRelease;

int ModifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return 0;
    }
}

} // namespace

KestAppKeyHook::KestAppKeyHook(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window)
                SyncModifiers();
            else
                OnDeactivate();
        });
    }
}

KestAppKeyHook::~KestAppKeyHook()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (g_appKeyHook == this)
        g_appKeyHook = nullptr;
}

KestAppKeyHook* KestAppKeyHook::instance()
{
    if (!g_appKeyHook)
        g_appKeyHook = new KestAppKeyHook(nullptr);
    return g_appKeyHook;
}

bool KestAppKeyHook::KeyState(int key)
{
    const auto& states = instance()->m_keyStates;
    auto it = states.find(key);
    return it != states.end() && it->second;
}

Qt::KeyboardModifiers KestAppKeyHook::keyboardModifiers()
{
    return g_appKeyHook ? Qt::KeyboardModifiers(g_appKeyHook->m_modifiers) : Qt::KeyboardModifiers(Qt::NoModifier);
}

void KestAppKeyHook::RegisterShortcut(KTShortcut* shortcut)
{
    if (!shortcut || shortcut->m_registered)
        return;
    m_shortcuts.insert(shortcut);
    shortcut->m_registered = true;
    connect(this, &KestAppKeyHook::ShortcutsStateChanged, shortcut, &KTShortcut::OnShortcutsStateChanged);
    shortcut->OnShortcutsStateChanged(m_shortcutsEnabled);
}

void KestAppKeyHook::UnregisterShortcut(KTShortcut* shortcut)
{
    if (!shortcut || !shortcut->m_registered)
        return;
    m_shortcuts.remove(shortcut);
    shortcut->m_registered = false;
    disconnect(this, &KestAppKeyHook::ShortcutsStateChanged, shortcut, &KTShortcut::OnShortcutsStateChanged);
    shortcut->ApplyEnabled(shortcut->m_enabled);
}

KTShortcut* KestAppKeyHook::FindRegistered(int id) const
{
    // 0 is no shortcut's id: one without a key has it, and the toolkit
    // never fires that one.
    if (id == 0)
        return nullptr;
    for (KTShortcut* shortcut : m_shortcuts) {
        if (shortcut->ID() == id)
            return shortcut;
    }
    return nullptr;
}

bool KestAppKeyHook::IsRegistered(int id) const
{
    return FindRegistered(id) != nullptr;
}

bool KestAppKeyHook::IsRegistered(KTShortcut* shortcut) const
{
    return shortcut && shortcut->m_registered;
}

bool KestAppKeyHook::IsEnabledRegistredShortcut(int id) const
{
    KTShortcut* shortcut = FindRegistered(id);
    return shortcut && shortcut->IsEnabled();
}

bool KestAppKeyHook::IsEnabledRegistredShortcut(KTShortcut* shortcut) const
{
    return IsRegistered(shortcut) && shortcut->IsEnabled();
}

bool KestAppKeyHook::EnableRegistredShortcut(int id)
{
    return EnableRegistredShortcut(FindRegistered(id));
}

bool KestAppKeyHook::EnableRegistredShortcut(KTShortcut* shortcut)
{
    if (!IsRegistered(shortcut))
        return false;
    shortcut->Enable();
    return true;
}

bool KestAppKeyHook::DisableRegistredShortcut(int id)
{
    return DisableRegistredShortcut(FindRegistered(id));
}

bool KestAppKeyHook::DisableRegistredShortcut(KTShortcut* shortcut)
{
    if (!IsRegistered(shortcut))
        return false;
    shortcut->Disable();
    return true;
}

bool KestAppKeyHook::IsAllShortcutsEnabled() const
{
    return m_shortcutsEnabled;
}

void KestAppKeyHook::EnableAllRegisteredShortcuts()
{
    if (m_shortcutsEnabled)
        return;
    m_shortcutsEnabled = true;
    emit ShortcutsStateChanged(true);
}

void KestAppKeyHook::DisableAllRegisteredShortcuts()
{
    if (!m_shortcutsEnabled)
        return;
    m_shortcutsEnabled = false;
    emit ShortcutsStateChanged(false);
}

void KestAppKeyHook::TriggerShortcut(const QKeySequence& seq)
{
    // A copy: a receiver may create or delete shortcuts.
    const QSet<KTShortcut*> shortcuts = m_shortcuts;
    for (KTShortcut* shortcut : shortcuts) {
        if (m_shortcuts.contains(shortcut) && shortcut->Key() == seq)
            emit ShortcutActivated(seq, shortcut->ID());
    }
}

void KestAppKeyHook::OnKeyPress(int key)
{
    m_modifiers |= ModifierOf(key);
    auto it = m_keyStates.find(key);
    if (it != m_keyStates.end() && it->second)
        return;
    m_keyStates[key] = true;
    emit KeyPressed(key);
}

void KestAppKeyHook::OnKeyRelease(int key)
{
    m_modifiers &= ~ModifierOf(key);
    auto it = m_keyStates.find(key);
    if (it != m_keyStates.end() && !it->second)
        return;
    m_keyStates[key] = false;
    emit KeyReleased(key);
}

void KestAppKeyHook::OnDeactivate()
{
    // Ascending key order; the map is taken first, so a receiver that asks
    // KeyState already sees the key released.
    std::map<int, bool> states;
    states.swap(m_keyStates);
    m_modifiers = 0;
    for (const auto& entry : states) {
        if (entry.second)
            emit KeyReleased(entry.first);
    }
}

void KestAppKeyHook::ReleaseKeysTheDialogHad()
{
    std::vector<int> held;
    for (const auto& entry : m_keyStates)
        if (entry.second && ModifierOf(entry.first) == 0)
            held.push_back(entry.first);
    for (int key : held)
        OnKeyRelease(key);
}

void KestAppKeyHook::SyncModifiers()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const int down = int(QGuiApplication::queryKeyboardModifiers());
    for (int key : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt)}) {
        if (down & ModifierOf(key))
            continue;
        m_modifiers &= ~ModifierOf(key);
        const auto held = m_keyStates.find(key);
        if (held != m_keyStates.end() && held->second)
            OnKeyRelease(key);
    }
}

bool KestAppKeyHook::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched || !event)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            OnKeyPress(key->key());
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            OnKeyRelease(key->key());
        break;
    }
    case QEvent::Shortcut: {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        const QKeySequence seq = shortcut->key();
        const int id = shortcut->shortcutId();
        if (IsEnabledRegistredShortcut(id)) {
            if (shortcut->isAmbiguous())
                emit ShortcutActivatedAmbiguously(seq, id);
            else
                emit ShortcutActivated(seq, id);
        } else if (!IsRegistered(id)) {
            if (shortcut->isAmbiguous())
                emit UnregisteredActivatedAmbiguously(seq, id);
            else
                emit UnregisteredActivated(seq, id);
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        OnDeactivate();
        break;
    case QEvent::WindowUnblocked:
        // A modal dialog has ended; the keys went to it meanwhile.
        if (watched->isWidgetType()) {
            SyncModifiers();
            ReleaseKeysTheDialogHad();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
