/*
 * Lets a test replace what the shell takes from its surroundings: free space, process names, the
 * time, the start step and the main window. Each setter stores a function in one shared set of
 * hooks, and the matching query calls it if there is one. Without a hook, the first three ask the
 * system, while the last two report that nothing was supplied.
 */
#include "KTShellTesting.h"

#include "HeartbeatWorker.h"
#include "VLCommonInfo.h"

namespace {

struct Hooks
{
    KTShellTesting::FreeSpace freeSpace;
    KTShellTesting::ProcessList processList;
    KTShellTesting::Clock clock;
    KTShellTesting::Step startStep;
    KTShellTesting::TopLevelFactory topLevel;
};

// A local static is built on first use, so a hook can be set even during static initialisation.
Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

} // namespace

void KTShellTesting::SetFreeSpace(FreeSpace provider)
{
    TheHooks().freeSpace = std::move(provider);
}

quint64 KTShellTesting::AvailableBytes(const QString& folder)
{
    if (TheHooks().freeSpace)
        return TheHooks().freeSpace(folder);
    // The space of the folder itself, not of the folder that holds it.
    return VLCommonInfo::getAvailableSpace(folder + QStringLiteral("/."));
}

void KTShellTesting::SetProcessList(ProcessList provider)
{
    TheHooks().processList = std::move(provider);
}

QStringList KTShellTesting::ProcessNames()
{
    if (TheHooks().processList)
        return TheHooks().processList();
    return UserProcessNames();
}

void KTShellTesting::SetClock(Clock clock)
{
    TheHooks().clock = std::move(clock);
}

QDateTime KTShellTesting::Now()
{
    if (TheHooks().clock)
        return TheHooks().clock();
    return QDateTime::currentDateTime();
}

void KTShellTesting::SetStartStep(Step step)
{
    TheHooks().startStep = std::move(step);
}

// False tells the caller that no step was set and none was run.
bool KTShellTesting::RunStartStep()
{
    if (!TheHooks().startStep)
        return false;
    TheHooks().startStep();
    return true;
}

void KTShellTesting::SetTopLevelWindowFactory(TopLevelFactory factory)
{
    TheHooks().topLevel = std::move(factory);
}

KTMainWindow* KTShellTesting::MakeTopLevelWindow()
{
    return TheHooks().topLevel ? TheHooks().topLevel() : nullptr;
}

void KTShellTesting::Reset()
{
    // Assigning a fresh set empties every hook at once, so none leaks into the next test.
    TheHooks() = Hooks();
}
