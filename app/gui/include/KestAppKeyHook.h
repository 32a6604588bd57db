#pragma once

// The one application-wide key hook. As an event filter on the application
// object it sees every event of the GUI thread and never consumes one. It
// tracks which keys are held and whether Shift, Control and Alt are down, and
// dispatches shortcut events: those of the program's own shortcut objects
// (KTShortcut, registered here) fire through the hook, every other shortcut
// is reported as unregistered so the main window can react to it. A global
// switch turns every registered shortcut off and back on (the text tool
// needs the keys while text is edited).
//
// Decisions recorded here:
// - One key stroke reaches the filter several times (a shortcut override,
//   then a press for each widget it propagates to); KeyPressed fires once per
//   stroke, auto-repeats are ignored.
// - ApplicationDeactivate, and the program's last window losing the
//   keyboard, release every held key in ascending key code and clear the
//   modifiers, so nothing stays held while another program is in front.
// - A modifier's release may go where the hook never sees it (a dialog of
//   the desktop, a window of another program, a grab): the hook reads the
//   keyboard's real modifiers again when the window with the keyboard
//   changes, when a modal dialog ends and when a document view takes the
//   focus, and releases the Shift, Control or Alt that is no longer down.
// - The hook lives from its first use until the library unloads.

#include <QKeySequence>
#include <QObject>
#include <QSet>

#include <map>

class KTShortcut;

class KestAppKeyHook : public QObject
{
    Q_OBJECT

public:
    explicit KestAppKeyHook(QObject* parent = nullptr);
    ~KestAppKeyHook() override;

    // Creates the hook on first use (no parent).
    static KestAppKeyHook* instance();
    // Creates the hook if needed; false for a key never seen.
    static bool KeyState(int key);
    // The tracked Shift, Control and Alt flags; none while no hook exists
    // (this does not create one).
    static Qt::KeyboardModifiers keyboardModifiers();

    void RegisterShortcut(KTShortcut* shortcut);
    void UnregisterShortcut(KTShortcut* shortcut);
    bool IsRegistered(int id) const;
    bool IsRegistered(KTShortcut* shortcut) const;
    bool IsEnabledRegistredShortcut(int id) const;
    bool IsEnabledRegistredShortcut(KTShortcut* shortcut) const;
    bool EnableRegistredShortcut(int id);
    bool EnableRegistredShortcut(KTShortcut* shortcut);
    bool DisableRegistredShortcut(int id);
    bool DisableRegistredShortcut(KTShortcut* shortcut);

    bool IsAllShortcutsEnabled() const;
    void EnableAllRegisteredShortcuts();
    void DisableAllRegisteredShortcuts();

    // Releases each held Shift, Control and Alt that the keyboard no longer
    // holds (KeyReleased for each, in ascending key code).
    void SyncModifiers();

    // Fires every registered shortcut with this key sequence, whatever the
    // enabled states and the switch say.
    void TriggerShortcut(const QKeySequence& seq);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void KeyPressed(int key);
    void KeyReleased(int key);
    void ShortcutActivated(QKeySequence seq, int shortcutID);
    void ShortcutActivatedAmbiguously(QKeySequence seq, int shortcutID);
    void UnregisteredActivated(QKeySequence seq, int shortcutID);
    void UnregisteredActivatedAmbiguously(QKeySequence seq, int shortcutID);
    void ShortcutsStateChanged(bool enabled);

private:
    KTShortcut* FindRegistered(int id) const;
    void OnKeyPress(int key);
    void OnKeyRelease(int key);
    void OnDeactivate();
    // Releases every held key that is no modifier (KeyReleased for each, in
    // ascending key code): a modal dialog that has just ended had them, and
    // the release of a key that ended it (the Return of its default button)
    // may never come here. Kept held, its next press would be taken for the
    // same stroke and not reported.
    void ReleaseKeysTheDialogHad();

    std::map<int, bool> m_keyStates;
    QSet<KTShortcut*> m_shortcuts;
    bool m_shortcutsEnabled = true;
    int m_modifiers = 0;
};
