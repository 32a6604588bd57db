// The editor's side of the watchdog: the worker's messages, the search for a
// running watchdog, and the heartbeat with the real watchdog program.
#include "VLShellTestPrinting.h"
#include "HeartbeatWorker.h"
#include "KTShellTesting.h"
#include "VLApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>


namespace {

// The next message a test server receives, each on its own connection.
QByteArray NextMessage(QLocalServer& server)
{
    if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
        return "(no connection)";
    QLocalSocket* socket = server.nextPendingConnection();
    while (socket->bytesAvailable() < 4 && socket->waitForReadyRead(5000)) {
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
// runs.
TEST(HeartbeatWorker, StopReachesAWatchdogThatIsSlowToServe)
{
    QLocalServer::removeServer(HeartbeatWorker::ServerName());
    // The watchdog's process while it starts.
    QProcess starting;
    starting.start("sleep", {"60"});
    ASSERT_TRUE(starting.waitForStarted());
    QByteArray received;
    std::thread watchdog([&received] {
        // It serves only three seconds after its start.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        QLocalServer server;
        if (server.listen(HeartbeatWorker::ServerName()))
            received = NextMessage(server);
    });
    Worker heartbeat;
    heartbeat.worker.SetWatchdogProcess(starting.processId());
    heartbeat.Call("stop");
    watchdog.join();
    starting.kill();
    starting.waitForFinished();
    EXPECT_EQ(received.toStdString(), "stop");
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

    // The watchdog serves once it runs; "stop" then ends it, and with it
    // its socket.
    const QString server = HeartbeatWorker::ServerName();
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(server) && waited.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(server));
    StopHeartbeat(true);
    EXPECT_FALSE(IsHeartbeatRunning());
    while (QFile::exists(server) && waited.elapsed() < 40000)
        QThread::msleep(10);
    EXPECT_FALSE(QFile::exists(server));
    EXPECT_FALSE(QFile::exists(VLApplication::GetUserDataFolder() + "/dumps/watchdog.txt"));
}

namespace {

// Whether a watchdog program watches this process (its first argument).
bool AWatchdogWatchesThisProcess()
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/" + entry + "/cmdline");
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = file.readAll().split('\0');
        if (arguments.size() > 1 && arguments[0].endsWith("/VLWatchDog") && arguments[1] == self)
            return true;
    }
    return false;
}

} // namespace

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
    ASSERT_TRUE(AWatchdogWatchesThisProcess());
    StopHeartbeat(true);

    // Stopped, the watchdog ends; one that missed the "stop" watches on for
    // as long as this process lives, and is stopped here by hand.
    QElapsedTimer waited;
    waited.start();
    while (AWatchdogWatchesThisProcess() && waited.elapsed() < 20000)
        QThread::msleep(10);
    const bool stillWatches = AWatchdogWatchesThisProcess();
    if (stillWatches) {
        QLocalSocket socket;
        socket.connectToServer(HeartbeatWorker::ServerName());
        if (socket.waitForConnected(1000)) {
            socket.write("stop");
            socket.waitForBytesWritten(1000);
        }
    }
    EXPECT_FALSE(stillWatches);
    EXPECT_FALSE(QFile::exists(record));
}
