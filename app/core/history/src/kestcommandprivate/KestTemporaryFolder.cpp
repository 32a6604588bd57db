#include "KestTemporaryFolder.h"

#include <VLDiagnostics.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral(".lock");

// The folders this process made, by the temporary folder they lie in, with
// the undo stacks that write there. The worker threads of several undo
// stacks ask at once.
class FolderRegistry
{
public:
    ~FolderRegistry()
    {
        // A folder that holds nothing but its lock goes; one that still
        // holds undo data keeps its lock file, which the next start finds
        // free, and is removed then.
        for (const Folder& folder : qAsConst(m_folders))
            RemoveIfEmpty(folder);
        for (int lock : qAsConst(m_oldLocks))
            ::close(lock);
    }

    QString Get(const QString& temporaryFolder, bool make)
    {
        const QString key = Key(temporaryFolder);
        QMutexLocker locker(&m_mutex);
        const auto known = m_folders.constFind(key);
        if (known != m_folders.constEnd() && !known->path.isEmpty() && IsPrivate(known->path))
            return known->path;
        if (!make)
            return QString();
        QByteArray pattern = QFile::encodeName(key + QStringLiteral("/velmora-undo-XXXXXX"));
        if (!::mkdtemp(pattern.data())) {
            VL_LOG(QStringLiteral("Can't create the undo folder in %1: %2")
                       .arg(key, QString::fromLocal8Bit(std::strerror(errno))));
            return QString();
        }
        Folder& folder = m_folders[key];
        // A folder made again (a cleaner took the last one) keeps the lock
        // of the one it replaces until the process ends: nothing else may
        // take that name's lock while this process may still write there.
        if (folder.lock >= 0)
            m_oldLocks.append(folder.lock);
        folder.path = QFile::decodeName(pattern);
        folder.lock = -1;
        // Held while the folder lives: a later start after a crash sees the
        // lock free and removes what the folder kept.
        const int lock = ::open((pattern + '/' + QFile::encodeName(kLockName)).constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0)
            folder.lock = lock;
        else if (lock >= 0)
            ::close(lock);
        return folder.path;
    }

    void Acquire(const QString& temporaryFolder)
    {
        const QString key = Key(temporaryFolder);
        QMutexLocker locker(&m_mutex);
        ++m_folders[key].users;
    }

    void Release(const QString& temporaryFolder)
    {
        const QString key = Key(temporaryFolder);
        QMutexLocker locker(&m_mutex);
        const auto found = m_folders.find(key);
        if (found == m_folders.end() || --found->users > 0)
            return;
        // The last stack writing there went, and its files with it: the
        // folder goes now rather than at exit, which a process ended at
        // once (or one that runs long after closing its documents) never
        // reaches. Undo data some other writer left keeps it.
        if (RemoveIfEmpty(*found))
            m_folders.erase(found);
    }

    // Read with the system's calls: this runs as the process ends.
    static bool OnlyLockLeft(const QByteArray& folder)
    {
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            return false;
        const QByteArray lock = QFile::encodeName(kLockName);
        bool onlyLock = true;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && lock != name)
                onlyLock = false;
        }
        ::closedir(dir);
        return onlyLock;
    }

    // A real folder (no link) of this user that no one else may enter.
    static bool IsPrivate(const QString& folder)
    {
        struct stat info;
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
            return false;
        return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    }

private:
    struct Folder
    {
        QString path; // empty until a write asks for it
        int lock = -1;
        int users = 0;
    };

    static QString Key(const QString& temporaryFolder)
    {
        return QDir::cleanPath(QDir(temporaryFolder).absolutePath());
    }

    // Removes the folder and closes its lock when it holds nothing but the
    // lock; false when undo data stays in it.
    static bool RemoveIfEmpty(const Folder& folder)
    {
        if (!folder.path.isEmpty()) {
            const QByteArray native = QFile::encodeName(folder.path);
            if (!OnlyLockLeft(native))
                return false;
            ::unlink((native + '/' + QFile::encodeName(kLockName)).constData());
            ::rmdir(native.constData());
        }
        if (folder.lock >= 0)
            ::close(folder.lock);
        return true;
    }

    QMutex m_mutex;
    QHash<QString, Folder> m_folders;
    QList<int> m_oldLocks;
};

FolderRegistry& Registry()
{
    static FolderRegistry registry;
    return registry;
}

} // namespace

namespace KestTemporaryFolder {

QString PrivateFolder(const QString& temporaryFolder)
{
    return Registry().Get(temporaryFolder, true);
}

QString ExistingPrivateFolder(const QString& temporaryFolder)
{
    return Registry().Get(temporaryFolder, false);
}

void AcquireFolder(const QString& temporaryFolder)
{
    Registry().Acquire(temporaryFolder);
}

void ReleaseFolder(const QString& temporaryFolder)
{
    Registry().Release(temporaryFolder);
}

int RemoveStaleFolders(const QString& temporaryFolder)
{
    if (temporaryFolder.isEmpty())
        return 0;
    const QDir dir(temporaryFolder);
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral("velmora-undo-*")},
                                            QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString folder = dir.absoluteFilePath(name);
        if (!FolderRegistry::IsPrivate(folder))
            continue;
        // Only a folder whose lock no process holds; one without a lock is
        // left alone (it may be in the making).
        const QByteArray lockPath = QFile::encodeName(folder + QLatin1Char('/') + kLockName);
        const int lock = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (lock < 0)
            continue;
        struct stat info;
        if (::fstat(lock, &info) == 0 && S_ISREG(info.st_mode) && ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            QDir stale(folder);
            for (const QString& file : stale.entryList(QDir::Files | QDir::Hidden | QDir::System))
                stale.remove(file);
            ++removed;
            ::rmdir(QFile::encodeName(folder).constData());
        }
        ::close(lock);
    }
    if (removed > 0)
        VL_LOG(QStringLiteral("Removed the undo data of %1 earlier session(s)").arg(removed));
    return removed;
}

} // namespace KestTemporaryFolder
