// The brush plug-in: a container with one plug-in object, the brush factory
// under the identifier the core looks for.
#include "VLBrushFactoryImpl.h"
#include "VLPlugin.h"
#include "VLPluginContainer.h"

#include <QMetaType>

#include "IBrush.h"

namespace {

class VLBristlesFactoryPlugin : public VLPlugin, public VLBrushFactoryImpl
{
public:
    QString GetPluginName() const override { return QStringLiteral("Generic brushes"); }
    QString GetPluginID() const override { return QStringLiteral("{00000000-0000-0000-0000-000000000002}"); }
};

} // namespace

class VLBristlesContainer : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override
    {
        qRegisterMetaType<IBrush*>("IBrush*");
        RegisterPlugin(new VLBristlesFactoryPlugin);
    }
    void Release() override
    {
        for (VLPlugin* plugin : GetPlugins()) {
            UnregisterPlugin(plugin);
            delete plugin;
        }
    }
};

#include "VLBristlesContainer.moc"
