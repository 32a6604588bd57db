// The start page: its recent files with their grid, the context menu, the
// thumbnails and their repaints.
#include "VLDialogTestSupport.h"
#include "VLTestSupport.h"

#include "VLApplication.h"
#include "VLBackgroundLoader.h"
#include "VLImageFileManager.h"
#include "VLRecentManager.h"
#include "VLRecentsIconManager.h"
#include "VLRecentsModel.h"
#include "WelcomeScreenWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The recent manager is a singleton that all these tests share, so the lists are emptied on both
// sides of a test and both numbers are set back before it. A page is built after the lists are
// filled and reads them in UpdateRecentFiles. No test shows its page, so resizes and clicks are
// delivered by hand.
class WelcomeScreenTest : public VLDialogTest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        VLRecentManager::InitInstance();
        Forget();
        // ThePreferencesNumbersBoundTheListsShown lowers both numbers and leaves them so; without
        // this, a later test could see shorter lists than it pushed.
        recent()->SetRecentsNumber(VLRecentManager::GetRecentMaximumNumber());
        recent()->SetFavoritesNumber(VLRecentManager::GetFavoriteMaximumNumber());
    }
    void TearDown() override
    {
        Forget();
        DialogTest::TearDown();
    }
    static VLRecentManager* recent() { return VLRecentManager::GetInstance(); }
    static void Forget()
    {
        // The sum of the two lists is a new list, so Remove can change the manager's own lists
        // while this loop runs.
        for (const QString& path : recent()->GetFavorites() + recent()->GetRecents())
            recent()->Remove(path);
    }
    // Paths pushed oldest first, so the list reads "file0" newest.
    static void Push(int count, const QString& prefix = "file")
    {
        // Push(3) pushes file2, file1 and file0 in that order, which leaves file0 in front.
        for (int i = count - 1; i >= 0; --i)
            recent()->PushRecent(QStringLiteral("/photos/%1%2.png").arg(prefix).arg(i));
    }
    static void Resize(QWidget* area, int width)
    {
        area->resize(width, 200);
        // Qt holds back the resize event of a hidden widget until it is shown, so the event that
        // makes the area lay out its grid is sent here.
        QResizeEvent event(QSize(width, 200), QSize());
        QCoreApplication::sendEvent(area, &event);
    }
};

TEST_F(WelcomeScreenTest, NoFilesShowThePlaceholder)
{
    WelcomeScreenWidget page;
    page.UpdateRecentFiles();
    // isVisibleTo asks whether the widget would show if the page did; isVisible would be false for
    // everything on a page that is not shown.
    EXPECT_FALSE(page.RecentArea()->isVisibleTo(&page));
    EXPECT_TRUE(page.Placeholder()->isVisibleTo(&page));
    EXPECT_EQ(page.Placeholder()->text(), "Your recent files will be displayed here...");
    EXPECT_FALSE(page.ShowMoreButton()->isVisibleTo(&page));
    EXPECT_EQ(page.GetMinimumWidth(), 528);
}

TEST_F(WelcomeScreenTest, EighteenFilesShowUntilShowMoreShowsAll)
{
    for (int i = 0; i < VLRecentManager::GetFavoriteMaximumNumber(); ++i)
        recent()->PushFavorite(QStringLiteral("/photos/favourite%1.png").arg(i));
    // Favourites and recents together make 19 files, one more than the page shows at first. With a
    // maximum of 10 favourites, for example, 9 recents are pushed.
    Push(19 - VLRecentManager::GetFavoriteMaximumNumber());
    WelcomeScreenWidget page;
    page.UpdateRecentFiles();
    EXPECT_EQ(page.ShownCount(), 18);
    EXPECT_TRUE(page.ShowMoreButton()->isVisibleTo(&page));
    EXPECT_TRUE(page.RecentArea()->isVisibleTo(&page));
    page.ShowMoreButton()->click();
    EXPECT_EQ(page.ShownCount(), 19);
    EXPECT_FALSE(page.ShowMoreButton()->isVisibleTo(&page));
    // Once expanded, the page stays expanded: an update with still more files must not bring the
    // button back.
    Push(3, "more");
    page.UpdateRecentFiles();
    EXPECT_FALSE(page.ShowMoreButton()->isVisibleTo(&page));
}

