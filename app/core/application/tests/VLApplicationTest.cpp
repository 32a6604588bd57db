// The application object: folders, user.ini and app.ini, the user value
// roles, the typed accessors, texture patterns, shared objects and the
// activation signals.
#include "VLApplication.h"
#include "VLApplication_p.h"
#include "VLCoreTestSupport.h"
#include "VLPlatformPaths.h"
#include "VLSettingsFileAccess.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using VLCoreTest::ScopedFolders;

TEST(VLApplication, InstanceAndFoldersOfAFreshHome)
{
    ASSERT_NE(VLApplication::GetInstance(), nullptr);
    // The user data folder exists from construction on; user.ini does not
    // until the first value is written.
    EXPECT_EQ(VLApplication::GetUserDataFolder(), VLPlatformPaths::UserDataFolder());
    EXPECT_TRUE(QDir(VLApplication::GetUserDataFolder()).exists());
    EXPECT_TRUE(VLApplication::GetUserDataFolder().startsWith(QDir::homePath()));
    // With APPDATA unset the data folder is the user data folder.
    EXPECT_EQ(VLApplication::GetDataFolder(), VLApplication::GetUserDataFolder());
    EXPECT_EQ(VLApplication::GetResourcePath(), QDir(QCoreApplication::applicationDirPath() + "/../Resources").absolutePath());
    EXPECT_EQ(VLApplication::GetProgressTimeout(), 2000);
}

TEST(VLApplication, FirstUserValueCreatesFolderAndVersionedFile)
{
    ScopedFolders folders;
    // The folder is gone again by the time the first value is written.
    ASSERT_TRUE(QDir(folders.Root() + "/user").removeRecursively());
    ASSERT_FALSE(QFile::exists(folders.UserIni()));

    VLApplication::SetUserValue("Save/PathOpen", "/pictures");

    ASSERT_TRUE(QFile::exists(folders.UserIni()));
    QSettings stored(folders.UserIni(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Version").toString(), "2.4.0");
    EXPECT_EQ(stored.value("Save/PathOpen").toString(), "/pictures");
    EXPECT_EQ(VLApplication::GetUserValue("Save/PathOpen", "x").toString(), "/pictures");
    EXPECT_EQ(VLApplication::GetPathOpen(), "/pictures");
    EXPECT_EQ(VLApplication::GetUserValue("Missing/Key", 42).toInt(), 42);
    // The group/key form of the file.
    EXPECT_TRUE(VLCoreTest::ReadFile(folders.UserIni()).contains("[Save]\nPathOpen=/pictures"));
}

// Something at user.ini that is no settings file: every value keeps its
// default, nothing is written over it, and the user hears of it once.
TEST(VLApplication, UserValuesOfAPathThatHoldsNoSettingsFileAreDefaultsAndReplaceNothing)
{
    QStringList notices;
    VLSettingsFileAccess::SetNoticePresenter(
        [&notices](const QString&, const QString&, const QString& text) { notices << text; });
    for (const char* kind : {"fifo", "folder", "loop"}) {
        SCOPED_TRACE(kind);
        ScopedFolders folders;
        const QByteArray path = QFile::encodeName(folders.UserIni());
        if (QByteArray(kind) == "fifo")
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        else if (QByteArray(kind) == "folder")
            ASSERT_TRUE(QDir().mkpath(folders.UserIni()));
        else
            ASSERT_TRUE(QFile::link(folders.UserIni(), folders.UserIni()));
        struct stat before;
        ASSERT_EQ(::lstat(path.constData(), &before), 0);
        notices.clear();

        // A blocking open of the FIFO would hold here for ever.
        EXPECT_EQ(VLApplication::GetUserValue("Save/PathOpen", "default").toString(), "default");
        VLApplication::SetUserValue("Save/PathOpen", "/pictures");
        EXPECT_EQ(VLApplication::GetPathOpen(), QString());

        struct stat after;
        ASSERT_EQ(::lstat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().contains(folders.UserIni())) << notices.first().toStdString();
    }
    VLSettingsFileAccess::SetNoticePresenter(nullptr);
}

// A folder where no file can be made (one the user made read-only; /proc
// refuses new files to every user, so the test holds when run as root too):
// the user hears once that the settings are not saved.
TEST(VLApplication, SettingsThatCannotBeSavedAreToldOnce)
{
    ScopedFolders folders;
    VLSettingsFileAccess::ForgetNoticesForTesting();
    QStringList notices;
    VLSettingsFileAccess::SetNoticePresenter(
        [&notices](const QString&, const QString&, const QString& text) { notices << text; });
    VLApplication::SetUserDataFolder("/proc/self");
    VLApplication::SetUserValue("Save/PathOpen", "/pictures");
    VLApplication::SetUserValue("Save/PathExport", "/exports");
    VLSettingsFileAccess::SetNoticePresenter(nullptr);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains("/proc/self/user.ini")) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains("session")) << notices.first().toStdString();
}

