// The editor's side of the watchdog: the worker's messages, the search for a
// running watchdog, and the heartbeat with the real watchdog program.
#include "VLShellTestPrinting.h"
#include "VLTestSupport.h"
#include "HeartbeatWorker.h"
#include "KTShellTesting.h"
#include "VLApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>


namespace {

// The next message a test server receives, each on its own connection.
QByteArray NextMessage(QLocalServer& server)
{
    if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
        return "(no connection)";
    QLocalSocket* socket = server.nextPendingConnection();
    while (socket->bytesAvailable() < 4 && socket->waitForReadyRead(VLTest::Scaled(5000))) {
    }
    const QByteArray message = socket->readAll();
    delete socket;
    return message;
}

// The worker's slots run here, on the test's thread: each message is
// written into the socket before the server accepts it, as it would be from
// the heartbeat thread.
class Worker
{
public:
    void Call(const char* slot) { QMetaObject::invokeMethod(&worker, slot, Qt::DirectConnection); }
    bool TimerActive()
    {
        QTimer* timer = worker.findChild<QTimer*>();
        return timer && timer->isActive();
    }

    HeartbeatWorker worker;
};

} // namespace

TEST(HeartbeatWorker, SendsPingsThenStopEachOnAConnectionOfItsOwn)
{
    QLocalServer server;
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    ASSERT_TRUE(server.listen(HeartbeatWorker::ServerName()));
    Worker heartbeat;
    heartbeat.Call("start");
    EXPECT_TRUE(heartbeat.TimerActive());
    heartbeat.Call("sendPing");
    heartbeat.Call("sendPing");
    heartbeat.Call("stop");
    EXPECT_FALSE(heartbeat.TimerActive());
    EXPECT_EQ(NextMessage(server), "ping");
    EXPECT_EQ(NextMessage(server), "ping");
    EXPECT_EQ(NextMessage(server), "stop");
    EXPECT_FALSE(server.waitForNewConnection(0));
}

TEST(HeartbeatWorker, WithoutAServerPingsAreLostAndTheTimerGoesOn)
{
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    Worker heartbeat;
    heartbeat.Call("start");
    heartbeat.Call("sendPing");
    EXPECT_TRUE(heartbeat.TimerActive());
    heartbeat.Call("stop");
    EXPECT_FALSE(heartbeat.TimerActive());
}

// "stop" to a watchdog that is slow to serve, as a start on a loaded machine
// is: it still arrives, since the heartbeat tries again while the watchdog
// runs. Here the watchdog begins to serve during the heartbeat's first pause.
TEST(HeartbeatWorker, StopReachesAWatchdogThatIsSlowToServe)
{
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    // The watchdog's process while it starts.
    QProcess starting;
    starting.start("sleep", {"60"});
    ASSERT_TRUE(starting.waitForStarted());
    QLocalServer server;
    int pauses = 0;
    Worker heartbeat;
    heartbeat.worker.SetWatchdogProcess(starting.processId());
    heartbeat.worker.SetStopTiming({}, [&](int) {
        if (++pauses == 1) {
            EXPECT_TRUE(server.listen(HeartbeatWorker::ServerName()));
        }
    });
    heartbeat.Call("stop");
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(NextMessage(server).toStdString(), "stop");
    starting.kill();
    starting.waitForFinished();
}

// A watchdog that runs but never serves is given 10 seconds, on the
// heartbeat's clock, and no more.
TEST(HeartbeatWorker, StopGivesUpOnAWatchdogThatNeverServes)
{
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    QProcess hanging;
    hanging.start("sleep", {"60"});
    ASSERT_TRUE(hanging.waitForStarted());
    qint64 now = 5000;
    int pauses = 0;
    Worker heartbeat;
    heartbeat.worker.SetWatchdogProcess(hanging.processId());
    heartbeat.worker.SetStopTiming([&] { return now; }, [&](int milliseconds) {
        ++pauses;
        now += milliseconds;
    });
    heartbeat.Call("stop");
    EXPECT_GE(now, 5000 + 10000);
    EXPECT_LT(now, 5000 + 10000 + 1000);
    EXPECT_GT(pauses, 1);

    // Once the watchdog has ended, "stop" is tried once and given up.
    hanging.kill();
    ASSERT_TRUE(hanging.waitForFinished());
    pauses = 0;
    heartbeat.Call("stop");
    EXPECT_EQ(pauses, 0);
}

TEST(Watchdog, IsFoundByItsNameWhateverTheCase)
{
    struct Case
    {
        const char* name;
        bool watchdog;
    };
    for (const Case& c : {Case{"VLWatchDog", true}, Case{"vlwatchdog.EXE", true}, Case{"VLWATCHDOG", true},
                          Case{"VLWatchDog.exe.old", false}, Case{"VLWatchDog2", false}, Case{"Velmora", false},
                          Case{"", false}})
        EXPECT_EQ(IsWatchdogName(c.name), c.watchdog) << c.name;
}

