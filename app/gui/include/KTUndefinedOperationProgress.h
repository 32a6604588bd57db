#pragma once

// A progress dialog for jobs that report no progress: after the progress
// timeout its bar runs from 0 to its end in one cycle (30 s by default, one
// step every 40 ms) and starts over; it has no cancel button.

#include "KTOperationProgressDlg.h"

#include <QFutureWatcher>

class KTTimerSlot;
class KTWaitCursor;

class KTUndefinedOperationProgress : public KTOperationProgressDlg
{
    Q_OBJECT

public:
    explicit KTUndefinedOperationProgress(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTUndefinedOperationProgress() override;

    int Execute();
    // The bar's step in ms (positive) and the cycle in seconds; they take
    // effect when the dialog shows itself.
    void SetProgressTimeOut(int ms);
    void SetProgressDuration(int seconds);

protected:
    void timerEvent(QTimerEvent* event) override;
    virtual int ProgressTimeout() const;
    int WaitTimerId() const;
    int ProgressTimerId() const;
    virtual void Run() = 0;

private slots:
    void OnFinished();
    void OnDialogFinished(int result);

private:
    KTTimerSlot* m_waitTimer;
    KTTimerSlot* m_progressTimer;
    int m_step = 40;
    KTTimerSlot* m_overrideTimer;
    int m_duration = 30;
    QFutureWatcher<void>* m_watcher;
    KTWaitCursor* m_waitCursor;
};
