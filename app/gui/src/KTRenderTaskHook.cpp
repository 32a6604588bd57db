/*
 * Keeps one process-wide hook and calls it with a widget when TaskStarted runs.
 */
#include "KTRenderTaskHook.h"

#include <mutex>

namespace {

std::mutex g_hookMutex;
KTRenderTaskHook::Hook g_hook;

} // namespace

namespace KTRenderTaskHook {

void Set(const Hook& hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = hook;
}

void TaskStarted(const QWidget* widget)
{
    // Called as a copy outside the lock, so the hook may call Set.
    Hook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(widget);
}

} // namespace KTRenderTaskHook
