#pragma once

// The main-menu entries of a tool: its actions, its menus and the ordered
// map of its entries. Nothing in the program queries them; the entries file
// themselves with the menu manager when they are made.

#include <QList>
#include <QMap>
#include <QtPlugin>

class MainMenuActionEntry;
class QAction;
class QMenu;

class IMainMenuActionList
{
public:
    virtual ~IMainMenuActionList() = default;
    virtual QList<QAction*> GetMainMenuActions() const = 0;
    virtual QList<QMenu*> GetMainMenus() const = 0;
    virtual QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const = 0;
};

#define IMainMenuActionList_iid "IMainMenuActionList/1.0"
Q_DECLARE_INTERFACE(IMainMenuActionList, IMainMenuActionList_iid)
