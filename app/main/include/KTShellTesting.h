#pragma once

// The testing seam of the shell. Each hook, while set, replaces one outside
// fact the shell asks about; unset (the default), the real one is asked.
// Tests and the probe program set them; the program never does.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class KTMainWindow;

class KTShellTesting
{
public:
    using FreeSpace = std::function<quint64(const QString& folder)>;
    using ProcessList = std::function<QStringList()>;
    using Clock = std::function<QDateTime()>;
    using Step = std::function<void()>;

    // Bytes available to the user on the file system that holds a folder.
    static void SetFreeSpace(FreeSpace provider);
    static quint64 AvailableBytes(const QString& folder);

    // The executable names of this user's processes.
    static void SetProcessList(ProcessList provider);
    static QStringList ProcessNames();

    // The current date and time for the active-time count.
    static void SetClock(Clock clock);
    static QDateTime Now();

    // What the first instance does where the start dialog is shown; unset,
    // the event loop is ended as soon as it runs.
    static void SetStartStep(Step step);
    static bool RunStartStep();

    // The top-level window the start dialog makes (tests record the start
    // sequence through their own); unset, the real one.
    using TopLevelFactory = std::function<KTMainWindow*()>;
    static void SetTopLevelWindowFactory(TopLevelFactory factory);
    static KTMainWindow* MakeTopLevelWindow();

    static void Reset();
};
