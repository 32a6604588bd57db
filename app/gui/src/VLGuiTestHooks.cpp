/*
 * Keeps one process-wide hook behind a mutex and calls it with the kind given to JobStarted().
 */
#include "VLGuiTestHooks.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& HookMutex()
{
    static QMutex mutex;
    return mutex;
}

VLGuiTestHooks::JobHook& Job()
{
    static VLGuiTestHooks::JobHook hook;
    return hook;
}

} // namespace

void VLGuiTestHooks::SetJobHook(JobHook hook)
{
    QMutexLocker locker(&HookMutex());
    Job() = std::move(hook);
}

void VLGuiTestHooks::JobStarted(const QString& kind)
{
    JobHook hook;
    {
        QMutexLocker locker(&HookMutex());
        // The copy is called outside the lock, so a hook may itself call SetJobHook() without
        // deadlocking.
        hook = Job();
    }
    if (hook)
        hook(kind);
}
