// The image file manager: registry, groups, filters, readers and writers,
// reader pools, open and save.

#include "VLFixtureFilePlugin.h"
#include "VLImageFileManager.h"
#include "VLLogCapture.h"

#include <VLParallel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <vector>

namespace {

const QString kAll = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
const QString kBmpGroup = QStringLiteral("{00000000-0000-0000-0000-000000000011}");
const QString kJpegGroup = QStringLiteral("{00000000-0000-0000-0000-000000000013}");
const QString kPngGroup = QStringLiteral("{00000000-0000-0000-0000-000000000014}");

class VLImageFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLImageFileManager::InitInstance();
        manager = VLImageFileManager::GetInstance();
    }
    void TearDown() override
    {
        VLImageFileManager::ReleaseReadersPool();
        VLImageFileManager::ReleaseInstance();
    }

    // bmp and jpg readable and writable, jpeg readable only; the JPEG group.
    static std::unique_ptr<VLFixtureFilePlugin> JpegPlugin()
    {
        auto plugin = std::make_unique<VLFixtureFilePlugin>();
        plugin->AddFormat(QStringLiteral("jpg"), 3);
        plugin->AddFormat(QStringLiteral("bmp"), 3);
        plugin->AddFormat(QStringLiteral("jpeg"), 1);
        plugin->AddGroup(kJpegGroup, QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg")});
        plugin->AddReader(QStringLiteral("{R1}"), {QStringLiteral("jpeg"), QStringLiteral("jpg")});
        plugin->AddReader(QStringLiteral("{R2}"), {QStringLiteral("bmp")});
        plugin->AddWriter(QStringLiteral("{W1}"), {QStringLiteral("jpg"), QStringLiteral("bmp")});
        return plugin;
    }

    VLImageFileManager* manager = nullptr;
};

TEST_F(VLImageFileManagerTest, FiltersFollowTheGroups)
{
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(), QString());
    EXPECT_EQ(VLImageFileManager::GetFilterForWrite(), QString());

    auto plugin = JpegPlugin();
    ASSERT_TRUE(manager->Register(plugin.get()));

    struct Case
    {
        bool read;
        QStringList excluded;
        QString filter;
    };
    const Case cases[] = {
        {true, {}, QStringLiteral("All (*.bmp *.jpeg *.jpg);;JPEG (*.jpg *.jpeg)")},
        {true, {kJpegGroup}, QStringLiteral("All (*.bmp)")},
        {true, {kAll}, QStringLiteral("JPEG (*.jpg *.jpeg)")},
        {true, {QStringLiteral("{no such group}")}, QStringLiteral("All (*.bmp *.jpeg *.jpg);;JPEG (*.jpg *.jpeg)")},
        // Only jpg of the group is writable; the write filter has no all-formats entry.
        {false, {}, QStringLiteral("JPEG (*.jpg)")},
        {false, {kJpegGroup}, QString()},
    };
    for (const Case& c : cases) {
        const QStringList excluded = c.excluded;
        const QString filter = c.read ? VLImageFileManager::GetFilterForRead(c.excluded)
                                      : VLImageFileManager::GetFilterForWrite(c.excluded);
        EXPECT_EQ(filter, c.filter) << qPrintable(c.excluded.join(','));
        EXPECT_EQ(c.excluded, excluded);
    }
}

TEST_F(VLImageFileManagerTest, GroupsLeftEmptyByUnregisteringLeaveTheFilter)
{
    auto jpeg = JpegPlugin();
    auto png = std::make_unique<VLFixtureFilePlugin>(QStringLiteral("{PNG}"));
    png->AddFormat(QStringLiteral("png"), 1);
    png->AddGroup(kPngGroup, QStringLiteral("PNG"), {QStringLiteral("png")});
    manager->Register(jpeg.get());
    manager->Register(png.get());
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(),
              QStringLiteral("All (*.bmp *.jpeg *.jpg *.png);;JPEG (*.jpg *.jpeg);;PNG (*.png)"));

    EXPECT_TRUE(manager->Unregister(jpeg.get()));
    // The JPEG group stays known, with an empty list, but a dialog gets no
    // entry without formats.
    EXPECT_TRUE(manager->GetSupportedReadGroups().contains(kJpegGroup));
    EXPECT_TRUE(manager->GetGroupReadFormats(kJpegGroup).isEmpty());
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(), QStringLiteral("All (*.png);;PNG (*.png)"));

    EXPECT_TRUE(manager->Unregister(png.get()));
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(), QString());
}

