#pragma once

// A modal progress dialog whose job, Run(), runs on the global thread pool.
// It stays invisible (a wait cursor only) until the job outlasts the
// application's progress timeout, then shows itself at once; it is accepted
// when Run() returns. Pattern: Execute(); when it answers 0 (cancelled) tell
// the job to stop; WaitForFinished(); destroy.

#include "KTOperationProgressDlg.h"

#include <QFutureWatcher>

class KTTimerSlot;
class KTWaitCursor;

class KTOperationProgress : public KTOperationProgressDlg
{
    Q_OBJECT

public:
    explicit KTOperationProgress(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTOperationProgress() override;

    // 1 when the job finished, 0 when the user cancelled.
    int Execute();
    // Blocks until Run() has returned.
    void WaitForFinished();
    // Whether the dialog showed itself during the run.
    bool WasShown() const;

signals:
    void ChangeRange(int minValue, int maxValue);
    void ChangedValue(int value);

protected:
    void timerEvent(QTimerEvent* event) override;
    // A progress dialog answers by itself when its job ends: it runs for
    // real also while the kernel's testing scripts answer questions.
    bool TakeScriptedAnswer(int* answer) override;
    // The delay before the dialog shows itself; the application's progress
    // timeout.
    virtual int ProgressTimeout() const;
    int WaitTimerId() const;
    virtual void Run() = 0;

private slots:
    void OnFinished();
    void OnDialogFinished(int result);

private:
    void StartOverrideTimer();
    void StopOverrideTimer();
    void StartWaitTimer();
    void StopWaitTimer();

    KTTimerSlot* m_overrideTimer;
    KTTimerSlot* m_waitTimer;
    KTWaitCursor* m_waitCursor;
    QFutureWatcher<void>* m_watcher;
    bool m_shown = false;
};
