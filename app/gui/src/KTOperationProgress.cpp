/*
 * Runs a job on a worker thread and lets the dialog appear only if the job outlasts a timeout.
 * Execute starts two timers and then the dialog's loop: the first timer launches Run through
 * QtConcurrent, the second removes the wait cursor and brings up the dialog. When the watcher
 * reports the end of the job, OnFinished stops the timers and accepts.
 */
#include "KTOperationProgress.h"

#include "KTProgressTimers.h"

#include <VLApplication.h>

#include <QTimerEvent>
#include <QtConcurrentRun>

KTOperationProgress::KTOperationProgress(QWidget* parent, Qt::WindowFlags flags)
    : KTOperationProgressDlg(parent, flags),
      m_overrideTimer(new KTTimerSlot),
      m_waitTimer(new KTTimerSlot),
      m_waitCursor(new KTWaitCursor),
      m_watcher(new QFutureWatcher<void>(this))
{
    // Reaching the maximum must not close the dialog while Run may still be working; OnFinished
    // closes it instead.
    SetAutoAccept(false);
    setWindowOpacity(0.0);
    // Stays invisible until the wait timer ends the fade.
    SetIntensifyTime(100000);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &KTOperationProgress::OnFinished);
    // Run works on another thread, so these signals are queued and the widgets are touched on the
    // dialog's own thread.
    connect(this, &KTOperationProgress::ChangeRange, this, &KTOperationProgress::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &KTOperationProgress::ChangedValue, this, &KTOperationProgress::SetProgressPos,
            Qt::QueuedConnection);
}

KTOperationProgress::~KTOperationProgress()
{
    StopOverrideTimer();
    StopWaitTimer();
    // The job captured this object, so it has to end before the members below are deleted.
    WaitForFinished();
    delete m_watcher;
    delete m_waitCursor;
    delete m_waitTimer;
    delete m_overrideTimer;
}

bool KTOperationProgress::TakeScriptedAnswer(int*)
{
    return false;
}

int KTOperationProgress::ProgressTimeout() const
{
    return VLApplication::GetProgressTimeout();
}

int KTOperationProgress::WaitTimerId() const
{
    return m_waitTimer->Id();
}

bool KTOperationProgress::WasShown() const
{
    return m_shown;
}

int KTOperationProgress::Execute()
{
    StartOverrideTimer();
    StartWaitTimer();
    return Exec(true);
}

void KTOperationProgress::WaitForFinished()
{
    StopOverrideTimer();
    StopWaitTimer();
    // A watcher that never received a future counts as finished, so a job that was not started
    // causes no wait.
    if (!m_watcher->future().isFinished()) {
        m_waitCursor->Set();
        m_watcher->waitForFinished();
    }
    m_waitCursor->Remove();
}

void KTOperationProgress::timerEvent(QTimerEvent* event)
{
    if (m_overrideTimer->Is(event->timerId())) {
        m_waitCursor->Set();
        m_watcher->setFuture(QtConcurrent::run([this] { Run(); }));
        // Timers of this kind repeat; a second tick would start Run again.
        StopOverrideTimer();
    } else if (m_waitTimer->Is(event->timerId())) {
        // A job whose start is still pending starts now rather than never.
        if (m_overrideTimer->IsRunning()) {
            StopOverrideTimer();
            m_watcher->setFuture(QtConcurrent::run([this] { Run(); }));
        }
        StopWaitTimer();
        m_waitCursor->Remove();
        m_shown = true;
        CancelFadeAction(true);
    }
    KTOperationProgressDlg::timerEvent(event);
}

void KTOperationProgress::OnFinished()
{
    setWindowOpacity(0.0);
    StopOverrideTimer();
    StopWaitTimer();
    Accept();
}

void KTOperationProgress::OnDialogFinished(int) {}

void KTOperationProgress::StartOverrideTimer()
{
    // One millisecond is enough to move the start of the job out of Execute and into the event
    // loop.
    m_overrideTimer->Start(this, 1);
}

void KTOperationProgress::StopOverrideTimer()
{
    m_overrideTimer->Stop(this);
}

void KTOperationProgress::StartWaitTimer()
{
    m_waitTimer->Start(this, ProgressTimeout());
}

void KTOperationProgress::StopWaitTimer()
{
    m_waitTimer->Stop(this);
}
