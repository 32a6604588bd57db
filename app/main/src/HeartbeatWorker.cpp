#include "HeartbeatWorker.h"

#include "KTShellTesting.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLRuntimeFolder.h"
#include "VelmoraMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

constexpr int kPingInterval = 1000;
constexpr int kPingTimeout = 100;
constexpr int kStopTimeout = 200;
// A watchdog started a moment ago may not serve yet: "stop" is tried again
// while it runs, for this long at most. Its start takes a fraction of a
// second; a loaded machine may make that seconds, and only a watchdog that
// hangs before it serves uses up the whole wait.
constexpr int kStopPatience = 10000;
constexpr int kStopPause = 20;

// Created by EnsureWatchdog, cleared by StopHeartbeat; GUI thread only.
QThread* g_heartbeatThread = nullptr;
HeartbeatWorker* g_heartbeatWorker = nullptr;

} // namespace

HeartbeatWorker::HeartbeatWorker(QObject* parent) : QObject(parent)
{
    SetStopTiming({}, {});
}

HeartbeatWorker::~HeartbeatWorker() = default;

QString HeartbeatWorker::ServerName()
{
    return VLRuntimeFolder::SocketPath(VLRuntimeFolder::PerDisplay(VLProgram::WatchdogServer));
}

void HeartbeatWorker::start()
{
    if (!m_pTimer) {
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, &HeartbeatWorker::sendPing);
    }
    m_pTimer->start(kPingInterval);
}

void HeartbeatWorker::sendPing()
{
    QLocalSocket socket;
    socket.connectToServer(ServerName(), QIODevice::ReadWrite);
    if (socket.waitForConnected(kPingTimeout)) {
        socket.write("ping", 4);
        socket.waitForBytesWritten(kPingTimeout);
    }
}

void HeartbeatWorker::SetWatchdogProcess(qint64 pid)
{
    m_watchdogPid = pid;
}

void HeartbeatWorker::SetStopTiming(Clock clock, Pause pause)
{
    m_clock = clock ? std::move(clock) : Clock([] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    });
    m_pause = pause ? std::move(pause) : Pause([](int milliseconds) { QThread::msleep(ulong(milliseconds)); });
}

bool HeartbeatWorker::WatchdogRuns() const
{
    return m_watchdogPid > 0 && (::kill(pid_t(m_watchdogPid), 0) == 0 || errno == EPERM);
}

void HeartbeatWorker::stop()
{
    if (m_pTimer)
        m_pTimer->stop();
    // A heartbeat that ends right after the watchdog's start (the message
    // relay's, the refusal's) comes before the watchdog serves; a lost
    // "stop" would have it take this quiet end for a crash.
    const qint64 started = m_clock();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(ServerName(), QIODevice::ReadWrite);
        if (socket.waitForConnected(kStopTimeout)) {
            socket.write("stop", 4);
            socket.waitForBytesWritten(kStopTimeout);
            socket.disconnectFromServer();
            return;
        }
        if (!WatchdogRuns() || m_clock() - started >= kStopPatience)
            return;
        m_pause(kStopPause);
    }
}

bool IsWatchdogName(const QString& executableName)
{
    return executableName.compare(VLProgram::WatchdogProgram, Qt::CaseInsensitive) == 0 ||
           executableName.compare(VLProgram::WatchdogProgram + QStringLiteral(".exe"), Qt::CaseInsensitive) == 0;
}

namespace {

// The desktop session of a process, from its environment.
QString DisplayOfProcess(const QString& folder)
{
    QFile file(folder + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString x11;
    QString wayland;
    for (const QByteArray& entry : file.readAll().split('\0')) {
        if (entry.startsWith("DISPLAY="))
            x11 = QString::fromLocal8Bit(entry.mid(8));
        else if (entry.startsWith("WAYLAND_DISPLAY="))
            wayland = QString::fromLocal8Bit(entry.mid(16));
    }
    return VLRuntimeFolder::DisplayOf(x11, wayland);
}

} // namespace

QStringList UserProcessNames()
{
    QStringList names;
    const uid_t user = ::geteuid();
    const QString display = VLRuntimeFolder::DisplayOf(QString::fromLocal8Bit(qgetenv("DISPLAY")),
                                                       QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")));
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        struct stat info;
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != user ||
            DisplayOfProcess(folder) != display)
            continue;
        // The executable's file name; the kernel's short name when the link
        // cannot be read.
        QString name = QFileInfo(QFile::symLinkTarget(folder + QStringLiteral("/exe"))).fileName();
        name.remove(QStringLiteral(" (deleted)"));
        if (name.isEmpty()) {
            QFile comm(folder + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void EnsureWatchdog()
{
    const QStringList running = KTShellTesting::ProcessNames();
    for (const QString& name : running) {
        if (IsWatchdogName(name))
            return;
    }
    if (g_heartbeatThread)
        return;

    const QString program = ProgramBesideThisOne(VLProgram::WatchdogProgram);
    if (!QFileInfo(program).isExecutable()) {
        VL_LOG(QStringLiteral("The watchdog program is missing: %1").arg(program));
        return;
    }
    const QStringList arguments = {QString::number(QCoreApplication::applicationPid()),
                                   VLApplication::GetUserDataFolder()};
    qint64 watchdog = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &watchdog))
        return;

    g_heartbeatThread = new QThread;
    g_heartbeatWorker = new HeartbeatWorker;
    g_heartbeatWorker->SetWatchdogProcess(watchdog);
    g_heartbeatWorker->moveToThread(g_heartbeatThread);
    QObject::connect(g_heartbeatThread, &QThread::started, g_heartbeatWorker, &HeartbeatWorker::start);
    QObject::connect(g_heartbeatThread, &QThread::finished, g_heartbeatWorker, &QObject::deleteLater);
    g_heartbeatThread->start(QThread::InheritPriority);
}

void StopHeartbeat(bool sayStop)
{
    if (!g_heartbeatThread)
        return;
    // Without "stop" the pings just end with the thread, and the watchdog
    // notes that the editor ended without saying so.
    if (sayStop)
        QMetaObject::invokeMethod(g_heartbeatWorker, "stop", Qt::BlockingQueuedConnection);
    g_heartbeatThread->quit();
    g_heartbeatThread->wait();
    delete g_heartbeatThread;
    g_heartbeatThread = nullptr;
    g_heartbeatWorker = nullptr;
}

bool IsHeartbeatRunning()
{
    return g_heartbeatThread != nullptr;
}
