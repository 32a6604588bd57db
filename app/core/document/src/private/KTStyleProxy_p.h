#pragma once

#include "KTStyleProxy.h"

#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QReadWriteLock>
#include <QWaitCondition>

class QThread;
class VLAdjustment;
class VLAdjustmentJob;

class KTStyleProxy::Private
{
public:
    struct Entry
    {
        VLAdjustment* adjustment = nullptr;
        QString session;
        QByteArray data;
        bool enabled = true;
        bool attached = false;
        bool filter = false;
    };
    using EffectList = QList<QPair<VLAdjustment*, QString>>;

    explicit Private(KTStyleProxy* owner)
        : owner(owner)
    {
    }

    // One styling call while it lives: it takes the enabled effects under
    // the guard and counts as running until it goes, on every path out (an
    // effect that throws included), so removing rows and closing the
    // document never wait for a call that has ended.
    class Call
    {
    public:
        explicit Call(Private& owner)
            : m_owner(owner)
            , effects(owner.Enter())
        {
        }
        ~Call() { m_owner.Leave(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        Private& m_owner;

    public:
        const EffectList effects;
    };

    // A job of a styling call, registered for cancellation while it runs on
    // this thread; unregistered and given back to its adjustment on every
    // path out.
    class RunningJob
    {
    public:
        RunningJob(Private& owner, VLAdjustment* adjustment, VLAdjustmentJob* job);
        ~RunningJob();
        RunningJob(const RunningJob&) = delete;
        RunningJob& operator=(const RunningJob&) = delete;

    private:
        Private& m_owner;
        VLAdjustment* m_adjustment;
        VLAdjustmentJob* m_job;
    };

    // Cancels the running synchronous calls and waits until none runs. The
    // caller holds the guard and keeps it while it releases sessions, so no
    // new call takes them meanwhile.
    void CancelAndWait();
    void RecomputeFilter();
    bool ReleaseEntrySession(Entry& entry, bool detach);

    KTStyleProxy* owner;
    QList<Entry*> effects;
    QSharedPointer<QImage> pendingImage;
    QSize pendingSize;
    QFutureWatcher<QSharedPointer<QImage>> watcher;
    bool busy = false;
    QString styleName;
    QString styleUID;
    void* attachedImage = nullptr;
    int attachedKind = 0;
    QReadWriteLock jobLock;
    QMap<QThread*, VLAdjustmentJob*> jobs;
    int progressMinimum = 0;
    int progressMaximum = 0;
    int jobNumber = 0;
    bool filter = false;

    // Guards the effect list against the threads that style with it, and
    // counts the styling calls that run (through Call).
    EffectList Enter();
    void Leave();
    QMutex guard;
    QWaitCondition idle;
    int running = 0;
};
