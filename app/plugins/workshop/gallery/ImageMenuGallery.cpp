// The Image menu as the menu tool files it, opened over a window with a
// picture, its commands shown enabled as over a document.

#include "ImageMenuModalTool.h"
#include "VLGallery.h"
#include "VLMenuManager.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

class ImageMenuWindow : public QMainWindow
{
public:
    ImageMenuWindow()
    {
        // A manager of its own: another entry's may still list menus its
        // window deleted.
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        m_menu = VLMenuManager::CreateMenu(VLMenuManager::ImageMenu, QStringLiteral("Image"));
        m_tool = new ImageMenuModalTool;
        if (m_menu) {
            menuBar()->addMenu(m_menu);
            for (QAction* action : m_menu->actions()) {
                action->setEnabled(true);
                if (action->menu())
                    action->menu()->setEnabled(true);
            }
        }
        auto* canvas = new QLabel;
        canvas->setPixmap(QPixmap::fromImage(VLGallery::SamplePicture(420, 300, 11)));
        canvas->setAlignment(Qt::AlignCenter);
        setCentralWidget(canvas);
        resize(520, 380);
    }
    ~ImageMenuWindow() override
    {
        delete m_tool;
        if (m_menu)
            m_menu->hide();
        VLMenuManager::ReleaseInstance(); // and the menu with it
    }
    QMenu* Menu() const { return m_menu; }

private:
    QMenu* m_menu = nullptr;
    ImageMenuModalTool* m_tool = nullptr;
};

QPixmap ShootImageMenu(QWidget* window, const VLGallery::Look& look)
{
    QMenu* menu = static_cast<ImageMenuWindow*>(window)->Menu();
    if (!menu)
        return window->grab();
    VLGallery::Settle();
    menu->popup(window->mapToGlobal(QPoint(8, static_cast<QMainWindow*>(window)->menuBar()->height())));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(window, menu, look);
}

VLGallery::Registrar imageMenuEntries(QStringLiteral("image-menu"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("image-menu"), [] { return new ImageMenuWindow; }, ShootImageMenu, 200}};
});

} // namespace
