#pragma once

// The async-signal-safe half of the crash handling: a fixed text buffer, the
// date form of the report's name, and the steps of a fault handler. Only
// calls that are safe in a signal handler are made here (open, write,
// unlink, getdents, _Fork, execve, ...); everything they need is prepared
// beforehand by Prepare, outside any handler.

#include <QString>

#include <csignal>
#include <cstddef>
#include <ctime>

namespace VLCrashReport {

// A text built in place, cut at its capacity.
struct Text
{
    char data[1024];
    std::size_t size = 0;

    void Add(const char* text);
    void Add(const char* text, std::size_t n);
    void AddDecimal(unsigned long long value);
    void AddHex(unsigned long long value);
    const char* CString();
};

// "dd-MM-yyyy_hh-mm-ss" of a time given in seconds since the epoch plus the
// local offset from UTC in seconds.
void AddDateForm(Text& text, long long seconds, long offset);

// Prepares the folder of reports (created when missing; else the user data
// folder), the restart command and the local time offset.
void Prepare(const QString& userDataFolder, const QString& restartProgram, const QString& restartText);
bool IsPrepared();

// Writes one prepared line and a line feed to the log file, under the log
// lock when it is free.
void WriteLogLine(const char* line);

// Deletes every "*.dmp" of the report folder and writes a new report;
// answers whether it was written, with its path in name.
bool WriteReport(int signal, const siginfo_t* info, Text& name);

// Starts the restart command in a new session, not waited for.
void StartRestart();

// For tests: a step WriteReport runs once the report's first lines are
// written, where a fault is a fault during the handling of another.
void SetReportStepForTesting(void (*step)());

} // namespace VLCrashReport
