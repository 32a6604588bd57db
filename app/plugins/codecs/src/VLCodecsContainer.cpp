/*
 * Registers one VLCodecsPlugin on Initialize; Release, which the destructor also calls,
 * unregisters each plug-in before deleting it, while its pointer is still valid.
 */
#include "VLCodecsContainer.h"

#include "VLCodecsPlugin.h"

VLCodecsContainer::VLCodecsContainer(QObject* parent) : VLPluginContainer(parent) {}

VLCodecsContainer::~VLCodecsContainer()
{
    Release();
}

void VLCodecsContainer::Initialize()
{
    RegisterPlugin(new VLCodecsPlugin);
}

void VLCodecsContainer::Release()
{
    for (VLPlugin* plugin : GetPlugins()) {
        UnregisterPlugin(plugin);
        delete qobject_cast<VLCodecsPlugin*>(plugin);
    }
}

void VLCodecsContainer::OnUIReady() {}
