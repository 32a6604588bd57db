#pragma once

// One main-menu entry of a tool: an action or a submenu with its menu path
// (the menu role, then the order inside it). An action with a path of two
// numbers is filed at that order; a submenu with two numbers at that order,
// with one number as the role's own menu. Other paths file nothing. The
// entry takes itself out of the menu manager when it goes.

#include <QList>
#include <QPointer>

class QAction;
class QMenu;

class MainMenuActionEntry
{
public:
    MainMenuActionEntry(QAction* action, const QList<int>& path);
    MainMenuActionEntry(QMenu* menu, const QList<int>& path);
    ~MainMenuActionEntry();

    QAction* GetAction() const;
    QMenu* GetMenu() const;
    QList<int> GetPath() const;
    bool IsFiled() const;

private:
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
    QList<int> m_path;
    bool m_filed = false;
};