// One watchdog per user and display, as there is one instance: a watchdog
// of this user on another display watches another instance.
TEST(Watchdog, AProcessOfThisUserNamedSoIsSeenOnThisDisplayOnly)
{
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    const bool hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":5.0");
    qunsetenv("WAYLAND_DISPLAY");
    QTemporaryDir folder;
    const QString copy = folder.path() + "/vlwatchdog";
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    const struct
    {
        const char* display; // nullptr: none
        const char* wayland;
        bool seen;
    } cases[] = {
        {":5.0", nullptr, true},
        {":5.1", nullptr, true}, // another screen of the same display
        {":6", nullptr, false},
        {nullptr, "wayland-0", false},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : c.wayland ? c.wayland : "no display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (c.display)
            env.insert("DISPLAY", c.display);
        if (c.wayland)
            env.insert("WAYLAND_DISPLAY", c.wayland);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(copy, {"60"});
        ASSERT_TRUE(process.waitForStarted());
        // The start is told as the exec begins; the new program's
        // environment, which tells its display, shows in /proc only once
        // the kernel has laid out its stack, a moment later.
        QFile environment(QStringLiteral("/proc/%1/environ").arg(process.processId()));
        QDeadlineTimer deadline(VLTest::Scaled(10000));
        while (environment.open(QIODevice::ReadOnly) && environment.readAll().isEmpty() && !deadline.hasExpired()) {
            environment.close();
            QThread::msleep(1);
        }
        environment.close();
        EXPECT_EQ(UserProcessNames().contains("vlwatchdog"), c.seen);
        process.kill();
        process.waitForFinished();
    }
    if (hadDisplay)
        qputenv("DISPLAY", savedDisplay);
    else
        qunsetenv("DISPLAY");
    if (hadWayland)
        qputenv("WAYLAND_DISPLAY", savedWayland);
}

namespace {

// The process id of the watchdog program that watches this process (its
// first argument), 0 when none does.
qint64 WatchdogOfThisProcess()
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/" + entry + "/cmdline");
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = file.readAll().split('\0');
        if (arguments.size() > 1 && arguments[0].endsWith("/VLWatchDog") && arguments[1] == self)
            return entry.toLongLong();
    }
    return 0;
}

// A watchdog's end, waited for on a descriptor of its process (it is no
// child of this one: the start detaches it).
class ProcessEnd
{
public:
    explicit ProcessEnd(qint64 pid) : m_fd(pid > 0 ? int(::syscall(SYS_pidfd_open, pid_t(pid), 0)) : -1) {}
    ~ProcessEnd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Valid() const { return m_fd >= 0; }
    // Whether the process ended within the time that only marks a hang.
    bool Wait(int milliseconds)
    {
        pollfd ready{m_fd, POLLIN, 0};
        return m_fd >= 0 && ::poll(&ready, 1, milliseconds) == 1;
    }

private:
    int m_fd;
};

constexpr int kHang = 40000;

} // namespace

TEST(Watchdog, OneRunningMeansNoneIsStartedAndNoHeartbeat)
{
    KTShellTesting::SetProcessList([] { return QStringList{"bash", "vlwatchdog.EXE"}; });
    EnsureWatchdog();
    EXPECT_FALSE(IsHeartbeatRunning());
    KTShellTesting::SetProcessList({});
}

TEST(Watchdog, NoneRunningStartsTheProgramBesideAndTheHeartbeatEndsWithStop)
{
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    KTShellTesting::SetProcessList([] { return QStringList{"bash"}; });
    EnsureWatchdog();
    KTShellTesting::SetProcessList({});
    ASSERT_TRUE(IsHeartbeatRunning());

    // "stop" reaches the watchdog once it serves, and ends it, and with it
    // its socket; one that missed it would watch on as long as this process
    // lives.
    ProcessEnd watchdog(WatchdogOfThisProcess());
    ASSERT_TRUE(watchdog.Valid());
    StopHeartbeat(true);
    EXPECT_FALSE(IsHeartbeatRunning());
    ASSERT_TRUE(watchdog.Wait(kHang));
    EXPECT_FALSE(QFile::exists(HeartbeatWorker::ServerName()));
    EXPECT_FALSE(QFile::exists(VLApplication::GetUserDataFolder() + "/dumps/watchdog.txt"));
}

// The message relay and the refusal end their heartbeat right after the
// watchdog's start, before it serves: their "stop" must still reach it, or
// it watches on and takes their quiet end for a crash.
TEST(Watchdog, AHeartbeatEndedRightAfterTheStartStillStopsTheWatchdog)
{
    const QString record = VLApplication::GetUserDataFolder() + "/dumps/watchdog.txt";
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    QFile::remove(record);
    KTShellTesting::SetProcessList([] { return QStringList{"bash"}; });
    EnsureWatchdog();
    KTShellTesting::SetProcessList({});
    ASSERT_TRUE(IsHeartbeatRunning());
    ProcessEnd watchdog(WatchdogOfThisProcess());
    ASSERT_TRUE(watchdog.Valid());
    StopHeartbeat(true);

    // Stopped, the watchdog ends; one that missed the "stop" watches on for
    // as long as this process lives, and is stopped here by hand.
    const bool stillWatches = !watchdog.Wait(kHang);
    if (stillWatches) {
        QLocalSocket socket;
        socket.connectToServer(HeartbeatWorker::ServerName());
        if (socket.waitForConnected(1000)) {
            socket.write("stop");
            socket.waitForBytesWritten(VLTest::Scaled(1000));
        }
    }
    EXPECT_FALSE(stillWatches);
    EXPECT_FALSE(QFile::exists(record));
}
