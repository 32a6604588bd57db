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
#include "KTViewport.h"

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
    // What that result was made for and what it changed against the
    // result before it.
    const KTViewport::ScreenChange& GetChange() const { return m_change; }
    // 2 when the application's device pixel ratio was above 1 at
    // construction, else 1.
    int GetDeviceFactor() const { return m_factor; }
    // Which pixels of that result may be other than transparent (device
    // pixels from its top-left corner), for screens drawn over another;
    // false when the pass did not say (anything may be drawn).
    bool GetCovered(QRegion* region) const;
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

    // Screens that say which pixels a pass wrote (device pixels of the
    // result, from its top-left corner) return true and mark them during
    // Render; for the others every result counts as changed throughout.
    virtual bool TracksChanges() const { return false; }
    void MarkChanged(const QRect& rect);
    void MarkAllChanged();
    // During Render: the result covers no pixel outside `region`.
    void SetCovered(const QRegion& region);

private slots:
    void OnScreenReady(int index);
    void OnProcessingFinished();

private:
    struct Pass
    {
        QSharedPointer<QPixmap> screen;
        QRegion changed;
        bool whole = true;
        QRegion covered;
        bool coveredKnown = false;
    };

    const char* m_kind;
    int m_factor = 1;
    bool m_busy = false;
    QList<KTRenderTask*> m_pending;
    QFutureWatcher<Pass>* m_watcher = nullptr;
    QSharedPointer<QPixmap> m_result;
    KTViewport::ScreenChange m_change;
    QRegion m_covered;
    bool m_coveredKnown = false;
    // Interface thread: the offset and zoom asked last, and those the
    // running pass was started with.
    QPoint m_askedOffset;
    double m_askedZoom = 1.0;
    QPoint m_passOffset;
    double m_passZoom = 1.0;
    // Set when a pass failed: what it left behind was never published, so
    // the next result is no change of the last.
    bool m_chainBroken = false;
    // The running pass's marks (its thread only).
    QRegion m_passChanged;
    bool m_passWhole = true;
    QRegion m_passCovered;
    bool m_passCoveredKnown = false;
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_passesDone{0};
};
