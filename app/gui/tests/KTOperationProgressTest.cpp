// The progress dialogs: hidden until the timeout, shown at once after it,
// cancelled while the job still runs, waited for; the shortcuts typed while
// one stands in front, kept and carried out once it has gone; timers are
// driven by the tests, never waited for.

#include "KTDeterminedOperation.h"
#include "KTOperationProgress.h"
#include "KTProgressMonitoringDlg.h"
#include "KTUndefinedOperationProgress.h"

#include <KTDialog.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTShortcut.h>
#include <KestAppKeyHook.h>
#include <KestUndoStack.h>
#include <VLFileDialog.h>

#include <QAction>
#include <QApplication>
#include <QAtomicInt>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int Never = 24 * 3600 * 1000;

// Posted straight to the dialog by the job, so the sanitizer sees the
// hand-off to the GUI thread.
const QEvent::Type StartedEvent = QEvent::Type(QEvent::User + 17);

// A job that tells the GUI thread it started and then waits for the test.
class GatedProgress : public KTOperationProgress
{
public:
    std::function<void()> onStarted;
    QSemaphore gate;
    QAtomicInt finished{0};
    int timeout = Never;

    void FireWaitTimer()
    {
        QTimerEvent event(WaitTimerId());
        QCoreApplication::sendEvent(this, &event);
    }

protected:
    int ProgressTimeout() const override { return timeout; }
    void customEvent(QEvent* event) override
    {
        if (event->type() == StartedEvent)
            onStarted();
    }
    void Run() override
    {
        QCoreApplication::postEvent(this, new QEvent(StartedEvent));
        gate.acquire();
        finished.storeRelease(1);
    }
};

class GatedUndefined : public KTUndefinedOperationProgress
{
public:
    std::function<void()> onStarted;
    QSemaphore gate;

    void Fire(int id)
    {
        QTimerEvent event(id);
        QCoreApplication::sendEvent(this, &event);
    }
    int WaitId() const { return WaitTimerId(); }
    int StepId() const { return ProgressTimerId(); }

protected:
    int ProgressTimeout() const override { return Never; }
    void customEvent(QEvent* event) override
    {
        if (event->type() == StartedEvent)
            onStarted();
    }
    void Run() override
    {
        QCoreApplication::postEvent(this, new QEvent(StartedEvent));
        gate.acquire();
    }
};

class QuickProgress : public KTOperationProgress
{
public:
    QAtomicInt ran{0};

protected:
    int ProgressTimeout() const override { return Never; }
    void Run() override { ran.storeRelease(1); }
};

class TestMonitoring : public KTProgressMonitoringDlg
{
public:
    void FireWaitTimer()
    {
        QTimerEvent event(WaitTimerId());
        QCoreApplication::sendEvent(this, &event);
    }

protected:
    int ProgressTimeout() const override { return Never; }
};

std::string Listed(const QStringList& names)
{
    return names.join(QStringLiteral(", ")).toStdString();
}

// A stroke as a widget gets it from the program's own code.
void Type(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
}

// A window with the kinds of shortcuts the program's window has: its own
// actions, a tool's commands on its menu (the tool owns them), and the
// program's own shortcuts fired through the key hook. A progress run over it
// keeps the strokes typed meanwhile.
class ShortcutWindow
{
public:
    ShortcutWindow()
    {
        KestAppKeyHook::instance()->EnableAllRegisteredShortcuts();
        window.resize(300, 200);
        menu = bar->addMenu(QStringLiteral("File"));
        window.show();
        KTDialog::SetTopLevelWidget(&window);
    }
    ~ShortcutWindow() { KTDialog::SetTopLevelWidget(nullptr); }
    ShortcutWindow(const ShortcutWindow&) = delete;
    ShortcutWindow& operator=(const ShortcutWindow&) = delete;

