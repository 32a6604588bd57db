#pragma once

// The one place diagnostics are written from. Every message goes to the Qt
// message log as "[file:line] text"; a failed internal assertion logs
// "[file:line] Assert failed" and throws VLAssertError, which aborts the
// operation in progress.

#include <QString>

#include <stdexcept>
#include <string>

class VLAssertError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

namespace VLDiagnostics {

// The file name without its folders, as it appears in log lines.
const char* BaseName(const char* path);

void Log(const char* file, int line, const QString& text);
void Information(const QString& text);
[[noreturn]] void AssertFailed(const char* file, int line);
// Logs a failed assertion and returns its message, for callers that throw
// an error type of their own (derived from VLAssertError) through
// VL_ASSERT_AS.
std::string AssertMessage(const char* file, int line);

} // namespace VLDiagnostics

#define VL_LOG(text) ::VLDiagnostics::Log(__FILE__, __LINE__, (text))
#define VL_INFO(text) ::VLDiagnostics::Information((text))
#define VL_ASSERT(cond)                                                    \
    do {                                                                   \
        if (!(cond))                                                       \
            ::VLDiagnostics::AssertFailed(__FILE__, __LINE__);             \
    } while (false)
#define VL_ASSERT_AS(cond, Error)                                          \
    do {                                                                   \
        if (!(cond))                                                       \
            throw Error(::VLDiagnostics::AssertMessage(__FILE__, __LINE__)); \
    } while (false)
