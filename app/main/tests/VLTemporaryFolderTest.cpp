// The temporary-folder check with scripted boxes and dialog, and a driven
// free-space figure per folder.
#include "VLShellTestPrinting.h"
#include "KTFileIOManager.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTShellTesting.h"
#include "VLApplication.h"
#include "VLTemporaryFolder.h"
#include "VLTemporaryFolderSelection.h"
#include "VLPageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr quint64 kNeeded = 7486832640ULL;

class TemporaryFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        KTShellTesting::SetFreeSpace([this](const QString& folder) {
            ++queries;
            // The longest matching prefix decides.
            QString best;
            for (auto it = space.cbegin(); it != space.cend(); ++it) {
                if (folder.startsWith(it.key()) && it.key().size() > best.size())
                    best = it.key();
            }
            return best.isEmpty() ? quint64(1) << 40 : space.value(best);
        });
    }
    void TearDown() override
    {
        KTShellTesting::SetFreeSpace({});
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    void Store(const QString& folder) { VLApplication::SetUserValue(VLApplication::ApplicationTemporaryPath, folder); }
    static QString Stored() { return StoredTemporaryFolder(); }

    // Answers the boxes in order ("select" or "exit"), recording them.
    void Answer(const QStringList& answers)
    {
        for (const QString& answer : answers)
            KTKernelTesting::AnswerMessageBox(answer == "select" ? KTMessageBox::Ok : KTMessageBox::Cancel);
    }
    // The folder chosen in the next selection dialog; empty cancels.
    void Choose(const QString& folder)
    {
        KTKernelTesting::AnswerDialog([folder](KTDialog* dialog) {
            auto* selection = qobject_cast<VLTemporaryFolderSelection*>(dialog);
            if (!selection || folder.isEmpty())
                return 0;
            selection->SetPath(folder);
            return 1;
        });
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (const auto& call : KTKernelTesting::MessageBoxCalls())
            titles.append(call.title);
        return titles;
    }

    QTemporaryDir scratch;
    QMap<QString, quint64> space;
    int queries = 0;
};

} // namespace

TEST_F(TemporaryFolder, EnoughSpaceIsTheRequiredBytesOrMore)
{
    Store(scratch.path());
    space[scratch.path()] = kNeeded;
    EXPECT_TRUE(CheckTemporaryFolder());
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), scratch.path());
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files).size(), 0) << "the write test leaves nothing";

    space[scratch.path()] = kNeeded - 1;
    Answer({"exit"});
    EXPECT_FALSE(CheckTemporaryFolder());
    const auto calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].title, "Insufficient disk space");
    EXPECT_EQ(calls[0].text, "Velmora unable to start because of insufficient disk space.\n7 Gb is needed at the disk \"" +
                                 QStorageInfo(scratch.path()).rootPath() + "\" to run the application.\nHow do you want to proceed?");
    EXPECT_EQ(calls[0].icon, 0);
    EXPECT_EQ(calls[0].buttonTexts, (QStringList{"Select a temporary folder", "Exit the application"}));
    EXPECT_EQ(calls[0].buttons, (QList<int>{KTMessageBox::Ok, KTMessageBox::Cancel}));
    EXPECT_EQ(calls[0].defaultButton, int(KTMessageBox::Cancel));
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), scratch.path());
}

TEST_F(TemporaryFolder, AMissingFolderWithRoomIsCreatedSilently)
{
    const QString folder = scratch.path() + "/a/b/c";
    Store(folder);
    EXPECT_TRUE(CheckTemporaryFolder());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), folder);
}

