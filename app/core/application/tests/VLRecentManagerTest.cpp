// Recent and favourite files: list rules, signal order, item data and the
// stored form in user.ini.
#include "VLApplication.h"
#include "VLCoreTestSupport.h"
#include "VLRecentManager.h"

#include <QDataStream>
#include <QSettings>

#include <gtest/gtest.h>

using VLCoreTest::ScopedFolders;

namespace {

// Records every signal of the manager as "Name:path" in emission order.
class SignalLog
{
public:
    explicit SignalLog(VLRecentManager* m)
    {
        // Connects a signal that carries just a path. The two data signals also carry a role and
        // are connected separately below; they are logged as in "FavoriteDataChanged:/r:2".
        auto on = [this, m](void (VLRecentManager::*signal)(QString), const char* name) {
            QObject::connect(m, signal, [this, name](const QString& path) { lines << QString(name) + ":" + path; });
        };
        on(&VLRecentManager::FavoriteInserted, "FavoriteInserted");
        on(&VLRecentManager::RecentInserted, "RecentInserted");
        on(&VLRecentManager::FavoriteRemoved, "FavoriteRemoved");
        on(&VLRecentManager::FavoriteRemovedTotal, "FavoriteRemovedTotal");
        on(&VLRecentManager::RecentMovedToFavorite, "RecentMovedToFavorite");
        on(&VLRecentManager::RecentRemoved, "RecentRemoved");
        on(&VLRecentManager::FavoriteUpdated, "FavoriteUpdated");
        on(&VLRecentManager::RecentUpdated, "RecentUpdated");
        QObject::connect(m, &VLRecentManager::FavoriteDataChanged,
                         [this](const QString& path, int role) { lines << QString("FavoriteDataChanged:%1:%2").arg(path).arg(role); });
        QObject::connect(m, &VLRecentManager::RecentDataChanged,
                         [this](const QString& path, int role) { lines << QString("RecentDataChanged:%1:%2").arg(path).arg(role); });
    }
    // Hands out the lines and empties the log, so a check sees just the signals since the last
    // Take. Tests also call it to throw away the signals of their preparations.
    QStringList Take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }
    QStringList lines;
};

// Holds the running manager together with a log of its signals. The two are made and dropped as a
// pair, because the log is connected to one particular instance.
class RecentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        log.reset();
        VLRecentManager::ReleaseInstance();
    }
    void Start()
    {
        VLRecentManager::InitInstance();
        manager = VLRecentManager::GetInstance();
        // Attached after InitInstance, so signals sent while the stored lists are loaded are not
        // in the log.
        log = std::make_unique<SignalLog>(manager);
    }
    // Plays the end and new start of the program: releasing saves the lists and limits, and Start
    // loads them into a new instance.
    void Restart()
    {
        log.reset();
        VLRecentManager::ReleaseInstance();
        Start();
    }
    // A path of an existing file.
    QString File(const QString& name)
    {
        const QString path = folders.Root() + "/" + name;
        // Loading drops paths whose file does not exist, so tests that restart need real files.
        // The others get by with invented paths such as /a.
        VLCoreTest::WriteFile(path, "x");
        return path;
    }

    ScopedFolders folders;
    VLRecentManager* manager = nullptr;
    std::unique_ptr<SignalLog> log;
};

} // namespace

TEST_F(RecentManagerTest, PushingAgainMovesToTheFront)
{
    // The starting limits equal the maximums: 15 recent files and 10 favourites.
    EXPECT_EQ(VLRecentManager::GetRecentMaximumNumber(), 15);
    EXPECT_EQ(VLRecentManager::GetFavoriteMaximumNumber(), 10);
    EXPECT_EQ(manager->GetRecentsNumber(), 15);
    EXPECT_EQ(manager->GetFavoritesNumber(), 10);
    manager->PushRecent("/a");
    manager->PushRecent("/b");
    manager->SetItemData("/a", 5, "thumb");
    log->Take();
    manager->PushRecent("/a");
    // Moving to the front is announced as a removal and an insertion, yet the item data set before
    // survives it.
    EXPECT_EQ(log->Take(), QStringList({"RecentRemoved:/a", "RecentInserted:/a"}));
    EXPECT_EQ(manager->GetRecents(), QStringList({"/a", "/b"}));
    EXPECT_EQ(manager->GetItemData("/a", 5).toString(), "thumb");
}

TEST_F(RecentManagerTest, TheStoredRecentListHoldsThirtySix)
{
    // The recent limit is 15 here, but all 36 paths stay: the limit and the size of the stored
    // list are separate bounds. The 37th path pushes out /f0, the oldest.
    for (int i = 0; i < 36; ++i)
        manager->PushRecent(QString("/f%1").arg(i));
    manager->SetItemData("/f0", 1, "old");
    log->Take();
    manager->PushRecent("/f36");
    EXPECT_EQ(log->Take(), QStringList({"RecentRemoved:/f0", "RecentInserted:/f36"}));
    EXPECT_EQ(manager->GetRecentCount(), 36);
    EXPECT_FALSE(manager->IsRecent("/f0"));
    // A path that drops out takes its item data with it, and asking for it gives an invalid value.
    EXPECT_FALSE(manager->GetItemData("/f0", 1).isValid());
}

