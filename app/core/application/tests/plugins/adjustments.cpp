// An adjustment object that registers itself with the adjustment manager
// while it exists.
#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLFixtureEvents.h"
#include "VLPluginContainer.h"

namespace {
// Registration is tied to the object's lifetime, so the delete in the container's Release is also
// what takes it out of the manager.
class FixtureAdjustment : public VLAdjustment
{
public:
    FixtureAdjustment()
    {
        // Without a manager the object is still built, just not registered.
        if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
            manager->Register(this);
    }
    ~FixtureAdjustment() override
    {
        // The manager is asked for again because it may have gone since construction. GetID still
        // resolves to this class inside its own destructor.
        if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
            manager->Unregister(GetID());
    }
    QString GetPluginName() const override { return GetName(); }
    QString GetPluginID() const override { return GetID(); }
    QString GetName() const override { return QStringLiteral("Fixture adjustment"); }
    QString GetID() const override { return QStringLiteral("{A0000000-0000-0000-0000-000000000001}"); }
    int GetFlags() const override { return MayBeLayer | MayBeEffect; }
};
} // namespace

class FixtureAdjustments : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override { RegisterPlugin(new FixtureAdjustment); }
    void Release() override
    {
        VLFixtureCount("adjustments.release");
        for (VLPlugin* plugin : GetPlugins()) {
            // Unregistering comes before the delete so that the container is never left holding a
            // dead pointer.
            UnregisterPlugin(plugin);
            delete plugin;
        }
    }
};

#include "adjustments.moc"
