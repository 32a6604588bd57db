#pragma once

// The log lines of the transform and move engines: an exception caught on
// its way out of a task or worker is written as "[file:line] Unexpected
// exception <text>" or "[file:line] Unexpected unknown exception" under the
// source that caught it, then passed on.

#include <VLDiagnostics.h>

#include <QString>

#include <exception>

inline void VLLogUnexpected(const char* file, int line, const std::exception& error)
{
    VLDiagnostics::Log(file, line, QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
}

inline void VLLogUnexpectedUnknown(const char* file, int line)
{
    VLDiagnostics::Log(file, line, QStringLiteral("Unexpected unknown exception"));
}

// Runs work; an escaping exception is logged at the caller's place and
// passed on.
#define VL_LOG_AND_RETHROW(...)                          \
    do {                                                 \
        try {                                            \
            __VA_ARGS__;                                 \
        } catch (const std::exception& vlError) {        \
            VLLogUnexpected(__FILE__, __LINE__, vlError); \
            throw;                                       \
        } catch (...) {                                  \
            VLLogUnexpectedUnknown(__FILE__, __LINE__);  \
            throw;                                       \
        }                                                \
    } while (false)
