#include "VLMenuManager.h"
#include "VLMenuManager_p.h"

#include "VLCommonInfo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

VLMenuManager* s_menuManager = nullptr;

// The bar that Setup filled; a top-level menu made later joins it at its
// role's place.
QPointer<QMenuBar> s_menuBar;

// The object name that the style sheets draw without an icon column.
const char* const kNoIconMenuName = "QMENUNOICON";

VLMenuNode* RoleNode(VLMenuNode* root, int role)
{
    for (VLMenuNode& node : root->children) {
        if (node.key == role)
            return &node;
    }
    return nullptr;
}

// The node of a role that has a menu, or null (also without an instance).
VLMenuNode* MenuNode(VLMenuNode* root, int role)
{
    VLMenuNode* node = root ? RoleNode(root, role) : nullptr;
    return node && node->menu ? node : nullptr;
}

// The position at which an entry of `order` goes, or -1 when it is taken.
int EntryPosition(const VLMenuNode& roleNode, int order)
{
    for (int i = 0; i < roleNode.children.size(); ++i) {
        const int key = roleNode.children.at(i).key;
        if (key == order)
            return -1;
        if (key > order)
            return i;
    }
    return roleNode.children.size();
}

// The role's node and, in `position`, where an entry of `order` goes; null
// when the role has no menu or the order is taken.
VLMenuNode* FreeSlot(VLMenuNode* root, int role, int order, int* position)
{
    VLMenuNode* roleNode = MenuNode(root, role);
    if (!roleNode)
        return nullptr;
    *position = EntryPosition(*roleNode, order);
    return *position < 0 ? nullptr : roleNode;
}

// Puts a late top-level menu into the bar before the menu of the next role.
void JoinMenuBar(VLMenuNode* root, int role, QMenu* menu)
{
    if (!s_menuBar)
        return;
    QAction* before = nullptr;
    for (const VLMenuNode& node : root->children) {
        if (node.key > role && node.menu && s_menuBar->actions().contains(node.menu->menuAction())) {
            before = node.menu->menuAction();
            break;
        }
    }
    if (before)
        s_menuBar->insertMenu(before, menu);
    else
        s_menuBar->addMenu(menu);
}

bool PlaceTopLevel(VLMenuNode* root, int role, QMenu* menu, bool made)
{
    int position = root->children.size();
    for (int i = 0; i < root->children.size(); ++i) {
        const int key = root->children.at(i).key;
        if (key == role)
            return false;
        if (key > role) {
            position = i;
            break;
        }
    }
    VLMenuNode node;
    node.menu = menu;
    node.key = role;
    node.made = made;
    root->children.insert(position, node);
    JoinMenuBar(root, role, menu);
    return true;
}

// Puts an action or a submenu (exactly one of them) into the role's menu
// before the entry that follows it and records it in the tree.
void PlaceEntry(VLMenuNode* roleNode, int position, int order, QAction* action, QMenu* submenu)
{
    QMenu* menu = roleNode->menu;
    if (position >= roleNode->children.size()) {
        if (action)
            menu->addAction(action);
        else
            menu->addMenu(submenu);
    } else {
        const VLMenuNode& next = roleNode->children.at(position);
        QAction* before = next.action ? next.action : next.menu ? next.menu->menuAction() : nullptr;
        if (action)
            menu->insertAction(before, action);
        else
            menu->insertMenu(before, submenu);
    }
    VLMenuNode node;
    node.action = action;
    node.menu = submenu;
    node.key = order;
    roleNode->children.insert(position, node);
}

} // namespace

VLMenuManager::VLMenuManager() : root(new VLMenuNode) {}

VLMenuManager::~VLMenuManager()
{
    // The top-level menus made here that nobody took: the window that took
    // one (gave it a parent) deletes it, one deleted already reads as none.
    for (const VLMenuNode& node : root->children)
        if (node.made && node.menu && !node.menu->parent())
            delete node.menu.data();
    delete root;
}

void VLMenuManager::InitInstance()
{
    if (!s_menuManager)
        s_menuManager = new VLMenuManager();
}

