// The program's application object: active time with a driven clock, the
// last-resort handling of exceptions from event handlers, the managers'
// start values and the installation's file list.
#include "VLShellTestPrinting.h"
#include "VLTestSupport.h"
#include "KTApplication.h"
#include "KTApplication_p.h"
#include "KTBatchManager.h"
#include "KTKernelTesting.h"
#include "KTShellTesting.h"
#include "KestCommand.h"
#include "VLCMSManager.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Puts a clock under the test's control in place of the program's for as long as the object lives.
// The installed function reads this object's member, so the destructor has to take it out again
// before the object goes.
class DrivenClock
{
public:
    DrivenClock()
    {
        KTShellTesting::SetClock([this] { return now; });
    }
    ~DrivenClock() { KTShellTesting::SetClock({}); }
    // Time stands still between calls, so the tests can expect exact seconds.
    void Advance(int seconds) { now = now.addSecs(seconds); }

    QDateTime now{QDate(2026, 5, 4), QTime(9, 0, 0)};
};

// sendEvent delivers before it returns and does not take ownership, so the event can live on the
// stack and its effect can be checked on the next line.
void Send(QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

// The fallback of -1 keeps a missing or non-numeric field apart from a session of 0 minutes.
int ActiveMinutes()
{
    return KTApplication::GetInstance()
        ->FinishStatisticEvent()
        .object()
        .value("event_properties")
        .toObject()
        .value("active_session_length")
        .toInt(-1);
}

} // namespace

TEST(KTApplication, CountsOnlyTheTimeTheProgramWasActive)
{
    DrivenClock clock;
    KTApplication* app = KTApplication::GetInstance();
    // A stored total of 1000 seconds from earlier sessions: the checks below expect it to grow by
    // the active time, and not to be replaced by it.
    KTApplication::SetUserValue("RateActiveTime", 1000);
    app->InitManagers();
    // The application object is shared by the tests of this process and may have counted time
    // already, so the checks are relative to this value.
    const quint64 before = app->ActiveSeconds();

    clock.Advance(90);
    Send(QEvent::ApplicationDeactivate);
    clock.Advance(3600);
    Send(QEvent::ApplicationActivate);
    clock.Advance(45);
    // The 3600 seconds between deactivation and activation do not count: 90 + 45 = 135 seconds,
    // which is 2 whole minutes when nothing was counted before.
    EXPECT_EQ(ActiveMinutes(), int((before + 135) / 60));
    // The report includes the 45 seconds still running, but the counter and the stored total take
    // a period in only when it ends, so they stand at 90 more, the latter at 1000 + 90.
    EXPECT_EQ(app->ActiveSeconds(), before + 90);
    EXPECT_EQ(KTApplication::GetUserValue("RateActiveTime").toULongLong(), 1090u);

    // A close event counts the running period too.
    Send(QEvent::Close);
    EXPECT_EQ(app->ActiveSeconds(), before + 135);
    EXPECT_EQ(KTApplication::GetUserValue("RateActiveTime").toULongLong(), 1135u);
    const QJsonObject closed = app->FinishStatisticEvent().object();
    EXPECT_EQ(closed.value("event_type").toString(), "app_closed");
    // toInt() gives 0 for a missing field, so -1 shows that the field is really in the event.
    EXPECT_EQ(closed.value("event_properties").toObject().value("max_swap_size").toInt(), -1);
}

TEST(KTApplication, ASessionUnderAMinuteReportsZeroMinutes)
{
    DrivenClock clock;
    KTApplication* app = KTApplication::GetInstance();
    app->InitManagers();
    Send(QEvent::ApplicationDeactivate);  // closes any earlier period
    const quint64 before = app->ActiveSeconds();
    Send(QEvent::ApplicationActivate);
    clock.Advance(59);
    // Minutes are rounded down over the whole sum: from 0 the 59 seconds give 0, from 135 they
    // give 194 / 60 = 3.
    EXPECT_EQ(ActiveMinutes(), int((before + 59) / 60));
    // Zero minutes can be expected only if no earlier test has left active time behind.
    if (before == 0) {
        EXPECT_EQ(ActiveMinutes(), 0);
    }
}

TEST(KTApplication, ManagersStartWithTheStoredValuesOrTheirDefaults)
{
    // The temporary settings object is destroyed at the end of this statement and writes the
    // removal to the file then, before InitManagers runs. With the key gone, the default index 8
    // must appear.
    QSettings(QDir(KTApplication::GetUserDataFolder()).filePath("user.ini"), QSettings::IniFormat)
        .remove("ColorManagement/WorkingProfileID");
    KTApplication::GetInstance()->InitManagers();
    ASSERT_NE(VLCMSManager::GetInstance(), nullptr);
    EXPECT_EQ(VLCMSManager::GetInstance()->GetWorkingRGBIndex(), 8);

    // The history rows' default icon is the theme's.
    EXPECT_FALSE(KestCommand::GetIcon("default").isNull());

    KTApplication::SetUserValue(KTApplication::WorkingProfileID, 3);
    // The managers are set up a second time because the stored value is to be taken over at that
    // point.
    KTApplication::GetInstance()->InitManagers();
    EXPECT_EQ(VLCMSManager::GetInstance()->GetWorkingRGBIndex(), 3);
}

