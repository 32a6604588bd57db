#include "VLRuntimeFolder.h"

#include "VLDiagnostics.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum class Repair { No, Yes };

bool CheckFolder(const QString& path, Repair repair)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0)
        return repair == Repair::Yes && ::chmod(native.constData(), 0700) == 0;
    return true;
}

} // namespace

bool VLRuntimeFolder::IsPrivateFolder(const QString& path)
{
    return !path.isEmpty() && CheckFolder(path, Repair::No);
}

bool VLRuntimeFolder::MakePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return CheckFolder(path, Repair::Yes);
}

QString VLRuntimeFolder::Path()
{
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && IsPrivateFolder(xdg))
        return QDir::cleanPath(xdg);

    const QString folder = QDir(QDir::tempPath()).absoluteFilePath(
        QStringLiteral("velmora-%1").arg(qulonglong(::geteuid())));
    if (!MakePrivateFolder(folder)) {
        VL_LOG(QStringLiteral("The runtime folder %1 is not a private folder of this user").arg(folder));
        return QString();
    }
    return folder;
}

QString VLRuntimeFolder::SocketPath(const QString& name)
{
    const QString folder = Path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}