TEST_F(VLImageFileManagerTest, RegistrationKeepsOrdersAndNames)
{
    auto plugin = std::make_unique<VLFixtureFilePlugin>();
    for (const char* ext : {"tif", "png", "bmp"})
        plugin->AddFormat(QLatin1String(ext), 3);
    plugin->AddGroup(kBmpGroup, QStringLiteral("Mixed"), {QStringLiteral("tif"), QStringLiteral("png")});

    QSignalSpy groupsChanged(manager, &VLImageFileManager::SupportedGroupsChanged);
    QSignalSpy groupChanged(manager, &VLImageFileManager::SupportedGroupChanged);
    ASSERT_TRUE(manager->Register(plugin.get()));
    EXPECT_EQ(manager->GetSupportedReadFormats(),
              (QStringList{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("tif")}));
    EXPECT_EQ(manager->GetGroupReadFormats(kBmpGroup), (QStringList{QStringLiteral("tif"), QStringLiteral("png")}));
    EXPECT_EQ(manager->GetSupportedReadGroups(), (QStringList{kAll, kBmpGroup}));
    EXPECT_EQ(manager->GetSupportedWriteGroups(), QStringList{kBmpGroup});
    EXPECT_EQ(manager->GetGroupName(kAll), QStringLiteral("All"));
    EXPECT_EQ(manager->GetGroupName(QStringLiteral("{nothing}")), QStringLiteral("Unknown"));

    // Registering again changes nothing and says nothing.
    groupsChanged.clear();
    groupChanged.clear();
    EXPECT_TRUE(manager->Register(plugin.get()));
    EXPECT_EQ(groupsChanged.count(), 0);
    EXPECT_EQ(groupChanged.count(), 0);
    EXPECT_FALSE(manager->Register(nullptr));

    // A second plug-in adds to the group after the existing formats, keeps the
    // first name and announces no new group.
    auto second = std::make_unique<VLFixtureFilePlugin>(QStringLiteral("{SECOND}"));
    second->AddFormat(QStringLiteral("gif"), 1);
    second->AddFormat(QStringLiteral("png"), 1);
    second->AddGroup(kBmpGroup, QStringLiteral("Other name"), {QStringLiteral("gif"), QStringLiteral("png")});
    ASSERT_TRUE(manager->Register(second.get()));
    EXPECT_EQ(manager->GetGroupReadFormats(kBmpGroup),
              (QStringList{QStringLiteral("tif"), QStringLiteral("png"), QStringLiteral("gif")}));
    EXPECT_EQ(manager->GetGroupName(kBmpGroup), QStringLiteral("Mixed"));
    EXPECT_EQ(groupsChanged.count(), 0);

    // The plug-in registered last reads a shared format, until it leaves.
    EXPECT_EQ(manager->GetPluginForRead(QStringLiteral("PNG")), second.get());
    EXPECT_TRUE(manager->Unregister(second.get()));
    EXPECT_EQ(manager->GetPluginForRead(QStringLiteral("png")), plugin.get());
    EXPECT_TRUE(manager->GetGroupReadFormats(kBmpGroup).contains(QStringLiteral("png")));
    EXPECT_FALSE(manager->GetSupportedReadFormats().contains(QStringLiteral("gif")));
    EXPECT_FALSE(manager->Unregister(second.get()));
}

