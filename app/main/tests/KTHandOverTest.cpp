// The single-instance hand-over: the frame a second process sends, the
// server against raw clients (malformed, oversized, other messages, a peer
// of another user) and the whole hand-over between two processes.
#include "VLShellTestPrinting.h"
#include "VLTestSupport.h"
#include "KTApplication.h"
#include "KTPipeSession.h"
#include "VLHandOverServer.h"
#include "VLLogCapture.h"
#include "VLShellProbe.h"
#include "VelmoraMain.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Frame(const QString& name, const QByteArray& payload)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << name << payload;
    return frame;
}

QByteArray Names(qint32 count, const QStringList& names)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << count;
    for (const QString& name : names)
        out << name;
    return payload;
}

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Waits until the server has closed the raw client's end (or the client
// sees no more data for a while): whether the session was ended.
bool ServerClosed(QLocalSocket& client)
{
    QElapsedTimer waited;
    waited.start();
    while (client.state() == QLocalSocket::ConnectedState && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (client.state() == QLocalSocket::ConnectedState)
            client.waitForDisconnected(20);
    }
    return client.state() != QLocalSocket::ConnectedState;
}

// Hands "name" over on a connection of its own and waits until the
// application has emitted it.
bool HandOverArrives(QSignalSpy& incoming, const QString& name)
{
    QLocalSocket client;
    client.connectToServer(KTApplication::IPCServerName());
    if (!client.waitForConnected(5000))
        return false;
    client.write(Frame("Open file", Names(1, {name})));
    if (!client.waitForBytesWritten(VLTest::Scaled(5000)) || !ServerClosed(client))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (!incoming.isEmpty() && incoming.last().at(0).toStringList() == QStringList{name})
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

using VLTest::LogCapture;

int ThreadCount()
{
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

class HandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = KTApplication::GetInstance();
        app->StartIPCServer();
        ASSERT_TRUE(app->IsIPCServerListening());
    }
    void TearDown() override
    {
        QMetaObject::invokeMethod(app, "OnReleaseIPCServer");
        Settle();
    }

    KTApplication* app = nullptr;
};

} // namespace

