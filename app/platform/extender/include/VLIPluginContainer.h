#pragma once

// The interface of a plug-in library's root object. The core casts each
// loaded root object to it (qobject_cast on the interface id), asks it to
// create its plug-ins and, at unloading, to destroy them again.

#include <QList>
#include <QtPlugin>

class VLPlugin;

class VLIPluginContainer
{
public:
    // Creates the plug-in objects, registers them with the container and with
    // the registries they belong to.
    virtual void Initialize() = 0;
    // Unregisters and deletes the plug-in objects.
    virtual void Release() = 0;
    // The main window exists.
    virtual void OnUIReady();
    // The plug-in objects in registration order.
    virtual QList<VLPlugin*> GetPlugins() const = 0;
    virtual ~VLIPluginContainer();
};

#define VLIPluginContainer_iid "Velmora.PluginContainer/1.0"
Q_DECLARE_INTERFACE(VLIPluginContainer, VLIPluginContainer_iid)
