// Menu entries of the tools: filed at their order when the path says so,
// taken out again when they go, and never in another entry's place.
#include "MainMenuActionEntry.h"
#include "VLMenuManager.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a new menu manager holding one Image menu, then checks filing from two sides:
// what the entry says of itself and what the manager or the QMenu really holds. An entry files its
// action or submenu as it is constructed and takes it out as it is destroyed, so the tests steer
// it by lifetime alone, through reset() or the end of a scope.
class MainMenuActionEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLMenuManager::InitInstance();
        image = VLMenuManager::CreateMenu(VLMenuManager::ImageMenu, "Image");
    }
    void TearDown() override
    {
        VLMenuManager::ReleaseInstance(); // and the menu with it
    }
    QMenu* image = nullptr;
};

} // namespace

TEST_F(MainMenuActionEntryTest, AnActionWithARoleAndAnOrderIsFiledThereAndTakenOutWhenItGoes)
{
    struct Case
    {
        QList<int> path;
        bool filed;
    };
    const Case cases[] = {{{VLMenuManager::ImageMenu, 40}, true},
                          {{VLMenuManager::ImageMenu}, false},
                          {{VLMenuManager::ImageMenu, 40, 2}, false},
                          {{99, 40}, false},
                          {{}, false}};
    // The action is declared before its entry, so it outlives the removal made by reset(). Order
    // 40 is free again after each turn, so one case cannot fill the place for the next.
    for (const Case& c : cases) {
        QAction action("Crop");
        auto entry = std::make_unique<MainMenuActionEntry>(&action, c.path);
        EXPECT_EQ(entry->IsFiled(), c.filed) << c.path.size();
        EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::ImageMenu, 40) == &action, c.filed);
        EXPECT_EQ(entry->GetPath(), c.path);
        entry.reset();
        EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::ImageMenu, 40), nullptr);
    }
}

TEST_F(MainMenuActionEntryTest, AnEntryWhoseOrderIsTakenLeavesTheOtherInPlace)
{
    QAction first("Trim");
    QAction second("Crop");
    MainMenuActionEntry kept(&first, {VLMenuManager::ImageMenu, 40});
    {
        MainMenuActionEntry refused(&second, {VLMenuManager::ImageMenu, 40});
        EXPECT_FALSE(refused.IsFiled());
        QMenu submenu("Rotate");
        MainMenuActionEntry refusedMenu(&submenu, {VLMenuManager::ImageMenu, 40});
        EXPECT_FALSE(refusedMenu.IsFiled());
    }
    // Both refused entries are destroyed by now; their going must not take out the action that
    // holds order 40.
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::ImageMenu, 40), &first);

    QMenu submenu("Rotate");
    {
        MainMenuActionEntry filed(&submenu, {VLMenuManager::ImageMenu, 50});
        EXPECT_TRUE(filed.IsFiled());
        EXPECT_TRUE(image->actions().contains(submenu.menuAction()));
    }
    EXPECT_FALSE(image->actions().contains(submenu.menuAction()));
}
