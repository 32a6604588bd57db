// The program's entry run as the user would start it (through the probe, in
// processes of their own): the relayed message, the single-instance check,
// the first instance from start to shutdown, crashes and signals.
#include "VLShellTestPrinting.h"
#include "VLShellProbe.h"
#include "VelmoraMain.h"
#include "KTKernelTesting.h"
#include "VLLogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

// Whatever exists under a name on the command line goes on to the open
// command, which says why it cannot open a pipe, a folder or a device;
// only names under which nothing exists are dropped. The names are only
// looked up: a pipe nobody writes to does not hold the start.
TEST(VLProgram, EveryExistingNameOfTheCommandLineIsOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile picture(folder.filePath("a.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    // A FIFO makes a look-up distinguishable from an open: opening one for reading blocks until a
    // writer appears, so an implementation that opened the names would hang here.
    const QString pipe = folder.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));
    // The missing name sits between existing ones, so the expected list also shows that dropping
    // it leaves the others in their order.
    const QStringList arguments = {folder.filePath("a.png"), pipe, folder.filePath("missing.png"),
                                   folder.filePath("folder.png"), "/dev/null"};
    EXPECT_EQ(ExistingFileArguments(arguments),
              QStringList({folder.filePath("a.png"), pipe, folder.filePath("folder.png"), "/dev/null"}));
}

// A name on the command line under which nothing exists is not opened: the
// log says so for each, and the user hears of them once.
TEST(VLProgram, MissingNamesOfTheCommandLineAreToldAndLogged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile picture(folder.filePath("a.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QString missing = folder.filePath("missing.png");
    // The message box is read back through KTKernelTesting, whose state is shared by the whole
    // test process. The reset clears calls left by earlier tests; the one at the end does the same
    // for later ones.
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    VLTest::LogCapture log;
    // Three kinds of argument go in: a file that exists, a name that does not, and something that
    // looks like an option. The count of 1 below means that neither the file nor "-x" is logged as
    // missing.
    ReportMissingFileArguments({picture.fileName(), missing, "-x"});
    EXPECT_EQ(log.Count("named on the command line does not exist"), 1) << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(log.Has(missing));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const QString told = KTKernelTesting::MessageBoxCalls().first().text;
    EXPECT_TRUE(told.contains(missing)) << told.toStdString();
    EXPECT_FALSE(told.contains(picture.fileName())) << told.toStdString();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
}

// A message given with -w is hexadecimal text of its UTF-8 bytes: 4142 is 0x41 0x42 and appears as
// "AB". Such a run shows its box and ends without leaving a log or an event, so it never becomes
// an instance of its own.
TEST(VLProgram, RelayedMessagesAndTheCommandLine)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        // Each entry is one box the probe printed on a "BOX " line, as title and text joined by
        // "|".
        QStringList boxes;
    };
    // The value may follow -w or be joined to it with "=", and a file name ahead of it does not
    // suppress the message. An unknown option ends with 1 and shows no box.
    const QList<Case> cases = {
        {{"-w", "48656c6c6f"}, 0, {"Velmora|Hello"}},
        {{"-w", ""}, 0, {"Velmora|No message"}},
        {{"-w=4142"}, 0, {"Velmora|AB"}},
        {{"a.png", "-w", "4142"}, 0, {"Velmora|AB"}},
        // UTF-8, and markup shown as the text it is.
        {{"-w", EncodeRelayedMessage("<b>Grüße</b>")}, 0, {"Velmora|<b>Grüße</b>"}},
        {{"--bogus"}, 1, {}},
    };
    for (const Case& c : cases) {
        VLShellProbe probe;
        // Events() reads the file named by this variable. Left unset, it would find no file and
        // return an empty list, and the check for no events would pass without proving anything.
        probe.Set("VL_PROBE_EVENTS", probe.UserData() + "/../events.txt");
        const VLShellProbe::Result result = probe.Run(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        // Finish() kills a process that outlasts its time limit and reports finished as false, so
        // the status and exit code below mean something only after this check.
        ASSERT_TRUE(result.finished) << name;
        EXPECT_EQ(result.status, QProcess::NormalExit) << name;
        EXPECT_EQ(result.exitCode, c.exitCode) << name;
        EXPECT_EQ(result.boxes, c.boxes) << name;
        EXPECT_TRUE(probe.LogFiles().isEmpty()) << name;
        EXPECT_TRUE(probe.Events().isEmpty()) << name;
    }
}

// One probe serves all the starts here, because they must share its folders to meet the same lock.
TEST(VLProgram, OneInstanceAtATimeAndALockLeftByACrashIsTakenOver)
{
    VLShellProbe probe;
    // The environment is handed over when a process starts. Changing the mode to "quit" later
    // therefore affects the following starts, while this instance keeps holding.
    probe.Set("VL_PROBE_MODE", "hold");
    QProcess first;
    ASSERT_TRUE(probe.Start(first));

    // A second start without files to hand over is refused; so is one whose
    // files do not exist.
    probe.Set("VL_PROBE_MODE", "quit");
    for (const QStringList& arguments : {QStringList{}, QStringList{probe.BinFolder() + "/missing.png"}}) {
        const VLShellProbe::Result second = probe.Run(arguments);
        // A refused start also exits with 0, so the box is what tells a refusal from an ordinary
        // run.
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.boxes, QStringList{"Velmora|Cannot start more than one applications."});
    }
    EXPECT_EQ(first.state(), QProcess::Running);

    // On Unix kill() sends SIGKILL, which no handler can catch: the first instance gets no chance
    // to release its lock, just as after a crash.
    first.kill();
    // The process has to be gone before the next start, or that start could still meet a living
    // owner of the lock.
    first.waitForFinished();
    const VLShellProbe::Result next = probe.Run();
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_TRUE(next.boxes.isEmpty()) << next.boxes.join('\n').toStdString();
    // The killed instance cannot have written this line, so the one match shows that a later run
    // went all the way through its shutdown.
    EXPECT_TRUE(probe.LogLines().filter("end application").size() == 1);
}

