// The menu manager: roles, ordered entries, taking entries out, installing.

#include "VLMenuManager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>


namespace {

// Runs each test against a fresh manager: the static calls work on the one instance SetUp makes
// and TearDown releases, so a role or entry number taken in one test is free again in the next.
// The test of the manager's end releases the instance itself, so TearDown's release must also do
// no harm when no instance is left.
class VLMenuManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { VLMenuManager::InitInstance(); }
    void TearDown() override { VLMenuManager::ReleaseInstance(); }

    // The manager's own top-level menus go with it.
    QMenu* Make(VLMenuManager::MenuRole role, const char* title)
    {
        // Claims the role for the new menu. A null result means another menu already holds the
        // role, so a test that goes on to use the menu has to ask for a free one.
        return VLMenuManager::CreateMenu(role, QLatin1String(title));
    }
};

TEST_F(VLMenuManagerTest, RolesAreTakenOnce)
{
    QMenu* file = Make(VLMenuManager::FileMenu, "&File");
    ASSERT_NE(file, nullptr);
    // The object name follows from the role: File and Edit carry one name apiece, Image has none.
    EXPECT_EQ(file->objectName(), QStringLiteral("QMENUNOICON"));
    // A new top-level menu has no parent. A parent set later marks it as taken by a window, which
    // decides whether the manager deletes it.
    EXPECT_EQ(file->parent(), nullptr);
    EXPECT_EQ(Make(VLMenuManager::FileMenu, "Again"), nullptr);
    EXPECT_EQ(Make(VLMenuManager::EditMenu, "&Edit")->objectName(), QStringLiteral("QMENUALIGMENT"));
    EXPECT_EQ(Make(VLMenuManager::ImageMenu, "I&mage")->objectName(), QString());

    // Handing in a menu for a role that is taken changes nothing: the next action still goes to
    // file, and other stays empty.
    QMenu other;
    VLMenuManager::CreateMenu(VLMenuManager::FileMenu, &other);
    QAction* action = VLMenuManager::CreateAction(VLMenuManager::FileMenu, 1);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->parent(), file);
    EXPECT_TRUE(other.actions().isEmpty());

    // No menu holds the Help role here, so there is nothing to put an action or a submenu into,
    // and both calls give null.
    EXPECT_EQ(VLMenuManager::CreateAction(VLMenuManager::HelpMenu, 1), nullptr);
    EXPECT_EQ(VLMenuManager::CreateMenu(VLMenuManager::HelpMenu, 1), nullptr);
}

TEST_F(VLMenuManagerTest, EntriesStandInOrderWhateverTheCallOrder)
{
    QMenu* file = Make(VLMenuManager::FileMenu, "&File");
    QAction* five = VLMenuManager::CreateAction(VLMenuManager::FileMenu, 5);
    QAction* two = VLMenuManager::CreateAction(VLMenuManager::FileMenu, 2);
    QMenu* sub = VLMenuManager::CreateMenu(VLMenuManager::FileMenu, 9);
    // Entry numbers are sort keys: they may have gaps and may be negative. Created as 5, 2, 9, -3,
    // 7, the entries stand as -3, 2, 5, 7, 9.
    QAction* minus = VLMenuManager::CreateAction(VLMenuManager::FileMenu, -3);
    // An action handed in is placed by its number like one the manager makes. It lives on the
    // stack, and QAction's destructor takes it off the menu at the end of the test, before
    // TearDown deletes the menu.
    QAction external;
    VLMenuManager::CreateAction(VLMenuManager::FileMenu, 7, &external);
    ASSERT_TRUE(five && two && sub && minus);
    EXPECT_EQ(file->actions(), (QList<QAction*>{minus, two, five, &external, sub->menuAction()}));

    // A number holds one entry: a second 5 is refused with null, and the first stays in place.
    EXPECT_EQ(VLMenuManager::CreateAction(VLMenuManager::FileMenu, 5), nullptr);
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FileMenu, 5), five);
    // Number 9 is in use, but by a submenu, which GetAction does not hand out. Number 4 was not
    // used at all. Both give null.
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FileMenu, 9), nullptr);
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FileMenu, 4), nullptr);

    // An entry placed before a submenu anchors on the submenu's action.
    QAction* eight = VLMenuManager::CreateAction(VLMenuManager::FileMenu, 8);
    EXPECT_EQ(file->actions().indexOf(eight) + 1, file->actions().indexOf(sub->menuAction()));

    VLMenuManager::Take(VLMenuManager::FileMenu, 5);
    EXPECT_FALSE(file->actions().contains(five));
    EXPECT_EQ(five->parent(), file); // not deleted
    // Taking 5 out frees the number, so this makes a new action instead of giving null. The old
    // one is still a child of file and goes when the menu does.
    QAction* again = VLMenuManager::CreateAction(VLMenuManager::FileMenu, 5);
    EXPECT_NE(again, nullptr);
    // A submenu is taken out the same way, through the action that shows it in its parent menu.
    VLMenuManager::Take(VLMenuManager::FileMenu, 9);
    EXPECT_FALSE(file->actions().contains(sub->menuAction()));
    // No entry has the number 100: taking it out must simply do nothing.
    VLMenuManager::Take(VLMenuManager::FileMenu, 100);
}