TEST(VLApplication, ApplicationValuesHaveNoVersionKey)
{
    ScopedFolders folders;
    ASSERT_TRUE(QDir(folders.Root() + "/data").removeRecursively());
    EXPECT_EQ(VLApplication::GetApplicationValue("Count", 5).toInt(), 5);
    VLApplication::SetAppicationValue("Count", 9);
    ASSERT_TRUE(QFile::exists(folders.AppIni()));
    QSettings stored(folders.AppIni(), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains("Version"));
    EXPECT_EQ(VLApplication::GetApplicationValue("Count", 5).toInt(), 9);
    EXPECT_FALSE(QFile::exists(folders.UserIni()));
}

// A section no setValue writes ("[Save/Old]", by hand or by another program)
// sorts between "[Save]" and its keys: the first read of a fresh file found
// none of them, and a value stored there read as its default.
TEST(VLApplication, ValuesBesideASectionUnderTheirGroupReadAtTheFirstRead)
{
    const QByteArray file = "[General]\nVersion=2.4.0\n[Save]\nPathOpen=/pictures\n[Save/Old]\nPathOpen=/old\n";
    for (const bool user : {true, false}) {
        SCOPED_TRACE(user ? "user.ini" : "app.ini");
        ScopedFolders folders;
        ASSERT_TRUE(VLCoreTest::WriteFile(user ? folders.UserIni() : folders.AppIni(), file));
        const QVariant value = user ? VLApplication::GetUserValue("Save/PathOpen", "default")
                                    : VLApplication::GetApplicationValue("Save/PathOpen", "default");
        EXPECT_EQ(value.toString().toStdString(), "/pictures");
    }
}

TEST(VLApplication, RepointingToTheSameFolderDoesNothing)
{
    ScopedFolders folders;
    const QString data = VLApplication::GetDataFolder();
    ASSERT_TRUE(QDir(data).removeRecursively());
    VLApplication::SetDataFolder(data);
    EXPECT_FALSE(QDir(data).exists());
    // Another folder is created at once and used from then on.
    VLApplication::SetDataFolder(folders.Root() + "/other/deeper");
    EXPECT_TRUE(QDir(folders.Root() + "/other/deeper").exists());
    EXPECT_EQ(VLApplication::GetDataFolder(), folders.Root() + "/other/deeper");
}

