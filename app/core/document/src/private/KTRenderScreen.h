#pragma once

// What the three screens of a viewport share: the pending render tasks, one
// pass at a time on the global pool, the last pass result and the
// ScreenComplete notice. Requests are queued on the interface thread; a pass
// takes the whole pending list and deletes its tasks when it ends. Tasks
// queued during a pass form the next batch.
//
// A screen's own state (pixmaps, zoom, offset) is touched only by its
// passes, which never overlap. Derived screens wait for the running pass
// (WaitForPass) first thing in their destructor, before their state goes.

#include "KTRenderTask.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPixmap>
#include <QSharedPointer>

#include <atomic>

class KTRenderScreen : public QObject
{
    Q_OBJECT
public:
    ~KTRenderScreen() override;

    // The view's size and position (logical pixels), as render tasks.
    void Resize(int width, int height);
    void ScrollContents(const QPoint& offset);
    void Scale(double zoom, const QPoint& offset);

    // A copy of the last pass result; null before the first pass.
    QSharedPointer<QPixmap> GetScreen() const;
    // 2 when the application's device pixel ratio was above 1 at
    // construction, else 1.
    int GetDeviceFactor() const { return m_factor; }
    bool IsBusy() const { return m_busy; }
    int PendingCount() const { return m_pending.size(); }

signals:
    void ScreenComplete();

protected:
    explicit KTRenderScreen(const char* kind);

    void Queue(KTRenderTask* task);
    void Process();
    // Waits for the running pass, if any.
    void WaitForPass();
    // Drops the tasks not yet handed to a pass.
    void DropPending();
    // The pass, on a pool thread; the tasks are deleted after it.
    virtual QSharedPointer<QPixmap> Render(const QList<KTRenderTask*>& batch) = 0;

    // Multiplies a logical size by the factor, halves rounded upward.
    QSize DeviceSize(const QSize& logical) const;

private slots:
    void OnScreenReady(int index);
    void OnProcessingFinished();

private:
    const char* m_kind;
    int m_factor = 1;
    bool m_busy = false;
    QList<KTRenderTask*> m_pending;
    QFutureWatcher<QSharedPointer<QPixmap>>* m_watcher = nullptr;
    QSharedPointer<QPixmap> m_result;
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_passesDone{0};
};
