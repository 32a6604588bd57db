/*
 * A progress dialog that starts fully transparent and lets short work pass with no more than a
 * wait cursor. Exec starts two timers: the short one sets the cursor, the one with the progress
 * timeout removes it and calls CancelFadeAction.
 */
#include "KTProgressMonitoringDlg.h"

#include "KTProgressTimers.h"

#include <VLApplication.h>

#include <QTimerEvent>

KTProgressMonitoringDlg::KTProgressMonitoringDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTOperationProgressDlg(parent, flags),
      m_overrideTimer(new KTTimerSlot),
      m_waitTimer(new KTTimerSlot),
      m_waitCursor(new KTWaitCursor)
{
    setWindowOpacity(0.0);
    SetIntensifyTime(100000);
}

KTProgressMonitoringDlg::~KTProgressMonitoringDlg()
{
    m_overrideTimer->Stop(this);
    m_waitTimer->Stop(this);
    delete m_waitCursor;
    delete m_waitTimer;
    delete m_overrideTimer;
}

int KTProgressMonitoringDlg::ProgressTimeout() const
{
    return VLApplication::GetProgressTimeout();
}

int KTProgressMonitoringDlg::WaitTimerId() const
{
    return m_waitTimer->Id();
}

int KTProgressMonitoringDlg::Exec()
{
    m_overrideTimer->Start(this, 1);
    m_waitTimer->Start(this, ProgressTimeout());
    const int result = KTDialog::Exec(true);
    // Exec can end before either timer has fired, so both are stopped and the cursor is removed
    // here too.
    m_overrideTimer->Stop(this);
    m_waitTimer->Stop(this);
    CancelFadeAction(true);
    setWindowOpacity(0.0);
    m_waitCursor->Remove();
    return result;
}

void KTProgressMonitoringDlg::timerEvent(QTimerEvent* event)
{
    if (m_overrideTimer->Is(event->timerId())) {
        m_waitCursor->Set();
        m_overrideTimer->Stop(this);
    } else if (m_waitTimer->Is(event->timerId())) {
        m_overrideTimer->Stop(this);
        m_waitTimer->Stop(this);
        m_waitCursor->Remove();
        // The bar starts at what is already done: at 40 of 100, the remaining 60 fill its whole
        // width.
        SetProgressMin(GetProgressPos());
        CancelFadeAction(true);
    }
    KTOperationProgressDlg::timerEvent(event);
}
