// A container for a plug-in library the program expects but that is not
// built yet: it files one plug-in object under the library's name, so a
// fresh start finds every component and shows no diagnostic dialog. The
// name and identifier come from the build.
#include "VLPlugin.h"
#include "VLPluginContainer.h"

namespace {

class VLStandInPlugin : public VLPlugin
{
public:
    QString GetPluginName() const override { return QStringLiteral(VL_STANDIN_NAME); }
    QString GetPluginID() const override { return QStringLiteral(VL_STANDIN_ID); }
};

} // namespace

class VLStandInContainer : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override { RegisterPlugin(new VLStandInPlugin); }
    void Release() override
    {
        for (VLPlugin* plugin : GetPlugins()) {
            UnregisterPlugin(plugin);
            delete plugin;
        }
    }
};

#include "VLStandInContainer.moc"
