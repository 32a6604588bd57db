#pragma once

// The history library's error report. Failures inside commands go only to
// the debug log, never to the user, as "[file:line] message" through the
// program's one diagnostics helper; the macros fill in the calling source
// file and line.

#include <QString>

#include <exception>

void LogDebug(QString message, const char* sourceFile, int line);

// "Unexpected exception <text>" and "Unexpected unknown exception", the lines
// of exceptions caught inside the history and its commands.
void LogUnexpectedException(const std::exception& error, const char* sourceFile, int line);
void LogUnexpectedUnknownException(const char* sourceFile, int line);

#define KEST_LOG_DEBUG(message) ::LogDebug((message), __FILE__, __LINE__)
#define KEST_LOG_EXCEPTION(error) ::LogUnexpectedException((error), __FILE__, __LINE__)
#define KEST_LOG_UNKNOWN_EXCEPTION() ::LogUnexpectedUnknownException(__FILE__, __LINE__)
