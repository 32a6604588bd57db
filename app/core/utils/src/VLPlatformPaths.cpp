/*
 * Works out the per-user data folder from the environment without creating it. DataFolder prefers
 * APPDATA when that is set and otherwise falls back to the XDG location.
 */
#include "VLPlatformPaths.h"

#include <QDir>

namespace {

const char* const kAppSubFolder = "/Velmora/Velmora";

QString XdgDataHome()
{
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // The XDG specification has relative paths ignored.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + "/.local/share";
}

} // namespace

QString VLPlatformPaths::UserDataFolder()
{
    return QDir::cleanPath(XdgDataHome() + kAppSubFolder);
}

QString VLPlatformPaths::DataFolder()
{
    const QString appData = QString::fromLocal8Bit(qgetenv("APPDATA"));
    if (!appData.isEmpty())
        return QDir::cleanPath(appData + kAppSubFolder);
    return UserDataFolder();
}
