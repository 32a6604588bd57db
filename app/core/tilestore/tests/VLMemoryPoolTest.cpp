/*
 * Exercises the memory pool and its page files on a real file system, with a new temporary folder
 * for each test. A page file loses its name once mapped, so the tests look at two things: the
 * files this process holds and the files still named in the folder. Failures are provoked with a
 * file size limit, file locks, planted links and a child process short of address space. The cache
 * variable, the owner override and the created hook are process-wide, so the tests that change
 * them also put them back.
 */
#include "VLMemoryPool.h"
#include "KTTileMemoryErrors.h"
#include "VLPageFile.h"
#include "VLRuntimeFolder.h"
#include "VLTileStoreTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_folder = VLPageFile::PageFolder(m_temp.path());
    }

    // Removed with its contents when the fixture goes, after the pools, which are locals of the
    // test bodies, have been destroyed.
    QTemporaryDir m_temp;
    QString m_folder;
};

using VLTest::LogCapture;

// Uses lstat so that a link is judged itself and not through its target. The mask keeps the nine
// permission bits and drops the file type.
mode_t ModeOf(const QString& path)
{
    struct stat info;
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 0777;
}

} // namespace

TEST_F(PoolTest, PageFilesArePrivateAndSizedOneSegment)
{
    VLMemoryPool pool(m_folder);
    EXPECT_EQ(pool.GetFreeCount(), 1280);
    EXPECT_EQ(ModeOf(m_folder), mode_t(0700));

    const QStringList files = HeldPageFilesIn(m_folder);
    ASSERT_EQ(files.size(), 1);
    struct stat info;
    // The name is already gone from the folder, so mode and size have to come from the file the
    // process still holds.
    ASSERT_TRUE(VLTest::StatHeldFile(QDir(m_folder).absoluteFilePath(files.first()), &info));
    EXPECT_EQ(info.st_mode & 0777, mode_t(0600));
    // 65,536 bytes per tile times 1,280 tiles.
    EXPECT_EQ(info.st_size, 83886080);
    EXPECT_TRUE(files.first().contains(QString::number(::getpid())));
    // Mapped, the file has no name left: no end of the process leaves it.
    EXPECT_TRUE(PageFilesIn(m_folder).isEmpty());
}

TEST_F(PoolTest, FreshSegmentComesOutInAddressOrderThenGrows)
{
    VLMemoryPool pool(m_folder);
    std::vector<char*> tiles;
    for (int i = 0; i < 1280; ++i)
        tiles.push_back(static_cast<char*>(pool.Pop()));
    for (size_t i = 1; i < tiles.size(); ++i)
        ASSERT_EQ(tiles[i], tiles[i - 1] + 65536) << i;
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(HeldPageFilesIn(m_folder).size(), 1);

    // Tile 1,281 needs a second segment: 1,280 new tiles less the one handed out leave 1,279 free.
    char* next = static_cast<char*>(pool.Pop());
    EXPECT_EQ(pool.GetFreeCount(), 1279);
    EXPECT_EQ(pool.GetSegmentCount(), 2);
    EXPECT_EQ(HeldPageFilesIn(m_folder).size(), 2);
    // Two mappings have no fixed order in memory, so the new tile is compared with the 64 KiB
    // range of every earlier one.
    for (char* tile : tiles)
        EXPECT_FALSE(next >= tile && next < tile + 65536);
}

TEST_F(PoolTest, ReleasedTilesComeBackLastInFirstOut)
{
    VLMemoryPool pool(m_folder);
    void* a = pool.Pop();
    void* b = pool.Pop();
    pool.Push(a);
    // The free list works as a stack: b is now the head, with a behind it.
    pool.Push(b);
    EXPECT_EQ(pool.Pop(), b);
    EXPECT_EQ(pool.Pop(), a);
}

TEST_F(PoolTest, FullDiskRaisesTheMessageAndLeavesNothingBehind)
{
    VLMemoryPool pool(m_folder);
    for (int i = 0; i < 1280; ++i)
        pool.Pop();
    {
        // 1 MiB is far below the 80 MiB of a segment, so the next growth cannot reserve its file.
        // The pool is built before the limit because its constructor already makes the first
        // segment.
        FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.Applied());
        try {
            pool.Pop();
            FAIL() << "the pool grew past the file size limit";
        } catch (const KTTMSwapError& error) {
            EXPECT_STREQ(error.what(), "Map file error. Insufficient disk space");
        }
        // No half-added segment may remain: the count, the list and the held files are those from
        // before the attempt.
        EXPECT_EQ(pool.GetFreeCount(), 0);
        EXPECT_EQ(pool.GetSegmentCount(), 1);
        EXPECT_EQ(HeldPageFilesIn(m_folder).size(), 1);
        EXPECT_TRUE(PageFilesIn(m_folder).isEmpty()) << "the failed file is gone";
    }
    // With room again the pool grows as usual.
    EXPECT_NE(pool.Pop(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 1279);
}