    QAction* WindowAction(const char* keys, std::function<void()> fire,
                          Qt::ShortcutContext context = Qt::ApplicationShortcut)
    {
        auto* action = new QAction(&window);
        Bind(action, keys, context, std::move(fire));
        window.addAction(action);
        return action;
    }
    QAction* MenuAction(const char* keys, std::function<void()> fire)
    {
        auto* action = new QAction(QStringLiteral("Entry"), &tool);
        Bind(action, keys, Qt::ApplicationShortcut, std::move(fire));
        menu->addAction(action);
        return action;
    }
    KTShortcut* HookShortcut(const char* keys, std::function<void()> fire)
    {
        auto* shortcut = new KTShortcut(&window, QKeySequence(QString::fromLatin1(keys)));
        QObject::connect(shortcut, &KTShortcut::Activated, std::move(fire));
        return shortcut;
    }
    std::function<void()> Note(const char* what)
    {
        return [this, what] { fired << QString::fromLatin1(what); };
    }

    // A modal run over the window: `during` types while it runs, `after` is
    // the caller's work once it has ended (its push). Nothing is carried out
    // before the event loop turns again.
    void Run(const std::function<void(QWidget* dialog)>& during, const std::function<void()>& after = {})
    {
        GatedProgress dialog;
        dialog.onStarted = [&] {
            dialog.FireWaitTimer();
            during(&dialog);
            QCoreApplication::processEvents();
            EXPECT_TRUE(fired.isEmpty()) << "nothing while the run goes on";
            dialog.gate.release();
        };
        EXPECT_EQ(dialog.Execute(), 1);
        dialog.WaitForFinished();
        if (after)
            after();
        EXPECT_TRUE(fired.isEmpty()) << "not inside the caller's own work after the run";
    }

    QStringList fired;
    QWidget window;
    QMenuBar* bar = new QMenuBar(&window);
    QMenu* menu = nullptr;
    // Goes first: its commands leave the menu before the window goes.
    QObject tool;

private:
    static void Bind(QAction* action, const char* keys, Qt::ShortcutContext context, std::function<void()> fire)
    {
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(context);
        QObject::connect(action, &QAction::triggered, std::move(fire));
    }
};

} // namespace

