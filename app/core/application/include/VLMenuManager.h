#pragma once

// The process-wide registry of the main menu bar: one top-level menu per
// role, and inside each the entries of the main window, the panels and the
// plug-ins at fixed numeric orders, so that an entry added late still lands
// where its order says. Menus and actions stay with their Qt parents; a
// top-level menu the manager made (CreateMenu with a title) that has no
// parent when the manager goes is deleted with it (a creator that deletes
// one itself does so before). Every operation is static and does nothing
// (answering null) without an instance.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
struct VLMenuNode;

class VLMenuManager : public QObject
{
    Q_OBJECT

public:
    enum MenuRole
    {
        FileMenu = 0,
        EditMenu = 1,
        ImageMenu = 2,
        LayerMenu = 3,
        SelectMenu = 4,
        AdjustMenu = 5,
        FilterMenu = 6,
        ViewMenu = 7,
        WindowMenu = 8,
        HelpMenu = 9,
    };

    static void InitInstance();
    static VLMenuManager* GetInstance();
    static void ReleaseInstance();

    // A new parentless top-level menu for the role (the manager's until it
    // gets a parent); null if the role is taken.
    static QMenu* CreateMenu(MenuRole role, const QString& title);
    static void CreateMenu(MenuRole role, QMenu* menu);
    // A new submenu at the order of the role's menu; null if the role has no
    // menu or the order is taken.
    static QMenu* CreateMenu(MenuRole role, int order);
    static void CreateMenu(MenuRole role, int order, QMenu* menu);
    static QAction* CreateAction(MenuRole role, int order);
    static void CreateAction(MenuRole role, int order, QAction* action);
    // The action at the order; null for a submenu or an empty order.
    static QAction* GetAction(MenuRole role, int order);
    // Takes the entry out (not deleted); its order becomes free.
    static void Take(MenuRole role, int order);
    static void SetMenuEnabled(MenuRole role, bool enabled);
    // Adds the top-level menus to the bar in ascending role order.
    static void Setup(QMenuBar* bar);

private:
    VLMenuManager();
    ~VLMenuManager() override;
    Q_DISABLE_COPY(VLMenuManager)

    VLMenuNode* root;
};
