// The retouch tools in the gallery: the tool options bar, the tool box and
// the tool properties dock as the main window arranges them, filled by the
// real workshop container with the retouch tools; one picture per tool with
// that tool active (its option bar in the options bar, its brush panel in
// the properties dock), and the O (dodge, burn) and J (spot healing) groups'
// menus open.
#include "KToolBoxWidget.h"
#include "VLActivateAction.h"
#include "VLButtonsContainer.h"
#include "VLColorWidget.h"
#include "VLGallery.h"
#include "VLMenuManager.h"
#include "VLToolBoxGroups.h"
#include "VLToolTables.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLUserInteractionTool.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

namespace {

// The retouch tools' rows of the workshop's own table.
const std::vector<VLGeneralToolRow>& RetouchRows()
{
    // Filled by a lambda run on the first call only. The rows keep the order of the workshop's
    // table, not that of the names, and a name the table lacks is simply left out.
    static const std::vector<VLGeneralToolRow> rows = [] {
        const QStringList names{"Brush Tool", "Eraser Tool", "Blur Tool", "Dodge Tool", "Burn Tool",
                                "Spot Healing Tool", "Liquify Tool", "Healing Brush Tool", "Stamp Tool"};
        std::vector<VLGeneralToolRow> kept;
        for (const VLGeneralToolRow& row : VLWorkshopGeneralTools())
            if (names.contains(QString::fromLatin1(row.name)))
                kept.push_back(row);
        return kept;
    }();
    return rows;
}

// Puts the tool box, option bar and properties dock together by hand around a workshop of its own.
// It sets up process-wide managers and releases them in its destructor, so two of these windows
// must not be alive together.
class RetouchWindow : public QMainWindow
{
public:
    // The managers come first, then the widgets that show their content, then the workshop, and
    // only then the tool named by active is activated.
    explicit RetouchWindow(const QString& active)
    {
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        VLToolGroupManager::InitInstance();
        VLToolBarManager::InitInstance();
        VLToolWidgetManager::InitInstance();
        auto* options = new QToolBar(QStringLiteral("Tool options"), this);
        // The bar takes the manager's widget as its child, as the dock does with the properties
        // content below; the destructor has to undo that.
        options->addWidget(VLToolBarManager::GeneralContent());
        addToolBar(Qt::TopToolBarArea, options);
        KToolBoxWidget::InitInstance(this);
        KToolBoxWidget* box = KToolBoxWidget::GetInstance();
        box->AddBackgroundForegroundWidget(new VLColorWidget(box, Qt::WindowFlags()));
        auto* boxDock = new QDockWidget(QStringLiteral("Tool box"), this);
        boxDock->setWidget(box);
        addDockWidget(Qt::LeftDockWidgetArea, boxDock);
        auto* properties = new QDockWidget(QStringLiteral("Tool properties"), this);
        properties->setWidget(VLToolWidgetManager::GeneralContent());
        properties->setMinimumWidth(280);
        addDockWidget(Qt::RightDockWidgetArea, properties);
        auto* canvas = new QLabel;
        canvas->setPixmap(QPixmap::fromImage(VLGallery::SamplePicture(420, 300, 3)));
        canvas->setAlignment(Qt::AlignCenter);
        setCentralWidget(canvas);

        // The table is replaced just for Initialize and reset straight after, so the choice of
        // rows doesn't reach other workshops.
        VLWorkshop::SetTableForTesting(&RetouchRows());
        m_workshop.Initialize();
        VLWorkshop::SetTableForTesting(nullptr);
        // The name must match exactly; with no match, no tool is activated here. The cast is
        // unchecked, so the name has to belong to a VLUserInteractionTool.
        for (VLGeneralTool* tool : m_workshop.GetTools())
            if (tool->GetName() == active)
                VLToolGroupManager::Activate(static_cast<VLUserInteractionTool*>(tool)->GetActivateAction());
        resize(1180, 560);
    }
    ~RetouchWindow() override
    {
        // Released explicitly while the managers still exist; as a member, the workshop would
        // otherwise be destroyed only after this body has released them.
        m_workshop.Release();
        // The shared contents are taken out of the bar and the dock, since the window deletes its
        // child widgets when its base class is destroyed.
        for (QWidget* content : {VLToolBarManager::GeneralContent(), VLToolWidgetManager::GeneralContent()}) {
            if (content)
                content->setParent(nullptr);
        }
        // The singletons go in the reverse of the order in which the constructor set them up.
        KToolBoxWidget::ReleaseInstance();
        VLToolWidgetManager::ReleaseInstance();
        VLToolBarManager::ReleaseInstance();
        VLToolGroupManager::ReleaseInstance();
        VLMenuManager::ReleaseInstance();
    }

private:
    VLWorkshop m_workshop;
};

// The group's menu opened by a right press on its button.
QPixmap ShootGroupMenu(QWidget* window, const VLGallery::Look& look, VLToolBoxGroups::Group which)
{
    VLGallery::Settle();
    window->repaint();
    VLButtonsContainer* group = VLToolBoxGroups::Button(which);
    // Without a button for the group the plain window is the picture.
    if (!group)
        return window->grab();
    const QPoint at(4, 4);
    // The event needs the point twice, in the button's own coordinates and on the screen.
    QMouseEvent press(QEvent::MouseButtonPress, at, group->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(group, &press);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, group->menu(), look);
    // Closed after the picture, so that the popup doesn't stay open beyond this shot.
    group->menu()->hide();
    return shot;
}

VLGallery::Registrar retouchEntries(QStringLiteral("retouch-tools"), [] {
    QList<VLGallery::Entry> entries;
    for (const char* name : {"Brush Tool", "Eraser Tool", "Blur Tool", "Dodge Tool", "Burn Tool", "Liquify Tool",
                             "Stamp Tool", "Healing Brush Tool"}) {
        // The file name comes from the tool's name: "Healing Brush Tool" becomes
        // "healing-brush-tool". The lambda copies the string, because the entry is used after the
        // loop has ended.
        const QString tool = QString::fromLatin1(name);
        QString file = tool.toLower();
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        entries.append({file, [tool]() -> QWidget* { return new RetouchWindow(tool); }, nullptr, 300});
    }
    entries.append({QStringLiteral("dodge-and-burn-group"),
                    []() -> QWidget* { return new RetouchWindow(QStringLiteral("Burn Tool")); },
                    [](QWidget* window, const VLGallery::Look& look) {
                        return ShootGroupMenu(window, look, VLToolBoxGroups::ToningGroup);
                    },
                    300});
    // The spot healing tool has no picture in the loop above; it appears here, as the active tool
    // behind its group's menu.
    entries.append({QStringLiteral("spot-healing-group"),
                    []() -> QWidget* { return new RetouchWindow(QStringLiteral("Spot Healing Tool")); },
                    [](QWidget* window, const VLGallery::Look& look) {
                        return ShootGroupMenu(window, look, VLToolBoxGroups::HealingGroup);
                    },
                    300});
    return entries;
});

} // namespace