TEST_F(WelcomeScreenTest, FavouritesComeFirst)
{
    // 15 recents and 5 favourites make 20 files. The favourites take 5 of the 18 places, the
    // newest 13 recents take the rest, and the 2 left over keep the button visible.
    Push(15);
    for (int i = 0; i < 5; ++i)
        recent()->PushFavorite(QStringLiteral("/photos/favourite%1.png").arg(i));
    WelcomeScreenWidget page;
    page.UpdateRecentFiles();
    const QStringList shown = page.RecentModel()->GetFiles();
    ASSERT_EQ(shown.size(), 18);
    EXPECT_EQ(shown.mid(0, 5), recent()->GetFavorites());
    EXPECT_EQ(shown.mid(5), recent()->GetRecents().mid(0, 13));
    EXPECT_TRUE(page.ShowMoreButton()->isVisibleTo(&page));
}

// "Number of recents" and "Number of favorites" bound the page as they
// bound File > Open recent: the stored lists may be longer.
TEST_F(WelcomeScreenTest, ThePreferencesNumbersBoundTheListsShown)
{
    Push(9);
    for (int i = 0; i < 3; ++i)
        recent()->PushFavorite(QStringLiteral("/photos/favourite%1.png").arg(i));
    struct Case
    {
        int recents;
        int favourites;
    };
    // With 9 recents and 3 favourites stored, the cases show 3+7, 2+7, 1+0 and 3+9 files. A number
    // of 0 hides its list altogether, and a number above the stored count adds nothing. Every
    // total stays below 18, so the button is hidden.
    for (const Case& c : {Case{7, 3}, Case{7, 2}, Case{0, 1}, Case{15, 10}}) {
        recent()->SetRecentsNumber(c.recents);
        recent()->SetFavoritesNumber(c.favourites);
        WelcomeScreenWidget page;
        page.UpdateRecentFiles();
        const QStringList favourites = recent()->GetFavorites().mid(0, qMin(c.favourites, 3));
        const QStringList recents = recent()->GetRecents().mid(0, qMin(c.recents, 9));
        EXPECT_EQ(page.RecentModel()->GetFiles(), favourites + recents) << c.recents << " " << c.favourites;
        EXPECT_EQ(page.ShownCount(), favourites.size() + recents.size()) << c.recents << " " << c.favourites;
        EXPECT_FALSE(page.ShowMoreButton()->isVisibleTo(&page)) << c.recents << " " << c.favourites;
    }
}

TEST_F(WelcomeScreenTest, TheGridFollowsTheWidth)
{
    Push(7);
    WelcomeScreenWidget page;
    page.UpdateRecentFiles();
    Resize(page.RecentArea(), 600);
    EXPECT_EQ(page.RecentModel()->columnCount(), 3);
    // Seven files in three columns fill two rows and one cell of a third. Cell (2, 1) would be
    // number 2*3+1 = 7, one past the last file's number 6, so its index is invalid.
    EXPECT_EQ(page.RecentModel()->rowCount(), 3);
    EXPECT_EQ(page.RecentTable()->height(), 504);
    EXPECT_FALSE(page.RecentModel()->index(2, 1).isValid());
    // Below one column the grid stays.
    Resize(page.RecentArea(), 150);
    EXPECT_EQ(page.RecentModel()->columnCount(), 3);
    // This sets the size without delivering an event, so the three columns expected after the
    // refill have to come from UpdateRecentFiles.
    page.RecentArea()->resize(600, 200);
    // Emptied and refilled with the same grid, the files show again.
    Forget();
    // An empty list drops the grid to no columns, so the refill has to set it up again although
    // the width has not changed.
    page.UpdateRecentFiles();
    EXPECT_EQ(page.RecentModel()->columnCount(), 0);
    Push(7);
    page.UpdateRecentFiles();
    EXPECT_EQ(page.RecentModel()->columnCount(), 3);
    EXPECT_TRUE(page.RecentModel()->index(0, 0).isValid());
}

