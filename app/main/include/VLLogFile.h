#pragma once

// The program's log: every diagnostic of the process goes through Qt's
// message log, and from OpenLogFile on into one file per run,
// "<user data>/log/dd-MM-yyyy_hh-mm-ss.txt" (the previous run's log is
// deleted), readable and writable by its owner only. A line is the message text alone, UTF-8, flushed at once; a text
// equal to the one written just before is dropped. A line that would take
// the file past 64 MiB empties it first, and the log starts again with a
// line that says so: the latest lines are the ones kept. The log lock makes the
// repeat check and the write one step, so lines from several threads never
// interleave.

#include <QString>
#include <QtGlobal>

// Opens the log file (once per process) and installs FileMessageHandler;
// false, with Qt's default handler left in place, when the file cannot be
// opened.
bool OpenLogFile();

void FileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
// After the application object is gone: "Debug: ", "Warning: " to standard
// output, "Critical: ", "Fatal: " to standard error (a fatal message then
// aborts); information lines are dropped; repeats are dropped too.
void ConsoleMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
void RestoreConsoleLogging();

// The log file's name; empty before OpenLogFile.
QString GetLogFileName();

// The log for a report: a header, the log in chunks of at most 5,242,880
// characters, each compressed (qCompress, level 9) and written in lower-case
// hexadecimal, and a footer with the version and build; lineBreak separates
// the pieces and is inserted unchanged. Empty when there is no log to read.
QString GetLogReport(const QString& lineBreak);
