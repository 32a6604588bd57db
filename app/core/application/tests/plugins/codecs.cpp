// An image-file plug-in with two format groups.
#include "VLFixtureEvents.h"
#include "VLFixtureFilePlugin.h"
#include "VLPluginContainer.h"

// Initialize builds and fills the plug-in, and Release destroys it; each call is counted before
// its work starts.
class FixtureCodecs : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override
    {
        VLFixtureCount("codecs.initialize");
        auto* plugin = new VLFixtureFilePlugin(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        plugin->AddFormat(QStringLiteral("jpg"), 3);
        plugin->AddFormat(QStringLiteral("jpeg"), 3);
        plugin->AddFormat(QStringLiteral("bmp"), 3);
        // Groups are reported in this order, bitmap before JPEG, although bmp was the last format
        // added.
        plugin->AddGroup(QStringLiteral("{00000000-0000-0000-0000-000000000011}"), QStringLiteral("Bitmap files"),
                         {QStringLiteral("bmp")});
        plugin->AddGroup(QStringLiteral("{00000000-0000-0000-0000-000000000013}"), QStringLiteral("JPEG files"),
                         {QStringLiteral("jpg"), QStringLiteral("jpeg")});
        // One kind serves all three extensions, so asking for a "JPG" or a "bmp" reader gives the
        // same identifier. The writer can share it because the two are looked up in separate
        // lists.
        plugin->AddReader(QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                          {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp")});
        plugin->AddWriter(QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                          {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp")});
        // Registered last, so the container receives a plug-in whose formats are complete.
        RegisterPlugin(plugin);
    }
    void Release() override
    {
        VLFixtureCount("codecs.release");
        for (VLPlugin* plugin : GetPlugins()) {
            UnregisterPlugin(plugin);
            delete plugin;
        }
    }
};

#include "codecs.moc"
