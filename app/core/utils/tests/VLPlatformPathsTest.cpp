/*
 * Checks where the data folders lie under different environment variables, and that a failed
 * assertion throws.
 */
#include "VLDiagnostics.h"
#include "VLPlatformPaths.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(VLPlatformPaths, FoldersFollowHomeAndAppData)
{
    // Expects XDG_DATA_HOME to be unset, so that the default below the home folder applies.
    EXPECT_EQ(VLPlatformPaths::UserDataFolder(), QDir::homePath() + "/.local/share/Velmora/Velmora");
    EXPECT_EQ(VLPlatformPaths::DataFolder(), VLPlatformPaths::UserDataFolder());

    qputenv("APPDATA", "/tmp/roaming");
    EXPECT_EQ(VLPlatformPaths::DataFolder(), QString("/tmp/roaming/Velmora/Velmora"));
    // An empty APPDATA counts the same as none.
    qputenv("APPDATA", "");
    EXPECT_EQ(VLPlatformPaths::DataFolder(), VLPlatformPaths::UserDataFolder());
    qunsetenv("APPDATA");

    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(VLPlatformPaths::UserDataFolder(), QString("/tmp/xdg/Velmora/Velmora"));
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests.
    qunsetenv("XDG_DATA_HOME");
}

TEST(VLDiagnostics, AssertThrowsAndBaseNameStripsFolders)
{
    EXPECT_STREQ(VLDiagnostics::BaseName("a/b/c.cpp"), "c.cpp");
    // Backslashes separate folders too, even on Linux.
    EXPECT_STREQ(VLDiagnostics::BaseName("src\\private\\x.cpp"), "x.cpp");
    EXPECT_THROW(VL_ASSERT(1 == 2), VLAssertError);
    EXPECT_NO_THROW(VL_ASSERT(1 == 1));
}
