/*
 * Checks the tile store through its process-wide instance, which the fixture creates before each
 * test and releases afterwards. Every new store begins with one segment and zeroed counts, so the
 * expected numbers do not depend on the order of the tests, although the page folder is shared.
 * The last test stands outside the fixture because it needs to begin without an instance.
 */
#include "VLTileManager64.h"

#include "KTTileMemoryErrors.h"
#include "VLDiagnostics.h"
#include "VLPageFile.h"
#include "KTFileIOManager.h"
#include "VLTileStoreTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// The store takes its page folder once per process, so every test of this
// file shares one temporary folder.
const QString& TestTemporaryFolder()
{
    // Declared before the path that is read from it. Being static, the folder lasts until the
    // process ends and is then deleted with its contents.
    static QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

class TileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before InitInstance, whose constructor reads the temporary path.
        KTFileIOManager::SetTemporaryPath(TestTemporaryFolder());
        VLTileManager64::InitInstance();
        m_store = VLTileManager64::Instance();
        ASSERT_NE(m_store, nullptr);
    }
    // Releasing twice does no harm, as deleting a null pointer has no effect, so a test may
    // release the store itself.
    void TearDown() override { VLTileManager64::ReleaseInstance(); }

    QString PageFolder() const { return VLPageFile::ExistingPageFolder(TestTemporaryFolder()); }

    VLTileManager64* m_store = nullptr;
};

} // namespace

TEST_F(TileManagerTest, StartsWithOneSegmentAndNothingInUse)
{
    EXPECT_EQ(VLTileManager64::BLOCK_SIZE, 65536);
    EXPECT_EQ(m_store->GetAvailableCount(), 1280);
    EXPECT_EQ(m_store->GetMemStatistics(), 0);
    EXPECT_EQ(HeldPageFilesIn(PageFolder()).size(), 1);

    // A second call keeps the existing store, so neither the pointer nor the number of page files
    // changes.
    VLTileManager64::InitInstance();
    EXPECT_EQ(VLTileManager64::Instance(), m_store);
    EXPECT_EQ(HeldPageFilesIn(PageFolder()).size(), 1);
}

TEST_F(TileManagerTest, CountsTilesInUseAndKeepsThePeak)
{
    std::vector<void*> tiles;
    for (int i = 0; i < 3; ++i)
        tiles.push_back(m_store->MakeTile());
    EXPECT_EQ(m_store->GetAvailableCount(), 1277);
    // Three tiles out leave 1,277 free, and two returns bring that to 1,279. The peak stays at 3
    // because a release does not lower it.
    m_store->CleanUpTile(tiles[2]);
    m_store->CleanUpTile(tiles[1]);
    EXPECT_EQ(m_store->GetMemStatistics(), 3);
    EXPECT_EQ(m_store->GetAvailableCount(), 1279);

    // The tile given back last comes out first.
    EXPECT_EQ(m_store->MakeTile(), tiles[1]);
    // Tiles in use go from 1 to 2 here, still below the peak.
    EXPECT_EQ(m_store->GetMemStatistics(), 3);
}

TEST_F(TileManagerTest, TileOneThousandTwoHundredEightyOneOpensASecondPageFile)
{
    for (int i = 0; i < 1280; ++i)
        m_store->MakeTile();
    EXPECT_EQ(HeldPageFilesIn(PageFolder()).size(), 1);
    m_store->MakeTile();
    EXPECT_EQ(m_store->GetAvailableCount(), 1279);
    EXPECT_EQ(HeldPageFilesIn(PageFolder()).size(), 2);
    EXPECT_EQ(m_store->GetMemStatistics(), 1281);

    // All 1,281 tiles are still handed out: destroying the store closes both files regardless.
    // From here on m_store and the tile pointers dangle and must not be used.
    VLTileManager64::ReleaseInstance();
    EXPECT_EQ(VLTileManager64::Instance(), nullptr);
    EXPECT_TRUE(HeldPageFilesIn(PageFolder()).isEmpty());
}

TEST_F(TileManagerTest, WrongReleasesFailWithoutTouchingTheFreeList)
{
    // Both misuses are failed assertions of their own type.
    EXPECT_THROW(m_store->CleanUpTile(nullptr), KTTMInvalidBlock);

    void* tile = m_store->MakeTile();
    m_store->CleanUpTile(tile);
    // The only tile is back, so the in-use count is zero, which is what the next release is
    // checked against.
    const qint64 available = m_store->GetAvailableCount();
    // A second release of the same tile is refused: handing it out twice
    // would give one tile to two owners.
    EXPECT_THROW(m_store->CleanUpTile(tile), KTTMAlreadyFree);
    // The specific type is also a VLAssertError, so code that catches assertions in general sees
    // this failure too.
    EXPECT_THROW(m_store->CleanUpTile(tile), VLAssertError);
    EXPECT_EQ(m_store->GetAvailableCount(), available);

    void* first = m_store->MakeTile();
    // Had the refused release linked the tile in again, this call would return the same address as
    // the one before.
    void* second = m_store->MakeTile();
    EXPECT_EQ(first, tile);
    EXPECT_NE(second, tile);
    // The mutex was given back on the failure: the store still works.
    m_store->CleanUpTile(first);
    m_store->CleanUpTile(second);
}

