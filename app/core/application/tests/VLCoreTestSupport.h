#pragma once

// Helpers of the core tests.

#include "VLApplication.h"
#include "VLLogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VLCoreTest {

// Points "user.ini" and "app.ini" at fresh folders for one test and back at
// the previous ones afterwards.
class ScopedFolders
{
public:
    ScopedFolders()
        : oldUser(VLApplication::GetUserDataFolder()), oldData(VLApplication::GetDataFolder())
    {
        VLApplication::SetUserDataFolder(root.path() + "/user");
        VLApplication::SetDataFolder(root.path() + "/data");
    }
    ~ScopedFolders()
    {
        VLApplication::SetUserDataFolder(oldUser);
        VLApplication::SetDataFolder(oldData);
    }
    QString UserIni() const { return root.path() + "/user/user.ini"; }
    QString AppIni() const { return root.path() + "/data/app.ini"; }
    QString Root() const { return root.path(); }

private:
    QTemporaryDir root;
    QString oldUser;
    QString oldData;
};

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

using VLTest::LogCapture;

} // namespace VLCoreTest
