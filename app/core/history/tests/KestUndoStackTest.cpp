// The undo stack: rows, pending commands, macros, the signals that announce
// them, and what happens when a command throws.
#include "HistoryTestSupport.h"

#include <KTDialog.h>
#include <KTInputLine.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

class UndoStackTest : public ::testing::Test
{
protected:
    UndoStackTest() { stack.SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default")); }

    RecordingCommand* Command(const QString& text, int number)
    {
        return new RecordingCommand(&log, text, number);
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < stack.count(); ++row)
            rows.append(stack.GetItemMeta(row, 0).toString());
        return rows;
    }
    // The executions logged, without the transaction hooks.
    QStringList Runs() const
    {
        QStringList runs;
        for (const QString& entry : log)
            if (entry.startsWith("redo") || entry.startsWith("undo"))
                runs.append(entry);
        return runs;
    }

    // A macro of the steps 10, 11 and 12; the middle one.
    RecordingCommand* PushMacroOfThree()
    {
        stack.beginMacro(QStringLiteral("Macro"), QStringLiteral("default"));
        stack.push(Command(QStringLiteral("A"), 10));
        RecordingCommand* middle = Command(QStringLiteral("B"), 11);
        stack.push(middle);
        stack.push(Command(QStringLiteral("C"), 12));
        stack.endMacro();
        return middle;
    }

    QStringList log;
    KestUndoStack stack;
};

} // namespace

TEST_F(UndoStackTest, APendingCommandIsShownButNotRunUntilTheNextStep)
{
    QSignalSpy index(&stack, &KestUndoStack::indexChanged);
    QSignalSpy canRedo(&stack, &KestUndoStack::canRedoChanged);
    QSignalSpy canUndo(&stack, &KestUndoStack::canUndoChanged);
    QSignalSpy undoText(&stack, &KestUndoStack::undoTextChanged);

    RecordingCommand* pending = Command(QStringLiteral("Opacity"), 1);
    stack.pushDelayed(pending);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.index(), 1);
    EXPECT_TRUE(stack.hasDelayed());
    EXPECT_EQ(stack.delayedCommand(), pending);
    EXPECT_EQ(stack.command(1), pending);
    EXPECT_EQ(stack.text(1), QStringLiteral("Opacity"));
    EXPECT_TRUE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(stack.undoText(), QStringLiteral("Opacity"));
    EXPECT_EQ(stack.redoText(), QStringLiteral("Opacity"));
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0][0].toInt(), 1);
    ASSERT_EQ(canRedo.size(), 1);
    EXPECT_FALSE(canRedo[0][0].toBool());
    ASSERT_EQ(canUndo.size(), 1);
    EXPECT_TRUE(canUndo[0][0].toBool());
    ASSERT_EQ(undoText.size(), 1);
    EXPECT_EQ(undoText[0][0].toString(), QStringLiteral("Opacity"));
    EXPECT_EQ(log, QStringList({"begin:Opacity"})) << "not run while pending";

    // A second pending command pushes the first; each keeps a row.
    stack.pushDelayed(Command(QStringLiteral("Name"), 2));
    EXPECT_EQ(log, QStringList({"begin:Opacity", "end:data", "redo:1", "begin:Name"}));
    EXPECT_EQ(Rows(), QStringList({"Open", "Opacity", "Name"}));
    EXPECT_EQ(stack.index(), 2);

    // Undo first pushes the pending command, then undoes it; its row stays
    // as the redo row.
    stack.undo();
    EXPECT_EQ(Runs(), QStringList({"redo:1", "redo:2", "undo:2"}));
    EXPECT_FALSE(stack.hasDelayed());
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(Rows(), QStringList({"Open", "Opacity", "Name"}));
    EXPECT_TRUE(stack.canRedo());
}

