// The brush factory: a brush plug-in under the factory's identifier that
// also implements IBrushFactory.
#include "IBrushFactory.h"
#include "VLBrushPlugin.h"
#include "VLBrushToolManager.h"
#include "VLFixtureEvents.h"
#include "VLPluginContainer.h"

namespace {
// With both bases, the one object registered as a brush plug-in can also be cast to the factory
// interface.
class FixtureBrushFactory : public VLBrushPlugin, public IBrushFactory
{
public:
    FixtureBrushFactory()
    {
        if (VLBrushToolManager* manager = VLBrushToolManager::GetInstance())
            manager->Register(this);
    }
    ~FixtureBrushFactory() override
    {
        // The manager is asked which identifier it holds for this object, so that lookup has to
        // come before the entry is removed.
        if (VLBrushToolManager* manager = VLBrushToolManager::GetInstance())
            manager->Unregister(manager->GetID(this));
    }
    QString GetPluginName() const override { return QStringLiteral("Fixture brushes"); }
    QString GetPluginID() const override { return QStringLiteral("{00000000-0000-0000-0000-000000000002}"); }
    // No call here hands out a brush, so ReleaseBrush has nothing of its own to free and refuses
    // whatever it is given.
    IBrush* CloneBrush(const IBrush*) override { return nullptr; }
    IBrush* CreateCopy(const IBrush*) override { return nullptr; }
    bool ReleaseBrush(IBrush*) override { return false; }
    IBrush* CreateBrush(const QString&) override { return nullptr; }
    IBrush* CreateBrushFromImage(const QImage&, const QString&) override { return nullptr; }
};
} // namespace

class FixtureBristles : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    // The constructor has already registered the factory with the brush manager by the time the
    // container receives it.
    void Initialize() override { RegisterPlugin(new FixtureBrushFactory); }
    void Release() override
    {
        VLFixtureCount("bristles.release");
        for (VLPlugin* plugin : GetPlugins()) {
            // The container lets go of the factory first; the delete then runs the destructor,
            // which removes it from the brush manager.
            UnregisterPlugin(plugin);
            delete plugin;
        }
    }
};

#include "bristles.moc"