// One instance per user and display: a start on another display is a first
// instance of its own; another screen of the same display is refused.
TEST(VLProgram, EachDisplayHasItsOwnInstance)
{
    VLShellProbe probe;
    // The file must exist, since a missing name counts as no file at all. With it, the second :92
    // case shows that a picture is not handed over to the instance on :91.
    QFile photo(probe.BinFolder() + "/photo.png");
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    // No X server needs to run under these numbers: the probe's constructor selects Qt's offscreen
    // platform, so DISPLAY serves here as a name.
    probe.Set("DISPLAY", ":91");
    probe.Set("VL_PROBE_MODE", "hold");
    QProcess first;
    ASSERT_TRUE(probe.Start(first));

    probe.Set("VL_PROBE_MODE", "quit");
    struct Case
    {
        const char* display;
        QStringList arguments;
        bool ownInstance;
    };
    // The part after the dot is the screen: ":91.1" is screen 1 of display :91 and so meets the
    // holder. The two :92 cases do not collide, because each run has ended before the next begins.
    const Case cases[] = {
        {":92", {}, true},
        {":92", {photo.fileName()}, true},
        {":91.1", {}, false},
        {":91", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        probe.Set("DISPLAY", c.display);
        const VLShellProbe::Result next = probe.Run(c.arguments);
        ASSERT_TRUE(next.finished);
        EXPECT_EQ(next.exitCode, 0);
        // The two outcomes exclude each other: an instance of its own prints READY and shows no
        // box, a refused start shows the box and never prints READY.
        EXPECT_EQ(next.output.contains("READY\n"), c.ownInstance) << next.output.toStdString();
        EXPECT_EQ(next.boxes.isEmpty(), c.ownInstance) << next.boxes.join('\n').toStdString();
        if (!c.ownInstance) {
            EXPECT_EQ(next.boxes, QStringList{"Velmora|Cannot start more than one applications."});
        }
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// With no XDG_RUNTIME_DIR the shared temporary folder's fixed name may have
// been taken by another user: the program starts with a folder in the user's
// cache instead, says why in its log, and a second start still meets the
// first instance there.
TEST(VLProgram, AStartUpFolderTakenByAnotherUserIsPassedOver)
{
    struct Case
    {
        const char* what;
        bool link;
        const char* reason;
    };
    const Case cases[] = {
        {"a link", true, "it is a symbolic link"},
        {"another user's folder", false, "it belongs to user 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLShellProbe probe;
        // The path is cleaned because it becomes part of the log line compared as text at the end;
        // a remaining "/.." would not match. The folder is also the one the probe's constructor
        // puts in TMPDIR.
        const QString root = QDir::cleanPath(probe.BinFolder() + "/..");
        // The name carries the effective user id, for example velmora-1000 for user 1000, and has
        // to be the very name the program would choose.
        const QString shared = root + QStringLiteral("/velmora-%1").arg(qulonglong(::geteuid()));
        // The link points here. That the folder is still empty at the end shows that nothing was
        // written through the link; in the other case it is not used.
        QTemporaryDir target;
        if (c.link) {
            ASSERT_TRUE(QFile::link(target.path(), shared));
        } else {
            ASSERT_TRUE(QDir().mkdir(shared));
            // Qt keeps permissions as one hexadecimal digit each for owner, user, group and
            // others, so 0x7777 grants everything to everyone.
            QFile::setPermissions(shared, QFileDevice::Permissions(0x7777));
            // The test creates the folder under its own user, so the probe is given its path to
            // treat it as belonging to user 65534.
            probe.Set("VL_PROBE_FOREIGN", shared);
        }
        // The probe's constructor had set a private runtime folder. It has to be taken away again,
        // or the program would have no reason to look at the shared one.
        probe.Set("XDG_RUNTIME_DIR", "");
        // The replacement folder goes below the probe's root, which keeps the test out of the real
        // cache of whoever runs it.
        probe.Set("XDG_CACHE_HOME", root + "/cache");
        probe.Set("VL_PROBE_MODE", "hold");
        QProcess first;
        ASSERT_TRUE(probe.Start(first));

        probe.Set("VL_PROBE_MODE", "quit");
        const VLShellProbe::Result second = probe.Run();
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.boxes, QStringList{"Velmora|Cannot start more than one applications."});
        first.kill();
        // Start() only peeked at the output, so Finish() still reads it from the beginning and
        // would find a box shown during start-up.
        const VLShellProbe::Result firstResult = probe.Finish(first);
        EXPECT_TRUE(firstResult.boxes.isEmpty()) << firstResult.boxes.join('\n').toStdString();

        // Exactly one folder means that the second start found the first one's replacement instead
        // of making another.
        const QStringList homes = QDir(root + "/cache").entryList({"velmora-runtime-*"}, QDir::Dirs);
        ASSERT_EQ(homes.size(), 1);
        const QString home = root + "/cache/" + homes.first();
        // The mask 0x0077 picks the group and other digits: 0x7700 & 0x0077 is 0, so the folder is
        // open to its owner alone.
        EXPECT_EQ(QFileInfo(home).permissions() & 0x0077, QFileDevice::Permissions());
        EXPECT_FALSE(QDir(home).entryList({"*.lock"}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(target.path()).isEmpty());
        const QStringList why = probe.LogLines().filter(shared + " is not used (" + c.reason + "): " + home + " is used instead");
        EXPECT_EQ(why.size(), 1) << probe.LogLines().join('\n').toStdString();
    }
}

// The probe's folders are prepared with leftovers first: an earlier log and files to be cleaned
// up. A single run then has to remove them, write one new log and report its opening and closing.
TEST(VLProgram, FirstInstanceStartsAndShutsDownInOrder)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_EVENTS", probe.UserData() + "/../events.txt");
    QDir().mkpath(probe.UserData() + "/log");
    QFile old(probe.UserData() + "/log/01-01-2020_00-00-00.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The two spellings show that the extension is matched without regard to case, while other
    // files stay.
    for (const char* name : {"a.killme", "b.KILLME", "keep.txt"}) {
        QFile file(probe.BinFolder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.boxes.isEmpty());

    EXPECT_FALSE(QFile::exists(probe.BinFolder() + "/a.killme"));
    EXPECT_FALSE(QFile::exists(probe.BinFolder() + "/b.KILLME"));
    EXPECT_TRUE(QFile::exists(probe.BinFolder() + "/keep.txt"));

    ASSERT_EQ(probe.LogFiles().size(), 1);
    EXPECT_NE(probe.LogFiles().first(), "01-01-2020_00-00-00.txt");
    const QStringList lines = probe.LogLines();
    // The managers may log while they are released; the application object
    // has the last word before logging goes back to the console.
    const int leave = lines.indexOf(QRegularExpression(".*\\] main loop leave$"));
    // Without a match the index is -1, and the next check would look at the first line of the log
    // instead of the one after the main loop.
    ASSERT_GE(leave, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(leave + 1).endsWith("] end application"));
    EXPECT_TRUE(lines.last().endsWith("] Release application instance."));

    const QStringList events = probe.Events();
    ASSERT_EQ(events.size(), 2) << events.join('\n').toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(events[0].toUtf8()).object().value("event").toString(), "app_open");
    const QJsonObject closed = QJsonDocument::fromJson(events[1].toUtf8()).object();
    EXPECT_EQ(closed.value("event").toString(), "app_closed");
    // The default of -2 keeps a missing or non-numeric value from passing as the expected 0.
    EXPECT_EQ(closed.value("properties").toObject().value("active_session_length").toInt(-2), 0);
    EXPECT_EQ(closed.value("properties").toObject().value("max_swap_size").toInt(), -1);
}

// An ordinary start deletes *.killme files, so one that survives shows that the program ended
// before its clean-up.
TEST(VLProgram, GivingUpOnTheTemporaryFolderEndsBeforeAnythingIsDeleted)
{
    VLShellProbe probe;
    // The probe reports this as the free space: 7486832639, one less than 7486832640, is already
    // too little and brings up the box.
    probe.Set("VL_PROBE_FREE", QString::number(7486832640ULL - 1));
    // The answer is set before the start because nobody is there to respond to the box.
    probe.Set("VL_PROBE_ANSWERS", "exit");
    QFile file(probe.BinFolder() + "/a.killme");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const VLShellProbe::Result result = probe.Run();
    EXPECT_EQ(result.exitCode, VLProgram::ExitTemporaryFolder);
    ASSERT_EQ(result.boxes.size(), 1);
    EXPECT_TRUE(result.boxes.first().startsWith("Insufficient disk space|"));
    EXPECT_TRUE(QFile::exists(probe.BinFolder() + "/a.killme"));
}

// An exception is caught at the program's entry: the process ends normally with a code for its
// kind, and a new start is given the message to show. The text of the exception ("boom") goes to
// the log, not to the user.
TEST(VLProgram, ExceptionsLeavingStartUpRestartWithAMessage)
{
    struct Case
    {
        const char* mode;
        int exitCode;
        QString message;
        QString logLine;
    };
    for (const Case& c : {Case{"throw", VLProgram::ExitUnexpectedError, "Unexpected error.", "] Unexpected error: 'boom'"},
                          Case{"throwint", VLProgram::ExitUnknownError, "Unknown error.", "] Unknown error."}}) {
        VLShellProbe probe;
        probe.Set("VL_PROBE_MODE", c.mode);
        const VLShellProbe::Result result = probe.Run();
        EXPECT_EQ(result.status, QProcess::NormalExit) << c.mode;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.mode;
        EXPECT_EQ(probe.WaitForRestart(), (QStringList{"-w", EncodeRelayedMessage(c.message)})) << c.mode;
        EXPECT_EQ(probe.LogLines().filter(c.logLine).size(), 1) << c.mode;
    }
}

TEST(VLProgram, TerminationSignalEndsTheFirstInstanceThroughItsShutdown)
{
    for (int signal : {SIGTERM, SIGINT}) {
        VLShellProbe probe;
        probe.Set("VL_PROBE_MODE", "hold");
        probe.Set("VL_PROBE_EVENTS", probe.UserData() + "/../events.txt");
        QProcess process;
        // Start() returns once READY has been printed, so the signal reaches an instance that is
        // up and holding.
        ASSERT_TRUE(probe.Start(process));
        ::kill(pid_t(process.processId()), signal);
        const VLShellProbe::Result result = probe.Finish(process);
        // An unhandled SIGTERM or SIGINT would end the process by that signal and be reported as
        // CrashExit. NormalExit with 0 shows that it was turned into a regular shutdown.
        EXPECT_EQ(result.status, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 0);
        const QStringList lines = probe.LogLines();
        EXPECT_EQ(lines.filter(signal == SIGTERM ? "] Unexpected term" : "] Unexpected int").size(), 1);
        EXPECT_EQ(lines.filter("] end application").size(), 1);
        // The file also holds other events, so the crash event is picked out by name. A
        // termination signal is reported as one even though the exit is clean.
        const QStringList crashes = probe.Events().filter("app_crash");
        ASSERT_EQ(crashes.size(), 1);
        // The id is a string and not the signal's number: SIGTERM is 15 on Linux but is reported
        // as "3".
        EXPECT_EQ(QJsonDocument::fromJson(crashes.first().toUtf8()).object().value("properties").toObject().value("error id").toString(),
                  signal == SIGTERM ? "3" : "2");
    }
}

// A GUI thread held where nothing returns to the event loop (here a
// warning nobody answers) does not keep a termination signal from ending
// the program.
TEST(VLProgram, TerminationSignalEndsTheProgramWhileTheGuiThreadIsHeld)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_MODE", "ipc-modal");
    QProcess process;
    ASSERT_TRUE(probe.Start(process));
    // The output is checked before waiting, since MODAL may have arrived together with READY and
    // no further output would then come. peek() leaves the text for Finish().
    while (!process.peek(1 << 20).contains("MODAL\n"))
        ASSERT_TRUE(process.waitForReadyRead(30000));
    ::kill(pid_t(process.processId()), SIGTERM);
    const VLShellProbe::Result result = probe.Finish(process);
    // This check carries the test: if the program hung, Finish() would kill it, and that too would
    // give the CrashExit expected below.
    EXPECT_TRUE(result.finished) << "the signal was left to a GUI thread that does not come back";
    EXPECT_EQ(result.status, QProcess::CrashExit);
    EXPECT_EQ(probe.LogLines().filter("] A termination signal was not taken by the event loop").size(), 1);
}

#ifndef VL_SANITIZED_BUILD
// Faults end the process by their own signal; sanitizers take these over.
TEST(VLProgram, AFaultWritesOneReportAndRestartsWithAMessage)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_MODE", "segv");
    QDir().mkpath(probe.UserData() + "/dumps");
    // A report from an earlier run, with its extension in capitals. The single report found
    // afterwards must end in lower-case ".dmp", so this one has been removed.
    QFile stale(probe.UserData() + "/dumps/old.DMP");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, QProcess::CrashExit);
    EXPECT_EQ(probe.WaitForRestart(), (QStringList{"-w", EncodeRelayedMessage("Unexpected unknown exception.")}));

    const QStringList reports = QDir(probe.UserData() + "/dumps").entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
    EXPECT_TRUE(reports.first().endsWith(".dmp"));
    QFile report(probe.UserData() + "/dumps/" + reports.first());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains("Signal: 11 (SIGSEGV)"));
    // The line break belongs to the check: without it "0x0" would also match the beginning of a
    // longer address.
    EXPECT_TRUE(text.contains("Address: 0x0\n"));
    EXPECT_TRUE(text.contains("Backtrace:\n"));
    EXPECT_TRUE(text.contains("Memory map:\n"));

    const QStringList lines = probe.LogLines();
    EXPECT_EQ(lines.filter("] Unexpected segv").size(), 1);
    EXPECT_EQ(lines.filter("] Minidump was created in file \"" + probe.UserData() + "/dumps/" + reports.first() + "\"").size(), 1);
}

