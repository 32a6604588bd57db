/*
 * Keeps plug-ins in registration order without owning them. Each is held by a QPointer, which
 * turns null when its plug-in is deleted, so GetPlugins can leave it out.
 */
#include "VLPluginContainer.h"

#include "VLPlugin.h"

VLPluginContainer::VLPluginContainer(QObject* parent) : QObject(parent) {}

VLPluginContainer::~VLPluginContainer() = default;

QList<VLPlugin*> VLPluginContainer::GetPlugins() const
{
    QList<VLPlugin*> plugins;
    for (const QPointer<VLPlugin>& plugin : m_plugins) {
        if (plugin)
            plugins.append(plugin.data());
    }
    return plugins;
}

bool VLPluginContainer::RegisterPlugin(VLPlugin* plugin)
{
    if (!plugin)
        return false;
    for (const QPointer<VLPlugin>& known : m_plugins) {
        if (known == plugin)
            return false;
    }
    m_plugins.append(QPointer<VLPlugin>(plugin));
    return true;
}

bool VLPluginContainer::UnregisterPlugin(VLPlugin* plugin)
{
    // Without this check a null argument would compare equal to the cleared entry of a deleted
    // plug-in and remove that.
    if (!plugin)
        return false;
    for (int i = 0; i < m_plugins.size(); ++i) {
        if (m_plugins.at(i) == plugin) {
            m_plugins.removeAt(i);
            return true;
        }
    }
    return false;
}