TEST_F(VLImageFileManagerTest, ReaderUidOfAnotherPluginIsNotTaken)
{
    auto first = JpegPlugin();
    auto second = std::make_unique<VLFixtureFilePlugin>(QStringLiteral("{SECOND}"));
    second->AddFormat(QStringLiteral("gif"), 1);
    second->AddReader(QStringLiteral("{R1}"), {QStringLiteral("gif")});
    manager->Register(first.get());
    VLTest::LogCapture capture;
    EXPECT_TRUE(manager->Register(second.get()));
    EXPECT_EQ(capture.Matching(QStringLiteral("{R1} uid is not unique.")).size(), 1);

    VLImageFileReader* reader = manager->CreateReaderByUID(QStringLiteral("{R1}"));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(first->LiveReaders(), 1);
    manager->ReleaseReader(reader);
    EXPECT_EQ(first->LiveReaders(), 0);
}

TEST_F(VLImageFileManagerTest, ReadersAndWritersGoBackToTheirPlugin)
{
    auto plugin = JpegPlugin();
    manager->Register(plugin.get());

    VLImageFileReader* a = manager->CreateReader(QStringLiteral("JPG"));
    VLImageFileReader* b = manager->CreateReader(QStringLiteral("jpg"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(manager->CreateReader(QStringLiteral("exr")), nullptr);
    EXPECT_EQ(manager->CreateReaderByUID(QStringLiteral("{r1}")), nullptr);
    EXPECT_EQ(plugin->LiveReaders(), 2);

    manager->ReleaseReader(a);
    manager->ReleaseReader(a); // released already: nothing
    EXPECT_EQ(plugin->LiveReaders(), 1);
    EXPECT_EQ(b->GetUID(), QStringLiteral("{R1}"));

    VLFixtureReader stranger(QStringLiteral("{X}"), {}, plugin->ReaderCounter());
    manager->ReleaseReader(&stranger); // not made here: nothing
    EXPECT_EQ(plugin->LiveReaders(), 2);

    VLImageFileWriter* writer = manager->CreateWriter(QStringLiteral("BMP"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(manager->CreateWriter(QStringLiteral("jpeg")), nullptr);
    manager->ReleaseWriter(writer);
    EXPECT_EQ(plugin->LiveWriters(), 0);

    // A reader deleted by someone else is forgotten, not released twice.
    delete b;
    EXPECT_EQ(plugin->LiveReaders(), 1);
    manager->ReleaseReader(b);
    EXPECT_EQ(plugin->LiveReaders(), 1);
}

TEST_F(VLImageFileManagerTest, DestroyedPluginIsForgottenWithItsObjects)
{
    QObject keeper; // frees what the plug-in leaves behind, at the end
    auto plugin = JpegPlugin();
    plugin->SetReaderParent(&keeper);
    manager->Register(plugin.get());
    VLImageFileReader* reader = manager->CreateReader(QStringLiteral("bmp"));
    ASSERT_NE(reader, nullptr);
    VLImageFileManager::InitReadersPool();

    // The plug-in goes away with objects it made still out: they leave the
    // pools and the registry forgets them without calling the plug-in.
    plugin.reset();
    EXPECT_TRUE(manager->GetSupportedReadFormats().isEmpty());
    EXPECT_EQ(manager->GetPluginForRead(QStringLiteral("bmp")), nullptr);
    EXPECT_EQ(manager->AcquireReader(QStringLiteral("bmp")), nullptr);
    manager->ReleaseReader(reader); // forgotten: nothing happens
    VLImageFileManager::ReleaseReadersPool();
}

TEST_F(VLImageFileManagerTest, PoolLendsEachReaderOnceAndMakesTheNextThreadWait)
{
    auto plugin = JpegPlugin();
    manager->Register(plugin.get());
    VLImageFileManager::InitReadersPool();
    const int n = VLProcessorCount();
    // Two reader kinds: one pool for jpeg and jpg, one for bmp.
    EXPECT_EQ(plugin->LiveReaders(), 2 * n);

    std::vector<std::future<VLImageFileReader*>> borrowers;
    for (int i = 0; i < n; ++i) {
        // "JPG" and "jpeg" draw from the one pool of their reader kind.
        const QString ext = (i % 2) ? QStringLiteral("JPG") : QStringLiteral("jpeg");
        borrowers.push_back(std::async(std::launch::async, [this, ext] { return manager->AcquireReader(ext); }));
    }
    std::set<VLImageFileReader*> lent;
    for (auto& borrower : borrowers) {
        VLImageFileReader* reader = borrower.get();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetUID(), QStringLiteral("{R1}"));
        lent.insert(reader);
    }
    EXPECT_EQ(int(lent.size()), n);

    auto waiting = std::async(std::launch::async, [this] { return manager->AcquireReader(QStringLiteral("jpg")); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // The other kind's pool is not affected.
    VLImageFileReader* bmp = manager->AcquireReader(QStringLiteral("bmp"));
    ASSERT_NE(bmp, nullptr);
    manager->ReleaseAcquiredReader(bmp);

    VLImageFileReader* givenBack = *lent.begin();
    manager->ReleaseAcquiredReader(givenBack);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), givenBack);

    for (VLImageFileReader* reader : lent)
        manager->ReleaseAcquiredReader(reader);
    EXPECT_EQ(manager->AcquireReader(QStringLiteral("gif")), nullptr);
    manager->ReleaseAcquiredReader(nullptr); // not pooled: ignored

    VLImageFileManager::ReleaseReadersPool();
    EXPECT_EQ(plugin->LiveReaders(), 0);
    EXPECT_EQ(manager->AcquireReader(QStringLiteral("jpg")), nullptr);
}

TEST_F(VLImageFileManagerTest, PoolOfAPluginThatMakesNoReaderIsNotMade)
{
    auto plugin = JpegPlugin();
    plugin->SetReaderBudget(0);
    manager->Register(plugin.get());
    VLImageFileManager::InitReadersPool();
    // Without a reader there is nothing to wait for.
    EXPECT_EQ(manager->AcquireReader(QStringLiteral("jpg")), nullptr);
}

bool OpenRecorder(const QString& file, bool* proceed, void* userData)
{
    auto* seen = static_cast<QStringList*>(userData);
    seen->append(file);
    if (file == QLatin1String("b"))
        *proceed = false;
    return file == QLatin1String("b");
}

bool OpenFirst(const QString&, bool*, void* userData)
{
    ++*static_cast<int*>(userData);
    return true;
}

bool SaveRecorder(KTDocumentInterface*, void* userData)
{
    ++*static_cast<int*>(userData);
    return true;
}

TEST_F(VLImageFileManagerTest, OpenAndSaveGoThroughTheHandlers)
{
    bool proceed = true;
    EXPECT_FALSE(manager->Open(QStringLiteral("a"), &proceed));
    EXPECT_FALSE(proceed);
    EXPECT_FALSE(manager->Open(QStringList{QStringLiteral("a")}));
    EXPECT_FALSE(manager->Save(nullptr));

    int firstCalls = 0;
    manager->Register(&OpenFirst, &firstCalls);
    QStringList seen;
    manager->Register(&OpenRecorder, &seen);
    EXPECT_TRUE(manager->Open(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(firstCalls, 0);
    EXPECT_FALSE(manager->Open(QStringList()));

    int saves = 0;
    manager->Register(&SaveRecorder, &saves);
    EXPECT_TRUE(manager->Save(nullptr));
    EXPECT_EQ(saves, 1);
}

TEST(VLImageFileManagerInstance, StaticOperationsWithoutInstance)
{
    EXPECT_EQ(VLImageFileManager::GetInstance(), nullptr);
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(), QString());
    EXPECT_EQ(VLImageFileManager::GetFilterForWrite(QStringList{kAll}), QString());
    VLImageFileManager::InitReadersPool();
    VLImageFileManager::ReleaseReadersPool();
    VLImageFileManager::ReleaseInstance();
    EXPECT_EQ(VLImageFileManager::GetInstance(), nullptr);
}

} // namespace
