/*
 * Runs a job of unknown length on a pool thread while the dialog is open. Execute starts two
 * timers: the short one sets the wait cursor and starts the job, the longer one swaps the cursor
 * for a progress bar, which a third timer keeps moving. The end of the job stops the timers and
 * accepts the dialog.
 */
#include "KTUndefinedOperationProgress.h"

#include "KTProgressTimers.h"

#include <VLApplication.h>

#include <QTimerEvent>
#include <QtConcurrentRun>

KTUndefinedOperationProgress::KTUndefinedOperationProgress(QWidget* parent, Qt::WindowFlags flags)
    : KTOperationProgressDlg(parent, flags),
      m_waitTimer(new KTTimerSlot),
      m_progressTimer(new KTTimerSlot),
      m_overrideTimer(new KTTimerSlot),
      m_watcher(new QFutureWatcher<void>(this)),
      m_waitCursor(new KTWaitCursor)
{
    SetAutoAccept(false);
    setWindowOpacity(0.0);
    SetIntensifyTime(100000);
    SetCancelButtonVisible(false);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &KTUndefinedOperationProgress::OnFinished);
    connect(this, SIGNAL(Finished(int)), this, SLOT(OnDialogFinished(int)));
}

KTUndefinedOperationProgress::~KTUndefinedOperationProgress()
{
    m_waitTimer->Stop(this);
    m_progressTimer->Stop(this);
    m_overrideTimer->Stop(this);
    m_watcher->waitForFinished();
    delete m_waitCursor;
    delete m_watcher;
    delete m_overrideTimer;
    delete m_progressTimer;
    delete m_waitTimer;
}

int KTUndefinedOperationProgress::ProgressTimeout() const
{
    return VLApplication::GetProgressTimeout();
}

int KTUndefinedOperationProgress::WaitTimerId() const
{
    return m_waitTimer->Id();
}

int KTUndefinedOperationProgress::ProgressTimerId() const
{
    return m_progressTimer->Id();
}

void KTUndefinedOperationProgress::SetProgressTimeOut(int ms)
{
    // The step is a divisor in timerEvent, so zero and negative values are ignored.
    if (ms > 0)
        m_step = ms;
}

void KTUndefinedOperationProgress::SetProgressDuration(int seconds)
{
    m_duration = seconds;
}

int KTUndefinedOperationProgress::Execute()
{
    // Timers fire only in an event loop, so the job starts once Exec is running.
    m_overrideTimer->Start(this, 1);
    m_waitTimer->Start(this, ProgressTimeout());
    return Exec(true);
}

void KTUndefinedOperationProgress::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (m_overrideTimer->Is(id)) {
        m_waitCursor->Set();
        m_watcher->setFuture(QtConcurrent::run([this] { Run(); }));
        m_overrideTimer->Stop(this);
    } else if (m_waitTimer->Is(id)) {
        // If the wait timer comes first, the job is started here, and stopping the other timer
        // keeps it from starting twice.
        if (m_overrideTimer->IsRunning()) {
            m_overrideTimer->Stop(this);
            m_watcher->setFuture(QtConcurrent::run([this] { Run(); }));
        }
        m_waitTimer->Stop(this);
        m_progressTimer->Start(this, m_step);
        m_waitCursor->Remove();
        // Number of steps in one pass: 10 seconds at 100 ms give 100.
        const int maximum = m_duration * 1000 / m_step;
        SetProgressRange(0, maximum);
        SetProgressPos(0);
        if (IsAutoAccept() && maximum == 0)
            Accept();
        CancelFadeAction(true);
    } else if (m_progressTimer->Is(id)) {
        // The bar shows activity, not real progress, so after the maximum it begins again at the
        // minimum.
        int value = GetProgressPos() + 1;
        if (value > GetProgressMax())
            value = GetProgressMin();
        SetProgressPos(value);
    }
    KTOperationProgressDlg::timerEvent(event);
}

void KTUndefinedOperationProgress::OnFinished()
{
    setWindowOpacity(0.0);
    m_waitTimer->Stop(this);
    m_progressTimer->Stop(this);
    m_overrideTimer->Stop(this);
    Accept();
}

void KTUndefinedOperationProgress::OnDialogFinished(int)
{
    m_waitTimer->Stop(this);
    m_progressTimer->Stop(this);
    m_overrideTimer->Stop(this);
    // The dialog can close before the job ends; this then blocks under the wait cursor until it
    // has.
    if (!m_watcher->future().isFinished()) {
        m_waitCursor->Set();
        m_watcher->waitForFinished();
    }
    m_waitCursor->Remove();
}
