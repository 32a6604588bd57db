// The progress dialogs: hidden until the timeout, shown at once after it,
// cancelled while the job still runs, waited for; timers are driven by the
// tests, never waited for.

#include "KTDeterminedOperation.h"
#include "KTOperationProgress.h"
#include "KTProgressMonitoringDlg.h"
#include "KTUndefinedOperationProgress.h"

#include <KTDialog.h>

#include <QAction>
#include <QApplication>
#include <QAtomicInt>
#include <QKeyEvent>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <functional>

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