// Every crash, however it comes, restarts the program with a message and
// leaves one report that names the crash's own signal.
TEST(VLProgram, EveryCrashRestartsWithAMessageAndLeavesOneReport)
{
    struct Case
    {
        const char* mode;
        // Printed when a check fails, to say which situation the case stands for.
        const char* why;
        const char* signal;
        // The log line of the handler that took the crash; it must appear exactly once, even where
        // a second fault follows.
        const char* line;
    };
    const Case cases[] = {
        {"segv-then-segv", "a second fault while the report is written (backtraces of a damaged stack fault)",
         "Signal: 11 (SIGSEGV)", "] Unexpected segv"},
        {"segv-then-fpe", "a second fault of another kind there ends the process, no second report",
         "Signal: 11 (SIGSEGV)", "] Unexpected segv"},
        {"segv-then-abort", "an abort there (the unwinder's, on a damaged stack) unblocks its signal: it too just ends",
         "Signal: 11 (SIGSEGV)", "] Unexpected segv"},
        {"segv-locked", "the crash lock's holder is stuck (behind a lock the crashed thread holds)",
         "Signal: 11 (SIGSEGV)", "] Unexpected segv"},
        {"abort", "an abort is a crash", "Signal: 6 (SIGABRT)", "] Unexpected abort"},
        {"pure", "so is a pure virtual call, which aborts", "Signal: 6 (SIGABRT)", "] Unexpected abort"},
    };
    for (const Case& c : cases) {
        VLShellProbe probe;
        probe.Set("VL_PROBE_MODE", c.mode);
        const VLShellProbe::Result result = probe.Run();
        // A handler that waited for ever, as in the "segv-locked" case, would show up here as a
        // run that had to be killed.
        ASSERT_TRUE(result.finished) << c.why;
        EXPECT_EQ(result.status, QProcess::CrashExit) << c.why;
        EXPECT_EQ(probe.WaitForRestart(), (QStringList{"-w", EncodeRelayedMessage("Unexpected unknown exception.")}))
            << c.why;
        const QStringList reports = QDir(probe.UserData() + "/dumps").entryList(QDir::Files);
        ASSERT_EQ(reports.size(), 1) << c.why << ": " << reports.join(' ').toStdString();
        QFile report(probe.UserData() + "/dumps/" + reports.first());
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        // With two faults in a row the report must still name the first: "segv-then-fpe" has to
        // say SIGSEGV.
        EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(c.signal)) << c.why;
        const QStringList lines = probe.LogLines();
        EXPECT_EQ(lines.filter(c.line).size(), 1) << c.why;
        EXPECT_EQ(lines.filter("] Unexpected fpe").size(), 0) << c.why;
        // The "abort" and "pure" cases expect the abort line themselves, so its absence is checked
        // for the segv cases alone.
        if (QByteArray(c.mode).startsWith("segv")) {
            EXPECT_EQ(lines.filter("] Unexpected abort").size(), 0) << c.why;
        }
    }
}

// Two lines are expected from one mistake: the handler for pure virtual calls logs it and aborts,
// and the abort is then logged as a crash of its own.
TEST(VLProgram, APureVirtualCallIsLoggedAndAborts)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_MODE", "pure");
    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, QProcess::CrashExit);
    const QStringList lines = probe.LogLines();
    EXPECT_EQ(lines.filter("] Pure virtual method call").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("] Unexpected abort").size(), 1);
}
#endif
