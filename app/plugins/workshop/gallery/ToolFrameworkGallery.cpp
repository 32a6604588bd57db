// The tool framework in the gallery: a window with the tool options bar, the
// tool box and the tool properties dock as the main window arranges them,
// filled by the real workshop container with a few stand-in tools: the
// active one (quick selection, in the selection group) shows its option bar
// and panel, and the selection group's menu is open.
#include "KToolBoxWidget.h"
#include "VLActivateAction.h"
#include "VLButtonsContainer.h"
#include "VLColorWidget.h"
#include "VLGallery.h"
#include "VLToolBarManager.h"
#include "VLToolBoxGroups.h"
#include "VLToolGroupManager.h"
#include "VLToolTables.h"
#include "VLToolWidgetManager.h"
#include "VLUserInteractionTool.h"
#include "VLMenuManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// A tool of the gallery: a button of its own or a place in the selection
// group, and for one of them an option bar and a panel.
class GalleryTool : public VLUserInteractionTool
{
public:
    GalleryTool(const QString& name, const QString& icon, int position, int groupPlace, bool dressed)
        : VLUserInteractionTool("{gallery-" + name + "}", name, name, 1),
          m_icon(icon),
          m_position(position),
          m_groupPlace(groupPlace),
          m_dressed(dressed)
    {
    }
    int GetToolBoxPosition() const override { return m_position; }
    void Initialize() override
    {
        VLUserInteractionTool::Initialize();
        const QIcon icon(QStringLiteral("theme:%1.png").arg(m_icon));
        if (KToolBoxButton* button = GetToolBoxButton()) {
            button->setIcon(icon);
            button->setIconSize(QSize(24, 24));
        }
        if (m_groupPlace >= 0)
            VLToolBoxGroups::Bind(VLToolBoxGroups::WandGroup, m_groupPlace, GetActivateAction(), GetName(), icon);
        if (m_dressed)
            RegisterToolUI(MakeBar(), MakePanel());
    }

private:
    static QWidget* MakeBar()
    {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(4, 2, 4, 2);
        row->addWidget(new QLabel(QStringLiteral("Size:")));
        auto* size = new QSpinBox;
        size->setRange(1, 500);
        size->setValue(40);
        size->setSuffix(QStringLiteral(" px"));
        row->addWidget(size);
        row->addWidget(new QLabel(QStringLiteral("Mode:")));
        auto* mode = new QComboBox;
        mode->addItems({QStringLiteral("Normal"), QStringLiteral("Multiply"), QStringLiteral("Screen")});
        row->addWidget(mode);
        row->addWidget(new QCheckBox(QStringLiteral("Smoothing")));
        row->addStretch();
        return bar;
    }
    static QWidget* MakePanel()
    {
        auto* panel = new QWidget;
        auto* form = new QFormLayout(panel);
        auto* hardness = new QSlider(Qt::Horizontal);
        hardness->setValue(70);
        form->addRow(QStringLiteral("Hardness"), hardness);
        auto* spacing = new QSlider(Qt::Horizontal);
        spacing->setValue(25);
        form->addRow(QStringLiteral("Spacing"), spacing);
        form->addRow(QStringLiteral("Angle"), new QSpinBox);
        return panel;
    }

    QString m_icon;
    int m_position;
    int m_groupPlace;
    bool m_dressed;
};

const std::vector<VLGeneralToolRow>& GalleryTools()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"move", [] { return new GalleryTool("Move", "move_tool_24", 0, -1, false); }},
        {"brush", [] { return new GalleryTool("Brush", "tool-bar-brush_24", 1, -1, false); }},
        {"wand", [] { return new GalleryTool("Magic wand", "tool-bar-wand_24", -1, VLToolBoxGroups::MagicWandMember, false); }},
        {"quick", [] {
             return new GalleryTool("Quick selection", "quick_selection_24", -1, VLToolBoxGroups::QuickSelectionMember,
                                    true);
         }},
        {"crop", [] { return new GalleryTool("Crop", "crop_tool_24", 5, -1, false); }},
    };
    return rows;
}

// The window; it takes the container and the managers down before its docks go.
class GalleryWindow : public QMainWindow
{
public:
    GalleryWindow()
    {
        // The basic tools file menu entries: a manager of its own, not one
        // whose menus another entry's window took along.
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        VLToolGroupManager::InitInstance();
        VLToolBarManager::InitInstance();
        VLToolWidgetManager::InitInstance();
        auto* options = new QToolBar(QStringLiteral("Tool options"), this);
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
        addDockWidget(Qt::RightDockWidgetArea, properties);
        auto* canvas = new QLabel;
        canvas->setPixmap(QPixmap::fromImage(VLGallery::SamplePicture(420, 300, 7)));
        canvas->setAlignment(Qt::AlignCenter);
        setCentralWidget(canvas);

        VLWorkshop::SetTableForTesting(&GalleryTools());
        m_workshop.Initialize();
        VLWorkshop::SetTableForTesting(nullptr);
        for (VLGeneralTool* tool : m_workshop.GetTools()) {
            if (tool->GetName() == QLatin1String("Quick selection"))
                VLToolGroupManager::Activate(static_cast<VLUserInteractionTool*>(tool)->GetActivateAction());
        }
        resize(900, 520);
    }
    ~GalleryWindow() override
    {
        m_workshop.Release();
        for (QWidget* content : {VLToolBarManager::GeneralContent(), VLToolWidgetManager::GeneralContent()}) {
            if (content)
                content->setParent(nullptr);
        }
        KToolBoxWidget::ReleaseInstance();
        VLToolWidgetManager::ReleaseInstance();
        VLToolBarManager::ReleaseInstance();
        VLToolGroupManager::ReleaseInstance();
        VLMenuManager::ReleaseInstance();
    }

private:
    VLWorkshop m_workshop;
};

QWidget* BuildToolWindow()
{
    return new GalleryWindow;
}

// The selection group opened by a right press on its button (which keeps
// the group's tool, quick selection, in effect).
QPixmap ShootWithGroupMenu(QWidget* window, const VLGallery::Look& look)
{
    // The window's first layout has settled before the menu opens over it.
    VLGallery::Settle();
    window->repaint();
    VLButtonsContainer* group = VLToolBoxGroups::Button(VLToolBoxGroups::WandGroup);
    if (!group)
        return window->grab();
    const QPoint at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, group->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(group, &press);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, group->menu(), look);
    group->menu()->hide();
    return shot;
}

VLGallery::Registrar toolsEntries(QStringLiteral("tools"), [] {
    return QList<VLGallery::Entry>{{QStringLiteral("tool-options-and-group-menu"), BuildToolWindow,
                                    ShootWithGroupMenu, 300}};
});

} // namespace
