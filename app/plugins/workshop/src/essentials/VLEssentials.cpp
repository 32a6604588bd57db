/*
 * Builds the basic tools from a table of rows, registers them as plugins and carries them through
 * their life. Initialize works in three passes: it makes and registers the tools, connects them to
 * the shared widgets and managers, then loads their settings. A tool that throws in one of these
 * passes is logged and dropped while the others go on. Release saves settings before it deletes
 * the plugins.
 */
#include "VLEssentials.h"

#include "IDocumentViewTool.h"
#include "ITool.h"
#include "IWidgetTool.h"
#include "KTViewTool.h"
#include "KToolBoxWidget.h"
#include "LayersWidget.h"
#include "VLDiagnostics.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"

#include <QApplication>
#include <QMainWindow>

#include <exception>

namespace {

// Borrowed, not owned: a table set here must still exist when Initialize runs. Null selects the
// built-in table.
const std::vector<VLBasicToolRow>* g_basicToolTestTable = nullptr;

// Returns the first top-level QMainWindow, or null when none exists yet.
QWidget* EssentialsMainWidget()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

VLEssentials::VLEssentials(QObject* parent) : VLPluginContainer(parent) {}

VLEssentials::~VLEssentials() = default;

void VLEssentials::SetTableForTesting(const std::vector<VLBasicToolRow>* rows)
{
    g_basicToolTestTable = rows;
}

// The name is logged while the plugin still exists, and it is unregistered before the delete so
// the container keeps no pointer to a dead object. Callers must not touch the plugin afterwards.
void VLEssentials::LeaveOut(VLPlugin* plugin, const char* step, const QString& why)
{
    VL_LOG(QStringLiteral("The basic tool \"%1\" is left out: %2 failed (%3).")
               .arg(plugin->GetPluginName(), QLatin1String(step), why));
    UnregisterPlugin(plugin);
    delete plugin;
}

void VLEssentials::Initialize()
{
    const std::vector<VLBasicToolRow>& rows = g_basicToolTestTable ? *g_basicToolTestTable : VLEssentialsBasicTools();
    QList<VLPlugin*> made;
    // All tools are registered before the first one is initialised, so the next pass starts with
    // the complete set.
    for (const VLBasicToolRow& row : rows) {
        VLPlugin* plugin = nullptr;
        try {
            plugin = row.create();
        } catch (const std::exception& error) {
            VL_LOG(QStringLiteral("The basic tool \"%1\" could not be made: %2")
                       .arg(QLatin1String(row.name), QString::fromLocal8Bit(error.what())));
        } catch (...) {
            VL_LOG(QStringLiteral("The basic tool \"%1\" could not be made.").arg(QLatin1String(row.name)));
        }
        if (!plugin)
            continue;
        // A row may hand back a plugin the container already holds; skipping it keeps that plugin
        // from being set up twice.
        if (GetPlugins().contains(plugin) || !RegisterPlugin(plugin)) {
            VL_LOG(QStringLiteral("The basic tool \"%1\" is registered already.").arg(plugin->GetPluginName()));
            continue;
        }
        made.append(plugin);
    }
    QWidget* mainWidget = EssentialsMainWidget();
    QList<VLPlugin*> initialised;
    for (VLPlugin* plugin : made) {
        try {
            // A view tool sets up its inner tool first, since the calls below are forwarded to it.
            if (auto* view = qobject_cast<KTViewTool*>(plugin))
                view->Initialize();
            if (auto* tool = qobject_cast<ITool*>(plugin)) {
                tool->SetToolBoxWidget(KToolBoxWidget::GetInstance());
                tool->RegisterToolBar(VLToolBarManager::GetInstance());
                tool->RegisterToolWidget(VLToolWidgetManager::GetInstance());
                tool->SetLayersWidget(LayersWidget::GetInstance());
                VLToolGroupManager::Add(tool->GetActivateAction(), plugin->GetPluginID());
            }
            if (auto* widgetTool = qobject_cast<IWidgetTool*>(plugin))
                widgetTool->SetMainWidget(mainWidget);
            // Reached only when every step above succeeded, so the settings pass never sees a
            // plugin that LeaveOut has deleted.
            initialised.append(plugin);
        } catch (const std::exception& error) {
            LeaveOut(plugin, "Initialize", QString::fromLocal8Bit(error.what()));
        } catch (...) {
            LeaveOut(plugin, "Initialize", QStringLiteral("unknown exception"));
        }
    }
    for (VLPlugin* plugin : initialised) {
        auto* tool = qobject_cast<ITool*>(plugin);
        // Plugins without the ITool interface have no settings to load but stay registered.
        if (!tool)
            continue;
        try {
            tool->LoadSettings();
        } catch (const std::exception& error) {
            LeaveOut(plugin, "LoadSettings", QString::fromLocal8Bit(error.what()));
        } catch (...) {
            LeaveOut(plugin, "LoadSettings", QStringLiteral("unknown exception"));
        }
    }
}

void VLEssentials::Release()
{
    for (VLPlugin* plugin : GetPlugins()) {
        if (auto* tool = qobject_cast<ITool*>(plugin)) {
            // A failed save is logged and must not stop this plugin or the remaining ones from
            // being released.
            try {
                tool->SaveSettings();
            } catch (...) {
                VL_LOG(QStringLiteral("The settings of \"%1\" could not be saved.").arg(plugin->GetPluginName()));
            }
        }
        UnregisterPlugin(plugin);
        delete plugin;
    }
}

void VLEssentials::OnUIReady()
{
    for (VLPlugin* plugin : GetPlugins()) {
        if (auto* tool = qobject_cast<ITool*>(plugin))
            tool->OnUIReady();
    }
}

void VLEssentials::SetDocumentView(IDocumentView* view)
{
    for (VLPlugin* plugin : GetPlugins()) {
        // The test is for the document view interface alone, so a plugin without ITool can still
        // receive the view.
        if (auto* tool = qobject_cast<IDocumentViewTool*>(plugin))
            tool->SetDocumentView(view);
    }
}
