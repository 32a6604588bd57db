// The Select menu with its Arrange Selection submenu, the Edit menu's
// clipboard entries with Paste as, and the layers panel's clipboard list
// holding three entries, as the two tools file and fill them.

#include "ClipboardTool.h"
#include "LayersWidget.h"
#include "SelectionMenuTool.h"
#include "VLGallery.h"
#include "VLMenuManager.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>

namespace {

void EnableAll(QMenu* menu)
{
    menu->setEnabled(true);
    for (QAction* action : menu->actions()) {
        action->setEnabled(true);
        if (action->menu())
            EnableAll(action->menu());
    }
}

// A window whose menu bar holds the Select and Edit menus the tools filled.
class SelectEditWindow : public QMainWindow
{
public:
    explicit SelectEditWindow(int role)
    {
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        m_menu = VLMenuManager::CreateMenu(VLMenuManager::MenuRole(role),
                                           role == VLMenuManager::SelectMenu ? QStringLiteral("Select")
                                                                             : QStringLiteral("Edit"));
        m_select = new SelectionMenuTool;
        m_clipboard = new ClipboardTool;
        if (m_menu) {
            menuBar()->addMenu(m_menu);
            EnableAll(m_menu);
        }
        auto* canvas = new QLabel;
        canvas->setPixmap(QPixmap::fromImage(VLGallery::SamplePicture(420, 300, 23)));
        canvas->setAlignment(Qt::AlignCenter);
        setCentralWidget(canvas);
        resize(560, 400);
    }
    ~SelectEditWindow() override
    {
        delete m_clipboard;
        delete m_select;
        if (m_menu)
            m_menu->hide();
        VLMenuManager::ReleaseInstance(); // and the menu with it
    }
    QMenu* Menu() const { return m_menu; }

private:
    QMenu* m_menu = nullptr;
    SelectionMenuTool* m_select = nullptr;
    ClipboardTool* m_clipboard = nullptr;
};

// The menu open with its submenu (the entry of that title) open beside it.
QPixmap ShootSubmenu(QWidget* window, const VLGallery::Look& look, const QString& title)
{
    auto* main = static_cast<SelectEditWindow*>(window);
    QMenu* menu = main->Menu();
    if (!menu)
        return window->grab();
    VLGallery::Settle();
    menu->popup(window->mapToGlobal(QPoint(8, main->menuBar()->height())));
    VLGallery::Settle();
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->menu()->title() == title) {
            menu->setActiveAction(action);
            QMenu* submenu = action->menu();
            submenu->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
            VLGallery::Settle();
            // The menu and its submenu where they stand over the window (a
            // menu that closed when its submenu opened keeps its place).
            QPixmap shot = VLGallery::ComposeWithPopup(window, nullptr, look);
            QPainter painter(&shot);
            for (QMenu* open : {menu, submenu})
                painter.drawPixmap(window->mapFromGlobal(open->mapToGlobal(QPoint(0, 0))), open->grab());
            painter.end();
            submenu->hide();
            menu->hide();
            return shot;
        }
    }
    return VLGallery::ComposeWithPopup(window, menu, look);
}

QPixmap ShootMenu(QWidget* window, const VLGallery::Look& look)
{
    auto* main = static_cast<SelectEditWindow*>(window);
    QMenu* menu = main->Menu();
    if (!menu)
        return window->grab();
    VLGallery::Settle();
    menu->popup(window->mapToGlobal(QPoint(8, main->menuBar()->height())));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(window, menu, look);
}

// The layers panel on its Clipboard tab with three pictures in the history.
class ClipboardPanel : public QWidget
{
public:
    ClipboardPanel()
    {
        LayersWidget::InitInstance(nullptr);
        m_tool = new ClipboardTool;
        const int seeds[] = {3, 7, 19};
        for (int seed : seeds)
            QGuiApplication::clipboard()->setImage(VLGallery::SamplePicture(120 + seed * 10, 90, seed));
        if (LayersWidget* panel = LayersWidget::GetInstance()) {
            panel->setParent(this);
            panel->resize(330, 420);
            QTabWidget* tabs = panel->GetTabs();
            tabs->setCurrentIndex(tabs->count() - 1);
        }
        resize(330, 420);
    }
    ~ClipboardPanel() override
    {
        delete m_tool;
        if (LayersWidget* panel = LayersWidget::GetInstance())
            panel->setParent(nullptr);
        LayersWidget::ReleaseInstance();
    }

private:
    ClipboardTool* m_tool = nullptr;
};

VLGallery::Registrar selectClipboardEntries(QStringLiteral("select-clipboard"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("select-menu"), [] { return new SelectEditWindow(VLMenuManager::SelectMenu); }, ShootMenu, 200},
        {QStringLiteral("select-arrange"), [] { return new SelectEditWindow(VLMenuManager::SelectMenu); },
         [](QWidget* w, const VLGallery::Look& look) { return ShootSubmenu(w, look, QStringLiteral("Arrange Selection")); },
         150},
        {QStringLiteral("edit-paste-as"), [] { return new SelectEditWindow(VLMenuManager::EditMenu); },
         [](QWidget* w, const VLGallery::Look& look) { return ShootSubmenu(w, look, QStringLiteral("Paste as")); }, 150},
        {QStringLiteral("clipboard-list"), [] { return new ClipboardPanel; }, nullptr, 200}};
});

} // namespace