TEST_F(TileManagerTest, ReadMemoryCopiesTheWholeTile)
{
    char* tile = static_cast<char*>(m_store->MakeTile());
    // The pattern repeats every 256 bytes, for example 37 * 7 = 259 is stored as 3. The buffer
    // starts zeroed, so a copy that stops early shows up in the comparison.
    for (int i = 0; i < 65536; ++i)
        tile[i] = char(i * 7);
    std::vector<char> buffer(65536);
    m_store->ReadMemory(tile, buffer.data());
    EXPECT_EQ(std::memcmp(buffer.data(), tile, 65536), 0);
    EXPECT_THROW(m_store->ReadMemory(tile, nullptr), VLAssertError);
    EXPECT_THROW(m_store->ReadMemory(nullptr, buffer.data()), VLAssertError);
    m_store->CleanUpTile(tile);
}

TEST_F(TileManagerTest, FullDiskLeavesTheStoreAsItWas)
{
    for (int i = 0; i < 1280; ++i)
        m_store->MakeTile();
    {
        // The store already has its first segment from SetUp, so the limit affects only the growth
        // for tile 1,281.
        FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.Applied());
        try {
            m_store->MakeTile();
            FAIL() << "the store grew past the file size limit";
        } catch (const KTTMSwapError& error) {
            // Typed, so a document reports the real cause.
            EXPECT_STREQ(error.what(), "Map file error. Insufficient disk space");
        }
    }
    EXPECT_EQ(m_store->GetAvailableCount(), 0);
    // The exception leaves AllocTile before the in-use count is raised, so the failed request does
    // not push the peak to 1,281.
    EXPECT_EQ(m_store->GetMemStatistics(), 1280);
    EXPECT_EQ(HeldPageFilesIn(PageFolder()).size(), 1);
    EXPECT_NE(m_store->MakeTile(), nullptr);
}

TEST_F(TileManagerTest, CleanupSparesTheFilesOfALiveStore)
{
    const QString stale = QDir(PageFolder()).absoluteFilePath("velmora100.page");
    // The unnamed QFile closes at the end of the statement and leaves an empty file that nobody
    // locks.
    QFile(stale).open(QIODevice::WriteOnly);
    VLTileManager64::CleanupPageFiles();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(HeldPageFilesIn(PageFolder()).size(), 1);
    EXPECT_EQ(m_store->GetAvailableCount(), 1280);
}

TEST_F(TileManagerTest, ThreadsNeverShareATile)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector is sized before they start, so no
    // lock is needed.
    std::vector<int> clashes(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &clashes] {
            std::vector<char*> held;
            for (int round = 0; round < kRounds; ++round) {
                char* tile = static_cast<char*>(m_store->MakeTile());
                // Marks bytes 8 to 71 with the thread's number, 1 to 4. A second owner of the tile
                // would overwrite them with its own number.
                std::memset(tile + 8, t + 1, 64);
                held.push_back(tile);
                if (held.size() == 8) {
                    // Checked only once eight tiles are held, which gives the other threads time
                    // to spoil a shared one.
                    for (char* mine : held)
                        clashes[t] += mine[8 + 63] != char(t + 1);
                    for (char* mine : held)
                        m_store->CleanUpTile(mine);
                    held.clear();
                }
            }
            // 2,000 rounds make 250 full batches of eight, so this has work only if the number of
            // rounds changes.
            for (char* mine : held)
                m_store->CleanUpTile(mine);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(clashes[t], 0);
    // At most 4 * 8 = 32 tiles are out at once, so the pool never grows and all 1,280 must be free
    // again.
    EXPECT_EQ(m_store->GetAvailableCount(), 1280);
}

TEST(TileManagerStart, FailedFirstPageFileLeavesNoInstance)
{
    KTFileIOManager::SetTemporaryPath(TestTemporaryFolder());
    // Set before the store exists, so that already the first segment fails.
    FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.Applied());
    EXPECT_THROW(VLTileManager64::InitInstance(), KTTMSwapError);
    // The constructor threw before the pointer was assigned, so there is nothing to release.
    EXPECT_EQ(VLTileManager64::Instance(), nullptr);
}
