#include "VLWatchDogMonitor.h"

#include "VLDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kTickMs = 1000;
constexpr int kProbeMs = 100;

} // namespace

VLWatchDogMonitor::VLWatchDogMonitor(qint64 editorPid, const QString& userDataFolder, QObject* parent)
    : QObject(parent), m_editorPid(editorPid), m_userDataFolder(userDataFolder),
      m_lastPing(QDateTime::currentDateTime())
{
}

VLWatchDogMonitor::~VLWatchDogMonitor()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

QString VLWatchDogMonitor::RecordFile() const
{
    return m_userDataFolder + QStringLiteral("/dumps/watchdog.txt");
}

bool VLWatchDogMonitor::Listen(const QString& serverPath)
{
    if (serverPath.isEmpty())
        return false;
    // A socket someone answers on belongs to a watchdog that runs; only a
    // dead one's file is removed.
    {
        QLocalSocket probe;
        probe.connectToServer(serverPath);
        if (probe.waitForConnected(kProbeMs))
            return false;
    }
    QLocalServer::removeServer(serverPath);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &VLWatchDogMonitor::OnNewConnection);
    return m_pServer->listen(serverPath);
}

void VLWatchDogMonitor::StartWatching()
{
    m_lastPing = QDateTime::currentDateTime();
    // The kernel tells when the editor's process ends; without that, the
    // once-a-second check asks.
    m_pidFd = int(::syscall(SYS_pidfd_open, pid_t(m_editorPid), 0));
    if (m_pidFd >= 0) {
        m_pEditorGone = new QSocketNotifier(m_pidFd, QSocketNotifier::Read, this);
        connect(m_pEditorGone, &QSocketNotifier::activated, this,
                [this] { OnTick(QDateTime::currentDateTime(), false); });
    } else if (errno == ESRCH) {
        OnTick(QDateTime::currentDateTime(), false);
        return;
    }
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTick(QDateTime::currentDateTime(), EditorAlive()); });
    m_pTimer->start(kTickMs);
}

bool VLWatchDogMonitor::EditorAlive() const
{
    return ::kill(pid_t(m_editorPid), 0) == 0 || errno == EPERM;
}

bool VLWatchDogMonitor::IsEditor(qintptr socketDescriptor) const
{
    struct ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == ::geteuid() && qint64(peer.pid) == m_editorPid;
}

void VLWatchDogMonitor::OnNewConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsEditor(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        OnReadyRead(socket);
    }
}

void VLWatchDogMonitor::OnReadyRead(QLocalSocket* socket)
{
    // Each message is four bytes on a connection of its own.
    while (socket->bytesAvailable() >= 4 && !m_finished)
        OnMessage(socket->read(4), QDateTime::currentDateTime());
}

void VLWatchDogMonitor::OnMessage(const QByteArray& message, const QDateTime& now)
{
    if (m_finished)
        return;
    if (message == "ping") {
        m_lastPing = now;
        m_silenceRecorded = false;
    } else if (message == "stop") {
        Finish();
    }
}

void VLWatchDogMonitor::OnTick(const QDateTime& now, bool editorAlive)
{
    if (m_finished)
        return;
    if (!editorAlive) {
        // The editor's end and its last connection can be noticed in one
        // turn of the event loop, the end first: what it wrote before it
        // ended is read before its end is taken for a crash.
        ReadWhatArrived();
        if (m_finished)
            return;
        Record(QStringLiteral("ended without stop"), now);
        Finish();
        return;
    }
    // Ticks come once a second: one that comes more than a minute after the
    // one before means the watchdog itself did not run (the machine slept,
    // or the watchdog was stopped). The editor could not ping meanwhile
    // either, so its silence counts from this tick.
    if (m_lastTick.isValid() && m_lastTick.secsTo(now) > kAsleepSeconds)
        m_lastPing = now;
    m_lastTick = now;
    if (!m_silenceRecorded && m_lastPing.secsTo(now) >= kSilenceSeconds) {
        Record(QStringLiteral("no ping for %1 s").arg(kSilenceSeconds), now);
        m_silenceRecorded = true;
    }
}

void VLWatchDogMonitor::ReadWhatArrived()
{
    if (!m_pServer)
        return;
    OnNewConnection();
    // Connections the event loop has not taken yet.
    while (!m_finished && m_pServer->waitForNewConnection(0))
        OnNewConnection();
    for (QLocalSocket* socket : m_pServer->findChildren<QLocalSocket*>()) {
        if (m_finished)
            return;
        if (socket->state() == QLocalSocket::ConnectedState)
            socket->waitForReadyRead(0);
        OnReadyRead(socket);
    }
}

void VLWatchDogMonitor::Record(const QString& which, const QDateTime& now)
{
    const QString folder = m_userDataFolder + QStringLiteral("/dumps");
    QDir().mkpath(folder);
    const QByteArray line = QStringLiteral("%1 %2 %3\n")
                                .arg(m_editorPid)
                                .arg(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), which)
                                .toUtf8();
    QList<QByteArray> earlier;
    {
        QFile file(RecordFile());
        if (file.open(QIODevice::ReadOnly))
            earlier = file.readAll().split('\n');
    }
    while (!earlier.isEmpty() && earlier.last().isEmpty())
        earlier.removeLast();
    if (earlier.size() < kRecordLines) {
        QFile file(RecordFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            file.write(line);
        return;
    }
    // Full: the latest lines and the new one take the record's place whole.
    QSaveFile file(RecordFile());
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (int i = earlier.size() - kRecordLines + 1; i < earlier.size(); ++i)
        file.write(earlier.at(i) + '\n');
    file.write(line);
    file.commit();
}

void VLWatchDogMonitor::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_pTimer)
        m_pTimer->stop();
    if (m_pEditorGone)
        m_pEditorGone->setEnabled(false);
    emit AboutFinished();
}