namespace {

// Throws from inside event delivery: QObject passes events of type User and above to customEvent,
// which runs whatever the test has put in. The function must be set before an event arrives.
class Thrower : public QObject
{
public:
    std::function<void()> what;
    void customEvent(QEvent*) override { what(); }
};

} // namespace

TEST(KTApplication, AnExceptionFromAnEventHandlerIsShownOnceAndClosesTheWindows)
{
    struct Case
    {
        const char* name;
        std::function<void()> what;
        QString text;
    };
    // One exception derives from std::exception and one is a plain int, so both ways of catching
    // are exercised, each with its own text.
    const QList<Case> cases = {
        {"standard", [] { throw std::runtime_error("broken"); }, "Unexpected error."},
        {"other", [] { throw 42; }, "Unexpected unknown error."},
    };
    for (const Case& c : cases) {
        // A batch program of this user, as the test's own server.
        QLocalServer batchProgram;
        // A socket file left by an earlier run would make listen fail.
        QLocalServer::removeServer(KTBatchManager::PipeName());
        ASSERT_TRUE(batchProgram.listen(KTBatchManager::PipeName()));
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        // The answer must be in place beforehand, since the box opens while the event is being
        // delivered below. The same value is later expected as the box's only button and its
        // default.
        KTKernelTesting::AnswerMessageBox(0x00200000);
        QWidget window;
        window.show();
        Thrower thrower;
        thrower.what = c.what;
        // The queue takes ownership of a posted event, hence the heap. The next line delivers just
        // this receiver's events of this type, so no other pending event can run in between.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&thrower, QEvent::User);

        const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
        // Fatal on failure, because the checks below read the first call.
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].title, "Velmora") << c.name;
        EXPECT_EQ(calls[0].text, c.text) << c.name;
        EXPECT_EQ(calls[0].icon, 2) << c.name;
        EXPECT_EQ(calls[0].buttons, QList<int>{0x00200000}) << c.name;
        EXPECT_EQ(calls[0].defaultButton, 0x00200000) << c.name;
        EXPECT_FALSE(window.isVisible()) << c.name;
        // The batch program was asked to quit.
        ASSERT_TRUE(batchProgram.waitForNewConnection(5000)) << c.name;
        QLocalSocket* request = batchProgram.nextPendingConnection();
        EXPECT_TRUE(request->bytesAvailable() > 0 || request->waitForReadyRead(VLTest::Scaled(5000))) << c.name;
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }
}

// The tree has files at several depths, plus a build folder and a loose file in the root that must
// not be listed.
TEST(KTApplication, InstallationFileSetIsListedBreadthFirstAndSorted)
{
    QTemporaryDir install;
    QDir root(install.path());
    for (const char* folder : {"bin", "lib/qt", "Resources/b", "Resources/a/deep", "CMakeFiles"})
        root.mkpath(folder);
    for (const char* file : {"bin/Velmora", "bin/VLWatchDog", "lib/libz.so", "lib/qt/x.so", "Resources/z.ini",
                             "Resources/a/one.png", "Resources/a/deep/two.png", "Resources/b/three.png",
                             "build.ninja", "CMakeFiles/junk"}) {
        QFile f(root.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList folders = InstalledLayoutFolders(install.path());
    const QString p = install.path();
    // The result is in a fixed order, not sorted, and holds only the three folders of an
    // installation: CMakeFiles is left out, and build.ninja with it, as the root itself is not
    // listed.
    ASSERT_EQ(folders, (QStringList{p + "/bin", p + "/lib", p + "/Resources"}));
    // Each folder is followed by its own files, and subfolders wait until the whole level is done,
    // so lib/qt comes after Resources. Sorting minds the case: VLWatchDog precedes Velmora because
    // a capital L sorts before a small e.
    const QString expected = "Application file set:\n" + p + "/bin\n" + p + "/bin/VLWatchDog\n" + p +
                             "/bin/Velmora\n" + p + "/lib\n" + p + "/lib/libz.so\n" + p + "/Resources\n" + p +
                             "/Resources/z.ini\n" + p + "/lib/qt\n" + p + "/lib/qt/x.so\n" + p + "/Resources/a\n" +
                             p + "/Resources/a/one.png\n" + p + "/Resources/b\n" + p + "/Resources/b/three.png\n" + p +
                             "/Resources/a/deep\n" + p + "/Resources/a/deep/two.png\n\n";
    EXPECT_EQ(InstallStructureText(folders, true), expected);
    // With false the listing stays in the given folder: lib/qt and its file do not appear.
    EXPECT_EQ(InstallStructureText({p + "/lib"}, false), "Application file set:\n" + p + "/lib\n" + p + "/lib/libz.so\n\n");
}
