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

    // The enabled effects of a styling call, taken under the guard; the call
    // counts as running until Leave.
    EffectList Enter();
    void Leave();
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
    // counts the styling calls that run.
    QMutex guard;
    QWaitCondition idle;
    int running = 0;
};
