// The watchdog's rules with a driven clock, and the program itself against
// the heartbeat messages of a test process that plays the editor.
#include "VLWatchDogMonitor.h"
#include "VLTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList RecordedLines(const VLWatchDogMonitor& monitor)
{
    QFile file(monitor.RecordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

const QDateTime kStart(QDate(2026, 3, 1), QTime(10, 0, 0));

} // namespace

TEST(VLWatchDogMonitor, SilenceAndEndsAreRecordedOnceEach)
{
    struct Case
    {
        const char* name;
        std::function<void(VLWatchDogMonitor&)> run;
        QStringList endings;  // the recorded lines' endings
        bool finished;
    };
    const QList<Case> cases = {
        {"pings keep coming",
         [](VLWatchDogMonitor& m) {
             for (int s = 1; s <= 100; ++s) {
                 m.OnMessage("ping", kStart.addSecs(s));
                 m.OnTick(kStart.addSecs(s), true);
             }
         },
         {}, false},
        {"29 s of silence is not yet silence",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnTick(kStart.addSecs(29), true);
         },
         {}, false},
        {"30 s of silence writes one line however long it lasts",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             for (int s = 1; s <= 120; ++s)
                 m.OnTick(kStart.addSecs(s), true);
         },
         {"no ping for 30 s"}, false},
        {"a new silence after pings came back writes again",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnTick(kStart.addSecs(31), true);
             m.OnMessage("ping", kStart.addSecs(40));
             m.OnTick(kStart.addSecs(71), true);
         },
         {"no ping for 30 s", "no ping for 30 s"}, false},
        {"stop ends quietly, and the editor's end after it is not recorded",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnMessage("stop", kStart.addSecs(1));
             m.OnTick(kStart.addSecs(2), false);
         },
         {}, true},
        {"the editor gone without stop",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnTick(kStart.addSecs(1), false);
         },
         {"ended without stop"}, true},
        {"a sleep of the machine is no silence: the watchdog did not run either",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnTick(kStart.addSecs(1), true);
             m.OnTick(kStart.addSecs(3600), true);
             m.OnTick(kStart.addSecs(3601), true);
             m.OnMessage("ping", kStart.addSecs(3601));
         },
         {}, false},
        {"after the sleep a real silence counts from the wake",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnTick(kStart.addSecs(1), true);
             m.OnTick(kStart.addSecs(3600), true);
             for (int s = 1; s <= 30; ++s)
                 m.OnTick(kStart.addSecs(3600 + s), true);
         },
         {"no ping for 30 s"}, false},
        {"other messages change nothing",
         [](VLWatchDogMonitor& m) {
             m.OnMessage("ping", kStart);
             m.OnMessage("Stop", kStart.addSecs(1));
             m.OnMessage("pin", kStart.addSecs(1));
             m.OnTick(kStart.addSecs(30), true);
         },
         {"no ping for 30 s"}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        VLWatchDogMonitor monitor(4242, folder.path());
        c.run(monitor);
        const QStringList lines = RecordedLines(monitor);
        ASSERT_EQ(lines.size(), c.endings.size()) << c.name;
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith("4242 2026-03-01 ")) << c.name << ": " << lines[i].toStdString();
            EXPECT_TRUE(lines[i].endsWith(c.endings[i])) << c.name << ": " << lines[i].toStdString();
        }
        EXPECT_EQ(monitor.IsFinished(), c.finished) << c.name;
    }
}

// Each crash and each hang adds a line: the record keeps the latest
// hundred, so years of them do not pile up.
TEST(VLWatchDogMonitor, TheRecordKeepsItsLatestHundredLines)
{
    QTemporaryDir folder;
    VLWatchDogMonitor monitor(4242, folder.path());
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/dumps"));
    QFile earlier(monitor.RecordFile());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    for (int i = 0; i < 150; ++i)
        earlier.write(QByteArray("earlier ") + QByteArray::number(i) + '\n');
    earlier.close();

    monitor.OnMessage("ping", kStart);
    monitor.OnTick(kStart.addSecs(30), true);
    const QStringList lines = RecordedLines(monitor);
    ASSERT_EQ(lines.size(), VLWatchDogMonitor::kRecordLines);
    EXPECT_EQ(lines.first(), QString("earlier %1").arg(150 - VLWatchDogMonitor::kRecordLines + 1));
    EXPECT_TRUE(lines.last().startsWith("4242 2026-03-01 ")) << lines.last().toStdString();
}

