/*
 * Presents a tool as a plugin by passing questions on to it; name and ID are copied at
 * construction and need no tool later, while type, translatable name and version fall back to
 * ToolInterface, the copied name and 0 without one.
 */
#include "VLPluginWrapper.h"

#include "VLGeneralTool.h"

VLPluginWrapper::VLPluginWrapper(VLGeneralTool* tool, QObject* parent)
    : VLPlugin(parent), m_tool(tool), m_name(tool ? tool->GetName() : QString()), m_id(tool ? tool->GetID() : QString())
{
}

VLPluginWrapper::~VLPluginWrapper() = default;

int VLPluginWrapper::GetInterfaceType() const
{
    return m_tool ? m_tool->GetInterfaceType() : ToolInterface;
}

QString VLPluginWrapper::GetPluginName() const
{
    return m_name;
}

QString VLPluginWrapper::GetPluginTranslatableName() const
{
    return m_tool ? m_tool->GetTranslatableName() : m_name;
}

int VLPluginWrapper::GetPluginVersion() const
{
    return m_tool ? m_tool->GetNumber() : 0;
}

QString VLPluginWrapper::GetPluginID() const
{
    return m_id;
}

VLGeneralTool* VLPluginWrapper::GetTool() const
{
    return m_tool;
}
