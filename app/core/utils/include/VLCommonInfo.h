#pragma once

// Process-wide facts about the running program and the machine.

#include "VLAppInfo.h"
#include "VLMemInfo.h"
#include "VLOSInfo.h"

#include <QString>

class VLCommonInfo
{
public:
    VLCommonInfo() = delete;

    static const VLAppInfo& getAppInfo();
    // The version, followed by " (suffix)" when the suffix is not empty.
    static QString getAppVersionStr();

    // 0 in the main program, 1 in the batch program, -1 in any other.
    static int getApplicationType();
    static bool isVelmoraApplication();
    static bool isBatchApplication();

    // Space of the file system that holds the path's folder (for a file,
    // its folder); 0 when the query fails.
    static quint64 getAvailableSpace(const QString& path);
    static quint64 getFreeSpace(const QString& path);
    static quint64 getTotalSpace(const QString& path);
    // Any of the out pointers may be null. False when the query failed.
    static bool getDiskSpaceInfo(const QString& path, quint64* available, quint64* total, quint64* free);

    // "1023 b", "1 Kb", ... "15 Eb": whole units, no rounding.
    static QString getSizeStr(quint64 bytes);

    // Asks the system anew on every call. On failure valid is false and the
    // numbers keep their previous values. The record is the calling thread's
    // own: several threads may ask at once.
    static const VLMemInfo& getMemoryInfo();
    // Determined on first use and kept for the life of the process.
    static const VLOSInfo& getOSInfo();

    static QString getMenuAlignmentObjectName();

    // False in the batch program; otherwise whether the processor has AVX2.
    static bool isAVX2();

    // The application type of an executable file name (pure; for the type
    // of the running program use getApplicationType).
    static int ApplicationTypeOf(const QString& executablePath);
};
