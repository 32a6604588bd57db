#pragma once

// The files this process holds open, found through /proc/self/fd: a file
// whose name was removed while it stayed open (a page file once mapped) is
// still found there under the name it was made with.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VLTest {

struct HeldFile
{
    QString path;       // the name it was made under, canonical folder
    QString descriptor; // "/proc/self/fd/N", which stat() and open() follow
};

inline QList<HeldFile> HeldFiles()
{
    QList<HeldFile> files;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return files;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || QByteArray(entry->d_name).toInt() == own)
            continue;
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof(target) - 1);
        if (length <= 0 || target[0] != '/')
            continue;
        QString path = QFile::decodeName(QByteArray(target, int(length)));
        const QString removed = QStringLiteral(" (deleted)");
        if (path.endsWith(removed))
            path.chop(removed.size());
        files.append({path, QFile::decodeName(link)});
    }
    ::closedir(dir);
    return files;
}

// The descriptor path of the open file made under `path` (named or not);
// empty when this process holds no such file.
inline QString HeldFileDescriptor(const QString& path)
{
    const QFileInfo info(path);
    const QString wanted = QDir(info.absolutePath()).canonicalPath() + QLatin1Char('/') + info.fileName();
    for (const HeldFile& file : HeldFiles()) {
        if (file.path == wanted)
            return file.descriptor;
    }
    return QString();
}

// The names of the open files of `folder` that match `pattern`, sorted, one
// per descriptor, whether or not their names are still in the folder.
inline QStringList HeldFilesIn(const QString& folder, const QString& pattern = QStringLiteral("*"))
{
    const QString canonical = QDir(folder).canonicalPath();
    const QRegExp match(pattern, Qt::CaseSensitive, QRegExp::Wildcard);
    QStringList names;
    for (const HeldFile& file : HeldFiles()) {
        const QFileInfo info(file.path);
        if (info.absolutePath() == canonical && match.exactMatch(info.fileName()))
            names << info.fileName();
    }
    names.sort();
    return names;
}

// The mode bits and size of an open file through its descriptor path.
inline bool StatHeldFile(const QString& path, struct stat* info)
{
    const QString descriptor = HeldFileDescriptor(path);
    return !descriptor.isEmpty() && ::stat(QFile::encodeName(descriptor).constData(), info) == 0;
}

} // namespace VLTest
