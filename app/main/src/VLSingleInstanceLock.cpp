/*
 * Lets one process at a time hold a named lock file, by means of flock. The lock lasts as long as
 * the descriptor kept in m_fd, which the destructor closes.
 */
#include "VLSingleInstanceLock.h"

#include "VLDiagnostics.h"
#include "VLRuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

VLSingleInstanceLock::VLSingleInstanceLock(const QString& key, const QString& folder)
{
    const QString place = folder.isEmpty() ? VLRuntimeFolder::Path() : folder;
    if (!place.isEmpty())
        m_fileName = place + QLatin1Char('/') + key + QStringLiteral(".lock");
}

VLSingleInstanceLock::~VLSingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

VLSingleInstanceLock::State VLSingleInstanceLock::Acquire()
{
    if (m_fd >= 0)
        return Acquired;
    if (m_fileName.isEmpty())
        return Unavailable;
    const QByteArray name = QFile::encodeName(m_fileName);
    // O_CLOEXEC keeps programs started through exec from inheriting the descriptor and with it the
    // lock. O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        VL_LOG(QStringLiteral("The single-instance lock %1 cannot be opened: %2")
                   .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno))));
        return Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may overwrite errno, so it is saved before the descriptor goes.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? HeldByAnother : Unavailable;
    }
    // The holder's process id, for whoever looks at the file.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // The file is emptied only once the lock is held, so a failed attempt leaves the holder's id
    // in place.
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0)
        VL_LOG(QStringLiteral("The single-instance lock %1 holds no process id").arg(m_fileName));
    m_fd = fd;
    return Acquired;
}

QString VLSingleInstanceLock::FileName() const
{
    return m_fileName;
}