TEST_F(TemporaryFolder, EveryChoiceGoesThroughTheWholeCheckAgain)
{
    // A regular file where a folder would have to be made: no folder can be
    // created under it. /proc takes no files, whoever asks.
    QFile blocker(scratch.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString uncreatable = scratch.path() + "/file/sub";
    const QString unwritable = "/proc";
    const QString small = scratch.path() + "/small";
    const QString good = scratch.path() + "/good";
    space[small] = 10;
    ASSERT_TRUE(QDir().mkpath(small));

    struct Case
    {
        const char* name;
        QString start;
        QStringList answers;
        QStringList choices;  // "" cancels
        bool ok;
        QStringList titles;
        QString stored;
    };
    const QList<Case> cases = {
        {"create fails, a good choice passes", uncreatable, {"select"}, {good}, true, {"Unable to create a folder"}, good},
        {"create fails, the choice cannot be created either", uncreatable, {"select", "exit"}, {uncreatable + "2"}, false,
         {"Unable to create a folder", "Unable to create a folder"}, uncreatable + "2"},
        {"write fails, a choice without room is refused by space", unwritable, {"select", "exit"}, {small}, false,
         {"Unable to write data", "Insufficient disk space"}, small},
        {"write fails, a choice that cannot be written is asked again", unwritable, {"select", "exit"}, {unwritable},
         false, {"Unable to write data", "Unable to write data"}, unwritable},
        {"no room, a cancelled choice keeps the folder", small, {"select", "exit"}, {""}, false,
         {"Insufficient disk space", "Insufficient disk space"}, small},
        {"no room, exit at once", small, {"exit"}, {}, false, {"Insufficient disk space"}, small},
        {"write fails, exit", unwritable, {"exit"}, {}, false, {"Unable to write data"}, unwritable},
        {"create fails, exit", uncreatable, {"exit"}, {}, false, {"Unable to create a folder"}, uncreatable},
    };
    for (const Case& c : cases) {
        KTKernelTesting::Reset();
        QDir(good).removeRecursively();
        Store(c.start);
        Answer(c.answers);
        for (const QString& choice : c.choices)
            Choose(choice);
        EXPECT_EQ(CheckTemporaryFolder(), c.ok) << c.name;
        EXPECT_EQ(Titles(), c.titles) << c.name;
        EXPECT_EQ(Stored(), c.stored) << c.name;
        EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), c.stored) << c.name;
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0) << c.name;
    }
    const auto boxes = KTKernelTesting::MessageBoxCalls();
    EXPECT_EQ(boxes.first().text, "Velmora unable to start because it can't create a temporary folder \"" +
                                      uncreatable + "\".\nHow do you want to proceed?");
}

TEST_F(TemporaryFolder, TheDialogAsksTheDiskWhenThePathChangesFileSystem)
{
    ASSERT_NE(QStorageInfo(scratch.path()).rootPath(), QStorageInfo("/proc").rootPath());
    space["/proc"] = 5;
    VLTemporaryFolderSelection dialog;
    EXPECT_EQ(dialog.windowTitle(), "Select a temporary folder");
    dialog.SetRequiredSpace(kNeeded);
    dialog.SetPath(scratch.path());
    EXPECT_EQ(dialog.DiskInformation(), "Disk space is enough to continue.");
    EXPECT_EQ(dialog.GetPath(), scratch.path());

    auto* field = dialog.findChild<QLineEdit*>("m_pPath");
    ASSERT_NE(field, nullptr);
    const int before = queries;
    field->setText(scratch.path() + "/elsewhere/on/the/same/disk");
    EXPECT_EQ(queries, before) << "typing within one file system does not ask the disk";
    field->setText("/proc/self");
    EXPECT_EQ(queries, before + 1);
    EXPECT_EQ(dialog.DiskInformation(), "Disk space is not enough to continue.");
    field->setText("");
    EXPECT_EQ(dialog.DiskInformation(), "Disk space is not enough to continue.") << "an empty path keeps the line";
}

// At start the file I/O manager still names the system's temporary folder;
// files that crashed runs left in the folder the user chose (and in the
// system's, from runs before it was chosen) go all the same, while a page
// file that a running process holds stays: a mapped one has no name to
// lose, and one still named (made, not yet mapped) holds its lock.
TEST_F(TemporaryFolder, StaleFilesGoFromTheChosenFolderAndTheSystems)
{
    KTFileIOManager::SetTemporaryPath(QDir::tempPath());
    const QString chosen = scratch.path() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(chosen));
    Store(chosen);

    const QString pages = VLPageFile::PageFolder(chosen);
    const QString stale = pages + "/velmora100.page";
    QFile(stale).open(QIODevice::WriteOnly);
    VLPageFile live(pages, 4096);
    const QString making = pages + "/velmora200_1_1.page";
    const int lock = ::open(QFile::encodeName(making).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    live.GetView()[4095] = 7;
    const QString undo = chosen + "/velmora-undo-abc123";
    ASSERT_TRUE(QDir().mkpath(undo));
    QFile::setPermissions(undo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile(undo + "/.lock").open(QIODevice::WriteOnly);

    RemoveStaleFilesOfEarlierRuns();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QDir(undo).exists());
    EXPECT_TRUE(QFile::exists(making));
    EXPECT_EQ(live.GetView()[4095], 7);
    ::close(lock);
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), QDir::tempPath()) << "the check sets the folder";
}

// Every test starts with the temporary path the program starts with: none
// chosen, so it is the temporary folder as it is when asked. A test that
// chose one (as the main window's tests do, and the start's check) hands it
// to no test after it, where it would name a folder gone with that test.
TEST(TemporaryPathAtStart, IsNoneChosenAndFollowsTheTemporaryFolder)
{
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), QDir::tempPath());
    EXPECT_TRUE(QFileInfo(KTFileIOManager::GetTemporaryPath()).isDir());
    QTemporaryDir moved;
    ASSERT_TRUE(moved.isValid());
    const QByteArray given = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(moved.path()));
    EXPECT_EQ(QFileInfo(KTFileIOManager::GetTemporaryPath()), QFileInfo(moved.path()));
    qputenv("TMPDIR", given);
}