TEST_F(PoolTest, DestroyingThePoolDeletesItsFiles)
{
    {
        VLMemoryPool pool(m_folder);
        // One tile more than a segment holds, so two files are open at the end. None of the tiles
        // is pushed back, as the pool's destruction does not depend on that.
        for (int i = 0; i < 1281; ++i)
            pool.Pop();
        EXPECT_EQ(HeldPageFilesIn(m_folder).size(), 2);
    }
    EXPECT_TRUE(HeldPageFilesIn(m_folder).isEmpty());
    EXPECT_TRUE(PageFilesIn(m_folder).isEmpty());
}

TEST_F(PoolTest, CleanupRemovesOnlyStaleFilesOfItsFolder)
{
    EXPECT_EQ(VLPageFile::RemoveStalePageFiles(m_folder), 0);

    // This pool's file has no name by now, so a cleanup that goes through the folder's entries
    // cannot come across it.
    VLMemoryPool live(m_folder);
    // A page file still named, as between its creation and its mapping,
    // is spared while its process holds its lock.
    const QString liveName = QStringLiteral("velmora5_1_1.page");
    const int held = ::open(QFile::encodeName(QDir(m_folder).absoluteFilePath(liveName)).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    // The lock belongs to this open of the file, so an attempt through a second open conflicts
    // even within the same process.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // The first two names match the page file pattern and nobody locks them, which makes them
    // stale. The third has another prefix and the fourth another suffix.
    for (const char* name : { "velmora.page", "velmora1234.page", "other.page", "velmora1.txt" }) {
        QFile file(QDir(m_folder).absoluteFilePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link named like a page file is not followed to its target.
    const QString outside = m_temp.filePath("velmora-outside.page");
    QFile(outside).open(QIODevice::WriteOnly);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                  QFile::encodeName(QDir(m_folder).absoluteFilePath("velmoralink.page")).constData()), 0);

    // Counts velmora.page and velmora1234.page; the locked file and the link are not included.
    EXPECT_EQ(VLPageFile::RemoveStalePageFiles(m_folder), 2);
    // QDir::System lists broken links too, so the link would show here even with its target gone.
    // The target is therefore checked separately below.
    const QStringList left = QDir(m_folder).entryList(QDir::Files | QDir::System);
    EXPECT_TRUE(left.contains(liveName));
    EXPECT_TRUE(left.contains("other.page"));
    EXPECT_TRUE(left.contains("velmora1.txt"));
    EXPECT_TRUE(left.contains("velmoralink.page"));
    EXPECT_FALSE(left.contains("velmora.page"));
    EXPECT_FALSE(left.contains("velmora1234.page"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    ::close(held);
    EXPECT_EQ(HeldPageFilesIn(m_folder).size(), 1) << "the pool keeps its own file";
    EXPECT_NE(live.Pop(), nullptr);
}

TEST_F(PoolTest, PageFolderMustBePrivateToTheUser)
{
    // A folder of ours that others may enter is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), 0755), 0);
    EXPECT_EQ(VLPageFile::PageFolder(m_temp.path()), m_folder);
    EXPECT_EQ(ModeOf(m_folder), mode_t(0700));

    // Whatever another user put in its place (a link, a file, a folder of
    // theirs) is left alone: the page files go to a private folder in the
    // user's cache folder, and the log says why.
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // An unset variable and an empty one compare equal through qgetenv, so its presence is kept
    // apart to restore the right state.
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    // Sends the fallback folder to a temporary place, so the test does not write to the user's
    // real cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // Target of the planted links. It must stay empty, which shows that nothing was created
    // through a link.
    QTemporaryDir other;
    // Frees the name for each case to plant its own object; rmdir would fail if the folder still
    // had entries.
    ASSERT_TRUE(QDir().rmdir(m_folder));
    const QByteArray shared = QFile::encodeName(m_folder);
    const struct
    {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(QFile::encodeName(other.path()).constData(), shared.constData()), 0); },
         "it is a symbolic link"},
        {"a file", [&] { QFile file(m_folder); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); }, "it is not a folder"},
        {"a folder of another user",
         [&] {
             // The folder really belongs to the current user. The override reports 65534 for this
             // path alone, so the case needs no second account.
             ASSERT_EQ(::mkdir(shared.constData(), 0777), 0);
             VLRuntimeFolder::SetOwnerOverrideForTesting(
                 [this](const QString& path) { return path == m_folder ? qint64(65534) : qint64(-1); });
         },
         "it belongs to user 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed ASSERT inside the lambda leaves only the lambda; this wrapper makes it end the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(c.plant());
        LogCapture log;
        const QString folder = VLPageFile::PageFolder(m_temp.path());
        EXPECT_TRUE(folder.startsWith(cache.path() + "/velmora-pages-")) << folder.toStdString();
        EXPECT_EQ(ModeOf(folder), mode_t(0700));
        // Cleanup finds its folder through this call, so it has to arrive at the same fallback as
        // the creation of page files.
        EXPECT_EQ(VLPageFile::ExistingPageFolder(m_temp.path()), folder);
        EXPECT_TRUE(log.Has("The page folder " + m_folder + " is not used (" + c.reason + "): " + folder +
                                 " is used instead"))
            << log.Lines().join('\n').toStdString();
        {
            // The inner scope closes this small file before its folder is removed below.
            VLPageFile file(folder, 4096);
            EXPECT_TRUE(file.GetPath().startsWith(folder + "/"));
        }
        EXPECT_TRUE(QDir(other.path()).isEmpty());
        VLRuntimeFolder::SetOwnerOverrideForTesting({});
        // unlink takes away the link or the file but refuses a folder, where rmdir steps in, so
        // one line undoes all three cases.
        ASSERT_TRUE(::unlink(shared.constData()) == 0 || ::rmdir(shared.constData()) == 0);
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }

    // With the cache folder's name taken as well, no page folder is made.
    ASSERT_EQ(::symlink(QFile::encodeName(other.path()).constData(), shared.constData()), 0);
    // The shared name is a link again, so this returns the fallback folder, whose own name is then
    // replaced by a link.
    const QString home = VLPageFile::PageFolder(m_temp.path());
    ASSERT_TRUE(QDir(home).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(other.path()).constData(), QFile::encodeName(home).constData()), 0);
    EXPECT_THROW(VLPageFile::PageFolder(m_temp.path()), KTTMSwapError);
    // Looking up a folder reports failure with an empty path where making one throws, and the
    // cleanup accepts that path and removes nothing.
    EXPECT_TRUE(VLPageFile::ExistingPageFolder(m_temp.path()).isEmpty());
    EXPECT_EQ(VLPageFile::RemoveStalePageFiles(VLPageFile::ExistingPageFolder(m_temp.path())), 0);
    EXPECT_TRUE(QDir(other.path()).isEmpty());
    if (hadCache)
        qputenv("XDG_CACHE_HOME", savedCache);
    else
        qunsetenv("XDG_CACHE_HOME");
}

