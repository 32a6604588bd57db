#pragma once

// The texture pattern files of a folder in the order the editor numbers
// them: a stored pattern index is a position in this list, so the editor's
// preview and the batch program must list a folder alike.

#include <QDir>
#include <QFileInfo>
#include <QStringList>

inline QStringList VLListPatternFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({ QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp") });
    QStringList files;
    if (!dir.exists())
        return files;
    for (const QFileInfo& entry : dir.entryInfoList())
        files.append(entry.absoluteFilePath());
    return files;
}
