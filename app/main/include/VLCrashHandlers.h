#pragma once

// What the program does when it goes down unexpectedly.
//
// - Fault signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE) run on an alternate stack
//   and reset themselves: the handler logs its line, writes a crash report
//   "<user data>/dumps/dd-MM-yyyy_hh-mm-ss.dmp" (signal, address, thread,
//   backtrace, memory map; the only report left), and re-raises the signal
//   with its default action. Before all that it starts the program again
//   with "-w" and "Unexpected unknown exception.", so the user is told even
//   when the report's writing faults: these signals are blocked while a
//   handler runs, and a second fault (an abort too, which unblocks its
//   signal) ends the process at once with its default action. Everything a
//   handler needs is prepared when the handlers are installed; the handler
//   itself makes async-signal-safe calls only and takes the log lock only if
//   it is free.
// - SIGABRT ("Unexpected abort") is handled as the fault signals are:
//   restart, log line, report, default action.
// - SIGINT and SIGTERM reach the event loop through a pipe: there the line is
//   logged, the usage event "app_crash" sent, the program's quit action run
//   (the main window writes the backups of its changed documents, kept for
//   the next start to offer as after a crash, and closes them without a
//   question: nobody may be there to answer one), the windows closed and the
//   loop ended. A window that stays (a modal dialog up when the signal came)
//   is closed once the nested loops have returned, and the loop ends even
//   when something still refuses. A second signal ends the process at once
//   with its default action, whether or not the first was taken, and so does
//   the first when the event loop has not taken it within 5 s (the GUI
//   thread held where nothing returns to the loop): a thread of its own waits
//   for that, never the handler.
// - The terminate handler logs and aborts; TerminateWithMessage, in force
//   before the full set, starts the program again with "-w" first.
// - A pure virtual call logs and aborts.
//
// The crash lock serialises the handlers; a handler may take the log lock
// while it holds the crash lock, never the other way round. A handler waits
// at most 5 s for the crash lock and then goes on without it, so a holder
// stuck behind a lock of the crashed thread cannot turn a crash into a hang.

#include <QString>

#include <functional>

void InstallCrashHandlers();
void InstallExceptionHandlers();
void InstallTerminateHandlers();

// The program's step when a termination signal is taken, on the GUI thread,
// before the windows close; empty: the windows are just closed.
void SetQuitSignalAction(std::function<void()> action);

// The terminate handler main installs before the single-instance check.
[[noreturn]] void TerminateWithMessage();

// For tests: the calling thread takes the crash lock and keeps it, as a
// handler stuck behind a lock of the crashed process would.
void HoldCrashLockForTesting();

// Writes a crash report now (without a signal: the current thread's
// backtrace and the memory map) and answers its file name, or empty.
QString WriteMiniDump(const void* pointers);
