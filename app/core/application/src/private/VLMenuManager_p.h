#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>

class QAction;

// One node of the menu tree: the root (key -1), one node per role (key: the
// role, with its top-level menu) and one per entry of a role's menu (key: the
// order; an action or a submenu). A menu that its window took with it reads
// as none, so an entry given back afterwards touches nothing that is gone.
// A top-level menu the manager made itself is marked made: the manager's
// end deletes it unless it has a parent by then.
struct VLMenuNode
{
    QPointer<QMenu> menu;
    QAction* action = nullptr;
    int key = -1;
    bool made = false;
    QList<VLMenuNode> children;
};