TEST_F(WelcomeScreenTest, TheContextMenuRemovesAndShowsTheFolder)
{
    Push(3);
    WelcomeScreenWidget page;
    // The test connects the manager's removal signal to the page. At the end the list must have
    // dropped the file without another call of UpdateRecentFiles.
    QObject::connect(recent(), &VLRecentManager::RecentRemoved, &page, &WelcomeScreenWidget::OnRemoveRecentButton);
    page.UpdateRecentFiles();
    Resize(page.RecentArea(), 600);
    QSignalSpy opened(&page, &WelcomeScreenWidget::RecentFile);
    // The model's signal stands in for a mouse click. The resize above gave three columns, so cell
    // (0, 1) exists and holds the second newest file.
    emit page.RecentModel()->leftClick(page.RecentModel()->index(0, 1));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "/photos/file1.png");

    // The caller owns the menu. Declared after the page, it is destroyed before it.
    std::unique_ptr<QMenu> menu(page.CreateRecentMenu("/photos/file1.png"));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("|") : action->text());
    EXPECT_EQ(texts, (QStringList{"Remove from recents", "|", "Show in folder"}));
    // The separator counts as an action, so "Show in folder" is at 2.
    menu->actions().at(2)->trigger();
    // The local spy hides the fixture's list of the same name, which records the URLs handed to
    // the desktop; hence this->.
    ASSERT_EQ(this->opened.size(), 1);
    EXPECT_EQ(this->opened.at(0), QUrl("file:///photos/"));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(page.RecentModel()->GetFiles(), (QStringList{"/photos/file0.png", "/photos/file2.png"}));
}

TEST_F(WelcomeScreenTest, ThumbnailsArrivingTogetherCostOneRepaint)
{
    Push(2);
    WelcomeScreenWidget page;
    page.UpdateRecentFiles();
    VLRecentsIconManager* icons = VLRecentsIconManager::GetInstance();
    // All three signals go out before the event loop runs again, so their repaints can be merged
    // into one. The empty path must not cost a repaint of its own.
    emit icons->RecentIconReady("/photos/file0.png");
    emit icons->RecentIconReady("/photos/file1.png");
    emit icons->RecentIconReady(QString());
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page.RepaintCount() > 0; }, VLTest::Scaled(5000)));
    EXPECT_EQ(page.RepaintCount(), 1);
}

TEST_F(WelcomeScreenTest, AFileWithoutAReaderIsAskedOnce)
{
    VLRecentsIconManager* icons = VLRecentsIconManager::GetInstance();
    VLBackgroundLoader* loader = icons->Loader();
    // Loads left over from earlier tests would be counted below, so the loader has to be idle
    // first.
    loader->WaitForIdle();
    QSignalSpy ready(icons, &VLRecentsIconManager::RecentIconReady);
    QImage image;
    // A path no other run asks for: the cache outlives the test.
    static int run = 0;
    const QString path = QStringLiteral("/photos/no-reader-%1.unknownformat").arg(run++);
    EXPECT_FALSE(icons->GetIcon(image, path));
    EXPECT_FALSE(icons->GetIcon(image, path));
    // The second request finds the first still outstanding and adds none. The sum is taken because
    // the load may be waiting or already running.
    EXPECT_EQ(loader->PendingCount() + loader->RunningCount(), 1);
    loader->WaitForIdle();
    EXPECT_EQ(ready.count(), 1);
    // The failed load is remembered: asking again still gives no icon, but starts no new load.
    EXPECT_FALSE(icons->GetIcon(image, path));
    EXPECT_EQ(loader->PendingCount() + loader->RunningCount(), 0);
    EXPECT_TRUE(image.isNull());
}

} // namespace
