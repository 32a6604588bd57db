#pragma once

// The image library links no other library of the program, so it writes its
// diagnostics through this small helper in the same "[file:line] text" form.

#include <QString>

namespace VLColorLog {
void Write(const char* file, int line, const QString& text);
}

#define VL_COLOR_LOG(text) ::VLColorLog::Write(__FILE__, __LINE__, (text))