namespace {

// Holds the lock of the first new page file as another process's cleanup
// does between taking it and deleting the file.
int s_cleanupHolds = -1;

void CleanupTakesTheFirstFile(const QString& path)
{
    // The hook runs again for the replacement file, which must stay unlocked or the second attempt
    // would be lost too.
    if (s_cleanupHolds >= 0)
        return;
    s_cleanupHolds = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(s_cleanupHolds, 0);
    ASSERT_EQ(::flock(s_cleanupHolds, LOCK_EX | LOCK_NB), 0);
}

} // namespace

// A cleanup that holds a new file's lock is about to delete it: the page
// file is made under another name instead of failing.
TEST_F(PoolTest, NewFileTakenByACleanupIsMadeAgain)
{
    // Needed when the test is repeated in one process: the old descriptor number would make the
    // hook return at once.
    s_cleanupHolds = -1;
    VLPageFile::SetCreatedHook(&CleanupTakesTheFirstFile);
    std::unique_ptr<VLPageFile> file;
    EXPECT_NO_THROW(file = std::make_unique<VLPageFile>(m_folder, 65536));
    // Cleared before the assertions, since a failing ASSERT would otherwise leave the hook set for
    // later tests.
    VLPageFile::SetCreatedHook(nullptr);
    ASSERT_GE(s_cleanupHolds, 0);
    ::close(s_cleanupHolds);
    ASSERT_TRUE(file);
    // The hook's descriptor is closed by now; left open, it would keep the abandoned first file
    // among those this process holds.
    EXPECT_EQ(HeldPageFilesIn(m_folder), QStringList { QFileInfo(file->GetPath()).fileName() });
    EXPECT_TRUE(PageFilesIn(m_folder).isEmpty());
}

namespace {

// The process's address space in bytes, from /proc.
rlim_t AddressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The value is in units of 1,024 bytes: a line with "2048 kB" gives 2,097,152. Zero means
        // that it could not be read, and the caller gives up on it.
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    }
    return 0;
}

// In a child process whose address space cannot take the view: the page
// file fails with the mapping's message and leaves no file behind.
void MapWithoutRoom(const QString& folder)
{
    const rlim_t inUse = AddressSpaceInUse();
    // Leaves 32 MiB above the present use, enough for small allocations but not for the 1 GiB view
    // requested below. The hard limit drops too and an ordinary process cannot raise it again,
    // hence the child process.
    rlimit limit { inUse + (rlim_t(32) << 20), inUse + (rlim_t(32) << 20) };
    if (inUse == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(2);
    try {
        VLPageFile file(folder, qint64(1) << 30);
        ::_exit(3);
    } catch (const KTTMSwapError& error) {
        // The exit code tells the outcomes apart: 2 the limit was not set, 3 the mapping
        // succeeded, 4 the message was wrong or a file remained, 0 as expected.
        const bool named = QByteArray(error.what()).startsWith("map object error: 12");
        ::_exit(named && PageFilesIn(folder).isEmpty() ? 0 : 4);
    }
}

} // namespace

TEST_F(PoolTest, FailedMappingLeavesNoFile)
{
    // The statement runs in a child process, so the lowered limit ends with it and later tests
    // keep their address space.
    EXPECT_EXIT(MapWithoutRoom(m_folder), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(PageFilesIn(m_folder).isEmpty());
}
