#pragma once

// The parser's messages about damaged or odd files go to the program's log
// in the form every diagnostic takes, never to standard output.

#include "VLDiagnostics.h"

#include <QString>

#define VL_PSD_LOG(...) ::VLDiagnostics::Log(__FILE__, __LINE__, QString::asprintf(__VA_ARGS__).trimmed())
