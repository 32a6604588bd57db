// The export presets: seeding, parsing, ordering, saving and their signals.
#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "VLApplication.h"
#include "VLCoreTestSupport.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QList<QSize> kDefaultResolutions = {
    {800, 600}, {1024, 768}, {1152, 864}, {1176, 664}, {1280, 720}, {1280, 768}, {1280, 800},
    {1280, 1024}, {1360, 768}, {1366, 768}, {1400, 1050}, {1440, 900}, {1600, 900}, {1600, 1200},
    {1680, 1050}, {1768, 992}, {1920, 1080}, {2048, 1152}, {2560, 1440}};
const QList<qint64> kDefaultSizes = {262144, 524288, 1048576, 2097152, 3145728, 4194304, 5242880, 7340032, 10485760};

QByteArray ResolutionFile(const QList<QSize>& list)
{
    QByteArray text = "[General]\nVersion=2.3.0\n\n[Resolutions]\n";
    for (int i = 0; i < list.size(); ++i)
        text += QByteArray::number(i) + "=" + QByteArray::number(list[i].width()) + "x" + QByteArray::number(list[i].height()) + "\n";
    return text;
}

QByteArray SizeFile(const QList<qint64>& list)
{
    QByteArray text = "[General]\nVersion=2.3.0\n\n[Sizes]\n";
    for (int i = 0; i < list.size(); ++i)
        text += QByteArray::number(i) + "=" + QByteArray::number(list[i]) + "\n";
    return text;
}

QStringList GroupKeys(const QString& path, const QString& group)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(group);
    return settings.childKeys();
}

class ExportPresetsTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    // Loads both stores from user files with the given contents.
    void LoadFiles(const QByteArray& resolutions, const QByteArray& sizes)
    {
        ASSERT_TRUE(VLCoreTest::WriteFile(Path("res.ini"), resolutions));
        ASSERT_TRUE(VLCoreTest::WriteFile(Path("size.ini"), sizes));
        KTExportResolutions::Load(Path("res.ini"));
        KTExportSizes::Load(Path("size.ini"));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExportPresetsTest, FirstLoadSeedsTheDefaults)
{
    if (!QFile::exists(":/ExportAndShareResolution.ini"))
        GTEST_SKIP() << "built-in export presets are not linked";
    KTExportResolutions::Load(Path("exportandshareresolution.ini"));
    KTExportSizes::Load(Path("exportandsharesize.ini"));
    EXPECT_EQ(KTExportResolutions::GetList(), kDefaultResolutions);
    EXPECT_EQ(KTExportSizes::GetList(), kDefaultSizes);
    // Both user files are written at once, with every entry.
    QSettings resolutions(Path("exportandshareresolution.ini"), QSettings::IniFormat);
    QSettings sizes(Path("exportandsharesize.ini"), QSettings::IniFormat);
    EXPECT_EQ(resolutions.value("Version").toString(), "2.3.0");
    EXPECT_EQ(sizes.value("Version").toString(), "2.3.0");
    EXPECT_EQ(GroupKeys(Path("exportandshareresolution.ini"), "Resolutions").size(), 19);
    EXPECT_EQ(GroupKeys(Path("exportandsharesize.ini"), "Sizes").size(), 9);
    EXPECT_EQ(resolutions.value("Resolutions/0").toString(), "800x600");
    EXPECT_EQ(resolutions.value("Resolutions/18").toString(), "2560x1440");
    EXPECT_EQ(sizes.value("Sizes/8").toString(), "10485760");
}

TEST_F(ExportPresetsTest, VersionedUserFileIsTakenAsItStands)
{
    LoadFiles("[General]\nVersion=1.0\n", "[General]\nVersion=2.3.0\n");
    EXPECT_EQ(KTExportResolutions::GetSize(), 0);
    EXPECT_EQ(KTExportSizes::GetSize(), 0);
    EXPECT_EQ(VLCoreTest::ReadFile(Path("res.ini")), QByteArray("[General]\nVersion=1.0\n"));

    // Reading stops at the first missing number.
    LoadFiles("[General]\nVersion=2.3.0\n[Resolutions]\n0=10x10\n1=20x20\n3=30x30\n",
              "[General]\nVersion=2.3.0\n[Sizes]\n0=5\n1=6\n3=7\n");
    EXPECT_EQ(KTExportResolutions::GetList(), QList<QSize>({{10, 10}, {20, 20}}));
    EXPECT_EQ(KTExportSizes::GetList(), QList<qint64>({5, 6}));
}

