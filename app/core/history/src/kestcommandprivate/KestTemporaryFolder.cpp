#include "KestTemporaryFolder.h"

#include <VLDiagnostics.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders this process made, by the temporary folder they lie in. The
// worker threads of several undo stacks ask at once.
class FolderRegistry
{
public:
    ~FolderRegistry()
    {
        for (const QString& folder : qAsConst(m_folders))
            ::rmdir(QFile::encodeName(folder).constData());
    }

    QString Get(const QString& temporaryFolder, bool make)
    {
        const QString key = QDir::cleanPath(QDir(temporaryFolder).absolutePath());
        QMutexLocker locker(&m_mutex);
        const QString known = m_folders.value(key);
        if (!known.isEmpty() && IsPrivate(known))
            return known;
        if (!make)
            return QString();
        QByteArray pattern = QFile::encodeName(key + QStringLiteral("/velmora-undo-XXXXXX"));
        if (!::mkdtemp(pattern.data())) {
            VL_LOG(QStringLiteral("Can't create the undo folder in %1: %2")
                       .arg(key, QString::fromLocal8Bit(std::strerror(errno))));
            return QString();
        }
        const QString folder = QFile::decodeName(pattern);
        m_folders.insert(key, folder);
        return folder;
    }

private:
    // A real folder (no link) of this user that no one else may enter.
    static bool IsPrivate(const QString& folder)
    {
        struct stat info;
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
            return false;
        return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    }

    QMutex m_mutex;
    QHash<QString, QString> m_folders;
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

} // namespace KestTemporaryFolder
