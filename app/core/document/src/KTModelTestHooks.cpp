/*
 * Lets callbacks be installed that run when a batch or job starts or an edit is retried, and holds
 * an adjustable interval. The callbacks share one mutex, while the interval is an atomic.
 */
#include "KTModelTestHooks.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

QMutex& HookMutex()
{
    // A function-local static is built on first use, so hooks can be set during static
    // initialisation.
    static QMutex mutex;
    return mutex;
}
KTModelTestHooks::BatchHook& Batch()
{
    static KTModelTestHooks::BatchHook hook;
    return hook;
}
KTModelTestHooks::JobHook& Job()
{
    static KTModelTestHooks::JobHook hook;
    return hook;
}

KTModelTestHooks::RetryHook& Retry()
{
    static KTModelTestHooks::RetryHook hook;
    return hook;
}

std::atomic<int> antsInterval{0};

} // namespace

void KTModelTestHooks::SetBatchHook(BatchHook hook)
{
    QMutexLocker locker(&HookMutex());
    Batch() = std::move(hook);
}

void KTModelTestHooks::SetJobHook(JobHook hook)
{
    QMutexLocker locker(&HookMutex());
    Job() = std::move(hook);
}

void KTModelTestHooks::BatchStarted(const QString& kind, int count)
{
    // The hook is copied under the mutex and called after its release, so it may itself set hooks
    // without deadlock.
    BatchHook hook;
    {
        QMutexLocker locker(&HookMutex());
        hook = Batch();
    }
    if (hook)
        hook(kind, count);
}

void KTModelTestHooks::JobStarted(const QString& kind, const QString& key)
{
    JobHook hook;
    {
        QMutexLocker locker(&HookMutex());
        hook = Job();
    }
    if (hook)
        hook(kind, key);
}

void KTModelTestHooks::SetRetryHook(RetryHook hook)
{
    QMutexLocker locker(&HookMutex());
    Retry() = std::move(hook);
}

void KTModelTestHooks::EditRetried()
{
    RetryHook hook;
    {
        QMutexLocker locker(&HookMutex());
        hook = Retry();
    }
    if (hook)
        hook();
}

void KTModelTestHooks::SetAntsInterval(int milliseconds)
{
    antsInterval = milliseconds;
}

int KTModelTestHooks::AntsInterval()
{
    // Zero, the initial value, and negative settings give 200.
    const int interval = antsInterval;
    return interval > 0 ? interval : 200;
}
