// The key hook's held keys and modifiers (read again from the keyboard when
// a dialog ends or the keys go elsewhere), and the dispatch of shortcuts
// through it with the global switch.

#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "VLGuiTestHelpers.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace VLGuiTest;

namespace {

class KeyHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hook = KestAppKeyHook::instance();
        hook->EnableAllRegisteredShortcuts();
        // A clean key map: as if the program had just come to the front.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        ASSERT_TRUE(ShowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        hook->EnableAllRegisteredShortcuts();
    }

    KestAppKeyHook* hook = nullptr;
    std::unique_ptr<QWidget> window;
};

QList<int> Keys(const QSignalSpy& spy)
{
    QList<int> keys;
    for (const QList<QVariant>& call : spy)
        keys << call.at(0).toInt();
    return keys;
}

TEST_F(KeyHookTest, OneSignalPerStrokeWhateverTheRepeatsAndPropagation)
{
    QSignalSpy pressed(hook, &KestAppKeyHook::KeyPressed);
    QSignalSpy released(hook, &KestAppKeyHook::KeyReleased);
    auto* child = new QWidget(window.get());
    // The override, then the press at the child and at its parent.
    Key(child, QEvent::ShortcutOverride, Qt::Key_A);
    Key(child, QEvent::KeyPress, Qt::Key_A);
    Key(window.get(), QEvent::KeyPress, Qt::Key_A);
    for (int i = 0; i < 5; ++i)
        Key(child, QEvent::KeyPress, Qt::Key_A, true);
    EXPECT_TRUE(KestAppKeyHook::KeyState(Qt::Key_A));
    Key(child, QEvent::KeyRelease, Qt::Key_A, true);
    EXPECT_TRUE(KestAppKeyHook::KeyState(Qt::Key_A));
    Key(child, QEvent::KeyRelease, Qt::Key_A);
    Key(window.get(), QEvent::KeyRelease, Qt::Key_A);
    EXPECT_EQ(Keys(pressed), QList<int>{0x41});
    EXPECT_EQ(Keys(released), QList<int>{0x41});
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_A));

    // A release whose press another program had: reported, then not held.
    released.clear();
    Key(window.get(), QEvent::KeyRelease, Qt::Key_B);
    EXPECT_EQ(Keys(released), QList<int>{Qt::Key_B});
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_B));
}

TEST_F(KeyHookTest, TypedTextStillArrives)
{
    auto* edit = new QLineEdit(window.get());
    edit->show();
    edit->setFocus();
    QSignalSpy pressed(hook, &KestAppKeyHook::KeyPressed);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(Keys(pressed), (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C}));
}

TEST_F(KeyHookTest, DeactivationReleasesHeldKeysInAscendingOrder)
{
    Key(window.get(), QEvent::KeyPress, Qt::Key_Shift);
    Key(window.get(), QEvent::KeyPress, Qt::Key_A);
    Key(window.get(), QEvent::KeyPress, Qt::Key_Control);
    Key(window.get(), QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::ShiftModifier);
    QSignalSpy released(hook, &KestAppKeyHook::KeyReleased);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(Keys(released), (QList<int>{0x41, 0x1000020}));
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::NoModifier);
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_Shift));
}

// Runs `during` once, as soon as `dialog` is shown.
class WhenShown : public QObject
{
public:
    WhenShown(QWidget* dialog, std::function<void()> during) : m_during(std::move(during))
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_during) {
            auto during = std::move(m_during);
            m_during = nullptr;
            QMetaObject::invokeMethod(watched, during, Qt::QueuedConnection);
        }
        return false;
    }
    bool Ran() const { return !m_during; }

private:
    std::function<void()> m_during;
};

TEST_F(KeyHookTest, AModifierLetGoWhileADialogHadTheKeysIsNotHeldOnceItEnds)
{
    auto* action = new QAction(window.get());
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    window->addAction(action);
    auto* dialog = new QDialog(window.get());
    QObject::connect(action, &QAction::triggered, dialog, [dialog] { dialog->exec(); });
    // While the dialog is up the user lets Ctrl go where the hook never
    // sees it, and closes the dialog with Escape.
    const WhenShown closing(dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
    QSignalSpy released(hook, &KestAppKeyHook::KeyReleased);
    QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::ControlModifier);
    QTest::keyPress(window.get(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(closing.Ran()) << "the shortcut opened the dialog";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::NoModifier);
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_Control));
    EXPECT_TRUE(Keys(released).contains(Qt::Key_Control)) << "the tools hear of the release";

    // A modifier the keyboard really holds stays held when it is read again.
    QTest::keyPress(window.get(), Qt::Key_Shift, Qt::ShiftModifier);
    released.clear();
    hook->SyncModifiers();
    EXPECT_TRUE(released.isEmpty());
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::ShiftModifier);
    QTest::keyRelease(window.get(), Qt::Key_Shift);
}

// A dialog ended by the Return of its default button: the release of that
// Return may never reach the hook (the dialog is gone when it comes), and
// the next Return pressed in the window is a stroke of its own, which the
// tools hear of (a transformation waiting for its commit, say).
TEST_F(KeyHookTest, AKeyThatEndedADialogIsReportedAgainAtItsNextPress)
{
    auto* dialog = new QDialog(window.get());
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    const WhenShown closing(dialog, [dialog] { QTest::keyPress(dialog, Qt::Key_Return); });
    EXPECT_EQ(dialog->exec(), int(QDialog::Accepted));
    ASSERT_TRUE(closing.Ran());

    QSignalSpy pressed(hook, &KestAppKeyHook::KeyPressed);
    QTest::keyPress(window.get(), Qt::Key_Return);
    EXPECT_EQ(Keys(pressed), QList<int>({Qt::Key_Return}));
    EXPECT_TRUE(KestAppKeyHook::KeyState(Qt::Key_Return));
    QTest::keyRelease(window.get(), Qt::Key_Return);
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_Return));
}

