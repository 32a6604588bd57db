#include "VLSettingsFileAccess.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VLSettingsFileAccess {

bool OpenForReading(QFile& file, const QString& path, QString* why)
{
    file.close();
    if (why)
        why->clear();
    if (path.isEmpty())
        return false;
    // A FIFO opened for reading would wait for a writer: the open does not
    // block, and what it opened is checked on the descriptor itself, so
    // nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (why)
            *why = error == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        if (why)
            *why = QStringLiteral("it is not a regular file");
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

QString KeptPath(const QString& path)
{
    return path + QStringLiteral(".bad");
}

bool IsRegularFile(const QString& path)
{
    struct stat status;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool KeepAside(const QString& path, const QString& keptPath)
{
    QFile source;
    if (!OpenForReading(source, path, nullptr))
        return false;
    const QString kept = keptPath.isEmpty() ? KeptPath(path) : keptPath;
    QFile::remove(kept);
    QFile target(kept);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    const bool whole = target.write(bytes) == bytes.size() && target.flush();
    target.close();
    if (!whole)
        QFile::remove(kept);
    return whole;
}

} // namespace VLSettingsFileAccess
