#pragma once

// A shortcut of the program: it owns a toolkit shortcut with application
// context, registers itself with the key hook (KestAppKeyHook) and follows
// the hook's global switch. It fires only through the hook: Activated() is
// emitted whenever the hook reports an activation of a registered shortcut
// whose key sequence equals this one's, so one activation fires every
// object with the same key.
//
// Invariant: the owned shortcut is enabled exactly when the own flag is set
// and either the object is unregistered or the hook's switch is on.
// IsEnabled() answers the owned shortcut's state, the effective one.

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QShortcut;
class QWidget;

class KTShortcut : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ IsEnabled WRITE SetEnabled NOTIFY Changed)

public:
    // The parent widget must exist: the owned shortcut is its child too and
    // is active only while that widget is visible and enabled.
    KTShortcut(QWidget* parent, const QKeySequence& key);
    ~KTShortcut() override;

    int ID() const;
    QKeySequence Key() const;
    void SetKey(const QKeySequence& key);
    void SetShortcutContext(Qt::ShortcutContext context);
    bool IsEnabled() const;

signals:
    void Changed();
    void Activated();
    void ActivatedAmbiguously();

public slots:
    void SetEnabled(bool enabled);
    void Disable();
    void Enable();

private slots:
    void OnShortcutActivated(QKeySequence seq, int shortcutID);
    void OnShortcutActivatedAmbiguously(QKeySequence seq, int shortcutID);
    void OnShortcutsStateChanged(bool enabled);

private:
    friend class KestAppKeyHook;

    // The owned shortcut's enabled state, with Changed() after it.
    void ApplyEnabled(bool enabled);

    QPointer<QShortcut> m_shortcut;
    bool m_enabled = true;
    bool m_registered = false;
};
