// The container base and the defaults of the plug-in bases.

#include "VLAdjustment.h"
#include "VLImageFilePlugin.h"
#include "VLPluginContainer.h"
#include "VLTrigger.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Uses one string as name and identifier and leaves the other answers to VLPlugin, whose defaults
// are tested below.
class Plugin : public VLPlugin
{
public:
    explicit Plugin(const char* id) : m_id(QLatin1String(id)) {}
    QString GetPluginName() const override { return m_id; }
    QString GetPluginID() const override { return m_id; }

private:
    QString m_id;
};

// Does nothing on Initialize and Release, so the tests see only the base's list handling.
class Container : public VLPluginContainer
{
public:
    void Initialize() override {}
    void Release() override {}
};

TEST(VLPluginContainerTest, KeepsRegistrationOrderAndDropsDeletedPlugins)
{
    Container container;
    // On the heap because the test deletes it midway. Registering {B} before {A} also shows that
    // the list is not sorted by identifier.
    auto* b = new Plugin("{B}");
    Plugin a("{A}");
    Plugin c("{C}");
    EXPECT_TRUE(container.RegisterPlugin(b));
    EXPECT_TRUE(container.RegisterPlugin(&a));
    EXPECT_FALSE(container.RegisterPlugin(&a));
    EXPECT_FALSE(container.RegisterPlugin(nullptr));
    EXPECT_TRUE(container.RegisterPlugin(&c));
    EXPECT_EQ(container.GetPlugins(), (QList<VLPlugin*>{b, &a, &c}));

    // A plug-in deleted without unregistering is not handed out dangling.
    delete b;
    EXPECT_EQ(container.GetPlugins(), (QList<VLPlugin*>{&a, &c}));
    EXPECT_TRUE(container.UnregisterPlugin(&a));
    EXPECT_FALSE(container.UnregisterPlugin(&a));
    EXPECT_EQ(container.GetPlugins(), QList<VLPlugin*>{&c});

    // The root object answers the container cast through Qt's interface id.
    QObject* root = &container;
    // The interface is another base than QObject and may lie at a different address, so both sides
    // are compared as interface pointers.
    EXPECT_EQ(qobject_cast<VLIPluginContainer*>(root), static_cast<VLIPluginContainer*>(&container));
}

TEST(VLPluginDefaults, InterfaceTypesAndNames)
{
    Plugin tool("{T}");
    // The literal pins the number behind ToolInterface, so renumbering the enumeration fails here.
    EXPECT_EQ(tool.GetInterfaceType(), 1);
    EXPECT_EQ(tool.GetPluginTranslatableName(), QStringLiteral("{T}"));

    VLTrigger trigger;
    // The spy counts only what is emitted after it connects, so it has to exist before Trigger is
    // called.
    QSignalSpy fired(&trigger, &VLTrigger::Triggered);
    trigger.Trigger();
    EXPECT_EQ(fired.count(), 1);
}

} // namespace
