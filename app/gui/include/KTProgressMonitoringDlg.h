#pragma once

// A progress dialog for an operation that runs elsewhere and reports through
// the dialog's slots: invisible until the progress timeout, then shown with
// the bar starting where the operation stands. Auto-accept stays on.

#include "KTOperationProgressDlg.h"

class KTTimerSlot;
class KTWaitCursor;

class KTProgressMonitoringDlg : public KTOperationProgressDlg
{
    Q_OBJECT

public:
    explicit KTProgressMonitoringDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTProgressMonitoringDlg() override;

    int Exec();

protected:
    void timerEvent(QTimerEvent* event) override;
    virtual int ProgressTimeout() const;
    int WaitTimerId() const;

private:
    KTTimerSlot* m_overrideTimer;
    KTTimerSlot* m_waitTimer;
    KTWaitCursor* m_waitCursor;
};