TEST_F(ExportPresetsTest, AFileThatLostItsVersionKeepsTheUsersEntries)
{
    // Presets the user made are not replaced by the built-in ones because
    // the version line went missing (edited by hand, damaged): they are read
    // and the file stays as it is until the user changes a preset.
    const QByteArray resolutions = "[Resolutions]\n0=640x480\n1=3000x2000\n";
    const QByteArray sizes = "[General]\nVersio=2.3.0\n[Sizes]\n0=777\n";
    LoadFiles(resolutions, sizes);
    EXPECT_EQ(KTExportResolutions::GetList(), QList<QSize>({{640, 480}, {3000, 2000}}));
    EXPECT_EQ(KTExportSizes::GetList(), QList<qint64>({777}));
    EXPECT_EQ(VLCoreTest::ReadFile(Path("res.ini")), resolutions);
    EXPECT_EQ(VLCoreTest::ReadFile(Path("size.ini")), sizes);

    // The first change stores the list with its version.
    KTExportSizes::Add(1000);
    QSettings stored(Path("size.ini"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Version").toString(), "2.3.0");
    EXPECT_EQ(stored.value("Sizes/0").toLongLong(), 777);
    EXPECT_EQ(stored.value("Sizes/1").toLongLong(), 1000);
}

// A section no setValue writes ("[Sizes/-old]", by hand or by another
// program; a name that sorts before the digits) comes between "[Sizes]" and
// its entries: the first read of a fresh file found none, and the first
// change then stored a list without the user's presets.
TEST_F(ExportPresetsTest, EntriesBesideASectionUnderTheirGroupAreRead)
{
    LoadFiles("[General]\nVersion=2.3.0\n[Resolutions]\n0=640x480\n1=3000x2000\n[Resolutions/-old]\n0=1x1\n",
              "[General]\nVersion=2.3.0\n[Sizes]\n0=777\n[Sizes/-old]\n0=1\n");
    EXPECT_EQ(KTExportResolutions::GetList(), QList<QSize>({{640, 480}, {3000, 2000}}));
    EXPECT_EQ(KTExportSizes::GetList(), QList<qint64>({777}));

    KTExportSizes::Add(1000);
    QSettings stored(Path("size.ini"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Sizes/0").toLongLong(), 777);
    EXPECT_EQ(stored.value("Sizes/1").toLongLong(), 1000);
}

TEST_F(ExportPresetsTest, StoringLeavesNoEntryBeyondTheList)
{
    // An entry past a gap is not read; the stored list must not keep it
    // either, or it comes back as a preset nobody saw once the list grows
    // over the gap.
    LoadFiles("[General]\nVersion=2.3.0\n[Resolutions]\n0=10x10\n1=20x20\n3=30x30\n7=70x70\n",
              "[General]\nVersion=2.3.0\n[Sizes]\n0=5\n1=6\n3=7\nextra=9\n");
    KTExportSizes::Add(8);
    KTExportResolutions::Remove(1);
    QStringList sizeKeys = GroupKeys(Path("size.ini"), "Sizes");
    sizeKeys.sort();
    EXPECT_EQ(sizeKeys, QStringList({"0", "1", "2"}));
    EXPECT_EQ(GroupKeys(Path("res.ini"), "Resolutions"), QStringList({"0"}));
    QList<QSize> expected = {{10, 10}};
    for (int side = 100; side <= 600; side += 100) {
        KTExportResolutions::Add(QSize(side, side));
        expected.append(QSize(side, side));
    }
    KTExportResolutions::Load(Path("res.ini"));
    KTExportSizes::Load(Path("size.ini"));
    EXPECT_EQ(KTExportResolutions::GetList(), expected);
    EXPECT_EQ(KTExportSizes::GetList(), QList<qint64>({5, 6, 8}));
}

TEST_F(ExportPresetsTest, InvalidEntriesAreSkipped)
{
    const std::pair<const char*, QSize> resolutions[] = {
        {"1920 x 1080", {1920, 1080}}, {"1920X1080", {}},     {"0x600", {}},        {"10001x600", {}},
        {"800x600x2", {}},             {"10000x10000", {10000, 10000}}, {"x600", {}}, {"800x", {}},
        {"abcxdef", {}},               {"1x1", {1, 1}},       {"-5x10", {}},        {"800x-1", {}},
    };
    QByteArray text = "[General]\nVersion=2.3.0\n[Resolutions]\n";
    QList<QSize> expected;
    int key = 0;
    for (const auto& row : resolutions) {
        text += QByteArray::number(key++) + "=" + row.first + "\n";
        if (row.second.isValid())
            expected.append(row.second);
    }
    LoadFiles(text, "[General]\nVersion=2.3.0\n[Sizes]\n0=abc\n1=0\n2=-5\n3=42\n4=9000000000\n");
    EXPECT_EQ(KTExportResolutions::GetList(), expected);
    EXPECT_EQ(KTExportSizes::GetList(), QList<qint64>({42, 9000000000LL}));
}

TEST_F(ExportPresetsTest, SortedInsertion)
{
    LoadFiles(ResolutionFile(kDefaultResolutions), SizeFile(kDefaultSizes));
    QSignalSpy inserted(KTExportResolutions::GetInstance(), &KTExportResolutions::Inserted);
    // After the four entries of width 1280, before 1360x768.
    EXPECT_EQ(KTExportResolutions::Add(QSize(1280, 500)), 8);
    EXPECT_EQ(KTExportResolutions::Add(QSize(4000, 3000)), 20);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 8);
    EXPECT_EQ(KTExportResolutions::Get(8), QSize(1280, 500));
    EXPECT_EQ(KTExportSizes::Add(3000000), 4);
    // Saved after each change.
    QSettings saved(Path("res.ini"), QSettings::IniFormat);
    EXPECT_EQ(saved.value("Resolutions/8").toString(), "1280x500");
    EXPECT_EQ(saved.value("Resolutions/20").toString(), "4000x3000");
}

TEST_F(ExportPresetsTest, AddAtAnIndexIsClamped)
{
    LoadFiles(ResolutionFile(kDefaultResolutions), SizeFile(kDefaultSizes));
    QSignalSpy inserted(KTExportSizes::GetInstance(), &KTExportSizes::Inserted);
    KTExportSizes::Add(-5, 1);
    KTExportSizes::Add(1000, 2);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 0);
    EXPECT_EQ(inserted.at(1).at(0).toInt(), 10);
    EXPECT_EQ(KTExportSizes::Get(0), 1);
    EXPECT_EQ(KTExportSizes::Get(10), 2);
    KTExportResolutions::Add(-1, QSize(5, 5));
    EXPECT_EQ(KTExportResolutions::Get(0), QSize(5, 5));
}

TEST_F(ExportPresetsTest, SetAndRemove)
{
    LoadFiles(ResolutionFile(kDefaultResolutions), SizeFile(kDefaultSizes));
    KTExportResolutions* store = KTExportResolutions::GetInstance();
    QSignalSpy changed(store, &KTExportResolutions::Changhed);
    QSignalSpy removed(store, &KTExportResolutions::Removed);
    const QByteArray before = VLCoreTest::ReadFile(Path("res.ini"));

    KTExportResolutions::Set(3, QSize(1176, 664));
    KTExportResolutions::Set(19, QSize(1, 1));
    KTExportResolutions::Set(-1, QSize(1, 1));
    KTExportResolutions::Remove(19);
    KTExportResolutions::Remove(-1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(VLCoreTest::ReadFile(Path("res.ini")), before);

    KTExportResolutions::Set(3, QSize(1176, 665));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
    KTExportResolutions::Remove(18);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 18);

    QStringList keys = GroupKeys(Path("res.ini"), "Resolutions");
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QStringList expected;
    for (int i = 0; i <= 17; ++i)
        expected << QString::number(i);
    EXPECT_EQ(keys, expected);
    QSettings saved(Path("res.ini"), QSettings::IniFormat);
    EXPECT_EQ(saved.value("Resolutions/3").toString(), "1176x665");
}

TEST_F(ExportPresetsTest, OutOfRangeGetRaises)
{
    LoadFiles(ResolutionFile(kDefaultResolutions), SizeFile(kDefaultSizes));
    for (int index : {-1, 19}) {
        try {
            KTExportResolutions::Get(index);
            ADD_FAILURE() << index;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "resolution index is out of range");
        }
    }
    try {
        KTExportSizes::Get(9);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "size index is out of range");
    }
}