TEST_F(RecentManagerTest, FavouritesAndRecents)
{
    manager->PushFavorite("/fav");
    manager->PushRecent("/r");
    manager->SetItemData("/r", 2, 42);
    log->Take();

    // A favourite pushed as recent only announces an update.
    manager->PushRecent("/fav");
    EXPECT_EQ(log->Take(), QStringList{"FavoriteUpdated:/fav"});
    EXPECT_EQ(manager->GetRecents(), QStringList{"/r"});

    // A recent file pushed as favourite moves, with its item data.
    manager->PushFavorite("/r");
    // The move is announced first and the insertion second, with no RecentRemoved, so a listener
    // can tell it from a removal.
    EXPECT_EQ(log->Take(), QStringList({"RecentMovedToFavorite:/r", "FavoriteInserted:/r"}));
    EXPECT_EQ(manager->GetFavorites(), QStringList({"/r", "/fav"}));
    EXPECT_EQ(manager->GetRecentCount(), 0);
    EXPECT_EQ(manager->GetItemData("/r", 2).toInt(), 42);
    manager->SetItemData("/r", 2, 43);
    // The signal is named after the list that holds the path now: since the move /r reports as a
    // favourite.
    EXPECT_EQ(log->Take(), QStringList{"FavoriteDataChanged:/r:2"});

    manager->ContentUpdated("/fav");
    manager->PushRecent("/x");
    log->Take();
    manager->ContentUpdated("/x");
    // A path in neither list is passed over without a signal.
    manager->ContentUpdated("/nothing");
    EXPECT_EQ(log->Take(), QStringList{"RecentUpdated:/x"});

    // With a recent limit of 0 a favourite goes into the recent list.
    manager->SetRecentsNumber(0);
    log->Take();
    manager->PushRecent("/fav");
    // The path is now in both lists, which the earlier push did not allow: there it was only
    // announced as updated.
    EXPECT_EQ(log->Take(), QStringList{"RecentInserted:/fav"});
    EXPECT_TRUE(manager->IsFavorite("/fav"));
    EXPECT_TRUE(manager->IsRecent("/fav"));
}

TEST_F(RecentManagerTest, AFullFavouriteListTakesNoNewPath)
{
    manager->SetFavoritesNumber(2);
    manager->PushFavorite("/a");
    manager->PushFavorite("/b");
    manager->PushRecent("/r");
    log->Take();
    manager->PushFavorite("/c");
    // A full list refuses a recent file as well as a new path, and neither attempt sends a signal.
    manager->PushFavorite("/r");
    EXPECT_TRUE(log->Take().isEmpty());
    EXPECT_EQ(manager->GetFavorites(), QStringList({"/b", "/a"}));
    // A path already in the list can still move to the front, since the list does not grow.
    manager->PushFavorite("/a");
    EXPECT_EQ(log->Take(), QStringList({"FavoriteRemoved:/a", "FavoriteInserted:/a"}));
    EXPECT_EQ(manager->GetFavorites(), QStringList({"/a", "/b"}));
    // Lowering the limit trims nothing.
    manager->SetFavoritesNumber(1);
    EXPECT_EQ(manager->GetFavoriteCount(), 2);
}

TEST_F(RecentManagerTest, RemovingAFavouriteDemotesIt)
{
    // With a limit of 3 the three pushes below fill the recent list, so the favourite that comes
    // back has to displace one.
    manager->SetRecentsNumber(3);
    for (const char* path : {"/r1", "/r2", "/r3"})
        manager->PushRecent(path);
    manager->PushFavorite("/fav");
    manager->SetItemData("/fav", 1, "kept");
    log->Take();
    manager->Remove("/fav");
    // The favourite leaves its list, then /r1 makes room as the oldest recent file, then /fav goes
    // in at the front with its item data.
    EXPECT_EQ(log->Take(), QStringList({"FavoriteRemoved:/fav", "RecentRemoved:/r1", "RecentInserted:/fav"}));
    EXPECT_EQ(manager->GetRecents(), QStringList({"/fav", "/r3", "/r2"}));
    EXPECT_EQ(manager->GetItemData("/fav", 1).toString(), "kept");

    // A recent file has no list to fall back to, so removing it is final.
    manager->Remove("/r2");
    EXPECT_EQ(log->Take(), QStringList{"RecentRemoved:/r2"});
    manager->Remove("/none");
    EXPECT_TRUE(log->Take().isEmpty());
}

TEST_F(RecentManagerTest, RemovingFromRecentDropsAFavouriteAltogether)
{
    manager->PushRecent("/r");
    manager->PushFavorite("/fav");
    log->Take();
    manager->RemoveFromRecent("/fav");
    // FavoriteRemovedTotal tells this apart from Remove: the path does not come back as a recent
    // file, and the recent list stays as it was.
    EXPECT_EQ(log->Take(), QStringList({"FavoriteRemoved:/fav", "FavoriteRemovedTotal:/fav"}));
    EXPECT_EQ(manager->GetRecents(), QStringList{"/r"});
    manager->RemoveFromRecent("/r");
    EXPECT_EQ(log->Take(), QStringList{"RecentRemoved:/r"});
    EXPECT_EQ(manager->GetRecentCount(), 0);
}

