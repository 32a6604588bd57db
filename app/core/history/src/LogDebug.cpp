/*
 * Forwards messages and caught exceptions to VLDiagnostics with the caller's source file and line;
 * the text from what() is decoded with the local 8-bit encoding.
 */
#include "LogDebug.h"

#include <VLDiagnostics.h>

void LogDebug(QString message, const char* sourceFile, int line)
{
    VLDiagnostics::Log(sourceFile, line, message);
}

void LogUnexpectedException(const std::exception& error, const char* sourceFile, int line)
{
    VLDiagnostics::Log(sourceFile, line, QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
}

void LogUnexpectedUnknownException(const char* sourceFile, int line)
{
    VLDiagnostics::Log(sourceFile, line, QStringLiteral("Unexpected unknown exception"));
}
