#pragma once

// The kernel may not link the utilities library, so it keeps its own equally
// small diagnostics helper: the same "[file:line] text" line in the Qt log.

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace KTKernelLog {

inline const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    const char* last = slash > back ? slash : back;
    return last ? last + 1 : path;
}

} // namespace KTKernelLog

#define KT_KERNEL_LOG(text)                                                          \
    qWarning("[%s:%d] %s", KTKernelLog::BaseName(__FILE__), __LINE__,                \
             qUtf8Printable(QString(text)))