TEST(VLApplication, RoleNamesFollowTheTable)
{
    const std::pair<int, const char*> table[] = {
        {0, ""},
        {1, "Version"},
        {2, "Language/Index"},
        {3, "Theme/Path"},
        {4, "ColorManagement/WorkingProfileID"},
        {5, "ColorManagement/MissingPolicy"},
        {6, "ColorManagement/EqualPolicy"},
        {7, "ColorManagement/NotEqualPolicy"},
        {8, "ColorManagement/ColorSpaceMismatchPolicy"},
        {9, "MessagesAndConfirmationsSettings/ShowPNGCompressionSettings"},
        {10, "MessagesAndConfirmationsSettings/ShowJPGCompressionSettings"},
        {11, "MessagesAndConfirmationsSettings/ShowTIFFCompressionSettings"},
        {12, "Save/PathOpen"},
        {13, "Save/PathExport"},
        {14, "SaveAs/Suffix"},
        {15, "Batch/Path/Open"},
        {16, "Batch/Path/Input"},
        {17, "Batch/Path/Output"},
        {18, "Colors/Background"},
        {19, "Colors/Foreground"},
        {20, "Colors/Mask/Background"},
        {21, "Colors/Mask/Foreground"},
        {22, "StartupWindow/Show"},
        {23, "TexturePatternIndex"},
        {24, "ApplicationTemporaryPath"},
        {25, "CreateBackupEnabled"},
        {26, "CreateBackupDuration"},
        {27, "DynamicResolutionScalingEnabled"},
        {28, "DynamicResolutionScalingValue"},
        {29, "PreviewSplitter"},
        {30, ""},
        {-1, ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(VLApplication::GetName(VLApplication::UseDataRole(row.first)), QString(row.second)) << row.first;
}

TEST(VLApplication, ValuesByRole)
{
    ScopedFolders folders;
    VLApplication::SetUserValue(VLApplication::CreateBackupDuration, 7);
    EXPECT_EQ(VLApplication::GetUserValue("CreateBackupDuration", 5).toInt(), 7);
    EXPECT_EQ(VLApplication::GetUserValue(VLApplication::CreateBackupDuration, 5).toInt(), 7);
    EXPECT_EQ(VLApplication::GetUserValue(VLApplication::UseDataRole(0), "def").toString(), "def");
    EXPECT_EQ(VLApplication::GetUserValue(VLApplication::UseDataRole(30), "def").toString(), "def");
}

TEST(VLApplication, LanguageIndexLosesItsRegion)
{
    ScopedFolders folders;
    EXPECT_EQ(VLApplication::GetUserValue("Language/Index", "pt_BR").toString(), "pt");
    VLApplication::SetUserValue(VLApplication::LanguageIndex, "de_DE_x");
    EXPECT_EQ(VLApplication::GetUserValue(VLApplication::LanguageIndex, "en").toString(), "de");
    // Only this key is cut.
    VLApplication::SetUserValue("Other/Index", "de_DE");
    EXPECT_EQ(VLApplication::GetUserValue("Other/Index").toString(), "de_DE");
}

TEST(VLApplication, TypedAccessorsAndTheirDefaults)
{
    ScopedFolders folders;
    EXPECT_EQ(VLApplication::GetColorManagementMissingPolicy(), 1);
    EXPECT_EQ(VLApplication::GetColorManagementEqualPolicy(), 1);
    EXPECT_EQ(VLApplication::GetColorManagementNotEqualPolicy(), 3);
    EXPECT_EQ(VLApplication::GetColorManagementColorSpaceMismatchPolicy(), 0);
    EXPECT_TRUE(VLApplication::IsPNGCompressionVisible());
    EXPECT_TRUE(VLApplication::IsJPGCompressionVisible());
    EXPECT_TRUE(VLApplication::IsTIFCompressionVisible());
    EXPECT_TRUE(VLApplication::WarnAboutLayerInfo());
    EXPECT_TRUE(VLApplication::GetPathExport().isEmpty());

    VLApplication::SetColorManagementNotEqualPolicy(VLApplication::NotEqualAssign);
    VLApplication::SetJPGCompressionVisible(false);
    VLApplication::SetWarnAboutLayerInfo(false);
    VLApplication::SetBatchPathOutput("/out");
    EXPECT_EQ(VLApplication::GetColorManagementNotEqualPolicy(), VLApplication::NotEqualAssign);
    EXPECT_FALSE(VLApplication::IsJPGCompressionVisible());
    EXPECT_FALSE(VLApplication::WarnAboutLayerInfo());
    EXPECT_EQ(VLApplication::GetBatchPathOutput(), "/out");
    QSettings stored(folders.UserIni(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("DocumentIO/IncompleteInfoState").toString(), "false");

    // A policy stored as text reads as its number.
    VLApplication::SetUserValue("ColorManagement/MissingPolicy", "0");
    EXPECT_EQ(VLApplication::GetColorManagementMissingPolicy(), VLApplication::MissingAsk);
}

TEST(VLApplication, TexturePatterns)
{
    VLApplication* app = VLApplication::GetInstance();
    QTemporaryDir folder;
    for (const char* name : {"c.txt", "B.png", "a.jpg"})
        ASSERT_TRUE(VLCoreTest::WriteFile(folder.path() + "/" + name, "x"));

    const int before = VLApplication::GetPatternCount();
    EXPECT_EQ(app->LoadPatterns(folder.path() + "/missing"), 0);
    EXPECT_EQ(VLApplication::GetPatternCount(), before);
    EXPECT_EQ(app->LoadPatterns(folder.path()), 2);
    ASSERT_EQ(VLApplication::GetPatternCount(), before + 2);
    EXPECT_EQ(VLApplication::GetPatternFile(before), folder.path() + "/a.jpg");
    EXPECT_EQ(VLApplication::GetPatternFile(before + 1), folder.path() + "/B.png");
    EXPECT_TRUE(VLApplication::GetPatternFile(-1).isEmpty());
    EXPECT_TRUE(VLApplication::GetPatternFile(VLApplication::GetPatternCount()).isEmpty());

    ScopedFolders folders;
    QSignalSpy changed(app, &VLApplication::TexturePatternChanged);
    EXPECT_EQ(VLApplication::GetTexturePatternIndex(), 0);
    VLApplication::SetTexturePatternIndex(0);
    EXPECT_EQ(changed.count(), 0);
    VLApplication::SetTexturePatternIndex(3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
    EXPECT_EQ(VLApplication::GetTexturePatternIndex(), 3);
}

TEST(VLApplication, RefineSelectionIsAnnouncedOncePerAction)
{
    VLApplication* app = VLApplication::GetInstance();
    qRegisterMetaType<QAction*>();
    QAction action(nullptr);
    QSignalSpy registered(app, &VLApplication::RefineSelectionRegistered);
    app->RegisterRefineSelectionAction(&action);
    app->RegisterRefineSelectionAction(&action);
    EXPECT_EQ(registered.count(), 1);
    EXPECT_EQ(app->GetRefineSelection(), &action);
    app->RegisterRefineSelectionAction(nullptr);
    EXPECT_EQ(registered.count(), 2);
    EXPECT_EQ(app->GetRefineSelection(), nullptr);
}

TEST(VLApplication, ActivationEventsAreAnnounced)
{
    VLApplication* app = VLApplication::GetInstance();
    QSignalSpy activated(app, &VLApplication::AboutActivated);
    QSignalSpy deactivated(app, &VLApplication::AboutDeactivated);
    QEvent activate(QEvent::ApplicationActivate);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(app, &activate);
    QCoreApplication::sendEvent(app, &deactivate);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(deactivated.count(), 1);
}
