#include "VLBrushToolManager.h"
#include "VLBrushToolManager_p.h"

#include "VLBrushPlugin.h"
#include "VLDiagnostics.h"

namespace {
VLBrushToolManager* s_brushToolManager = nullptr;
}

VLBrushToolManager::VLBrushToolManager() : d(new VLBrushToolManagerPrivate)
{
    // Listeners may connect across threads or record the signals.
    qRegisterMetaType<VLBrushPlugin*>();
}

VLBrushToolManager::~VLBrushToolManager()
{
    delete d;
}

void VLBrushToolManager::InitInstance()
{
    if (!s_brushToolManager)
        s_brushToolManager = new VLBrushToolManager();
}

VLBrushToolManager* VLBrushToolManager::GetInstance()
{
    return s_brushToolManager;
}

void VLBrushToolManager::ReleaseInstance()
{
    VLBrushToolManager* instance = s_brushToolManager;
    s_brushToolManager = nullptr;
    delete instance;
}

bool VLBrushToolManager::Register(VLBrushPlugin* plugin)
{
    QString id;
    switch (d->registry.Register(plugin, [](VLBrushPlugin* p) { return p->GetPluginID(); }, &id)) {
    case VLIdentifierRegistry<VLBrushPlugin>::Outcome::Unchanged:
        return true;
    case VLIdentifierRegistry<VLBrushPlugin>::Outcome::Taken:
        VL_LOG(QStringLiteral("id:%1 already registered.%2").arg(id, QStringLiteral("Tool will not register.")));
        return false;
    case VLIdentifierRegistry<VLBrushPlugin>::Outcome::Added:
        break;
    }
    emit Registred(id, plugin);
    return true;
}

bool VLBrushToolManager::Unregister(const QString& id)
{
    VLBrushPlugin* plugin = d->registry.Unregister(id);
    if (!plugin)
        return false;
    emit Unregistred(id, plugin);
    return true;
}

VLBrushPlugin* VLBrushToolManager::GetPlugin(const QString& id)
{
    return d->registry.Get(id);
}

QString VLBrushToolManager::GetID(VLBrushPlugin* plugin) const
{
    return d->registry.IdOf(plugin);
}

QStringList VLBrushToolManager::GetRegistered() const
{
    return d->registry.Registered();
}

void VLBrushToolManager::SetMainBrushPlugin(VLBrushPlugin* plugin)
{
    if (plugin == d->mainBrushPlugin)
        return;
    if (d->mainBrushPlugin)
        disconnect(d->mainBrushPlugin, &QObject::destroyed, this, &VLBrushToolManager::OnMainBrushPluginDestroyed);
    d->mainBrushPlugin = plugin;
    if (plugin)
        connect(plugin, &QObject::destroyed, this, &VLBrushToolManager::OnMainBrushPluginDestroyed);
}

VLBrushPlugin* VLBrushToolManager::GetMainBrushPlugin() const
{
    return d->mainBrushPlugin;
}

void VLBrushToolManager::OnMainBrushPluginDestroyed()
{
    d->mainBrushPlugin = nullptr;
}