TEST(KTOperationProgressTest, JobWithinTheTimeoutShowsNoDialog)
{
    QuickProgress dialog;
    EXPECT_EQ(dialog.Execute(), 1);
    dialog.WaitForFinished();
    EXPECT_EQ(dialog.ran.loadAcquire(), 1);
    EXPECT_FALSE(dialog.WasShown());
    EXPECT_EQ(dialog.windowOpacity(), 0.0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
}

TEST(KTOperationProgressTest, LongJobShowsAtOnceAndCancelLetsTheJobEndFirst)
{
    GatedProgress dialog;
    bool cursorWhileRunning = false;
    double opacityWhenShown = 0.0;
    dialog.onStarted = [&] {
        cursorWhileRunning = QApplication::overrideCursor() != nullptr;
        dialog.FireWaitTimer();
        opacityWhenShown = dialog.windowOpacity();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "shown: no wait cursor";
        dialog.findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
    };
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_TRUE(cursorWhileRunning);
    EXPECT_TRUE(dialog.WasShown());
    EXPECT_EQ(opacityWhenShown, 1.0);
    EXPECT_EQ(dialog.finished.loadAcquire(), 0) << "cancel does not stop the job by itself";
    dialog.gate.release();
    dialog.WaitForFinished();
    EXPECT_EQ(dialog.finished.loadAcquire(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A modal run keeps the window's shortcuts from firing: one typed meanwhile
// is carried out once the run has ended, in the order typed, and a plain
// key is not kept.
TEST(KTOperationProgressTest, AShortcutTypedDuringAModalRunIsCarriedOutAfterIt)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    KTDialog::SetTopLevelWidget(&window);
    QStringList fired;
    auto* undo = new QAction(&window);
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(undo, &QAction::triggered, [&] { fired << "undo"; });
    window.addAction(undo);
    auto* close = new QAction(&window);
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    close->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(close, &QAction::triggered, [&] { fired << "close"; });
    window.addAction(close);

    GatedProgress dialog;
    dialog.onStarted = [&] {
        dialog.FireWaitTimer();
        for (const int key : {int(Qt::Key_Z), int(Qt::Key_W)}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
            QCoreApplication::sendEvent(&dialog, &press);
        }
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&dialog, &plain);
        QCoreApplication::processEvents();
        EXPECT_TRUE(fired.isEmpty()) << "nothing while the run goes on";
        dialog.gate.release();
    };
    EXPECT_EQ(dialog.Execute(), 1);
    dialog.WaitForFinished();
    EXPECT_TRUE(fired.isEmpty()) << "not inside the caller's own work after the run";
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, QStringList({"undo", "close"}));
    KTDialog::SetTopLevelWidget(nullptr);
}

// Every kind of shortcut typed during a modal run is kept and carried out
// once it has ended and the caller's work after it is in, in the order
// typed, each by what takes its keys then: a tool's command on the window's
// menu (enabled only by that work, as Save by the step that changes the
// document), the program's own shortcuts of the key hook (the document
// switch, with a back tab for Ctrl+Shift+Tab), one typed into the window the
// run blocks as the window system brings it (no widget and no filter gets
// it), several in a row with the switch in before the keys after it, Redo's
// Control and Shift apart from Undo's Control; a
// disabled command is not carried out, and a text field holding the
// window's keyboard does not take the window's keys.
TEST(KTOperationProgressTest, EveryKindOfShortcutTypedDuringAModalRunIsCarriedOutAfterItInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(ShortcutWindow&)> setup;
        std::function<void(ShortcutWindow&, QWidget* dialog)> during;
        QStringList expected;
    };
    const Case cases[] = {
        {"a tool's command on the window's menu, enabled by the work after the run",
         [](ShortcutWindow& w) { w.MenuAction("Ctrl+S", w.Note("save"))->setEnabled(false); },
         [](ShortcutWindow&, QWidget* dialog) { Type(dialog, Qt::Key_S, Qt::ControlModifier); },
         {"save"}},
        {"a shortcut of the key hook",
         [](ShortcutWindow& w) { w.HookShortcut("Ctrl+Tab", w.Note("next")); },
         [](ShortcutWindow&, QWidget* dialog) { Type(dialog, Qt::Key_Tab, Qt::ControlModifier); },
         {"next"}},
        {"a back tab for Ctrl+Shift+Tab",
         [](ShortcutWindow& w) {
             w.HookShortcut("Ctrl+Tab", w.Note("next"));
             w.HookShortcut("Ctrl+Shift+Tab", w.Note("previous"));
         },
         [](ShortcutWindow&, QWidget* dialog) {
             Type(dialog, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
         },
         {"previous"}},
        {"typed into the window the run blocks, as the window system brings it",
         [](ShortcutWindow& w) {
             w.WindowAction("Ctrl+Z", w.Note("undo"));
             w.MenuAction("Ctrl+S", w.Note("save"));
             w.HookShortcut("Ctrl+Tab", w.Note("next"));
         },
         [](ShortcutWindow& w, QWidget*) {
             QTest::keyClick(w.window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(w.window.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
             QTest::keyClick(w.window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
         },
         {"undo", "next", "save"}},
        {"several in a row, the switch in before the keys after it",
         [](ShortcutWindow& w) {
             auto front = std::make_shared<QString>(QStringLiteral("first"));
             w.HookShortcut("Ctrl+Tab", [&w, front] {
                 *front = QStringLiteral("second");
                 w.fired << QStringLiteral("next");
             });
             w.WindowAction("Ctrl+W", [&w, front] { w.fired << QStringLiteral("close ") + *front; });
             w.MenuAction("Ctrl+S", w.Note("save"));
         },
         [](ShortcutWindow& w, QWidget* dialog) {
             Type(dialog, Qt::Key_Tab, Qt::ControlModifier);
             Type(&w.window, Qt::Key_W, Qt::ControlModifier);
             Type(dialog, Qt::Key_S, Qt::ControlModifier);
         },
         {"next", "close second", "save"}},
        {"Redo on Control and Shift, beside Undo on Control",
         [](ShortcutWindow& w) {
             w.WindowAction("Ctrl+Z", w.Note("undo"));
             w.WindowAction("Ctrl+Shift+Z", w.Note("redo"));
         },
         [](ShortcutWindow& w, QWidget* dialog) {
             Type(dialog, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
             QTest::keyClick(w.window.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
         },
         {"redo", "redo"}},
        {"a disabled command is not carried out",
         [](ShortcutWindow& w) {
             w.WindowAction("Ctrl+Q", w.Note("quit"))->setEnabled(false);
             w.WindowAction("Ctrl+Z", w.Note("undo"));
         },
         [](ShortcutWindow&, QWidget* dialog) {
             Type(dialog, Qt::Key_Q, Qt::ControlModifier);
             Type(dialog, Qt::Key_Z, Qt::ControlModifier);
         },
         {"undo"}},
        {"a text field holding the window's keyboard takes its own keys, as typed into it",
         [](ShortcutWindow& w) {
             auto* edit = new QLineEdit(QStringLiteral("typed"), &w.window);
             edit->show();
             edit->setFocus();
             w.WindowAction("Ctrl+Z", w.Note("undo"), Qt::WindowShortcut);
         },
         [](ShortcutWindow&, QWidget* dialog) { Type(dialog, Qt::Key_Z, Qt::ControlModifier); },
         {}},
        {"keys without Control: a tool's letter and Alt+Backspace, into the progress window and the blocked one",
         [](ShortcutWindow& w) {
             w.HookShortcut("B", w.Note("brush"));
             w.WindowAction("Alt+Backspace", w.Note("fill"));
             w.HookShortcut("E", w.Note("eraser"));
         },
         [](ShortcutWindow& w, QWidget* dialog) {
             QTest::keyClick(dialog, Qt::Key_B);
             QTest::keyClick(dialog, Qt::Key_Backspace, Qt::AltModifier);
             QTest::keyClick(w.window.windowHandle(), Qt::Key_E);
         },
         {"brush", "fill", "eraser"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutWindow w;
        c.setup(w);
        w.Run([&](QWidget* dialog) { c.during(w, dialog); },
              [&w] {
                  for (QAction* action : w.tool.findChildren<QAction*>())
                      action->setEnabled(true);
              });
        QCoreApplication::processEvents();
        EXPECT_EQ(Listed(w.fired), Listed(c.expected));
        QCoreApplication::processEvents();
        EXPECT_EQ(Listed(w.fired), Listed(c.expected)) << "each once";
    }
}

// The wait for a filter's last run after OK shows a progress window without
// a run while the document and the shortcuts are held: a shortcut typed
// meanwhile, into it or into the window, is kept and carried out once the
// window has gone, by the command enabled by then.
TEST(KTOperationProgressTest, AShortcutTypedWhileAProgressWindowShowsWithoutARunIsCarriedOutWhenItGoes)
{
    ShortcutWindow w;
    QAction* save = w.MenuAction("Ctrl+S", w.Note("save"));
    w.WindowAction("Ctrl+=", w.Note("zoom"), Qt::WindowShortcut);
    save->setEnabled(false);
    KTOperationProgressDlg dialog;
    dialog.Show();
    Type(&dialog, Qt::Key_S, Qt::ControlModifier);
    Type(&w.window, Qt::Key_Equal, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.fired.isEmpty()) << "nothing while the window shows";
    save->setEnabled(true);
    dialog.hide();
    EXPECT_TRUE(w.fired.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Listed(w.fired), "save, zoom");

    // Gone, it keeps nothing.
    Type(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Listed(w.fired), "save, zoom, save");
}

// Commands given while a wait's window shows without a run (a filter's wait
// after OK: the document held and its commands off, the program's window
// still taking clicks and keys) keep one order whatever their kind. The wait
// ends as a filter's does: its window goes, and in the same turn its step is
// in and the document free again. A clicked Undo before a typed Save is
// carried out first; a kept shortcut that starts work of its own (Last
// filter) holds the commands behind it until that work is in, instead of
// letting them find their commands off; a key that the focused text field
// takes goes to the field alone, as when the program is idle.
TEST(KTOperationProgressTest, CommandsGivenDuringAWaitKeepOneOrderWhateverTheirKind)
{
    struct Case
    {
        const char* what;
        // Clicks and keys given during the wait.
        std::function<void(QAction* undo, QLineEdit* field)> give;
        const char* fired;
        const char* fieldSelection;
    };
    const Case cases[] = {
        {"Edit > Undo clicked, then Ctrl+S typed",
         [](QAction* undo, QLineEdit*) {
             undo->trigger();
             QTest::keyClick(QApplication::activeWindow(), Qt::Key_S, Qt::ControlModifier);
         },
         "undo, save", ""},
        {"Ctrl+F (Last filter), then Ctrl+S",
         [](QAction*, QLineEdit*) {
             QTest::keyClick(QApplication::activeWindow(), Qt::Key_F, Qt::ControlModifier);
             QTest::keyClick(QApplication::activeWindow(), Qt::Key_S, Qt::ControlModifier);
         },
         "filter, save", ""},
        {"Ctrl+A and Ctrl+Z typed into the focused zoom box",
         [](QAction*, QLineEdit* field) {
             field->setFocus();
             QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
         },
         "", "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutWindow w;
        QApplication::setActiveWindow(&w.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
        KestUndoStack history;
        QObject::connect(&history, &KestUndoStack::undoHistoryStack, w.Note("undo"));
        QAction* undo = w.MenuAction("Ctrl+Z", [&history] { history.undo(); });
        QAction* save = w.MenuAction("Ctrl+S", w.Note("save"));
        KestHistoryHold again;
        w.MenuAction("Ctrl+F", [&] {
            w.fired << QStringLiteral("filter");
            again.Reset(&history);
            save->setEnabled(false);
        });
        w.WindowAction("Ctrl+A", w.Note("select all"), Qt::WindowShortcut);
        auto* field = new QLineEdit(QStringLiteral("100%"), &w.window);
        field->show();

        KestHistoryHold wait(&history);
        save->setEnabled(false);
        {
            KTOperationProgressDlg dialog;
            dialog.Show();
            c.give(undo, field);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w.fired.isEmpty()) << "nothing while the wait goes on";
            dialog.hide();
            save->setEnabled(true);
            wait.Reset();
        }
        QCoreApplication::processEvents();
        if (again.IsHolding()) {
            EXPECT_EQ(Listed(w.fired), "filter") << "the rest waits for the filter's work";
            save->setEnabled(true);
            again.Reset();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(Listed(w.fired), c.fired);
        EXPECT_EQ(field->selectedText().toStdString(), c.fieldSelection);
    }
}

// Kept shortcuts wait for a modal dialog that follows the run (a message
// about it): they are carried out once it has ended, not behind it. A
// shortcut kept by a run that a carried-out one starts comes after those
// typed before it.
TEST(KTOperationProgressTest, KeptShortcutsWaitForADialogAfterTheRunAndKeepTheirOrderAcrossRuns)
{
    ShortcutWindow w;
    w.WindowAction("Ctrl+W", w.Note("close"));
    w.WindowAction("Ctrl+Z", w.Note("undo"));
    w.WindowAction("Ctrl+F", [&w] {
        w.fired << QStringLiteral("filter");
        GatedProgress again;
        again.onStarted = [&again] {
            again.FireWaitTimer();
            Type(&again, Qt::Key_Z, Qt::ControlModifier);
            again.gate.release();
        };
        again.Execute();
        again.WaitForFinished();
    });
    w.Run([](QWidget* dialog) {
        Type(dialog, Qt::Key_F, Qt::ControlModifier);
        Type(dialog, Qt::Key_W, Qt::ControlModifier);
    });
    KTDialog message;
    QStringList behindTheMessage;
    QTimer::singleShot(0, &message, [&] {
        behindTheMessage = w.fired;
        message.Accept();
    });
    EXPECT_EQ(message.Exec(), 1);
    EXPECT_EQ(Listed(behindTheMessage), "") << "nothing behind the message";
    QCoreApplication::processEvents();
    EXPECT_EQ(Listed(w.fired), "filter, close, undo");
}

// A kept stroke that brings up a window taking the keys (a close's question,
// a file chooser, scripted here as a test answers them) takes the strokes
// typed after it with it: typed while it showed, they would have gone to it,
// not to the window behind. A progress window a stroke brings up keeps them
// for the window instead.
TEST(KTOperationProgressTest, AKeptStrokeThatAsksTakesTheStrokesTypedAfterIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> ask;
        const char* fired;
    };
    const Case cases[] = {
        {"a question", [] { KTMessageBox::Question(nullptr, "Velmora", "Save?", KTMessageBox::Yes | KTMessageBox::No); },
         "close"},
        {"a file chooser", [] { VLFileDialog::GetSaveFileName("Save as"); }, "close"},
        {"no window", [] {}, "close, undo, undo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        ShortcutWindow w;
        w.WindowAction("Ctrl+W", [&w, &c] {
            w.fired << QStringLiteral("close");
            c.ask();
        });
        w.WindowAction("Ctrl+Z", w.Note("undo"));
        w.Run([](QWidget* dialog) {
            Type(dialog, Qt::Key_W, Qt::ControlModifier);
            Type(dialog, Qt::Key_Z, Qt::ControlModifier);
            Type(dialog, Qt::Key_Z, Qt::ControlModifier);
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(Listed(w.fired), c.fired);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }
}

TEST(KTOperationProgressTest, ProgressSignalsReachTheBarAndDeterminedOperationsRunTheirFunction)
{
    KTDeterminedOperation dialog([](KTOperationProgress& self) {
        emit self.ChangeRange(0, 10);
        emit self.ChangedValue(10);
    });
    EXPECT_EQ(dialog.Execute(), 1);
    dialog.WaitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.GetProgressMax(), 10);
    EXPECT_EQ(dialog.GetProgressPos(), 10);
}

TEST(KTOperationProgressTest, MaximumAcceptsOnlyWithAutoAccept)
{
    struct Case
    {
        const char* name;
        std::function<KTOperationProgressDlg*()> make;
        bool accepts;
    };
    const Case cases[] = {
        {"plain", [] { return new KTOperationProgressDlg; }, true},
        {"monitoring", [] { return new TestMonitoring; }, true},
        {"job dialog", [] { return new QuickProgress; }, false},
        {"job dialog with auto-accept",
         [] {
             auto* d = new QuickProgress;
             d->SetAutoAccept(true);
             return d;
         },
         true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KTOperationProgressDlg> dialog(c.make());
        dialog->SetResult(7);
        dialog->SetProgressRange(0, 100);
        dialog->SetProgressPos(100);
        EXPECT_EQ(dialog->Result() == 1, c.accepts) << c.name;

        // Escape never reaches the base dialog.
        dialog->SetResult(7);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.get(), &escape);
        EXPECT_EQ(dialog->Result(), 7) << c.name;
    }
}

TEST(KTOperationProgressTest, UndefinedProgressCyclesWithoutCancel)
{
    GatedUndefined dialog;
    int maximum = -1;
    int afterCycle = -1;
    bool cancelVisible = true;
    dialog.onStarted = [&] {
        dialog.Fire(dialog.WaitId());
        maximum = dialog.GetProgressMax();
        cancelVisible = dialog.findChild<QPushButton*>(QStringLiteral("m_pCancel"))->isVisible();
        for (int i = 0; i <= maximum; ++i)
            dialog.Fire(dialog.StepId());
        afterCycle = dialog.GetProgressPos();
        dialog.gate.release();
    };
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_EQ(maximum, 750);
    EXPECT_EQ(afterCycle, 0) << "past the maximum the bar starts over";
    EXPECT_FALSE(cancelVisible);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(KTOperationProgressTest, MonitoringStartsTheBarWhereTheOperationStands)
{
    TestMonitoring dialog;
    int minimum = -1;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.SetProgressRange(0, 100);
        dialog.SetProgressPos(40);
        dialog.FireWaitTimer();
        minimum = dialog.GetProgressMin();
        dialog.SetProgressPos(100);
    });
    EXPECT_EQ(dialog.Exec(), 1);
    EXPECT_EQ(minimum, 40);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
