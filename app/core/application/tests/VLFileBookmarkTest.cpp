// File bookmarks: which platform calls each operation makes.
#include "VLFileBookmark.h"
#include "VLFileBookmarkStore.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RecordingStore : public VLFileBookmarkStore
{
public:
    void Acquire(const QString& path) override { calls << "acquire " + path; }
    void Release(const QString& path) override { calls << "release " + path; }
    void Add(const QString& path) override { calls << "add " + path; }
    QStringList Take()
    {
        QStringList taken = calls;
        calls.clear();
        return taken;
    }
    QStringList calls;
};

class FileBookmarkTest : public ::testing::Test
{
protected:
    void SetUp() override { VLFileBookmarkStore::Install(&store); }
    void TearDown() override { VLFileBookmarkStore::Install(nullptr); }
    RecordingStore store;
};

} // namespace

TEST_F(FileBookmarkTest, AcquireAndRelease)
{
    {
        VLFileBookmark mark("/a");
        EXPECT_EQ(store.Take(), QStringList{"acquire /a"});
        mark.Acquire("/a");
        EXPECT_TRUE(store.Take().isEmpty());
        mark.Acquire("/b");
        EXPECT_EQ(store.Take(), QStringList({"release /a", "acquire /b"}));
        mark.Acquire("");
        EXPECT_EQ(store.Take(), QStringList{"release /b"});
        mark.Acquire("");
        EXPECT_TRUE(store.Take().isEmpty());
        mark.Acquire("/c");
        mark.Release();
        EXPECT_EQ(store.Take(), QStringList({"acquire /c", "release /c"}));
        mark.Release();
        EXPECT_TRUE(store.Take().isEmpty());
        // The path stays after a release: the same path acquires again.
        mark.Acquire("/c");
        EXPECT_EQ(store.Take(), QStringList{"acquire /c"});
    }
    EXPECT_EQ(store.Take(), QStringList{"release /c"});

    {
        VLFileBookmark empty;
        VLFileBookmark none("");
    }
    EXPECT_TRUE(store.Take().isEmpty());
}

TEST_F(FileBookmarkTest, CopiesHoldTheirOwnBookmark)
{
    VLFileBookmark source("/a");
    source.Release();
    store.Take();
    {
        VLFileBookmark copy(source);
        EXPECT_EQ(store.Take(), QStringList{"acquire /a"});
        VLFileBookmark other("/b");
        other = source;
        other = other;
        EXPECT_EQ(store.Take(), QStringList({"acquire /b", "release /b", "acquire /a"}));
    }
    EXPECT_EQ(store.Take(), QStringList({"release /a", "release /a"}));
    VLFileBookmark::AddBookmark("/chosen");
    EXPECT_EQ(store.Take(), QStringList{"add /chosen"});
}