TEST_F(KeyHookTest, ModifiersAnswerNoneWithoutAHook)
{
    Key(window.get(), QEvent::KeyPress, Qt::Key_Alt);
    Key(window.get(), QEvent::KeyPress, Qt::Key_Meta);
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::AltModifier);
    // As when the library unloads: the process-wide pointer goes with it.
    delete KestAppKeyHook::instance();
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::NoModifier);
    EXPECT_FALSE(KestAppKeyHook::KeyState(Qt::Key_Alt));
    hook = KestAppKeyHook::instance();
    Key(window.get(), QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(KestAppKeyHook::keyboardModifiers(), Qt::ControlModifier);
}

TEST_F(KeyHookTest, ShortcutsFireThroughTheHook)
{
    KTShortcut first(window.get(), QKeySequence(QStringLiteral("Ctrl+J")));
    KTShortcut second(window.get(), QKeySequence(QStringLiteral("Ctrl+J")));
    KTShortcut single(window.get(), QKeySequence(QStringLiteral("Ctrl+K")));
    QSignalSpy firstFired(&first, &KTShortcut::Activated);
    QSignalSpy firstAmbiguous(&first, &KTShortcut::ActivatedAmbiguously);
    QSignalSpy secondAmbiguous(&second, &KTShortcut::ActivatedAmbiguously);
    QSignalSpy singleFired(&single, &KTShortcut::Activated);

    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(singleFired.count(), 1);
    // Two enabled shortcuts on one key make the toolkit's activation
    // ambiguous; it reaches both objects once.
    QTest::keyClick(window.get(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(firstAmbiguous.count(), 1);
    EXPECT_EQ(secondAmbiguous.count(), 1);
    EXPECT_EQ(singleFired.count(), 1);

    // Once per matching registered shortcut, for each object.
    hook->TriggerShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    EXPECT_EQ(firstFired.count(), 2);

    // A registered but disabled shortcut: no signal of any kind.
    single.Disable();
    QSignalSpy all(hook, &KestAppKeyHook::ShortcutActivated);
    QSignalSpy unregistered(hook, &KestAppKeyHook::UnregisteredActivated);
    QShortcutEvent event(single.Key(), single.ID());
    QApplication::sendEvent(window.get(), &event);
    EXPECT_EQ(all.count() + unregistered.count(), 0);
    EXPECT_EQ(singleFired.count(), 1);
}

TEST_F(KeyHookTest, PlainActionsAreReportedUnregistered)
{
    auto* action = new QAction(window.get());
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    window->addAction(action);
    QSignalSpy unregistered(hook, &KestAppKeyHook::UnregisteredActivated);
    QSignalSpy triggered(action, &QAction::triggered);
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(unregistered.count(), 1);
    EXPECT_EQ(unregistered.at(0).at(0).value<QKeySequence>(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(KeyHookTest, GlobalSwitch)
{
    KTShortcut own(window.get(), QKeySequence(Qt::Key_F5));
    KTShortcut off(window.get(), QKeySequence(Qt::Key_F6));
    off.Disable();
    QSignalSpy ownChanged(&own, &KTShortcut::Changed);
    QSignalSpy offChanged(&off, &KTShortcut::Changed);
    QSignalSpy state(hook, &KestAppKeyHook::ShortcutsStateChanged);

    hook->DisableAllRegisteredShortcuts();
    hook->DisableAllRegisteredShortcuts();
    EXPECT_EQ(state.count(), 1);
    EXPECT_FALSE(own.IsEnabled());
    EXPECT_EQ(ownChanged.count(), 1);
    EXPECT_EQ(offChanged.count(), 0);

    // Disabled and enabled again while off: only the own flag moves.
    own.Disable();
    own.Enable();
    EXPECT_EQ(ownChanged.count(), 1);
    // A shortcut made while the switch is off starts disabled.
    KTShortcut late(window.get(), QKeySequence(Qt::Key_F7));
    EXPECT_FALSE(late.IsEnabled());

    hook->EnableAllRegisteredShortcuts();
    EXPECT_TRUE(own.IsEnabled());
    EXPECT_EQ(ownChanged.count(), 2);
    EXPECT_FALSE(off.IsEnabled());
    EXPECT_EQ(offChanged.count(), 0);
    EXPECT_TRUE(late.IsEnabled());

    // Unregistering while off gives the owned shortcut the own flag again.
    hook->DisableAllRegisteredShortcuts();
    ownChanged.clear();
    hook->UnregisterShortcut(&own);
    EXPECT_TRUE(own.IsEnabled());
    EXPECT_EQ(ownChanged.count(), 1);
    EXPECT_FALSE(hook->IsRegistered(&own));
    EXPECT_FALSE(hook->IsEnabledRegistredShortcut(&own));
    EXPECT_FALSE(hook->EnableRegistredShortcut(&own));
    EXPECT_FALSE(hook->DisableRegistredShortcut(nullptr));
    EXPECT_TRUE(hook->IsRegistered(off.ID()));
    EXPECT_TRUE(hook->EnableRegistredShortcut(off.ID()));
    EXPECT_FALSE(off.IsEnabled()); // switch still off
}

} // namespace
