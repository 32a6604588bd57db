#pragma once

#include <QList>

class QAction;
class QMenu;

// One node of the menu tree: the root (key -1), one node per role (key: the
// role, with its top-level menu) and one per entry of a role's menu (key: the
// order; an action or a submenu).
struct VLMenuNode
{
    QMenu* menu = nullptr;
    QAction* action = nullptr;
    int key = -1;
    QList<VLMenuNode> children;
};
