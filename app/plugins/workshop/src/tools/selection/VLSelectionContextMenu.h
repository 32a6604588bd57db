#pragma once

// The one context menu that opens on a right click while a selection
// exists. It starts with a separator, the layers panel's Layer via Copy
// action and a separator; other tools add their entries (GetMenu) after
// those, in the order they add them. A tool opens it by emitting
// ShowSelectionContextMenu with a global position. The menu has no parent
// and carries the object name the style sheet aligns menus by. The instance
// is made on first use and lives until the process ends; a layers panel
// made anew (another main window) puts its action in the old one's place
// the next time the menu is asked for. GUI thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAction;

class QMenu;

class VLSelectionContextMenu : public QObject
{
    Q_OBJECT

public:
    static VLSelectionContextMenu* Instance();
    QMenu* GetMenu() const;

signals:
    void ShowSelectionContextMenu(QPoint pos);

private slots:
    void OnShowSelectionContextMenu(QPoint pos);

private:
    VLSelectionContextMenu();
    ~VLSelectionContextMenu() override;
    void FollowLayersPanel() const;

    QMenu* m_menu;
    QAction* m_lead;
    mutable QPointer<QAction> m_viaCopy;
};