// The editor says "stop" and ends at once: its end and its last connection
// come to the watchdog in one turn of the event loop, the end first. The
// "stop" written before the end still counts.
TEST(VLWatchDogMonitor, AStopWrittenJustBeforeTheEditorEndedIsNoCrash)
{
    QTemporaryDir folder;
    VLWatchDogMonitor monitor(QCoreApplication::applicationPid(), folder.path());
    const QString server = folder.path() + "/VLWatchDogServer";
    ASSERT_TRUE(monitor.Listen(server));
    QLocalSocket editor;
    editor.connectToServer(server);
    ASSERT_TRUE(editor.waitForConnected(10000));
    editor.write("stop");
    ASSERT_TRUE(editor.waitForBytesWritten(VLTest::Scaled(10000)));

    // No event loop ran: neither the connection nor its bytes were taken.
    monitor.OnTick(kStart, false);
    EXPECT_TRUE(monitor.IsFinished());
    EXPECT_EQ(RecordedLines(monitor).join(" | ").toStdString(), "");
}

namespace {

// The program under test, with a private runtime folder and user folder.
class WatchDogProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // The server is the editor's display's: another screen of it shares it.
        env.insert("DISPLAY", ":7.1");
        env.remove("WAYLAND_DISPLAY");
        program.setProcessEnvironment(env);
        server = runtime.path() + "/VLWatchDogServer-%3A7";
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void Start(qint64 editorPid)
    {
        program.start(VL_WATCHDOG_PROGRAM, {QString::number(editorPid), userData.path()});
        ASSERT_TRUE(program.waitForStarted());
    }

    // Sends one message on a connection of its own once the program serves.
    // A stranger's connection may be closed by the program before the bytes
    // are written; for a stranger only reaching the program is checked.
    enum Sender { Editor, Stranger };
    bool Send(const QByteArray& message, Sender sender = Editor)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            QLocalSocket socket;
            socket.connectToServer(server);
            if (socket.waitForConnected(100)) {
                socket.write(message);
                const bool written = socket.waitForBytesWritten(VLTest::Scaled(1000));
                return written || sender == Stranger;
            }
            if (program.waitForFinished(50))
                return false;
        }
        return false;
    }

    QString Record() const
    {
        QFile file(userData.path() + "/dumps/watchdog.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir runtime;
    QTemporaryDir userData;
    QProcess program;
    QString server;
};

} // namespace

TEST_F(WatchDogProgram, EndsOnStopFromItsEditorWithoutARecord)
{
    Start(QCoreApplication::applicationPid());
    ASSERT_TRUE(Send("ping"));
    ASSERT_TRUE(Send("stop"));
    ASSERT_TRUE(program.waitForFinished(VLTest::Scaled(10000)));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(Record().isEmpty());
}

TEST_F(WatchDogProgram, ListensToItsEditorOnly)
{
    // The editor is another process; this one's "stop" is not its editor's.
    QProcess editor;
    editor.start("sleep", {"60"});
    ASSERT_TRUE(editor.waitForStarted());
    const qint64 editorPid = editor.processId();
    Start(editorPid);
    ASSERT_TRUE(Send("stop", Stranger));
    // Had that "stop" counted, the editor's end would go unrecorded: the
    // editor ends without "stop", one line, and the watchdog ends.
    editor.kill();
    editor.waitForFinished();
    ASSERT_TRUE(program.waitForFinished(VLTest::Scaled(10000)));
    EXPECT_EQ(program.exitCode(), 0);
    const QString record = Record();
    EXPECT_TRUE(record.startsWith(QString::number(editorPid) + " ")) << record.toStdString();
    EXPECT_TRUE(record.endsWith("ended without stop\n")) << record.toStdString();
}

TEST_F(WatchDogProgram, LeavesTheWatchToAWatchdogThatServes)
{
    Start(QCoreApplication::applicationPid());
    ASSERT_TRUE(Send("ping"));
    QProcess second;
    second.setProcessEnvironment(program.processEnvironment());
    second.start(VL_WATCHDOG_PROGRAM, {QString::number(QCoreApplication::applicationPid()), userData.path()});
    ASSERT_TRUE(second.waitForFinished(VLTest::Scaled(10000)));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST(WatchDogProgramArguments, RefusesWhatIsNoEditor)
{
    for (const QStringList& arguments : {QStringList{}, QStringList{"x", "/tmp"}, QStringList{"0", "/tmp"},
                                         QStringList{"12"}}) {
        QProcess program;
        program.start(VL_WATCHDOG_PROGRAM, arguments);
        ASSERT_TRUE(program.waitForFinished(VLTest::Scaled(10000)));
        EXPECT_EQ(program.exitCode(), 2) << arguments.join(' ').toStdString();
    }
}
