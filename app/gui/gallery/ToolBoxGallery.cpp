// The tool box in the gallery: a column of tool groups with the brush
// group's menu open, as the tools plug-in fills it, and the colour widget
// below the buttons.

#include "KToolBoxWidget.h"
#include "VLActivateAction.h"
#include "VLButtonsContainer.h"
#include "VLColorWidget.h"
#include "VLGallery.h"
#include "VLToolGroupManager.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>

namespace {

struct Tool
{
    // Both pointers refer to string literals, which live as long as the program, so the struct can
    // be copied freely and owns nothing.
    const char* name;
    const char* icon;
};

QWidget* BuildToolBox()
{
    // Both singletons must be set up first: the panel is fetched from one, and the loop below adds
    // its actions to the other.
    VLToolGroupManager::InitInstance();
    KToolBoxWidget::InitInstance(nullptr);
    KToolBoxWidget* panel = KToolBoxWidget::GetInstance();
    panel->AddBackgroundForegroundWidget(new VLColorWidget(panel, Qt::WindowFlags()));
    const QList<QList<Tool>> groups = {
        {{"Move", "move_tool_24"}},
        {{"Rectangular marquee", "rect_sel_24"}, {"Elliptical marquee", "ellipse_sel_24"}},
        {{"Lasso", "lasso_sel_24"}, {"Polygonal lasso", "polygon_sel_24"}},
        {{"Magic wand", "tool-bar-wand_24"}, {"Quick selection", "quick_selection_24"}},
        {{"Crop", "crop_tool_24"}},
        {{"Sampler", "sampler_24"}, {"Ruler", "ruler_24"}},
        {{"Brush", "tool-bar-brush_24"}, {"Eraser", "eraser_24"}, {"Red eye", "red-eyes-icon_24"}},
        {{"Clone stamp", "tool-bar-stamp_24"}, {"Healing brush", "healing-brush_white_24"}},
        {{"Paint bucket", "tool-bar-bucket_24"}, {"Gradient", "linear_gradient_24"}},
        {{"Blur", "tool-bar-blurbrush_24"}, {"Warp", "toolbar_forward_warp_24"}},
        {{"Dodge", "tool-bar-dodge_24"}, {"Burn", "tool-bar-burn_24"}},
        {{"Text", "tool-bar-text_24"}},
    };
    // One letter per group, matched by position: twelve letters for twelve groups, with M shared
    // by the first two. Adding, removing or moving a group means changing this string as well,
    // since the loop indexes it with the group number.
    const char keys[] = "MMLWCISJGRDT";
    for (int g = 0; g < groups.size(); ++g) {
        auto* button = new VLButtonsContainer;
        for (const Tool& tool : groups[g]) {
            auto* action = new VLActivateAction(panel);
            VLToolGroupManager::Add(action, QString::fromLatin1(tool.name));
            // The theme: prefix is resolved through Qt's search paths, so the first tool loads
            // theme:move_tool_24.png.
            button->BindAction(action, QString::fromLatin1(tool.name),
                               QIcon(QStringLiteral("theme:%1.png").arg(QLatin1String(tool.icon))));
        }
        button->SetShortcut(QKeySequence(QString(QLatin1Char(keys[g]))));
        button->RegisterButton(g);
        // Group 6, counted from 0, is the brush group. The property hands its button to
        // ShootToolBoxMenu, so this index must follow if groups are inserted before it.
        if (g == 6)
            panel->setProperty("brushes", QVariant::fromValue<QObject*>(button));
    }
    return panel;
}

// The brush group selected by a right press, which opens its menu.
QPixmap ShootToolBoxMenu(QWidget* window, const VLGallery::Look& look)
{
    // A missing property or an object of another type both give null here, and the plain window is
    // grabbed without a menu.
    auto* button = qobject_cast<VLButtonsContainer*>(window->property("brushes").value<QObject*>());
    if (!button)
        return window->grab();
    return VLGallery::ComposeWithMenuOfRightPress(window, button, look);
}

VLGallery::Registrar toolboxEntries(QStringLiteral("toolbox"), [] {
    return QList<VLGallery::Entry>{{QStringLiteral("toolbox-menu"), BuildToolBox, ShootToolBoxMenu, 120}};
});

} // namespace
