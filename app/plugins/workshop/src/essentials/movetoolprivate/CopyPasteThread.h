#pragma once

// The thread one copy or cut worker lives on. Every forwarder runs on the
// caller's thread under the thread lock and answers false (doing nothing)
// without a worker; only posted moves run on the thread. The worker's
// failure signals reach the creating thread as this thread's signals.

#include <QMutex>
#include <QPoint>
#include <QThread>

class CopyPasteBase;
class KestUndoStack;
class VLDocumentView;

class CopyPasteThread : public QThread
{
    Q_OBJECT

public:
    // Takes the worker, moves it to the new thread and starts the thread.
    CopyPasteThread(CopyPasteBase* worker, QObject* parent);
    ~CopyPasteThread() override;

    bool Begin(VLDocumentView* view, uint layer);
    bool Commit(KestUndoStack* stack);
    bool RollBack();
    bool MoveAsync(const QPoint& offset);
    bool Move(const QPoint& offset);
    bool Finish();
    bool WaitIdle();

    CopyPasteBase* GetWorker() const { return m_worker; }

signals:
    void UnexpectedException(CopyPasteThread* thread);
    void UnexpectedError(CopyPasteThread* thread);

public slots:
    void OnUnexpectedException();
    void OnUnexpectedError();

private:
    CopyPasteBase* m_worker;
    QMutex m_lock;
};
