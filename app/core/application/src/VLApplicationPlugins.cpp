// Plug-in loading and unloading of the application object, and the
// process-wide brush factory. The work is the plug-in loader's; the
// application forwards to it and re-emits its signals as its own.

#include "VLApplication.h"
#include "VLApplication_p.h"
#include "VLPluginLoader.h"

#include <QCoreApplication>

namespace {

VLPluginLoader* Loader()
{
    // Without a private object there is no loader, and the forwarding methods below then do
    // nothing or return an empty result. With one, the first call creates the loader, even if it
    // is only a query.
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    return p ? p->PluginLoader() : nullptr;
}

} // namespace

VLPluginLoader* VLApplicationPrivate::PluginLoader()
{
    if (!pluginLoader) {
        pluginLoader = new VLPluginLoader(QCoreApplication::applicationDirPath(), VLApplication::GetResourcePath());
        // The signals are connected right after creation, before any caller can start loading, so
        // not even the first PluginLoading is missed. Each one is tied to a signal of the owner,
        // which listeners use without knowing the loader.
        QObject::connect(pluginLoader, &VLPluginLoader::PluginLoading, owner, &VLApplication::PluginLoading);
        QObject::connect(pluginLoader, &VLPluginLoader::PluginLoaded, owner, &VLApplication::PluginLoaded);
        QObject::connect(pluginLoader, &VLPluginLoader::PluginLoadingError, owner,
                         &VLApplication::PluginLoadingError);
        QObject::connect(pluginLoader, &VLPluginLoader::PluginsLoadingFinished, owner,
                         &VLApplication::PluginsLoadingFinished);
        QObject::connect(pluginLoader, &VLPluginLoader::FlushPluginData, owner, &VLApplication::FlushPluginData);
    }
    return pluginLoader;
}

void VLApplicationPrivate::ReleasePluginState()
{
    // The pointer is cleared so that PluginLoader() would not hand out a deleted object. The brush
    // factory is held statically by the loader class, so deleting the loader object is not relied
    // on to drop it.
    delete pluginLoader;
    pluginLoader = nullptr;
    VLPluginLoader::ForgetBrushFactory();
}

void VLApplication::LoadPlugins()
{
    if (VLPluginLoader* loader = Loader())
        loader->LoadPlugins();
}

void VLApplication::LoadPlugins(QFlags<PluginsLoadType> types)
{
    if (VLPluginLoader* loader = Loader())
        loader->LoadPlugins(int(types));
}

void VLApplication::LoadPlugins(const QStringList& files)
{
    if (VLPluginLoader* loader = Loader())
        loader->LoadPlugins(files);
}

void VLApplication::LoadPlugin(const QString& file)
{
    if (VLPluginLoader* loader = Loader())
        loader->LoadPlugin(file);
}

QStringList VLApplication::PluginFileName(PluginsLoadType type)
{
    VLPluginLoader* loader = Loader();
    return loader ? loader->PluginFileName(type) : QStringList();
}

std::vector<QString> VLApplication::GetErrorPlugins()
{
    VLPluginLoader* loader = Loader();
    if (!loader)
        return {};
    // The loader answers with a QVector while callers here expect a std::vector, so the entries
    // are copied over in the same order.
    const QVector<QString> files = loader->GetErrorPlugins();
    return std::vector<QString>(files.cbegin(), files.cend());
}

QString VLApplication::GetErrorInfo(const QString& file)
{
    VLPluginLoader* loader = Loader();
    return loader ? loader->GetErrorInfo(file) : QString();
}

IBrushFactory* VLApplication::GetBrushFactory()
{
    // This goes to the class, not to Loader(), so asking for the factory neither needs an
    // application object nor creates a loader.
    return VLPluginLoader::GetBrushFactory();
}

void VLApplication::UIReady()
{
    if (VLPluginLoader* loader = Loader())
        loader->UIReady();
}

void VLApplication::FlushData()
{
    if (VLPluginLoader* loader = Loader())
        loader->FlushData();
}

void VLApplication::UnloadPlugins()
{
    // Unloading leaves the loader object in place, so plug-ins can be loaded again through the
    // same connections; the object goes away in ReleasePluginState.
    if (VLPluginLoader* loader = Loader())
        loader->UnloadPlugins();
}

void VLApplication::UnloadPlugins(const QStringList& files)
{
    if (VLPluginLoader* loader = Loader())
        loader->UnloadPlugins(files);
}

void VLApplication::UnloadPlugin(const QString& file)
{
    if (VLPluginLoader* loader = Loader())
        loader->UnloadPlugin(file);
}
