#pragma once

// Helpers of the tile store tests: page files of a folder, and (shared with
// other tests) a file size limit that makes reserving a page file fail as
// on a full disk.

#include <QDir>
#include <QStringList>

#include <VLFileSizeLimit.h>

inline QStringList PageFilesIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("velmora*.page") }, QDir::Files | QDir::Hidden);
}
