/*
 * Presents a brush tool to the manager as a plugin, registered for as long as the wrapper lives;
 * calls go on to the tool, with neutral answers when there is none.
 */
#include "VLBrushPluginWrapper.h"

#include "VLBrushToolGeneral.h"
#include "VLBrushToolManager.h"

#include <QPainterPath>

VLBrushPluginWrapper::VLBrushPluginWrapper(VLBrushToolGeneral* tool, QObject* parent)
    : VLBrushPlugin(parent), m_tool(tool), m_name(tool ? tool->GetName() : QString()),
      m_id(tool ? tool->GetID() : QString())
{
    if (VLBrushToolManager* manager = VLBrushToolManager::GetInstance())
        manager->Register(this);
}

VLBrushPluginWrapper::~VLBrushPluginWrapper()
{
    // Another plugin may hold this id by now, and unregistering unchecked would drop its entry.
    // The stored id spares asking the tool here.
    if (VLBrushToolManager* manager = VLBrushToolManager::GetInstance())
        if (manager->GetPlugin(m_id) == this)
            manager->Unregister(m_id);
}

QString VLBrushPluginWrapper::GetPluginName() const
{
    return m_name;
}

QString VLBrushPluginWrapper::GetPluginTranslatableName() const
{
    return m_tool ? m_tool->GetTranslatableName() : m_name;
}

QString VLBrushPluginWrapper::GetPluginID() const
{
    return m_id;
}

QPixmap VLBrushPluginWrapper::GetIcon() const
{
    return m_tool ? m_tool->GetIcon() : QPixmap();
}

// True means the stroke was accepted; the tool records it when its painter finishes, possibly
// after this returns.
bool VLBrushPluginWrapper::PaintPath(const QPainterPath& path)
{
    return m_tool && m_tool->PaintPath(path);
}

VLBrushToolGeneral* VLBrushPluginWrapper::GetTool() const
{
    return m_tool;
}
