#pragma once

// Helpers of the core tests.

#include "VLApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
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

// Collects the messages written to Qt's log while it lives (any thread).
class LogCapture
{
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::Handler); Current() = this; }
    ~LogCapture()
    {
        Current() = nullptr;
        qInstallMessageHandler(previous);
    }
    QStringList Lines() const
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    bool Contains(const QString& text) const
    {
        for (const QString& line : Lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (LogCapture* capture = Current()) {
            QMutexLocker lock(&capture->mutex);
            capture->lines.append(text);
        }
    }
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QStringList lines;
};

} // namespace VLCoreTest
