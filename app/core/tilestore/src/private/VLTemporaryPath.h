/*
 * Falls back to a minimal KTFileIOManager that keeps just the temporary path when its header
 * cannot be found.
 */
#pragma once
#if __has_include("KTFileIOManager.h")
#include "KTFileIOManager.h"
#else
#include <QDir>
struct KTFileIOManager
{
    static inline QString s_path = QDir::tempPath();
    static QString GetTemporaryPath() { return s_path; }
    static void SetTemporaryPath(const QString& path) { s_path = path; }
};
#endif
