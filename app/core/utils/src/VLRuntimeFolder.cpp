#include "VLRuntimeFolder.h"

#include "VLDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum class Repair { No, Yes };

QMutex g_ownerLock;
VLRuntimeFolder::OwnerOverride g_ownerOverride; // guarded by g_ownerLock

uid_t OwnerOf(const QString& path, const struct stat& info)
{
    QMutexLocker locker(&g_ownerLock);
    if (g_ownerOverride) {
        const qint64 owner = g_ownerOverride(path);
        if (owner >= 0)
            return uid_t(owner);
    }
    return info.st_uid;
}

bool CheckFolder(const QString& path, Repair repair)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || OwnerOf(path, info) != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0)
        return repair == Repair::Yes && ::chmod(native.constData(), 0700) == 0;
    return true;
}

// What stands in the place of a folder we could not use, for the log.
QString WhatTakes(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("it cannot be made");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    const uid_t owner = OwnerOf(path, info);
    if (owner != ::geteuid())
        return QStringLiteral("it belongs to user %1").arg(qulonglong(owner));
    return QStringLiteral("it cannot be closed to other users");
}

// The fall-back "<prefix>-<host>" in the user's own cache folder. A home
// shared by several machines holds one folder per machine: sockets and
// locks do not reach across machines.
QString HomeFolder(const QString& prefix)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        return QString();
    char name[256] = {};
    QString host;
    if (::gethostname(name, sizeof(name) - 1) == 0)
        host = QString::fromLocal8Bit(name);
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return QDir(cache).absoluteFilePath(
        QStringLiteral("%1-%2").arg(prefix, QString::fromLatin1(QUrl::toPercentEncoding(host))));
}

// Logs a passed-over folder once per reason, not on every socket name or
// page file asked.
void LogOnce(const QString& line)
{
    static QMutex lock;
    static QSet<QString> logged;
    QMutexLocker locker(&lock);
    if (logged.contains(line))
        return;
    logged.insert(line);
    VL_LOG(line);
}

// `shared` made private, else the fall-back `fallbackName` in the cache
// folder; `*why` says why the shared name was passed over (`what` names the
// folder for the log), when it was.
QString SharedOrHome(const QString& shared, const QString& fallbackName, const QString& what, QString* why)
{
    if (VLRuntimeFolder::MakePrivateFolder(shared))
        return shared;
    const QString reason = WhatTakes(shared);
    const QString home = HomeFolder(fallbackName);
    // The cache folder itself may not exist yet; its parents are the user's.
    if (!home.isEmpty() && QDir().mkpath(QFileInfo(home).path()) && VLRuntimeFolder::MakePrivateFolder(home)) {
        *why = QStringLiteral("The %1 %2 is not used (%3): %4 is used instead").arg(what, shared, reason, home);
        return home;
    }
    *why = QStringLiteral("The %1 %2 is not used (%3), and %4 cannot be made private: no %1")
               .arg(what, shared, reason, home);
    return QString();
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

namespace {

// The runtime folder and, when the shared name was passed over, why.
QString ChooseFolder(QString* why)
{
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && VLRuntimeFolder::IsPrivateFolder(xdg))
        return QDir::cleanPath(xdg);

    const QString shared = QDir(QDir::tempPath()).absoluteFilePath(
        QStringLiteral("velmora-%1").arg(qulonglong(::geteuid())));
    return SharedOrHome(shared, QStringLiteral("velmora-runtime"), QStringLiteral("runtime folder"), why);
}

} // namespace

QString VLRuntimeFolder::PrivateFolderOrFallback(const QString& shared, const QString& fallbackName,
                                                 const QString& what)
{
    QString why;
    const QString folder = SharedOrHome(shared, fallbackName, what, &why);
    if (!why.isEmpty())
        LogOnce(why);
    return folder;
}

QString VLRuntimeFolder::ExistingPrivateFolderOrFallback(const QString& shared, const QString& fallbackName)
{
    if (IsPrivateFolder(shared))
        return shared;
    const QString home = HomeFolder(fallbackName);
    return IsPrivateFolder(home) ? home : QString();
}

QString VLRuntimeFolder::Path()
{
    QString why;
    const QString folder = ChooseFolder(&why);
    if (!why.isEmpty())
        LogOnce(why);
    return folder;
}

void VLRuntimeFolder::LogChoice()
{
    QString why;
    ChooseFolder(&why);
    if (!why.isEmpty())
        VL_LOG(why);
}

QString VLRuntimeFolder::SocketPath(const QString& name)
{
    const QString folder = Path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString VLRuntimeFolder::DisplayOf(const QString& x11, const QString& wayland)
{
    QString display = x11;
    if (!display.isEmpty()) {
        // "host:number.screen": the screens of one X server are one desktop.
        const int colon = display.lastIndexOf(QLatin1Char(':'));
        const int dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
    } else {
        display = wayland;
    }
    return display;
}

QString VLRuntimeFolder::PerDisplay(const QString& name)
{
    const QString display = DisplayOf(QString::fromLocal8Bit(qgetenv("DISPLAY")),
                                      QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")));
    if (display.isEmpty())
        return name;
    return name + QLatin1Char('-') + QString::fromLatin1(QUrl::toPercentEncoding(display));
}

void VLRuntimeFolder::SetOwnerOverrideForTesting(OwnerOverride owner)
{
    QMutexLocker locker(&g_ownerLock);
    g_ownerOverride = std::move(owner);
}
