#pragma once

// The base of every plug-in library's root object: keeps the plug-in objects
// that the library registers, in registration order.

#include "VLIPluginContainer.h"

#include <QObject>
#include <QPointer>

class VLPlugin;

class VLPluginContainer : public QObject, public VLIPluginContainer
{
    Q_OBJECT
    Q_INTERFACES(VLIPluginContainer)

public:
    explicit VLPluginContainer(QObject* parent = nullptr);
    ~VLPluginContainer() override;

    // The objects still alive, in registration order; a registered object that
    // was deleted without unregistering is left out rather than handed out
    // dangling.
    QList<VLPlugin*> GetPlugins() const override;

    // False for null or an object registered already.
    bool RegisterPlugin(VLPlugin* plugin);
    // False for an object that is not registered.
    bool UnregisterPlugin(VLPlugin* plugin);

private:
    QList<QPointer<VLPlugin>> m_plugins;
};