VLMenuManager* VLMenuManager::GetInstance()
{
    return s_menuManager;
}

void VLMenuManager::ReleaseInstance()
{
    VLMenuManager* instance = s_menuManager;
    s_menuManager = nullptr;
    s_menuBar = nullptr;
    delete instance;
}

QMenu* VLMenuManager::CreateMenu(MenuRole role, const QString& title)
{
    if (!s_menuManager || RoleNode(s_menuManager->root, role))
        return nullptr;
    auto* menu = new QMenu(title);
    if (role == FileMenu)
        menu->setObjectName(QLatin1String(kNoIconMenuName));
    else if (role == EditMenu || role == ViewMenu)
        menu->setObjectName(VLCommonInfo::getMenuAlignmentObjectName());
    PlaceTopLevel(s_menuManager->root, role, menu, true);
    return menu;
}

void VLMenuManager::CreateMenu(MenuRole role, QMenu* menu)
{
    if (!s_menuManager || !menu)
        return;
    PlaceTopLevel(s_menuManager->root, role, menu, false);
}

QMenu* VLMenuManager::CreateMenu(MenuRole role, int order)
{
    int position = 0;
    VLMenuNode* roleNode = FreeSlot(s_menuManager ? s_menuManager->root : nullptr, role, order, &position);
    if (!roleNode)
        return nullptr;
    auto* submenu = new QMenu(roleNode->menu);
    PlaceEntry(roleNode, position, order, nullptr, submenu);
    return submenu;
}

void VLMenuManager::CreateMenu(MenuRole role, int order, QMenu* menu)
{
    int position = 0;
    VLMenuNode* roleNode = FreeSlot(s_menuManager ? s_menuManager->root : nullptr, role, order, &position);
    if (roleNode && menu)
        PlaceEntry(roleNode, position, order, nullptr, menu);
}

QAction* VLMenuManager::CreateAction(MenuRole role, int order)
{
    int position = 0;
    VLMenuNode* roleNode = FreeSlot(s_menuManager ? s_menuManager->root : nullptr, role, order, &position);
    if (!roleNode)
        return nullptr;
    auto* action = new QAction(roleNode->menu);
    PlaceEntry(roleNode, position, order, action, nullptr);
    return action;
}

void VLMenuManager::CreateAction(MenuRole role, int order, QAction* action)
{
    int position = 0;
    VLMenuNode* roleNode = FreeSlot(s_menuManager ? s_menuManager->root : nullptr, role, order, &position);
    if (roleNode && action)
        PlaceEntry(roleNode, position, order, action, nullptr);
}

QAction* VLMenuManager::GetAction(MenuRole role, int order)
{
    VLMenuNode* roleNode = MenuNode(s_menuManager ? s_menuManager->root : nullptr, role);
    if (!roleNode)
        return nullptr;
    for (const VLMenuNode& entry : roleNode->children) {
        if (entry.key == order)
            return entry.action;
    }
    return nullptr;
}

void VLMenuManager::Take(MenuRole role, int order)
{
    VLMenuNode* roleNode = MenuNode(s_menuManager ? s_menuManager->root : nullptr, role);
    if (!roleNode)
        return;
    for (int i = 0; i < roleNode->children.size(); ++i) {
        const VLMenuNode& entry = roleNode->children.at(i);
        if (entry.key != order)
            continue;
        if (entry.action)
            roleNode->menu->removeAction(entry.action);
        else if (entry.menu)
            roleNode->menu->removeAction(entry.menu->menuAction());
        roleNode->children.removeAt(i);
        return;
    }
}

void VLMenuManager::SetMenuEnabled(MenuRole role, bool enabled)
{
    if (VLMenuNode* roleNode = MenuNode(s_menuManager ? s_menuManager->root : nullptr, role))
        roleNode->menu->setEnabled(enabled);
}

void VLMenuManager::Setup(QMenuBar* bar)
{
    if (!s_menuManager || !bar)
        return;
    s_menuBar = bar;
    for (const VLMenuNode& node : s_menuManager->root->children) {
        if (node.menu)
            bar->addMenu(node.menu);
    }
}
