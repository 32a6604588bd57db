/*
 * Formats messages for Qt's log and turns a failed assertion into a logged warning followed by a
 * VLAssertError with the same text. Source paths are cut to their last component first.
 */
#include "VLDiagnostics.h"

#include <QDebug>

#include <cstring>

namespace VLDiagnostics {

const char* BaseName(const char* path)
{
    if (!path)
        return "";
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    // The later separator wins, so a mixed path such as "a\b/c.cpp" still gives "c.cpp".
    const char* cut = slash > back ? slash : back;
    return cut ? cut + 1 : path;
}

void Log(const char* file, int line, const QString& text)
{
    qDebug().noquote() << QString::asprintf("[%s:%d] %s", BaseName(file), line, qUtf8Printable(text));
}

void Information(const QString& text)
{
    qInfo().noquote() << QString::asprintf("[Information] %s", qUtf8Printable(text));
}

std::string AssertMessage(const char* file, int line)
{
    const QString message = QString::asprintf("[%s:%d] Assert failed", BaseName(file), line);
    // Logged before the throw, so a trace remains even if the exception is swallowed.
    qWarning().noquote() << message;
    return message.toStdString();
}

void AssertFailed(const char* file, int line)
{
    throw VLAssertError(AssertMessage(file, line));
}

} // namespace VLDiagnostics