TEST_F(RecentManagerTest, ListsAndLimitsSurviveARestart)
{
    const QString a = File("a.png");
    const QString b = File("b.png");
    const QString gone = File("gone.png");
    const QString fav = File("fav.png");
    manager->PushRecent(a);
    manager->PushRecent(gone);
    manager->PushRecent(b);
    manager->PushFavorite(fav);
    manager->SetRecentsNumber(7);
    manager->SetFavoritesNumber(4);
    Restart();

    // The stored form: a 32-bit count, then the strings, newest first.
    QByteArray expected;
    {
        // QDataStream writes the count 3 and then the strings, in its default byte order. fav is
        // not among them, because the favourites are stored under a key of their own.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << qint32(3) << b << gone << a;
    }
    // The value is there because Restart released the manager, and releasing is what saves.
    EXPECT_EQ(VLApplication::GetUserValue("RecentFiles").toByteArray(), expected);
    EXPECT_EQ(VLApplication::GetUserValue("RecentLimit").toInt(), 7);
    EXPECT_EQ(VLApplication::GetUserValue("FavoriteLimit").toInt(), 4);

    EXPECT_EQ(manager->GetRecents(), QStringList({b, gone, a}));
    EXPECT_EQ(manager->GetFavorites(), QStringList{fav});
    EXPECT_EQ(manager->GetRecentsNumber(), 7);
    EXPECT_EQ(manager->GetFavoritesNumber(), 4);
    // Loaded files have no item data until pushed again.
    manager->SetItemData(b, 1, "x");
    // Setting data on such a path is dropped without a signal, and reading it back gives an
    // invalid value.
    EXPECT_TRUE(log->Take().isEmpty());
    EXPECT_FALSE(manager->GetItemData(b, 1).isValid());

    // The file existed at the first restart, so its path was still loaded then. Now it is dropped,
    // and the others keep their order.
    ASSERT_TRUE(QFile::remove(gone));
    Restart();
    EXPECT_EQ(manager->GetRecents(), QStringList({b, a}));
}

TEST_F(RecentManagerTest, StoredLimitsAreBounded)
{
    // The columns are the stored value, the expected recent limit and the expected favourite
    // limit. 40 is cut to 15 and 10, -5 is raised to 0, and 0 and 3 pass unchanged.
    const std::tuple<int, int, int> table[] = {{40, 15, 10}, {0, 0, 0}, {-5, 0, 0}, {3, 3, 3}};
    // The loop releases the manager this log is connected to, and the limits are checked without a
    // log.
    log.reset();
    for (const auto& row : table) {
        // Releasing saves the running limits: store the row's after it.
        VLRecentManager::ReleaseInstance();
        VLApplication::SetUserValue("RecentLimit", std::get<0>(row));
        VLApplication::SetUserValue("FavoriteLimit", std::get<0>(row));
        VLRecentManager::InitInstance();
        manager = VLRecentManager::GetInstance();
        EXPECT_EQ(manager->GetRecentsNumber(), std::get<1>(row)) << std::get<0>(row);
        EXPECT_EQ(manager->GetFavoritesNumber(), std::get<2>(row)) << std::get<0>(row);
    }
}

TEST_F(RecentManagerTest, DamagedStoredListsGiveWhatTheyHold)
{
    // A real file, so an empty result cannot come from the check for missing files.
    const QString a = File("a.png");
    QByteArray truncated;
    {
        QDataStream out(&truncated, QIODevice::WriteOnly);
        // A count far beyond the data: loading ends with the data.
        out << qint32(0x7fffffff) << a;
    }
    QByteArray negative;
    {
        QDataStream out(&negative, QIODevice::WriteOnly);
        // The count is negative although a path follows it: the count decides, and the list comes
        // out empty.
        out << qint32(-3) << a;
    }
    // Releasing saves the running lists: store the damaged ones after it.
    log.reset();
    VLRecentManager::ReleaseInstance();
    VLApplication::SetUserValue("RecentFiles", truncated);
    VLApplication::SetUserValue("FavoriteFiles", negative);
    Start();
    EXPECT_EQ(manager->GetRecents(), QStringList{a});
    EXPECT_TRUE(manager->GetFavorites().isEmpty());

    log.reset();
    VLRecentManager::ReleaseInstance();
    // The length is given because the text form would stop at the first zero byte. Two bytes are
    // too few for the 32-bit count, so nothing is loaded.
    VLApplication::SetUserValue("RecentFiles", QByteArray("\x00\x00", 2));
    // Read as the stored form, "not " would be a huge count and the rest no complete string, so
    // the list has to end up empty.
    VLApplication::SetUserValue("FavoriteFiles", "not bytes of a list");
    Start();
    EXPECT_TRUE(manager->GetRecents().isEmpty());
    EXPECT_TRUE(manager->GetFavorites().isEmpty());
}
