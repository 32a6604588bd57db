/*
 * Writes one debug line as "[name:line] text", keeping what follows the path's last slash; a null
 * path gives an empty name.
 */
#include "VLColorLog.h"

#include <QDebug>

#include <cstring>

namespace VLColorLog {

void Write(const char* file, int line, const QString& text)
{
    const char* name = file ? std::strrchr(file, '/') : nullptr;
    name = name ? name + 1 : (file ? file : "");
    qDebug().noquote() << QString::asprintf("[%s:%d] %s", name, line, qUtf8Printable(text));
}

} // namespace VLColorLog
