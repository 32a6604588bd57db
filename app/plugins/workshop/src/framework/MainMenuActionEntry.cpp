/*
 * Places an action or a submenu in one of the main menus and frees that place when the entry goes.
 * The first path element is a menu role, the second an order inside that role's menu; a path of
 * one element hands over a whole menu and is never marked as filed. Both constructors ask
 * VLMenuManager to place the item, then check whether it got there, and m_filed carries the answer
 * to the destructor.
 */
#include "MainMenuActionEntry.h"

#include "VLMenuManager.h"

#include <QAction>
#include <QMenu>

namespace {

bool IsEntryMenuRole(int role)
{
    return role >= VLMenuManager::FileMenu && role <= VLMenuManager::HelpMenu;
}

} // namespace

MainMenuActionEntry::MainMenuActionEntry(QAction* action, const QList<int>& path) : m_action(action), m_path(path)
{
    if (action && path.size() == 2 && IsEntryMenuRole(path.at(0))) {
        const auto role = VLMenuManager::MenuRole(path.at(0));
        VLMenuManager::CreateAction(role, path.at(1), action);
        // Looks the order up again: if another action holds it, this entry stays unfiled and its
        // destructor leaves that action alone.
        m_filed = VLMenuManager::GetAction(role, path.at(1)) == action;
    }
}

MainMenuActionEntry::MainMenuActionEntry(QMenu* menu, const QList<int>& path) : m_menu(menu), m_path(path)
{
    if (!menu || path.isEmpty() || path.size() > 2 || !IsEntryMenuRole(path.at(0)))
        return;
    const auto role = VLMenuManager::MenuRole(path.at(0));
    if (path.size() == 1) {
        VLMenuManager::CreateMenu(role, menu);
        return;
    }
    // Filed when it found a free order: the submenu then sits in the role's
    // menu. Only a filed entry takes its order back when it goes.
    const bool placedBefore = !menu->menuAction()->associatedWidgets().isEmpty();
    VLMenuManager::CreateMenu(role, path.at(1), menu);
    m_filed = !placedBefore && !menu->menuAction()->associatedWidgets().isEmpty();
}

MainMenuActionEntry::~MainMenuActionEntry()
{
    // The manager can be gone before the entry is, so it is checked before Take.
    if (m_filed && m_path.size() == 2 && VLMenuManager::GetInstance())
        VLMenuManager::Take(VLMenuManager::MenuRole(m_path.at(0)), m_path.at(1));
}

QAction* MainMenuActionEntry::GetAction() const
{
    return m_action;
}

QMenu* MainMenuActionEntry::GetMenu() const
{
    return m_menu;
}

QList<int> MainMenuActionEntry::GetPath() const
{
    return m_path;
}

bool MainMenuActionEntry::IsFiled() const
{
    return m_filed;
}
