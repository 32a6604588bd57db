// The colour management manager: the RGB profiles of a folder and the
// working index.

#include "VLCMSManager.h"

#include <VLCMSProfile.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSystemProfiles = QStringLiteral("/usr/share/color/icc/");

VLCMSProfile Loaded(const QString& path)
{
    VLCMSProfile profile;
    EXPECT_TRUE(profile.Load(path)) << qPrintable(path);
    return profile;
}

class VLCMSManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { VLCMSManager::ReleaseInstance(); }

    void Put(const char* source, const char* name)
    {
        ASSERT_TRUE(QFile::copy(kSystemProfiles + QLatin1String(source), folder.filePath(QLatin1String(name))));
    }

    QTemporaryDir folder;
};

TEST_F(VLCMSManagerTest, KeepsTheRGBProfilesInNameOrder)
{
    Put("sRGB.icc", "a.icc");
    Put("Gray.icc", "b.icm");
    Put("LStar-RGB.icc", "c.icc");
    Put("compatibleWithAdobeRGB1998.icc", "D.ICM");
    Put("sRGB.icc", "e.txt");
    {
        QFile broken(folder.filePath(QStringLiteral("f.icc")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("acsp, but not a profile");
    }

    VLCMSManager::InitInstance(folder.path());
    VLCMSManager* manager = VLCMSManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetRGBProfileCount(), 3);
    EXPECT_TRUE(manager->GetRGBProfile(0) == Loaded(kSystemProfiles + "compatibleWithAdobeRGB1998.icc"));
    EXPECT_TRUE(manager->GetRGBProfile(1) == Loaded(kSystemProfiles + "sRGB.icc"));
    EXPECT_TRUE(manager->GetRGBProfile(2) == Loaded(kSystemProfiles + "LStar-RGB.icc"));
    EXPECT_TRUE(manager->GetRGBProfile(3).IsEmpty());
    EXPECT_TRUE(manager->GetRGBProfile(-1).IsEmpty());

    // A second initialisation does not reload.
    QTemporaryDir other;
    VLCMSManager::InitInstance(other.path());
    EXPECT_EQ(VLCMSManager::GetInstance(), manager);
    EXPECT_EQ(manager->GetRGBProfileCount(), 3);
}

TEST_F(VLCMSManagerTest, WorkingIndexIsStoredAndAnnouncedOnChange)
{
    VLCMSManager::InitInstance(folder.filePath(QStringLiteral("missing")));
    VLCMSManager* manager = VLCMSManager::GetInstance();
    EXPECT_EQ(manager->GetRGBProfileCount(), 0);
    EXPECT_EQ(manager->GetWorkingRGBIndex(), -1);

    QSignalSpy changed(manager, &VLCMSManager::WorkingRGBIndexChanged);
    manager->SetWorkingRGBIndex(3);
    manager->SetWorkingRGBIndex(3);
    manager->SetWorkingRGBIndex(-5);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
    EXPECT_EQ(changed.at(1).at(0).toInt(), -5);
    EXPECT_EQ(manager->GetWorkingRGBIndex(), -5);
    EXPECT_TRUE(manager->GetRGBProfile(-5).IsEmpty());

    VLCMSManager::ReleaseInstance();
    EXPECT_EQ(VLCMSManager::GetInstance(), nullptr);
}

// The installation's folder holds the default working profile.
TEST_F(VLCMSManagerTest, InstalledFolderHasTheDefaultWorkingProfile)
{
    VLCMSManager::InitInstance(QStringLiteral(VL_RESOURCES_DIR "/colormanagement"));
    VLCMSManager* manager = VLCMSManager::GetInstance();
    ASSERT_GE(manager->GetRGBProfileCount(), 9);
    EXPECT_TRUE(manager->GetRGBProfile(8) == Loaded(kSystemProfiles + "sRGB.icc"));
}

} // namespace
