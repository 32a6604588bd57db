/*
 * Checks how a KTDialog runs and ends: the answer of Exec, the order of the end signals, its
 * lifetime, its window flags and who has the keyboard afterwards. Exec blocks in an event loop of
 * its own, so tests of a shown run queue a zero timer first and act on the dialog from there.
 * Dialogs opened with Show are ended directly, and scripted runs answer with no window at all.
 * Tests that register a top-level widget leave none registered, because the registration is not
 * tied to one dialog.
 */
#include "KTDialog.h"
#include "KTKernelTestHelpers.h"
#include "KTMessageBox.h"
#include "KTTitleBar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

namespace {

using KTTest::KernelTest;

// Records the dialog's end signals in the order they come.
struct EndRecorder
{
    // All three signals go into one list, so a test can compare their order and the result code at
    // once.
    explicit EndRecorder(KTDialog* dialog)
    {
        QObject::connect(dialog, &KTDialog::Accepted, [this] { order << "Accepted"; });
        QObject::connect(dialog, &KTDialog::Rejected, [this] { order << "Rejected"; });
        QObject::connect(dialog, &KTDialog::Finished, [this](int r) { order << QString("Finished(%1)").arg(r); });
    }
    QStringList order;
};

// One way to end a running dialog, with the result and the signals it must lead to. The name
// becomes part of the test's name, where GoogleTest takes only letters, digits and underscores,
// and it must not occur twice.
struct ExecCase
{
    const char* name;
    std::function<void(KTDialog*)> end;
    int result;
    QStringList signalOrder;
};

class DialogExec : public KernelTest, public ::testing::WithParamInterface<ExecCase>
{
};

TEST_P(DialogExec, ResultAndSignalOrder)
{
    const ExecCase& c = GetParam();
    KTDialog dialog;
    EndRecorder recorder(&dialog);
    bool wasVisible = false;
    // The timer cannot fire before an event loop runs, so this code is executed inside Exec, while
    // the dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
        wasVisible = dialog.isVisible();
        c.end(&dialog);
    });
    EXPECT_EQ(dialog.Exec(true), c.result);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.Result(), c.result);
    EXPECT_EQ(recorder.order, c.signalOrder);
}