TEST_F(UndoStackTest, CommitAnnouncesItselfAndIgnoresACommitFromItsListeners)
{
    int commits = 0;
    QObject::connect(&stack, &KestUndoStack::aboutCommit, [&] {
        ++commits;
        stack.commit();
    });
    stack.commit();
    EXPECT_EQ(commits, 1) << "also with nothing pending";

    stack.pushDelayed(Command(QStringLiteral("Text"), 3));
    stack.commit();
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(Runs(), QStringList({"redo:3"}));
    EXPECT_FALSE(stack.hasDelayed());
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(UndoStackTest, ANewStepReplacesTheRowsOfUndoneSteps)
{
    for (int i = 1; i <= 3; ++i)
        stack.push(Command(QStringLiteral("Step %1").arg(i), i));
    stack.undo();
    stack.undo();
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(stack.count(), 4);
    stack.push(Command(QStringLiteral("Other"), 4));
    EXPECT_EQ(Rows(), QStringList({"Open", "Step 1", "Other"}));
    EXPECT_EQ(stack.index(), 2);
    EXPECT_EQ(stack.text(1), QStringLiteral("Other"));
    EXPECT_EQ(stack.text(7), QString());
    EXPECT_EQ(stack.command(7), nullptr);
}

// After undoing, the next step drops the undone ones with their rows: no row
// is left behind the new one, pushed at once or left pending and committed.
// While it is pending there is nothing to redo: a redo (a shortcut does not
// ask canRedo) leaves the undone steps alone.
TEST_F(UndoStackTest, AStepAfterUndoingLeavesOneRowPerStep)
{
    struct Case {
        const char* name;
        int undos;
        bool pending;
        bool redoWhilePending;
        QStringList rows;
    };
    const Case cases[] = {
        {"undo once", 1, false, false, {"Open", "Step 1", "Step 2", "Other"}},
        {"undo twice", 2, false, false, {"Open", "Step 1", "Other"}},
        {"undo to the clean start", 3, false, false, {"Open", "Other"}},
        {"undo once, pending", 1, true, false, {"Open", "Step 1", "Step 2", "Other"}},
        {"undo twice, pending, redo", 2, true, true, {"Open", "Step 1", "Other"}},
        {"undo to the clean start, pending, redo", 3, true, true, {"Open", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stack.clear();
        stack.SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
        stack.setClean();
        for (int i = 1; i <= 3; ++i)
            stack.push(Command(QStringLiteral("Step %1").arg(i), i));
        for (int i = 0; i < c.undos; ++i)
            stack.undo();
        EXPECT_EQ(stack.isClean(), c.undos == 3);

        QSignalSpy index(&stack, &KestUndoStack::indexChanged);
        if (c.pending) {
            stack.pushDelayed(Command(QStringLiteral("Other"), 4));
            if (c.redoWhilePending) {
                const QStringList runs = Runs();
                stack.redo();
                EXPECT_EQ(Runs(), runs) << "nothing redone";
                EXPECT_EQ(Rows(), c.rows);
                EXPECT_EQ(stack.index(), c.rows.size() - 1);
                EXPECT_TRUE(stack.hasDelayed());
            }
            stack.commit();
        } else {
            stack.push(Command(QStringLiteral("Other"), 4));
        }
        const int last = c.rows.size() - 1;
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(stack.count(), c.rows.size());
        EXPECT_EQ(stack.index(), last);
        ASSERT_FALSE(index.isEmpty());
        EXPECT_EQ(index.last()[0].toInt(), last);
        EXPECT_FALSE(stack.canRedo());
        EXPECT_EQ(stack.text(last - 1), QStringLiteral("Other"));
        EXPECT_EQ(stack.GetItemMeta(last + 1, 0), QVariant());

        // The history goes on from there.
        stack.undo();
        EXPECT_EQ(stack.index(), last - 1);
        EXPECT_EQ(Rows(), c.rows);
        stack.redo();
        EXPECT_EQ(stack.index(), last);
        EXPECT_EQ(stack.count(), c.rows.size());
    }
}

TEST_F(UndoStackTest, AMacroIsOneRowAndOneStep)
{
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    KestCommand::SetIcon(QStringLiteral("group-icon"), icon);
    stack.push(Command(QStringLiteral("Before"), 0));
    stack.beginMacro(QStringLiteral("Group"), QStringLiteral("group-icon"));
    EXPECT_TRUE(stack.isMacroInProgress());
    for (int i = 1; i <= 3; ++i)
        stack.push(Command(QStringLiteral("Member %1").arg(i), i));
    stack.endMacro();
    EXPECT_FALSE(stack.isMacroInProgress());
    EXPECT_EQ(Rows(), QStringList({"Open", "Before", "Group"}));
    EXPECT_EQ(stack.GetItemMeta(2, 1).value<QImage>(), icon);
    log.clear();
    stack.undo();
    EXPECT_EQ(Runs(), QStringList({"undo:3", "undo:2", "undo:1"}));
    EXPECT_EQ(stack.index(), 1);

    // A pending command joins the macro that ends after it.
    stack.beginMacro(QStringLiteral("Second"), QStringLiteral("default"));
    stack.pushDelayed(Command(QStringLiteral("Late"), 5));
    stack.endMacro();
    EXPECT_EQ(stack.index(), 2);
    EXPECT_EQ(stack.count(), 3);
}

TEST_F(UndoStackTest, EndingAMacroWithoutSavingDropsItsRowAndAnEmptyMacro)
{
    stack.push(Command(QStringLiteral("Step"), 1));
    stack.beginMacro(QStringLiteral("Nothing"), QStringLiteral("default"));
    stack.endMacroWithoutSaving();
    EXPECT_EQ(Rows(), QStringList({"Open", "Step"}));
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Step")) << "no empty step is left to undo";
    EXPECT_FALSE(stack.canRedo());

    // Without a macro the last row goes all the same.
    stack.endMacroWithoutSaving();
    EXPECT_EQ(Rows(), QStringList({"Open"}));
    stack.endMacroWithoutSaving();
    stack.endMacroWithoutSaving();
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(UndoStackTest, SetIndexMovesStepByStepWithinTheHistory)
{
    for (int i = 1; i <= 3; ++i)
        stack.push(Command(QStringLiteral("Step %1").arg(i), i));
    QSignalSpy about(&stack, &KestUndoStack::aboutIndexChanged);
    QSignalSpy activated(&stack, &KestUndoStack::indexActivated);
    log.clear();
    stack.setIndex(9);
    EXPECT_EQ(about.size(), 1);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 9);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(stack.index(), 3);
    stack.setIndex(1);
    EXPECT_EQ(Runs(), QStringList({"undo:3", "undo:2"}));
    stack.setIndex(3);
    EXPECT_EQ(Runs(), QStringList({"undo:3", "undo:2", "redo:2", "redo:3"}));
}

TEST_F(UndoStackTest, ClearDropsEverythingAndRowZeroComesBack)
{
    const int alive = TestData::Alive();
    stack.push(Command(QStringLiteral("Step"), 1));
    stack.pushDelayed(Command(QStringLiteral("Pending"), 2));
    stack.clear();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(stack.index(), 0);
    EXPECT_FALSE(stack.hasDelayed());
    EXPECT_EQ(TestData::Alive(), alive);
    EXPECT_EQ(Runs(), QStringList({"redo:1"})) << "the pending command is dropped unrun";

    QSignalSpy index(&stack, &KestUndoStack::indexChanged);
    stack.SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0][0].toInt(), 0);
    stack.SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
    EXPECT_EQ(index.size(), 1) << "replacing row 0 is silent";
    EXPECT_EQ(Rows(), QStringList({"Open"}));
    stack.SetInitialMeta(QStringLiteral("Open"), QStringLiteral("never-registered"));
    EXPECT_EQ(stack.GetItemMeta(0, 1).userType(), qMetaTypeId<QImage>());
    EXPECT_TRUE(stack.GetItemMeta(0, 1).value<QImage>().isNull());
    EXPECT_FALSE(stack.GetItemMeta(0, 2).isValid());
    EXPECT_FALSE(stack.GetItemMeta(5, 0).isValid());
}

TEST_F(UndoStackTest, AFailingRedoRevertsOnlyItsOwnStep)
{
    LogCapture capture;
    stack.push(Command(QStringLiteral("Good"), 1));
    RecordingCommand* bad = Command(QStringLiteral("Bad"), 2);
    stack.push(bad);
    stack.undo();
    bad->throwOnRedo = 1;
    log.clear();
    stack.redo();
    EXPECT_EQ(Runs(), QStringList({"redo:2", "undo:2"})) << "the good step before stays done";
    EXPECT_EQ(stack.index(), 1);
    EXPECT_TRUE(stack.canRedo());
    EXPECT_TRUE(capture.Has(QStringLiteral("Unexpected exception command failed")));
    EXPECT_TRUE(capture.Has(QStringLiteral("Error to redone command. Try to undone.")));

    // In a macro, the members that ran before the failing one are reverted
    // with it, and the ones after it are left alone.
    stack.undo();
    RecordingCommand* middle = PushMacroOfThree();
    stack.undo();
    middle->throwOnRedo = 1;
    log.clear();
    stack.redo();
    EXPECT_EQ(Runs(), QStringList({"redo:10", "redo:11", "undo:11", "undo:10"}));
    EXPECT_EQ(stack.index(), 0);

    // Anything but a standard exception passes on.
    middle->throwOnRedo = 2;
    EXPECT_ANY_THROW(stack.redo());
}

TEST_F(UndoStackTest, APushThatThrowsDeletesTheCommandAndKeepsTheRows)
{
    LogCapture capture;
    const int alive = TestData::Alive();
    stack.push(Command(QStringLiteral("First"), 1));
    stack.push(Command(QStringLiteral("Second"), 2));
    stack.undo();
    RecordingCommand* bad = Command(QStringLiteral("Bad"), 3);
    bad->throwOnRedo = 1;
    EXPECT_THROW(stack.push(bad), std::runtime_error);
    EXPECT_EQ(TestData::Alive(), alive + 2) << "the failed command and its data are gone";
    EXPECT_EQ(Rows(), QStringList({"Open", "First", "Second"}));
    EXPECT_EQ(stack.index(), 1);
    EXPECT_TRUE(capture.Has(QStringLiteral("Unexpected exception command failed")));
    stack.redo();
    EXPECT_EQ(stack.index(), 2);

    // A pending command that fails on the way takes the new one with it.
    RecordingCommand* pending = Command(QStringLiteral("Pending"), 4);
    pending->throwOnRedo = 2;
    stack.pushDelayed(pending);
    EXPECT_ANY_THROW(stack.push(Command(QStringLiteral("Next"), 5)));
    EXPECT_EQ(TestData::Alive(), alive + 2);
    EXPECT_FALSE(stack.hasDelayed());
    EXPECT_EQ(Rows(), QStringList({"Open", "First", "Second"}));
}

TEST_F(UndoStackTest, CommitRevertsAndDeletesAPendingCommandThatFails)
{
    LogCapture capture;
    const int alive = TestData::Alive();
    RecordingCommand* pending = Command(QStringLiteral("Pending"), 1);
    pending->throwOnRedo = 1;
    stack.pushDelayed(pending);
    stack.commit();
    EXPECT_EQ(Runs(), QStringList({"redo:1", "undo:1"}));
    EXPECT_EQ(TestData::Alive(), alive);
    EXPECT_EQ(Rows(), QStringList({"Open"}));
    EXPECT_EQ(stack.index(), 0);

    // The same through the next pushDelayed, which goes on.
    pending = Command(QStringLiteral("Pending"), 2);
    pending->throwOnRedo = 1;
    stack.pushDelayed(pending);
    stack.pushDelayed(Command(QStringLiteral("Next"), 3));
    EXPECT_EQ(Rows(), QStringList({"Open", "Next"}));
    EXPECT_EQ(stack.index(), 1);

    // Anything else passes on, and a later commit still works.
    stack.clear();
    stack.SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
    pending = Command(QStringLiteral("Odd"), 4);
    pending->throwOnRedo = 2;
    stack.pushDelayed(pending);
    EXPECT_ANY_THROW(stack.commit());
    EXPECT_TRUE(capture.Has(QStringLiteral("Unexpected unknown exception")));
    stack.pushDelayed(Command(QStringLiteral("Fine"), 5));
    stack.commit();
    EXPECT_EQ(Rows(), QStringList({"Open", "Fine"}));
    EXPECT_EQ(TestData::Alive(), alive + 1);
}

TEST_F(UndoStackTest, AFailingUndoIsLoggedAndTheHistoryGoesOn)
{
    LogCapture capture;
    RecordingCommand* command = Command(QStringLiteral("Step"), 1);
    stack.push(command);
    command->throwOnUndo = 1;
    stack.undo();
    EXPECT_TRUE(capture.Has(QStringLiteral("Error to undone command.")));
    EXPECT_EQ(stack.index(), 1) << "the step stays done";
    command->throwOnUndo = 0;
    stack.undo();
    EXPECT_EQ(stack.index(), 0);

    // In a macro, the members undone before the failing one are done again,
    // the failing one first, so the step stays whole; a walk stops there.
    RecordingCommand* middle = PushMacroOfThree();
    middle->throwOnUndo = 1;
    log.clear();
    stack.setIndex(0);
    EXPECT_EQ(Runs(), QStringList({"undo:12", "undo:11", "redo:11", "redo:12"}));
    EXPECT_EQ(stack.index(), 1);
}

TEST_F(UndoStackTest, WithALimitTheOldestStepsLeaveWithTheirRows)
{
    // Row 0 is always the state at the bottom of the history: once the
    // oldest step is dropped, the state after it.
    stack.setUndoLimit(2);
    for (int i = 1; i <= 4; ++i)
        stack.push(Command(QStringLiteral("Step %1").arg(i), i));
    EXPECT_EQ(Rows(), QStringList({"Step 2", "Step 3", "Step 4"}));
    EXPECT_EQ(stack.index(), 2);
    log.clear();
    stack.setIndex(1);
    EXPECT_EQ(Runs(), QStringList({"undo:4"}));
    EXPECT_EQ(stack.text(stack.index()), QStringLiteral("Step 4"));
    stack.push(Command(QStringLiteral("Step 5"), 5));
    EXPECT_EQ(Rows(), QStringList({"Step 2", "Step 3", "Step 5"}));
    stack.beginMacro(QStringLiteral("Macro"), QStringLiteral("default"));
    stack.push(Command(QStringLiteral("Step 6"), 6));
    stack.endMacro();
    EXPECT_EQ(Rows(), QStringList({"Step 3", "Step 5", "Macro"}));
    EXPECT_EQ(stack.index(), 2);
}

namespace {

// Runs the event loop's posted calls until the stack is no longer busy.
void SettleHistory(const KestUndoStack& stack)
{
    for (int round = 0; round < 100 && stack.IsBusy(); ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace

// Held work ends in a push of its own: the steps asked for meanwhile wait,
// in the order they came, and move over that push once the last hold goes.
TEST_F(UndoStackTest, StepsAskedForWhileHeldWaitForThePushAndThenMoveInOrder)
{
    stack.push(Command(QStringLiteral("Stroke"), 1));
    stack.push(Command(QStringLiteral("Fill"), 2));
    QSignalSpy busy(&stack, &KestUndoStack::busyChanged);
    log.clear();
    {
        KestHistoryHold outer(&stack);
        KestHistoryHold inner(&stack);
        EXPECT_TRUE(stack.IsHeld());
        stack.undo();
        stack.undo();
        stack.redo();
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // The holder's push drops nothing: no step has moved yet.
        stack.push(Command(QStringLiteral("Filter"), 3));
        inner.Reset();
        EXPECT_TRUE(stack.IsHeld());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Runs(), QStringList({"redo:3"}));
    }
    EXPECT_FALSE(stack.IsHeld());
    EXPECT_TRUE(stack.IsBusy());
    // Never inside the holder's own code: on the next turn of the loop.
    EXPECT_EQ(Runs(), QStringList({"redo:3"}));
    SettleHistory(stack);
    EXPECT_FALSE(stack.IsBusy());
    EXPECT_EQ(Runs(), QStringList({"redo:3", "undo:3", "undo:2", "redo:2"}));
    EXPECT_EQ(Rows(), QStringList({"Open", "Stroke", "Fill", "Filter"}));
    EXPECT_EQ(stack.index(), 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
}

TEST_F(UndoStackTest, AWaitingSetIndexAndAStepThatHoldsAgainKeepTheirOrder)
{
    for (int i = 1; i <= 3; ++i)
        stack.push(Command(QStringLiteral("Step %1").arg(i), i));
    log.clear();
    KestHistoryHold again;
    // The first waiting step starts held work of its own, as a stroke's
    // commit does: the next one waits for that too.
    const QMetaObject::Connection link = QObject::connect(&stack, &KestUndoStack::aboutIndexChanged, [&] {
        if (!again.IsHolding() && Runs().isEmpty())
            again.Reset(&stack);
    });
    {
        KestHistoryHold hold(&stack);
        stack.setIndex(1);
        stack.redo();
    }
    SettleHistory(stack);
    EXPECT_EQ(Runs(), QStringList({"undo:3", "undo:2"}));
    EXPECT_TRUE(stack.IsBusy());
    again.Reset();
    SettleHistory(stack);
    QObject::disconnect(link);
    EXPECT_EQ(Runs(), QStringList({"undo:3", "undo:2", "redo:2"}));
    EXPECT_EQ(stack.index(), 2);
    EXPECT_FALSE(stack.IsBusy());
}

TEST_F(UndoStackTest, AReleaseWithoutHoldClearAndAGoneStackLeaveNothingWaiting)
{
    stack.push(Command(QStringLiteral("Stroke"), 1));
    stack.Release();
    EXPECT_FALSE(stack.IsHeld());
    stack.Hold();
    stack.undo();
    stack.clear();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    stack.Release();
    SettleHistory(stack);
    EXPECT_FALSE(stack.IsBusy());
    EXPECT_EQ(stack.count(), 0);

    KestHistoryHold outlived;
    {
        auto gone = std::make_unique<KestUndoStack>();
        outlived.Reset(gone.get());
        gone->undo();
    }
    EXPECT_FALSE(outlived.IsHolding());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    outlived.Reset();
}

// An open session (a dialog or edit the user ends) refuses a step at once
// and says so; steps that waited for work and come due while a session
// stands are refused too. A hold changed from session to work (a dialog's
// OK while its run goes on) makes the next step wait.
TEST_F(UndoStackTest, ASessionHoldRefusesStepsAndAWorkHoldAfterItMakesThemWait)
{
    stack.push(Command(QStringLiteral("Stroke"), 1));
    stack.push(Command(QStringLiteral("Fill"), 2));
    QSignalSpy refused(&stack, &KestUndoStack::stepRefused);
    log.clear();
    KestHistoryHold dialog(&stack, KestUndoStack::SessionHold);
    EXPECT_TRUE(stack.IsHeld());
    EXPECT_FALSE(stack.IsBusy());
    stack.undo();
    stack.setIndex(0);
    EXPECT_EQ(refused.size(), 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        KestHistoryHold work(&stack);
        stack.redo();
        stack.undo();
    }
    SettleHistory(stack);
    EXPECT_EQ(refused.size(), 3) << "the waiting steps refused at once";
    EXPECT_TRUE(Runs().isEmpty());

    // OK: the session becomes work, and the step waits for its push.
    dialog.Reset(&stack, KestUndoStack::WorkHold);
    stack.undo();
    stack.push(Command(QStringLiteral("Filter"), 3));
    dialog.Reset();
    SettleHistory(stack);
    EXPECT_EQ(Runs(), QStringList({"redo:3", "undo:3"}));
    EXPECT_EQ(refused.size(), 3);
    EXPECT_FALSE(stack.IsHeld());
}

// A command of the program's line that came between waiting steps (a close
// asked while busy) is carried out in its place: after the steps before it,
// before those behind it, which do not move while it runs; a step asked for
// inside a loop it runs (its question) waits behind them, one it asks for
// itself is carried out at once. The steps behind can be dropped by it (the
// keys typed after a close go to its question).
TEST_F(UndoStackTest, ACommandInLineKeepsItsPlaceAmongTheWaitingSteps)
{
    for (int i = 1; i <= 3; ++i)
        stack.push(Command(QStringLiteral("Step %1").arg(i), i));
    QObject context;
    log.clear();
    {
        KestHistoryHold hold(&stack);
        stack.undo();
        KTInputLine::Submit(&context, [&] {
            log.append(QStringLiteral("call:%1").arg(stack.index()));
            QEventLoop question;
            QTimer::singleShot(0, &question, [&] {
                stack.undo();
                question.quit();
            });
            question.exec();
            log.append(QStringLiteral("after:%1").arg(stack.index()));
        });
        stack.redo();
        stack.undo();
    }
    SettleHistory(stack);
    EXPECT_EQ(log, QStringList({"undo:3", "call:2", "after:2", "redo:3", "undo:3", "undo:2"}));
    EXPECT_EQ(stack.index(), 1);
    EXPECT_FALSE(stack.IsBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The call takes the steps behind it; not busy, a call runs at once.
    log.clear();
    {
        KestHistoryHold hold(&stack);
        KTInputLine::Submit(&context, [&] {
            log.append(QStringLiteral("call"));
            stack.undo();
            log.append(QStringLiteral("own:%1").arg(stack.index()));
            KTInputLine::DropWaiting();
            EXPECT_FALSE(stack.IsBusy());
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        });
        stack.undo();
    }
    SettleHistory(stack);
    KTInputLine::Submit(&context, [&] { log.append(QStringLiteral("now")); });
    EXPECT_EQ(log, QStringList({"call", "undo:1", "own:0", "now"}));
    EXPECT_EQ(stack.index(), 0);
}

// A command in line is never lost with a history: clear() drops only the
// history's own steps, a stack that goes lets go of its holds, one that the
// command itself ends is left alone, and a context that went takes its
// command with it.
TEST_F(UndoStackTest, ACommandInLineOutlivesClearAndItsStackButNotItsContext)
{
    QStringList calls;
    auto context = std::make_unique<QObject>();
    auto gone = std::make_unique<KestUndoStack>();
    gone->Hold();
    gone->undo();
    KTInputLine::Submit(context.get(), [&] { calls.append(QStringLiteral("after clear")); });
    gone->clear();
    EXPECT_TRUE(gone->IsBusy());
    KTInputLine::Submit(context.get(), [&] { calls.append(QStringLiteral("after the stack")); });
    gone.reset();
    EXPECT_TRUE(calls.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, QStringList({"after clear", "after the stack"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    auto* ending = new KestUndoStack();
    ending->Hold();
    KTInputLine::Submit(context.get(), [&] {
        calls.append(QStringLiteral("ends its stack"));
        delete ending;
    });
    ending->undo();
    ending->Release();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls.last(), QStringLiteral("ends its stack"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    stack.Hold();
    KTInputLine::Submit(context.get(), [&] { calls.append(QStringLiteral("never")); });
    context.reset();
    stack.Release();
    SettleHistory(stack);
    EXPECT_FALSE(calls.contains(QStringLiteral("never")));
    EXPECT_FALSE(stack.IsBusy());
}

// Steps that are due (nothing holds the history, their turn not come yet)
// are carried out from the event loop, never inside the delivery of an
// input event: a press that comes in the same turn waits behind them, finds
// the history they leave and records its step after them.
TEST_F(UndoStackTest, APressThatComesWhileStepsAreDueWaitsBehindThem)
{
    stack.push(Command(QStringLiteral("Stroke"), 1));
    stack.push(Command(QStringLiteral("Fill"), 2));
    log.clear();

    struct Receiver : QWidget
    {
        std::function<void()> onPress;
        void mousePressEvent(QMouseEvent*) override { onPress(); }
    } receiver;
    receiver.resize(60, 40);
    receiver.show();
    int indexAtPress = -1;
    receiver.onPress = [&] {
        indexAtPress = stack.index();
        stack.push(Command(QStringLiteral("Invert"), 3));
    };
    const auto click = [&receiver] {
        const QPointF at(20, 20);
        const QPointF global = receiver.mapToGlobal(at.toPoint());
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &release);
    };

    {
        KestHistoryHold hold(&stack);
        stack.undo();
    }
    ASSERT_TRUE(stack.IsBusy());
    click();
    EXPECT_EQ(indexAtPress, -1) << "nothing carried out inside the press";
    EXPECT_EQ(stack.index(), 2);
    SettleHistory(stack);
    EXPECT_EQ(indexAtPress, 1);
    EXPECT_EQ(Rows(), QStringList({"Open", "Stroke", "Invert"}));
    EXPECT_FALSE(stack.IsBusy());

    // Other events leave the steps to their turn.
    {
        KestHistoryHold hold(&stack);
        stack.undo();
    }
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &other);
    EXPECT_EQ(stack.index(), 2);
    SettleHistory(stack);
    EXPECT_EQ(stack.index(), 1);

    // A due command that brings up a window taking the keys (a close's
    // question) takes the press: given after the close, it went there.
    int presses = 0;
    receiver.onPress = [&] { ++presses; };
    QObject context;
    bool called = false;
    {
        KestHistoryHold hold(&stack);
        KTInputLine::Submit(&context, [&] {
            called = true;
            KTDialog::NoteKeyTakingRun();
        });
    }
    click();
    SettleHistory(stack);
    EXPECT_TRUE(called);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(stack.IsBusy());
}

// A history that goes while its steps wait in the line (its window closed
// under a stroke): the steps leave the line with it, and its listeners, who
// ask it about itself when it seems to change, hear nothing from the
// half-gone history.
TEST_F(UndoStackTest, AHistoryThatGoesWhileItsStepsWaitTellsItsListenersNothing)
{
    auto* doomed = new KestUndoStack;
    doomed->push(Command(QStringLiteral("Stroke"), 1));
    int asked = 0;
    QObject::connect(doomed, &KestUndoStack::busyChanged, [doomed, &asked] {
        ++asked;
        doomed->canUndo();
    });
    {
        KTInputLineHold work;
        work.Take();
        doomed->undo();
    }
    ASSERT_TRUE(KTInputLine::IsBusy()) << "the undo waits for its turn";
    const int before = asked;
    delete doomed;
    EXPECT_EQ(asked, before);
    EXPECT_FALSE(KTInputLine::IsBusy()) << "nothing of it left in the line";
}

// Redo takes a press while the history is busy, before anything is undone:
// when its turn comes and there is nothing to redo, nothing happens at all
// (no listener is told of a step, an open edit is not applied for it).
TEST_F(UndoStackTest, AWaitingRedoThatFindsNothingToRedoDoesNothing)
{
    stack.push(Command(QStringLiteral("Stroke"), 1));
    QSignalSpy about(&stack, &KestUndoStack::aboutIndexChanged);
    {
        KestHistoryHold hold(&stack);
        stack.redo();
    }
    SettleHistory(stack);
    EXPECT_TRUE(about.isEmpty());
    EXPECT_EQ(stack.index(), 1);
}
