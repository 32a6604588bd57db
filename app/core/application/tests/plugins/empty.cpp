// A container that makes no plug-ins.
#include "VLFixtureEvents.h"
#include "VLPluginContainer.h"

// Nothing is registered, so Release has nothing to unregister or delete; both calls just leave a
// count.
class FixtureEmpty : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLIPluginContainer_iid)
    Q_INTERFACES(VLIPluginContainer)

public:
    void Initialize() override { VLFixtureCount("empty.initialize"); }
    void Release() override { VLFixtureCount("empty.release"); }
};

#include "empty.moc"