TEST_F(ExportPresetsTest, WithoutAnInstance)
{
    KTExportResolutions::ReleaseInstance();
    KTExportSizes::ReleaseInstance();
    EXPECT_EQ(KTExportResolutions::GetInstance(), nullptr);
    EXPECT_EQ(KTExportResolutions::GetSize(), -1);
    EXPECT_EQ(KTExportResolutions::Get(0), QSize(-1, -1));
    EXPECT_EQ(KTExportResolutions::Add(QSize(1, 1)), -1);
    EXPECT_TRUE(KTExportResolutions::GetList().isEmpty());
    EXPECT_EQ(KTExportSizes::GetSize(), -1);
    EXPECT_EQ(KTExportSizes::Get(0), -1);
    EXPECT_EQ(KTExportSizes::Add(1), -1);
    KTExportSizes::Remove(0);
    KTExportSizes::Load(Path("size.ini"));
    EXPECT_FALSE(QFile::exists(Path("size.ini")));

    KTExportResolutions::InitInstance();
    KTExportSizes::InitInstance();
    EXPECT_EQ(KTExportResolutions::GetSize(), 0);
    LoadFiles(ResolutionFile(kDefaultResolutions), SizeFile(kDefaultSizes));
    EXPECT_EQ(KTExportSizes::GetSize(), 9);
}
