/*
 * Presents a view tool as a plugin: identity comes from the facade's own fields, and nearly
 * everything else is forwarded to the tool it owns. Each forwarding call tests the tool first, so
 * without one the setters do nothing and the getters return a neutral value. Initialize passes the
 * plugin's ID on to the tool.
 */
#include "KTViewTool.h"

#include "KTViewToolBase.h"

KTViewTool::KTViewTool(KTViewToolBase* tool, const QString& name, const QString& id, QObject* parent)
    : VLPlugin(parent), m_tool(tool), m_name(name), m_id(id)
{
}

KTViewTool::~KTViewTool()
{
    // This is the single owner's delete; it relies on the tool having no QObject parent that would
    // delete it too.
    delete m_tool.data();
}

QString KTViewTool::GetPluginName() const
{
    return m_name;
}

QString KTViewTool::GetPluginID() const
{
    return m_id;
}

void KTViewTool::Initialize()
{
    // Parented to nothing: the facade owns the tool, and a tool parented to
    // the facade would be deleted twice.
    if (m_tool)
        m_tool->Initialize(nullptr, m_id);
}

KTViewToolBase* KTViewTool::GetTool() const
{
    // The caller gets a borrowed pointer that may be null and must not delete it.
    return m_tool;
}

void KTViewTool::Activate(bool active)
{
    if (m_tool)
        m_tool->Activate(active);
}

bool KTViewTool::IsActive() const
{
    return m_tool && m_tool->IsActive();
}

VLActivateAction* KTViewTool::GetActivateAction() const
{
    // Callers have to allow for null, which is the answer when there is no tool.
    return m_tool ? m_tool->GetActivateAction() : nullptr;
}

void KTViewTool::SetToolBoxWidget(KToolBoxWidget* toolBox)
{
    if (m_tool)
        m_tool->SetToolBoxWidget(toolBox);
}

void KTViewTool::RegisterToolBar(VLToolBarManager* manager)
{
    if (m_tool)
        m_tool->RegisterToolBar(manager);
}

void KTViewTool::RegisterToolWidget(VLToolWidgetManager* manager)
{
    if (m_tool)
        m_tool->RegisterToolWidget(manager);
}

void KTViewTool::SetLayersWidget(LayersWidget* layers)
{
    if (m_tool)
        m_tool->SetLayersWidget(layers);
}

void KTViewTool::SaveSettings()
{
    if (m_tool)
        m_tool->SaveSettings();
}

void KTViewTool::LoadSettings()
{
    if (m_tool)
        m_tool->LoadSettings();
}

void KTViewTool::OnUIReady()
{
    if (m_tool)
        m_tool->OnUIReady();
}

void KTViewTool::SetDocumentView(IDocumentView* view)
{
    if (m_tool)
        m_tool->SetDocumentView(view);
}

bool KTViewTool::CanChangeDocumentState()
{
    // A missing tool must not block a change of document state, so the answer is then true.
    return !m_tool || m_tool->CanChangeDocumentState();
}

// State changes are ignored here and do not reach the tool.
void KTViewTool::DocumentStateChanged(int) {}

QList<QAction*> KTViewTool::GetMainMenuActions() const
{
    return m_tool ? m_tool->GetMainMenuActions() : QList<QAction*>();
}

QList<QMenu*> KTViewTool::GetMainMenus() const
{
    return m_tool ? m_tool->GetMainMenus() : QList<QMenu*>();
}

QMap<int, MainMenuActionEntry*> KTViewTool::GetMainMenuEntries() const
{
    return m_tool ? m_tool->GetMainMenuEntries() : QMap<int, MainMenuActionEntry*>();
}
