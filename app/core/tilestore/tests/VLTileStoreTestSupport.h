#pragma once

// Helpers of the tile store tests: page files of a folder (those still named
// there, and those this process holds, named or not), and (shared with other
// tests) a file size limit that makes reserving a page file fail as on a
// full disk.

#include <QDir>
#include <QStringList>

#include <VLFileSizeLimit.h>
#include <VLHeldFiles.h>

inline QStringList PageFilesIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("velmora*.page") }, QDir::Files | QDir::Hidden);
}

inline QStringList HeldPageFilesIn(const QString& folder)
{
    return VLTest::HeldFilesIn(folder, QStringLiteral("velmora*.page"));
}
