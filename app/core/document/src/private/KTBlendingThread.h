#pragma once

// The blending thread of a document: an event-driven worker living in its
// own thread turns the document's requests into composition and stylization
// passes on the global thread pool, at most one of each at a time. Rectangles
// that arrive while a composition runs merge into one pending rectangle;
// every composition is followed by a stylization of the whole canvas. A
// failure inside a pass stops the thread and is reported by Exception(QString);
// the document then replaces the thread.

#include "IBlendingThread.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QThread>

#include <atomic>
#include <mutex>

class KTBlendingClient;
class KTBlendingThreadOperation;

// A rectangle to compose (empty: the whole canvas).
class RectEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 2);
    explicit RectEvent(const QRect& rect)
        : QEvent(EventType)
        , m_rect(rect)
    {
    }
    QRect GetRect() const { return m_rect; }

private:
    QRect m_rect;
};

// A request to restyle the whole canvas.
class UpdateStyleEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 3);
    explicit UpdateStyleEvent(const QRect& rect)
        : QEvent(EventType)
        , m_rect(rect)
    {
    }
    QRect GetRect() const { return m_rect; }

private:
    QRect m_rect;
};

class KTBlendingThread : public QThread, public IBlendingThread
{
    Q_OBJECT

public:
    // The worker living in the thread.
    using Operation = KTBlendingThreadOperation;

    // The document passes itself for both; it must implement
    // KTBlendingClient for passes to run. Starts the thread.
    explicit KTBlendingThread(QObject* document, QObject* parent = nullptr);
    // Stops the thread and waits for it (and for its running passes).
    ~KTBlendingThread() override;

    void PostBlendRect(const QRect& rect) override;
    void SetSuspended(bool suspend, bool force) override;
    void ResetBusyFlags() override;
    // Emits BlockStylizationUpdate(block).
    void BlockStylization(bool block) override;
    void PostStyleUpdate(const QRect& rect);

    // The messages of the worker's failure codes 0 to 5.
    static QString ExceptionMessage(int code);

    // The most recent rectangles the document asked for while not suspended
    // (at most PostedLogSize, oldest first; also those that reached a
    // stopped thread), for its tests and diagnostics.
    static constexpr int PostedLogSize = 256;
    QList<QRect> GetPostedRects() const;
    void ClearPostedRects();
    bool IsSuspended() const { return m_suspended.load(); }

public slots:
    void OnException(int eCode);

signals:
    void Exception(QString str);
    void InBlending(bool busy);
    void Stylizing(bool busy);
    void StylizingProgressRangeChanged(int minimum, int maximum);
    void StylizingProgressChanged(int value);
    void BlockStylizationUpdate(bool block);
    void ChangeStyleState(bool enable);

private:
    // Requests come from any thread (the opacity proxy's among them) while a
    // failure stops the worker on this object's thread: the worker pointer is
    // read and cleared under this lock, so nothing is posted to a worker
    // that its finished thread has already deleted.
    mutable std::mutex m_workerMutex;
    Operation* m_worker = nullptr;
    mutable QMutex m_logMutex;
    QList<QRect> m_posted;
    // The holds of each kind, counted apart so that the two nest
    // independently; rectangles are dropped while either count is above
    // zero. Set on the GUI thread, the state read by requests from any
    // thread.
    std::mutex m_holdMutex;
    int m_plainHolds = 0;
    int m_forcedHolds = 0;
    std::atomic<bool> m_suspended{false};
};

class KTBlendingThreadOperation : public QObject
{
    Q_OBJECT

public:
    explicit KTBlendingThreadOperation(QObject* document, QObject* parent = nullptr);
    ~KTBlendingThreadOperation() override;

    void ScheduleComposition(const QRect& rect);
    void ScheduleStylization(const QRect& rect);
    QRect RunComposition(QRect rect);
    QRect RunStylization(QRect rect);

protected:
    void customEvent(QEvent* event) override;

public slots:
    void OnBlockStylization(bool block);
    void OnEnableStyle(bool enable);
    void OnStylizationFinished();
    void OnStylizationReady(int index);
    void OnComposingReady(int index);
    void OnComposingFinished();

signals:
    void Exception(int eCode);
    void InBlending(bool busy);
    void Stylizing(bool busy);
    void StylizingProgressRangeChanged(int minimum, int maximum);
    void StylizingProgressChanged(int value);
    void StylizationBlockProcessed(bool blocked);
    void CompositionChanged(QRect rect);
    void StyledCompositionChanged(QRect rect);
    void StyleEnabled(bool enabled);

private:
    QRect WholeCanvas() const;
    // Runs f, turning what it throws into Exception(code); false then. Only
    // the first failure is reported: the worker is stopping from then on.
    template <class F>
    bool Guarded(F&& f);

    QObject* m_document;
    KTBlendingClient* m_client;
    QFutureWatcher<QRect>* m_compositionWatcher;
    QFutureWatcher<QRect>* m_stylizationWatcher;
    bool m_stylizing = false;
    QRect m_pendingStyleRect;
    bool m_stylizationBlocked = false;
    bool m_stylizationDue = false;
    QRect m_pendingCompositionRect;
    bool m_composing = false;
    bool m_compositionDue = false;
    // Set by the first failure, on the blending thread or a pool thread.
    // From then on every request is dropped, so nothing runs (and fails
    // again) before the thread object stops the thread.
    std::atomic<bool> m_failed{false};
};