TEST_F(VLMenuManagerTest, SetupInstallsMenusInRoleOrder)
{
    // Made as Edit, Help, File but shown as File, Edit, Help: the place comes from the role, not
    // from the order of the calls.
    QMenu* edit = Make(VLMenuManager::EditMenu, "&Edit");
    QMenu* help = Make(VLMenuManager::HelpMenu, "&Help");
    QMenu* file = Make(VLMenuManager::FileMenu, "&File");
    // Setup without a bar must do no harm and must not keep the next Setup from installing the
    // menus.
    VLMenuManager::Setup(nullptr);
    QMenuBar bar;
    VLMenuManager::Setup(&bar);
    EXPECT_EQ(bar.actions(), (QList<QAction*>{file->menuAction(), edit->menuAction(), help->menuAction()}));
    VLMenuManager::SetMenuEnabled(VLMenuManager::EditMenu, false);
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(VLMenuManagerTest, MenusMadeAfterSetupJoinTheBarAtTheirRolesPlace)
{
    QMenu* image = Make(VLMenuManager::ImageMenu, "I&mage");
    QMenu* select = Make(VLMenuManager::SelectMenu, "&Select");
    QMenuBar bar;
    VLMenuManager::Setup(&bar);
    // Layer has to go between the two menus already on the bar, Help behind them and File before
    // them, so this covers inserting in the middle, at the end and at the front.
    QMenu* layer = Make(VLMenuManager::LayerMenu, "&Layer");
    QMenu* help = Make(VLMenuManager::HelpMenu, "&Help");
    QMenu* file = Make(VLMenuManager::FileMenu, "&File");
    EXPECT_EQ(bar.actions(), (QList<QAction*>{file->menuAction(), image->menuAction(), layer->menuAction(),
                                              select->menuAction(), help->menuAction()}));
}

// The manager's end deletes the top-level menus it made that nobody took;
// one a window took (gave a parent), one deleted before and one handed in
// stay with their owners.
TEST_F(VLMenuManagerTest, ItsEndDeletesTheMenusItMadeThatNobodyTook)
{
    // A QPointer turns null when its object is deleted, so the checks after the release can ask
    // about deleted menus without touching freed memory.
    QPointer<QMenu> untaken = Make(VLMenuManager::FileMenu, "&File");
    QPointer<QAction> entry = VLMenuManager::CreateAction(VLMenuManager::FileMenu, 1);
    QPointer<QMenu> submenu = VLMenuManager::CreateMenu(VLMenuManager::FileMenu, 2);
    QWidget window;
    QPointer<QMenu> taken = Make(VLMenuManager::EditMenu, "&Edit");
    // The flags are passed on because QWidget's setParent with a parent alone resets them, and the
    // menu would stop being a popup window. From here window owns the menu and deletes it with
    // itself.
    taken->setParent(&window, taken->windowFlags());
    // This role's menu is already gone when the manager ends, so the release must notice that and
    // not delete it a second time.
    delete Make(VLMenuManager::ImageMenu, "I&mage");
    // A stack object: deleting it from the manager would be fatal, so the release has to tell
    // menus handed in from those it made.
    QMenu handedIn;
    VLMenuManager::CreateMenu(VLMenuManager::HelpMenu, &handedIn);
    ASSERT_TRUE(untaken && entry && submenu && taken);

    VLMenuManager::ReleaseInstance();
    EXPECT_FALSE(untaken);
    EXPECT_FALSE(entry) << "the entries go with their menu";
    EXPECT_FALSE(submenu);
    EXPECT_TRUE(taken);
    EXPECT_EQ(taken->parent(), &window);
}

// Uses plain TEST, without the fixture, so no instance exists: the creating and finding calls give
// null, and Setup leaves the bar empty instead of failing.
TEST(VLMenuManagerInstance, NothingWithoutInstance)
{
    EXPECT_EQ(VLMenuManager::CreateMenu(VLMenuManager::FileMenu, QStringLiteral("&File")), nullptr);
    EXPECT_EQ(VLMenuManager::CreateAction(VLMenuManager::FileMenu, 1), nullptr);
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FileMenu, 1), nullptr);
    QMenuBar bar;
    VLMenuManager::Setup(&bar);
    EXPECT_TRUE(bar.actions().isEmpty());
}

} // namespace
