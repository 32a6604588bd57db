/*
 * Defaults to a tool plug-in of version 0 whose translatable name is its plain plug-in name.
 */
#include "VLPlugin.h"

VLPlugin::VLPlugin(QObject* parent) : QObject(parent) {}

VLPlugin::~VLPlugin() = default;

int VLPlugin::GetInterfaceType() const
{
    return ToolInterface;
}

QString VLPlugin::GetPluginTranslatableName() const
{
    return GetPluginName();
}

int VLPlugin::GetPluginVersion() const
{
    return 0;
}
