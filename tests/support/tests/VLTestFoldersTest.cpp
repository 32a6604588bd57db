// The folders of the test programs: the program's own temporary folder,
// which takes every temporary file of its tests and goes at the end, and
// the settings folders, temporary folder and temporary path put back after
// every test.
#include "VLTestFolders.h"
#include "VLTestPutBack.h"
#include "VLTestSupport.h"

#include <KTFileIOManager.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TMPDIR and the name of the program's folder as a test found them, put
// back at its end: the tests here make folders of programs of their own.
class ScopedTemporaryVariables
{
public:
    ScopedTemporaryVariables() : m_tmp(qgetenv("TMPDIR")), m_root(qgetenv("VL_TEST_TEMPORARY_ROOT")) {}
    ~ScopedTemporaryVariables()
    {
        qputenv("TMPDIR", m_tmp);
        qputenv("VL_TEST_TEMPORARY_ROOT", m_root);
    }

private:
    const QByteArray m_tmp;
    const QByteArray m_root;
};

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

unsigned Mode(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

// A tree no plain walk removes: a folder closed to everyone with a file in
// it, one that cannot even be read, and a file whose name is no text in the
// locale's encoding.
void MakeStubbornTree(const QString& at)
{
    ASSERT_TRUE(QDir().mkpath(at + "/closed/unreadable"));
    ASSERT_TRUE(Write(at + "/closed/file", "x"));
    const QByteArray odd = QFile::encodeName(at) + "/photo-\xff\xfe.png";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chmod(QFile::encodeName(at + "/closed/unreadable").constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(at + "/closed").constData(), 0500), 0);
}

} // namespace

TEST(TestTemporaryRoot, TakesTheTemporaryFilesOfTheProgramAndGoesWithEverythingInIt)
{
    ScopedTemporaryVariables variables;
    QTemporaryDir given;
    ASSERT_TRUE(given.isValid());
    qputenv("TMPDIR", QFile::encodeName(given.path()));
    qunsetenv("VL_TEST_TEMPORARY_ROOT");
    {
        VLTest::TemporaryRoot root;
        ASSERT_TRUE(root.IsValid());
        EXPECT_EQ(QFileInfo(root.Path()).absolutePath(), QFileInfo(given.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(root.Path()).fileName().startsWith("vl-"));
        EXPECT_EQ(Mode(root.Path()), 0700u);
        EXPECT_EQ(QDir::tempPath(), root.Path());
        EXPECT_EQ(QFileInfo(root.Home()).absolutePath(), root.Path());
        // A temporary folder a test forgets, as Qt names it.
        QTemporaryDir forgotten;
        forgotten.setAutoRemove(false);
        ASSERT_TRUE(forgotten.path().startsWith(root.Path() + "/"));
        MakeStubbornTree(forgotten.path());
        MakeStubbornTree(root.Home());
        root.Remove();
        EXPECT_EQ(Entries(given.path()), QStringList());
        EXPECT_EQ(QDir::tempPath(), QFileInfo(given.path()).absoluteFilePath());
    }
    EXPECT_EQ(Entries(given.path()), QStringList());
}

// A test program that a test program starts (a child run, a death test)
// works in its parent's folder, with a home of its own; the parent removes
// the rest, whatever became of the child.
TEST(TestTemporaryRoot, AProgramStartedByATestProgramKeepsTheFolderOfItsParent)
{
    ScopedTemporaryVariables variables;
    QTemporaryDir given;
    qputenv("TMPDIR", QFile::encodeName(given.path()));
    qunsetenv("VL_TEST_TEMPORARY_ROOT");
    VLTest::TemporaryRoot parent;
    ASSERT_TRUE(parent.IsValid());
    {
        VLTest::TemporaryRoot child;
        ASSERT_TRUE(child.IsValid());
        EXPECT_EQ(child.Path(), parent.Path());
        EXPECT_NE(child.Home(), parent.Home());
        ASSERT_TRUE(Write(parent.Path() + "/left by the child", "x"));
        child.Remove();
        EXPECT_FALSE(QFileInfo::exists(child.Home()));
        EXPECT_TRUE(QFileInfo::exists(parent.Home()));
        EXPECT_EQ(QDir::tempPath(), parent.Path());
    }
    parent.Remove();
    EXPECT_EQ(Entries(given.path()), QStringList());
}

// Page files are documents' own and go with them: one still there at the
// end is reported, in any page folder of the program's folder.
TEST(TestTemporaryRoot, PageFilesLeftAreFound)
{
    ScopedTemporaryVariables variables;
    QTemporaryDir given;
    qputenv("TMPDIR", QFile::encodeName(given.path()));
    qunsetenv("VL_TEST_TEMPORARY_ROOT");
    VLTest::TemporaryRoot root;
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ(root.PageFilesLeft(), QStringList());
    const QString shared = root.Path() + QStringLiteral("/velmora-pages-%1").arg(::geteuid());
    const QString fallback = root.Home() + "/.cache/velmora-pages-host";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(fallback));
    ASSERT_TRUE(Write(shared + "/velmora-not-a-page", "x"));
    const QString inShared = shared + "/velmora1700000000000000000_1_3.page";
    const QString inFallback = fallback + "/velmora1700000000000000000_1_4.page";
    for (const QString& path : {inShared, inFallback})
        ASSERT_TRUE(Write(path, "page"));
    QStringList left = root.PageFilesLeft();
    left.sort();
    QStringList expected{QFileInfo(inShared).absoluteFilePath(), QFileInfo(inFallback).absoluteFilePath()};
    expected.sort();
    EXPECT_EQ(left, expected);
}