TEST(KTHandOverFormat, OneFileIsSentAsItsFrameByteForByte)
{
    // The raw server below takes the channel's name: the program's own
    // server (another test's) must not be listening there.
    QMetaObject::invokeMethod(KTApplication::GetInstance(), "OnReleaseIPCServer");
    QLocalServer server;
    QLocalServer::removeServer(KTApplication::IPCServerName());
    ASSERT_TRUE(server.listen(KTApplication::IPCServerName()));
    KTApplication* app = KTApplication::GetInstance();
    ASSERT_TRUE(app->SendIPCMessage("Open file", KTApplication::SerializeFileNames({"C:/a.png"}), false));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* peer = server.nextPendingConnection();
    QByteArray bytes;
    while (bytes.size() < 50 && peer->waitForReadyRead(VLTest::Scaled(5000)))
        bytes += peer->readAll();

    QByteArray expected = QByteArray::fromHex("00000012");
    for (QChar c : QString("Open file"))
        expected += char(0) + QByteArray(1, c.toLatin1());
    expected += QByteArray::fromHex("00000018" "00000001" "00000010");
    for (QChar c : QString("C:/a.png"))
        expected += char(0) + QByteArray(1, c.toLatin1());
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // The client ends its session once the server has closed its end. Its
    // thread notices the close in its own time: the test waits for the
    // session to go, so that nothing of it reaches a later test (the
    // deadline only ends a hang).
    delete peer;
    QElapsedTimer waited;
    waited.start();
    while (app->findChild<KTPipeSession*>() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(app->findChild<KTPipeSession*>(), nullptr);
    Settle();
    server.close();
}

TEST(KTHandOverFormat, PayloadReaderRefusesWhatCannotBeAList)
{
    struct Case
    {
        const char* what;
        QByteArray payload;
        bool ok;
        QStringList names;
    };
    const QByteArray huge = QByteArray::fromHex("7fffffff") + QByteArray(64, '\0');
    const Case cases[] = {
        {"two announced, one there", Names(2, {"a"}), false, {}},
        {"empty names dropped", Names(3, {"a", "", "b"}), true, {"a", "b"}},
        {"count beyond the bytes", huge, false, {}},
        {"count above the limit", Names(1001, QVector<QString>(1001, "x").toList()), false, {}},
        {"negative count", QByteArray::fromHex("ffffffff"), false, {}},
        {"nothing", QByteArray(), false, {}},
        {"as the sender makes it", KTApplication::SerializeFileNames({"/x/y.png", "/z.velx"}), true,
         {"/x/y.png", "/z.velx"}},
    };
    for (const Case& c : cases) {
        QStringList names{"stale"};
        EXPECT_EQ(KTApplication::ReadFileNames(c.payload, &names), c.ok) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(HandOver, TheServerAnswersEachMessageAndAlwaysEndsAnOpenFileSession)
{
    QSignalSpy incoming(app, &KTApplication::IncomingFileNames);
    struct Case
    {
        const char* what;
        QByteArray frame;
        bool closes;
        QList<QStringList> emitted;
    };
    const Case cases[] = {
        {"count 2, one name", Frame("Open file", Names(2, {"a"})), true, {}},
        {"an empty name among them", Frame("Open file", Names(3, {"a", "", "b"})), true, {{"a", "b"}}},
        {"a count that reserves gigabytes", Frame("Open file", QByteArray::fromHex("7fffffff")), true, {}},
        {"another message", Frame("Ping", QByteArray("x")), false, {{"later"}}},
    };
    for (const Case& c : cases) {
        incoming.clear();
        QLocalSocket client;
        client.connectToServer(KTApplication::IPCServerName());
        ASSERT_TRUE(client.waitForConnected(5000)) << c.what;
        client.write(c.frame);
        ASSERT_TRUE(client.waitForBytesWritten(VLTest::Scaled(5000)));
        if (!c.closes) {
            // The session stays until the client goes: a later frame on it
            // is still served.
            client.write(Frame("Open file", Names(1, {"later"})));
        }
        EXPECT_TRUE(ServerClosed(client)) << c.what;
        // The names reach the application after the close, in the order the
        // server read them: once a later hand-over has arrived, everything
        // this one brought is there.
        ASSERT_TRUE(HandOverArrives(incoming, "sentinel")) << c.what;
        QList<QStringList> emitted;
        for (const QList<QVariant>& call : incoming)
            emitted.append(call.at(0).toStringList());
        emitted.removeLast();
        EXPECT_EQ(emitted, c.emitted) << c.what;
    }
}

// Connections that send nothing or stop in the middle of a frame hold no
// thread and delay no hand-over; the server closes them after its idle limit.
TEST_F(HandOver, IdleConnectionsHoldNoThreadAndDelayNoHandOver)
{
    VLHandOverServer::SetIdleLimitForTesting(0);
    const int threadsBefore = ThreadCount();
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(KTApplication::IPCServerName());
        ASSERT_TRUE(idle.back()->waitForConnected(5000)) << i;
        // Every tenth stalls inside its frame.
        if (i % 10 == 0) {
            idle.back()->write(Frame("Open file", Names(1, {"never"})).left(9));
            ASSERT_TRUE(idle.back()->waitForBytesWritten(VLTest::Scaled(5000)));
        }
    }
    // The server accepts in order: once the later hand-over is through,
    // every idle connection has been taken in.
    QSignalSpy incoming(app, &KTApplication::IncomingFileNames);
    ASSERT_TRUE(HandOverArrives(incoming, "real"));
    EXPECT_EQ(incoming.size(), 1);
    EXPECT_LT(ThreadCount(), threadsBefore + 5);
    for (const auto& socket : idle)
        EXPECT_EQ(socket->state(), QLocalSocket::ConnectedState);
    idle.clear();

    LogCapture log;
    VLHandOverServer::SetIdleLimitForTesting(50);
    for (bool stalls : {false, true}) {
        QLocalSocket silent;
        silent.connectToServer(KTApplication::IPCServerName());
        ASSERT_TRUE(silent.waitForConnected(5000));
        if (stalls)
            silent.write(Frame("Open file", Names(1, {"never"})).left(9));
        EXPECT_TRUE(ServerClosed(silent)) << stalls;
    }
    VLHandOverServer::SetIdleLimitForTesting(VLHandOverServer::kIdleLimit);
    EXPECT_EQ(log.Lines().filter("A hand-over connection sent nothing for 50 ms: closed").size(), 2);
    Settle();
    EXPECT_EQ(incoming.size(), 1);
}

// Whether another user may pass through every folder down to this one.
bool OthersMayPass(const QString& folder)
{
    QString path = QFileInfo(folder).absoluteFilePath();
    for (;;) {
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            !(info.st_mode & S_IXOTH))
            return false;
        if (QFileInfo(path).isRoot())
            return true;
        path = QFileInfo(path).absolutePath();
    }
}

TEST_F(HandOver, APeerOfAnotherUserIsRefusedBeforeAnythingIsRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    // The stranger must reach the socket at all, so that the check is the
    // session's, not the folders': the server listens in a runtime folder
    // of the test's own, made where other users may pass. The temporary
    // folder may be private (mode 0700, as mktemp -d makes it), and the
    // runtime folder the tests were given lies in it.
    QString base;
    for (const QString& candidate : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        if (OthersMayPass(candidate)) {
            base = candidate;
            break;
        }
    }
    if (base.isEmpty())
        GTEST_SKIP() << "no temporary folder lets another user pass (" << QDir::tempPath().toStdString()
                     << ", /tmp, /var/tmp): the stranger could not reach any socket";
    QTemporaryDir runtime(base + QStringLiteral("/velmora-peer-XXXXXX"));
    ASSERT_TRUE(runtime.isValid());
    QMetaObject::invokeMethod(app, "OnReleaseIPCServer");
    // Ends the server before its folder goes, and gives the tests after
    // this one the runtime folder they were given.
    struct ServerInFolder
    {
        KTApplication* app;
        QByteArray given = qgetenv("XDG_RUNTIME_DIR");
        ~ServerInFolder()
        {
            QMetaObject::invokeMethod(app, "OnReleaseIPCServer");
            qputenv("XDG_RUNTIME_DIR", given);
        }
    } server{app};
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    app->StartIPCServer();
    ASSERT_TRUE(app->IsIPCServerListening());
    const QString path = KTApplication::IPCServerName();
    const QString folder = QFileInfo(path).absolutePath();
    ASSERT_EQ(QFileInfo(folder), QFileInfo(runtime.path()));
    ::chmod(QFile::encodeName(folder).constData(), 0711);
    ::chmod(QFile::encodeName(path).constData(), 0777);
    QSignalSpy incoming(app, &KTApplication::IncomingFileNames);
    const QByteArray frame = Frame("Open file", Names(1, {"/etc/shadow"}));
    const QByteArray socketPath = QFile::encodeName(path);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(100 + (errno & 0x7f));
        // The server may refuse the peer before the frame is written, in
        // which case the write itself fails: that is a dropped connection too.
        ::signal(SIGPIPE, SIG_IGN);
        const ssize_t wrote = ::write(fd, frame.constData(), size_t(frame.size()));
        if (wrote < 0 && (errno == EPIPE || errno == ECONNRESET))
            ::_exit(0);
        if (wrote != frame.size())
            ::_exit(4);
        char byte = 0;
        // The server must drop the connection: read ends with 0 or an error.
        const ssize_t got = ::read(fd, &byte, 1);
        ::_exit(got <= 0 ? 0 : 5);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    QElapsedTimer waited;
    waited.start();
    while (::waitpid(child, &status, WNOHANG) == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Settle();
    EXPECT_EQ(incoming.size(), 0);
}

TEST(KTHandOverProcesses, ASecondStartHandsItsFilesToTheFirstAndEndsWithZero)
{
    VLShellProbe probe;
    QFile file(probe.BinFolder() + "/photo.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // No server listening (the first instance has not got that far): the
    // second process ends quietly.
    probe.Set("VL_PROBE_MODE", "hold");
    QProcess holder;
    ASSERT_TRUE(probe.Start(holder));
    probe.Set("VL_PROBE_MODE", "quit");
    const VLShellProbe::Result quiet = probe.Run({file.fileName()});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.boxes.isEmpty());
    holder.kill();
    holder.waitForFinished();

    probe.Set("VL_PROBE_MODE", "ipc");
    QProcess first;
    ASSERT_TRUE(probe.Start(first));
    while (!first.peek(1 << 20).contains("LISTENING\n"))
        ASSERT_TRUE(first.waitForReadyRead(VLTest::Scaled(30000)));
    // The second start names one file relative to its own folder, which the
    // first instance does not share, and one whose name is no plain ASCII.
    probe.Set("VL_PROBE_MODE", "quit");
    probe.SetWorkingFolder(probe.BinFolder());
    QFile odd(probe.UserData() + QString::fromUtf8("/-sunrise 🌄.png"));
    ASSERT_TRUE(QDir().mkpath(probe.UserData()));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();
    const VLShellProbe::Result second = probe.Run({"missing.png", "photo.png", odd.fileName()});
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.boxes.isEmpty());
    const VLShellProbe::Result firstResult = probe.Finish(first);
    EXPECT_EQ(firstResult.exitCode, 0);
    EXPECT_TRUE(firstResult.output.contains("FILES " + file.fileName() + "|" + odd.fileName() + "\n"))
        << firstResult.output.toStdString();
}

// A second start while the first instance sits in a modal warning (its GUI
// thread taken up until the user closes it) ends at once: the first instance
// answers as soon as it has read the names and opens them once the box is
// closed.
TEST(KTHandOverProcesses, ASecondStartEndsWhileTheFirstShowsAModalWarning)
{
    VLShellProbe probe;
    QFile file(probe.BinFolder() + "/photo.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    probe.Set("VL_PROBE_MODE", "ipc-modal");
    QProcess first;
    ASSERT_TRUE(probe.Start(first));
    while (!first.peek(1 << 20).contains("MODAL\n"))
        ASSERT_TRUE(first.waitForReadyRead(VLTest::Scaled(30000)));

    probe.Set("VL_PROBE_MODE", "quit");
    const VLShellProbe::Result second = probe.Run({file.fileName()});
    // The box is closed either way, so a failure leaves no process behind.
    first.write("close\n");
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);
    // A connection closed after the whole exchange is no error.
    EXPECT_FALSE(second.errors.contains("Socket error")) << second.errors.toStdString();
    const VLShellProbe::Result firstResult = probe.Finish(first);
    EXPECT_EQ(firstResult.exitCode, 0);
    EXPECT_TRUE(firstResult.output.contains("FILES " + file.fileName() + "\n")) << firstResult.output.toStdString();
}