// Delivers the press straight to w before returning, whichever widget has the focus. No release
// follows.
void PressKey(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The code decides the signals, not the call that set it: Done(1) sends Accepted just as Accept
// does, while Done(12) sends Finished alone. Escape, the title bar's button and closing the window
// all count as a reject with 0.
INSTANTIATE_TEST_SUITE_P(
    Ends, DialogExec,
    ::testing::Values(
        ExecCase{"Accept", [](KTDialog* d) { d->Accept(); }, 1, {"Accepted", "Finished(1)"}},
        ExecCase{"Reject", [](KTDialog* d) { d->Reject(); }, 0, {"Rejected", "Finished(0)"}},
        ExecCase{"DoneCode", [](KTDialog* d) { d->Done(12); }, 12, {"Finished(12)"}},
        ExecCase{"DoneOne", [](KTDialog* d) { d->Done(1); }, 1, {"Accepted", "Finished(1)"}},
        ExecCase{"Escape", [](KTDialog* d) { PressKey(d, Qt::Key_Escape); }, 0, {"Rejected", "Finished(0)"}},
        ExecCase{"TitleBarClose", [](KTDialog* d) { d->CloseButton()->click(); }, 0,
                 {"Rejected", "Finished(0)"}},
        ExecCase{"WindowClose", [](KTDialog* d) { d->close(); }, 0, {"Rejected", "Finished(0)"}}),
    [](const ::testing::TestParamInfo<ExecCase>& info) { return std::string(info.param.name); });

TEST_F(KernelTest, ExecIsApplicationModalAndRestoresModality)
{
    KTDialog dialog;
    Qt::WindowModality during = Qt::NonModal;
    QTimer::singleShot(0, &dialog, [&] {
        // Has to be read during the run, because Exec has put the old modality back by the time it
        // returns.
        during = dialog.windowModality();
        dialog.Accept();
    });
    dialog.Exec(true);
    EXPECT_EQ(during, Qt::ApplicationModal);
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
}

// Without a run there is no end to report: Accept and Done store 1 and 5, and listeners hear
// nothing.
TEST_F(KernelTest, EndingAnIdleDialogOnlyStoresTheResult)
{
    KTDialog dialog;
    QSignalSpy accepted(&dialog, &KTDialog::Accepted);
    QSignalSpy finished(&dialog, &KTDialog::Finished);
    dialog.Accept();
    EXPECT_EQ(dialog.Result(), 1);
    dialog.Done(5);
    EXPECT_EQ(dialog.Result(), 5);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}

// Show does not block, so the dialog is ended from here without a timer, and it must hide and
// signal as after Exec.
TEST_F(KernelTest, ShowEndsWithTheSameSignals)
{
    KTDialog dialog;
    EndRecorder recorder(&dialog);
    dialog.Show();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
    dialog.Accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(recorder.order, QStringList({"Accepted", "Finished(1)"}));
}

TEST_F(KernelTest, DeleteLaterDuringExecKeepsTheAnswer)
{
    QPointer<KTDialog> dialog = new KTDialog;
    QTimer::singleShot(0, dialog, [&] {
        dialog->Accept();
        // deleteLater only posts an event, so the accepted result is already stored when the
        // deletion comes.
        dialog->deleteLater();
    });
    EXPECT_EQ(dialog->Exec(true), 1);
    // No event loop runs here after Exec, so a deletion still waiting is carried out by hand
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// The dialog is destroyed from inside its own loop, so Exec comes back with its object gone. It
// must not touch a member after that, and it answers 0, as for a reject.
TEST_F(KernelTest, DeletedWhileRunningAnswersZero)
{
    QPointer<KTDialog> dialog = new KTDialog;
    // The QPointer turns null during the run, so the call is made through a plain pointer.
    KTDialog* raw = dialog;
    QTimer::singleShot(0, [&] { delete dialog.data(); });
    EXPECT_EQ(raw->Exec(true), 0);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(KernelTest, ExecWhileRunningIsRefused)
{
    KTDialog dialog;
    // Starts at -1 so that the 0 below can only come from the refused inner call. The refusal must
    // not end the outer run, which goes on to finish with 3.
    int inner = -1;
    QTimer::singleShot(0, &dialog, [&] {
        inner = dialog.Exec(true);
        dialog.Done(3);
    });
    EXPECT_EQ(dialog.Exec(true), 3);
    EXPECT_EQ(inner, 0);
}

TEST_F(KernelTest, ReparentedAsToolAndBackKeepsTheFramelessDialog)
{
    QWidget view;
    view.resize(400, 300);
    view.show();
    KTDialog dialog;
    dialog.setObjectName("DIALOGSTYLE");
    // In Qt the bits of Tool include those of Dialog, so adding Tool to a dialog's flags gives
    // exactly the Tool type checked below.
    dialog.setParent(&view, dialog.windowFlags() | Qt::Tool);
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EndRecorder recorder(&dialog);
    dialog.Show();
    EXPECT_TRUE(dialog.isVisible());
    dialog.Reject();
    // This form of setParent passes no flags, so the checks make sure the dialog is still a
    // frameless window afterwards.
    dialog.setParent(nullptr);
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(recorder.order, QStringList({"Rejected", "Finished(0)"}));
    // It still runs modally afterwards.
    QTimer::singleShot(0, &dialog, [&] { dialog.Accept(); });
    EXPECT_EQ(dialog.Exec(true), 1);
}

// The key goes to the dialog and not to the button, so the dialog itself has to find the default
// button and click it. The 1 comes from Accept, which is connected to that click.
TEST_F(KernelTest, ReturnPressesTheDefaultButton)
{
    KTDialog dialog;
    auto* box = new QVBoxLayout(dialog.Content());
    auto* ok = new QPushButton("OK", dialog.Content());
    ok->setDefault(true);
    box->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &KTDialog::Accept);
    QTimer::singleShot(0, &dialog, [&] { PressKey(&dialog, Qt::Key_Return); });
    EXPECT_EQ(dialog.Exec(true), 1);
}

TEST_F(KernelTest, DeleteOnCloseDialogGoesAwayAfterItsRun)
{
    QPointer<KTDialog> dialog = new KTDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Show();
    dialog->Accept();
    // The dialog deletes itself later, not inside Accept, so the posted deletion is carried out
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(KernelTest, TopLevelWidgetRegistration)
{
    auto* top = new QWidget;
    KTDialog::SetTopLevelWidget(top);
    EXPECT_EQ(KTDialog::TopLevelWidget(), top);
    KTDialog::SetTopLevelWidget(nullptr);
    EXPECT_EQ(KTDialog::TopLevelWidget(), nullptr);
    KTDialog::SetTopLevelWidget(top);
    delete top; // a destroyed window is forgotten, not left dangling
    EXPECT_EQ(KTDialog::TopLevelWidget(), nullptr);
}

// A message box made without a parent belongs to the window in front: the
// window system has it as that window's dialog (never a hidden stand-in)
// and it opens centred over it. Menus stand for the window they opened
// from; with nothing active it is the program's window. The box still
// belongs to no one: it outlives the window it stood over.
TEST_F(KernelTest, ABoxWithoutParentOpensOverTheWindowInFront)
{
    QWidget top;
    top.setGeometry(40, 30, 900, 640);
    top.show();
    KTDialog::SetTopLevelWidget(&top);
    KTDialog front;
    front.setGeometry(500, 400, 300, 200);
    QWidget menu(&top, Qt::Popup);
    menu.setGeometry(60, 50, 100, 80);

    // active is the window made active before the box opens, null for none; over is the window the
    // box must belong to. They differ for the menu, which stands for its parent window.
    struct Case
    {
        const char* what;
        QWidget* active;
        QWidget* over;
    };
    const Case cases[] = {
        {"nothing active", nullptr, &top},
        {"the program's window", &top, &top},
        {"a dialog in front", &front, &front},
        {"a menu of the program's window", &menu, &top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.active) {
            c.active->show();
            QApplication::setActiveWindow(c.active);
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        KTMessageBox box;
        box.SetText("The file cannot be opened.");
        box.AddButton(KTMessageBox::Close);
        QWindow* transient = nullptr;
        QPoint centre;
        // The window handle and the position are read while the box is up; the click then ends the
        // run with the Close button's code.
        QTimer::singleShot(0, &box, [&] {
            transient = box.windowHandle()->transientParent();
            centre = box.frameGeometry().center();
            box.Button(KTMessageBox::Close)->click();
        });
        EXPECT_EQ(box.Exec(true), KTMessageBox::Close);
        // The link exists between the native windows only: as a widget, the box has no parent that
        // would delete it.
        EXPECT_EQ(box.parentWidget(), nullptr);
        ASSERT_NE(transient, nullptr);
        EXPECT_EQ(transient, c.over->windowHandle());
        // Allows one pixel for the rounding of halves, counted over both axes together, because
        // manhattanLength adds them.
        EXPECT_LE((centre - c.over->frameGeometry().center()).manhattanLength(), 1)
            << centre.x() << "," << centre.y();
        // Both are hidden again so that the next case does not start with a window left from this
        // one.
        menu.hide();
        front.hide();
    }
    KTDialog::SetTopLevelWidget(nullptr);
}

TEST_F(KernelTest, ScriptedExecAnswersWithoutShowing)
{
    KTKernelTesting::SetEnabled(true);
    // Answers are used up in the order they were queued: the first run gets 1, the second gets the
    // function, which ends the dialog with 42.
    KTKernelTesting::AnswerDialog(1);
    KTKernelTesting::AnswerDialog([](KTDialog* d) {
        d->setProperty("filled", true);
        d->Done(42);
        return 0; // ignored: the dialog ended itself
    });
    KTDialog dialog;
    EndRecorder recorder(&dialog);
    EXPECT_EQ(dialog.Exec(true), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Exec(true), 42);
    EXPECT_TRUE(dialog.property("filled").toBool());
    EXPECT_EQ(recorder.order, QStringList({"Accepted", "Finished(1)", "Finished(42)"}));
    // Nothing left: the run ends as if closed, and is counted.
    EXPECT_EQ(dialog.Exec(true), 0);
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 1);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 3);
}

} // namespace

// A dialog that goes while it has the keyboard gives it back to the window
// it stood over: a desktop without a window manager gives it to nobody, and
// the shortcuts typed next (an undo after a filter's dialog and its progress)
// were lost.
TEST_F(KernelTest, ADialogThatGoesWithTheKeyboardGivesItBackToItsWindow)
{
    QWidget top;
    top.setGeometry(40, 30, 900, 640);
    top.show();
    KTDialog::SetTopLevelWidget(&top);
    struct Case
    {
        const char* what;
        bool child; // made as a tool window of the top level, as a filter's dialog
        std::function<void(KTDialog*)> end;
        // Ended before the window system gave it the keyboard it asked for
        // (a quick fill's progress window): the keyboard still goes back.
        bool quick = false;
    };
    const Case cases[] = {
        {"shown, accepted", false, [](KTDialog* d) { d->Accept(); }},
        {"shown, hidden", false, [](KTDialog* d) { d->hide(); }},
        {"a tool window of the top level, rejected", true, [](KTDialog* d) { d->Reject(); }},
        {"shown and hidden before it had the keyboard", false, [](KTDialog* d) { d->hide(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        top.activateWindow();
        // Lets the activation of top take effect before the dialog comes up, so each case starts
        // with the keyboard in the same place.
        QCoreApplication::processEvents();
        // A child case gets top as its parent and the Tool type; the others have no parent and
        // find top through the registration above.
        KTDialog dialog(c.child ? &top : nullptr, c.child ? Qt::Tool : Qt::WindowFlags());
        dialog.setGeometry(500, 400, 300, 200);
        dialog.Show();
        // The quick case skips the event loop, so its dialog ends while its request for the
        // keyboard is still open.
        if (!c.quick) {
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), &dialog);
        }
        c.end(&dialog);
        // The keyboard that comes late to a dialog already gone is passed
        // back on the turn after.
        for (int turn = 0; turn < 2; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &top);
    }
    // One that never had the keyboard takes nothing from anyone.
    QWidget other;
    other.setGeometry(100, 100, 200, 200);
    other.show();
    KTDialog quiet;
    quiet.Show();
    QCoreApplication::processEvents();
    // Takes the keyboard away from quiet before quiet ends. Its end must then leave other active
    // and not bring top forward, although top is the registered window.
    other.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    quiet.Reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other);
    KTDialog::SetTopLevelWidget(nullptr);
}