// Every test starts from the settings the one before it found: what a test
// adds, changes, removes or closes in the settings folders is put back, and
// a reading that Qt caches by time and size does not take a changed file of
// the same size for the old one.
TEST(TestSettingsPutBack, WhatATestChangesInTheSettingsFoldersIsPutBack)
{
    QTemporaryDir home;
    const QString data = home.path() + "/.local/share/Velmora/Velmora";
    ASSERT_TRUE(QDir().mkpath(data + "/brushes"));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/.config"));
    ASSERT_TRUE(Write(data + "/brushes/kept.pre", "brushes"));
    {
        QSettings user(data + "/user.ini", QSettings::IniFormat);
        user.setValue("StampTool/Active", 0);
        user.sync();
    }
    // Written long before the test, as a user's settings are.
    const QDateTime modified = QDateTime::fromString("2020-01-01T12:00:00.250Z", Qt::ISODateWithMs);
    {
        QFile file(data + "/user.ini");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QByteArray before = VLTest::FileBytes(data + "/user.ini");
    const unsigned brushesMode = Mode(data + "/brushes");

    VLTest::SettingsPutBack putBack(home.path());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    putBack.OnTestStart(*info);
    {
        QSettings user(data + "/user.ini", QSettings::IniFormat);
        user.setValue("StampTool/Active", 1);
        user.sync();
    }
    ASSERT_EQ(VLTest::FileBytes(data + "/user.ini").size(), before.size());
    ASSERT_TRUE(QFile::remove(data + "/brushes/kept.pre"));
    ASSERT_TRUE(Write(data + "/brushes/added.pre", "added"));
    MakeStubbornTree(data + "/added");
    {
        QSettings native(home.path() + "/.config/Velmora/Velmora.conf", QSettings::IniFormat);
        native.setValue("Layout/State", 1);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/brushes").constData(), 0500), 0);
    putBack.OnTestEnd(*info);

    EXPECT_EQ(VLTest::FileBytes(data + "/user.ini"), before);
    EXPECT_EQ(QFileInfo(data + "/user.ini").lastModified(), modified);
    EXPECT_EQ(QSettings(data + "/user.ini", QSettings::IniFormat).value("StampTool/Active").toInt(), 0);
    EXPECT_EQ(Entries(data), (QStringList{"brushes", "user.ini"}));
    EXPECT_EQ(Entries(data + "/brushes"), QStringList{"kept.pre"});
    EXPECT_EQ(VLTest::FileBytes(data + "/brushes/kept.pre"), QByteArray("brushes"));
    EXPECT_EQ(Mode(data + "/brushes"), brushesMode);
    EXPECT_EQ(Entries(home.path() + "/.config"), QStringList());

    // A settings file the test made goes, and so does Qt's reading of it.
    putBack.OnTestStart(*info);
    {
        QSettings made(home.path() + "/.config/made.ini", QSettings::IniFormat);
        made.setValue("Key", 1);
    }
    putBack.OnTestEnd(*info);
    EXPECT_EQ(Entries(home.path() + "/.config"), QStringList());
    EXPECT_FALSE(QSettings(home.path() + "/.config/made.ini", QSettings::IniFormat).contains("Key"));
}

// Every test starts with the temporary folder and path the program
// started with: a path a test chose (its own folder, gone with it) goes back
// to none chosen, which follows the temporary folder as it is when asked,
// and a path chosen before the tests stays chosen.
TEST(TestTemporaryPathPutBack, ATestsTemporaryFolderAndPathAreNotHandedOn)
{
    ScopedTemporaryVariables variables;
    const QByteArray atStart = qgetenv("TMPDIR");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_EQ(KTFileIOManager::GetTemporaryPath(), QDir::tempPath()) << "none is chosen at the start";
    {
        VLTest::TemporaryPathPutBack putBack;
        putBack.OnTestStart(*info);
        KTFileIOManager::SetTemporaryPath(elsewhere.path() + "/gone");
        qputenv("TMPDIR", QFile::encodeName(elsewhere.path()));
        putBack.OnTestEnd(*info);
        EXPECT_EQ(qgetenv("TMPDIR"), atStart);
        EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), QDir::tempPath());
        qputenv("TMPDIR", QFile::encodeName(elsewhere.path()));
        EXPECT_EQ(QFileInfo(KTFileIOManager::GetTemporaryPath()), QFileInfo(elsewhere.path())) << "none is chosen";
        qputenv("TMPDIR", atStart);
    }
    const QString chosen = elsewhere.path() + "/chosen";
    KTFileIOManager::SetTemporaryPath(chosen);
    {
        VLTest::TemporaryPathPutBack putBack;
        putBack.OnTestStart(*info);
        KTFileIOManager::SetTemporaryPath(QString());
        putBack.OnTestEnd(*info);
        EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), chosen);
    }
    KTFileIOManager::SetTemporaryPath(QString());
}

// Run only by the check of what test programs leave (tests/scripts): a
// failing test that leaves a forgotten folder no plain walk removes and a
// changed setting; its program still leaves nothing in the temporary
// folder.
TEST(TestLeftovers, DISABLED_AFailingTestLeavesAStubbornFolder)
{
    QTemporaryDir forgotten;
    forgotten.setAutoRemove(false);
    MakeStubbornTree(forgotten.path());
    MakeStubbornTree(VLTest::HomeDir() + "/.local/share");
    ADD_FAILURE() << "failing on purpose, with a folder left in " << forgotten.path().toStdString();
}

// Also run only by that check: a page file this process leaves in its page
// folder fails the program.
TEST(TestLeftovers, DISABLED_APageFileLeftFailsTheProgram)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-pages-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(Write(folder + QStringLiteral("/velmora1700000000000000000_%1_0.page").arg(::getpid()), "page"));
}
