// A good container with one tool plug-in.
#include "VLFixtureEvents.h"
#include "VLPlugin.h"
#include "VLPluginContainer.h"

namespace {
class FixtureTool : public VLPlugin
{
public:
    QString GetPluginName() const override { return QStringLiteral("Fixture tool"); }
    QString GetPluginID() const override { return QStringLiteral("{E0000000-0000-0000-0000-000000000001}"); }
};
} // namespace

// Counts three stages of its life under separate keys, so a test can tell which of them the loader
// reached.
class FixtureEssentials : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override
    {
        VLFixtureCount("essentials.initialize");
        // The container gets a bare new object, which Release below deletes.
        RegisterPlugin(new FixtureTool);
    }
    void Release() override
    {
        VLFixtureCount("essentials.release");
        for (VLPlugin* plugin : GetPlugins()) {
            // Taken off the container's list before the delete, so the list never names a
            // destroyed tool.
            UnregisterPlugin(plugin);
            delete plugin;
        }
    }
    void OnUIReady() override { VLFixtureCount("essentials.uiready"); }
};

#include "essentials.moc"
