/*
 * Lets a plain QObject tool take part as a plugin. The constructor looks up the two interfaces the
 * object may implement, and the methods forward to whichever applies. A call for an interface the
 * object lacks does nothing or returns a neutral value.
 */
#include "VLOldPluginWrapper.h"

// Either cast gives null when the object does not implement that interface, or when tool itself is
// null.
VLOldPluginWrapper::VLOldPluginWrapper(QObject* tool, const QString& name, const QString& id, QObject* parent)
    : VLPlugin(parent),
      m_tool(tool),
      m_itool(qobject_cast<ITool*>(tool)),
      m_viewTool(qobject_cast<IDocumentViewTool*>(tool)),
      m_name(name),
      m_id(id)
{
}

VLOldPluginWrapper::~VLOldPluginWrapper()
{
    // The wrapper owns the tool. The interface pointers refer to the same object, so they are not
    // deleted separately.
    delete m_tool.data();
}

QString VLOldPluginWrapper::GetPluginName() const
{
    return m_name;
}

QString VLOldPluginWrapper::GetPluginID() const
{
    return m_id;
}

void VLOldPluginWrapper::Activate(bool active)
{
    // Both tests are needed: m_tool tells whether the object is there, m_itool whether it offers
    // ITool.
    if (m_tool && m_itool)
        m_itool->Activate(active);
}

bool VLOldPluginWrapper::IsActive() const
{
    return m_tool && m_itool && m_itool->IsActive();
}

VLActivateAction* VLOldPluginWrapper::GetActivateAction() const
{
    return m_tool && m_itool ? m_itool->GetActivateAction() : nullptr;
}

void VLOldPluginWrapper::SetToolBoxWidget(KToolBoxWidget* toolBox)
{
    if (m_tool && m_itool)
        m_itool->SetToolBoxWidget(toolBox);
}

void VLOldPluginWrapper::RegisterToolBar(VLToolBarManager* manager)
{
    if (m_tool && m_itool)
        m_itool->RegisterToolBar(manager);
}

void VLOldPluginWrapper::RegisterToolWidget(VLToolWidgetManager* manager)
{
    if (m_tool && m_itool)
        m_itool->RegisterToolWidget(manager);
}

void VLOldPluginWrapper::SetLayersWidget(LayersWidget* layers)
{
    if (m_tool && m_itool)
        m_itool->SetLayersWidget(layers);
}

void VLOldPluginWrapper::SaveSettings()
{
    if (m_tool && m_itool)
        m_itool->SaveSettings();
}

void VLOldPluginWrapper::LoadSettings()
{
    if (m_tool && m_itool)
        m_itool->LoadSettings();
}

void VLOldPluginWrapper::OnUIReady()
{
    if (m_tool && m_itool)
        m_itool->OnUIReady();
}

void VLOldPluginWrapper::SetDocumentView(IDocumentView* view)
{
    // The view goes through its own interface, so a tool without ITool can still receive it.
    if (m_tool && m_viewTool)
        m_viewTool->SetDocumentView(view);
}

QObject* VLOldPluginWrapper::GetTool() const
{
    return m_tool;
}
