/*
 * Presents a menu tool as a plugin by forwarding calls to the tool it owns. The action and menu
 * lists are both built from the tool's entry map, so they follow whatever the tool reports at the
 * time of the call.
 */
#include "KTMenuModalTool.h"

#include "KTMenuModalToolBase.h"
#include "MainMenuActionEntry.h"

KTMenuModalTool::KTMenuModalTool(KTMenuModalToolBase* tool, const QString& name, const QString& id, QObject* parent)
    : VLPlugin(parent), m_tool(tool), m_name(name), m_id(id)
{
}

KTMenuModalTool::~KTMenuModalTool()
{
    // The facade owns the tool. Deleting null does nothing, so an absent tool is fine here.
    delete m_tool.data();
}

QString KTMenuModalTool::GetPluginName() const
{
    return m_name;
}

QString KTMenuModalTool::GetPluginID() const
{
    return m_id;
}

KTMenuModalToolBase* KTMenuModalTool::GetTool() const
{
    return m_tool;
}

void KTMenuModalTool::SetDocumentView(IDocumentView* view)
{
    if (m_tool)
        m_tool->SetDocumentView(view);
}

QList<QAction*> KTMenuModalTool::GetMainMenuActions() const
{
    QList<QAction*> actions;
    // Iterating a QMap yields its values in ascending key order, which sets the order of the list.
    for (MainMenuActionEntry* entry : GetMainMenuEntries()) {
        if (entry && entry->GetAction())
            actions.append(entry->GetAction());
    }
    return actions;
}

QList<QMenu*> KTMenuModalTool::GetMainMenus() const
{
    QList<QMenu*> menus;
    for (MainMenuActionEntry* entry : GetMainMenuEntries()) {
        if (entry && entry->GetMenu())
            menus.append(entry->GetMenu());
    }
    return menus;
}

QMap<int, MainMenuActionEntry*> KTMenuModalTool::GetMainMenuEntries() const
{
    // Without a tool the map is empty, and so are both lists built from it.
    return m_tool ? m_tool->GetMainMenuEntries() : QMap<int, MainMenuActionEntry*>();
}
