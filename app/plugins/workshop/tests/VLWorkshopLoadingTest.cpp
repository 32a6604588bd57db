// Loading the workshop: the real plug-in file as the program loads it, the
// creation order of the tools and their settings, and tools that fail.
#include "VLWorkshopFixtures.h"

#include "KTViewTool.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLEssentials.h"
#include "VLPlugin.h"
#include "VLPluginWrapper.h"
#include "VLToolGroupManager.h"
#include "VLWorkshop.h"

#include <QFileInfo>

namespace {

// Builds the setup for one row of the tests' tool tables. Everything not given here keeps the
// defaults of FixtureSetup, so a tool throws only where a test sets one of the throw flags
// afterwards.
FixtureSetup LoadingSetup(const QString& name, const QString& id, int position = -1)
{
    FixtureSetup setup;
    setup.name = name;
    setup.id = id;
    setup.position = position;
    return setup;
}

} // namespace

TEST_F(WorkshopTest, TheRealPluginFileLoadsAsThePluginOfTheTools)
{
    // The absolute path is the key for all that follows: the load, the error text, the search
    // among the failed plug-ins and the unload must name the file in the same way.
    const QString file = QFileInfo(QStringLiteral(VL_WORKSHOP_PLUGIN)).absoluteFilePath();
    ASSERT_TRUE(QFileInfo::exists(file));
    VLApplication::LoadPlugin(file);
    EXPECT_EQ(VLApplication::GetErrorInfo(file), "Plugin OK.");
    // An "OK" text alone is not enough: the file must also be absent from the list of plug-ins
    // that failed.
    for (const QString& failed : VLApplication::GetErrorPlugins())
        EXPECT_NE(failed, file);
    EXPECT_EQ(QFileInfo(file).fileName(), "workshop.so");
    VLApplication::UnloadPlugin(file);
}

TEST_F(WorkshopTest, ToolsInitialiseInCreationOrderThenLoadAndSaveBeforeTheyGo)
{
    Load({Row(LoadingSetup("First", "{f-1}", 1)), Row(LoadingSetup("Second", "{f-2}", 5)), Row(LoadingSetup("Third", "{f-3}", 7))},
         {{"view tool", [] { return new KTViewTool(new FixtureViewTool, "View tool", "{v-1}"); }}});
    // The general tools go through two passes: all three are initialised before the first of them
    // loads its settings. The view tool from the basic table has loaded its settings before either
    // pass starts.
    EXPECT_EQ(Journal().steps,
              (QStringList{"LoadSettings view tool", "Initialize First", "Initialize Second", "Initialize Third",
                           "LoadSettings First", "LoadSettings Second", "LoadSettings Third"}));

    // Every tool is a plug-in object of the library, the framework's own first.
    QStringList names;
    for (VLPlugin* plugin : workshop->GetPlugins())
        names.append(plugin->GetPluginName());
    // The view tool stands last here, although its settings were loaded first.
    EXPECT_EQ(names, (QStringList{"Tool framework", "First", "Second", "Third", "View tool"}));

    // Drops the steps of loading, so that the next comparison sees only what unloading adds.
    Journal().Clear();
    Unload();
    EXPECT_EQ(Journal().steps,
              (QStringList{"SaveSettings First", "SaveSettings Second", "SaveSettings Third", "SaveSettings view tool"}));
    // The lookup is static and does not go through the workshop, so it can still be asked after
    // Unload; the actions must have left it with their tools.
    EXPECT_EQ(VLToolGroupManager::GetActionByUID("{f-1}"), nullptr);
    EXPECT_EQ(VLToolGroupManager::GetActionByUID("{v-1}"), nullptr);
}

TEST_F(WorkshopTest, AToolThatThrowsIsLeftOutAndTheOthersWork)
{
    // The two failures come at different stages, one in Initialize and one in LoadSettings. Their
    // rows stand between the good ones, so "After" is loaded only if the loader carries on past
    // both.
    FixtureSetup broken = LoadingSetup("Broken", "{b-1}", 3);
    broken.throwOnInitialize = true;
    FixtureSetup unreadable = LoadingSetup("Unreadable", "{b-2}", 9);
    unreadable.throwOnLoad = true;
    Load({Row(LoadingSetup("Before", "{ok-1}", 1)), Row(broken), Row(unreadable), Row(LoadingSetup("After", "{ok-2}", 5))});

    QStringList loaded;
    for (VLGeneralTool* tool : workshop->GetTools())
        loaded.append(tool->GetName());
    EXPECT_EQ(loaded, (QStringList{"Before", "After"}));
    // A tool that is left out must not leave its action behind under its id either.
    EXPECT_EQ(VLToolGroupManager::GetActionByUID("{b-1}"), nullptr);
    EXPECT_EQ(VLToolGroupManager::GetActionByUID("{b-2}"), nullptr);
    EXPECT_TRUE(Activate(Tool("After")));
    EXPECT_TRUE(Tool("After")->IsActive());
}

TEST_F(WorkshopTest, ASecondToolActionUnderATakenIdIsRefusedWhileToolsWithoutActionsShareIt)
{
    // General tools without an activate action may carry the id of a tool
    // that has one; the action is found under the id.
    struct PlainTool : VLGeneralTool
    {
        PlainTool(const QString& id, const QString& name) : VLGeneralTool(id, name, name, 1) {}
    };
    // Five rows give four tools. "Quick selection" and "Blur" each follow a plain tool with the
    // same id and are accepted, since that id has no action yet. "Second blur" comes when Blur's
    // action holds the id, and is dropped.
    Load({{"plain fill", [] { return new PlainTool("{B0000000-0000-0000-0000-000000000112}", "Color fill"); }},
          Row(LoadingSetup("Quick selection", "{B0000000-0000-0000-0000-000000000112}", 3)),
          {"plain menu", [] { return new PlainTool("{B0000000-0000-0000-0000-000000000009}", "Adjustment layers"); }},
          Row(LoadingSetup("Blur", "{B0000000-0000-0000-0000-000000000009}", 5)),
          Row(LoadingSetup("Second blur", "{B0000000-0000-0000-0000-000000000009}", 7))});

    QStringList loaded;
    for (VLGeneralTool* tool : workshop->GetTools())
        loaded.append(tool->GetName());
    EXPECT_EQ(loaded, (QStringList{"Color fill", "Quick selection", "Adjustment layers", "Blur"}));
    EXPECT_EQ(VLToolGroupManager::GetActionByUID("{B0000000-0000-0000-0000-000000000112}"),
              Tool("Quick selection")->GetActivateAction());
    EXPECT_EQ(VLToolGroupManager::GetActionByUID("{B0000000-0000-0000-0000-000000000009}"),
              Tool("Blur")->GetActivateAction());
}

TEST_F(WorkshopTest, AStoredValueThatIsNoNumberLoadsAsTheDefault)
{
    struct Case
    {
        QVariant stored;
        int expected;
    };
    // The default 7 differs from the 0 that QVariant::toInt returns for text such as "large", so a
    // failed conversion cannot pass for the default. The text "15" does convert and must load as
    // 15.
    const Case cases[] = {{QVariant(), 7}, {QVariant(12), 12}, {QVariant("15"), 15}, {QVariant("large"), 7},
                          {QVariant(""), 7}};
    for (const Case& c : cases) {
        // Stored before Load, because the tool reads its settings while it is being loaded. The
        // Unload that ends each round lets the next value meet a new tool.
        VLApplication::SetUserValue("Fixture/Sized/Size", c.stored);
        Load({Row(LoadingSetup("Sized", "{s-1}", 1))});
        EXPECT_EQ(Tool("Sized")->loadedValue, c.expected) << c.stored.toString().toStdString();
        Unload();
    }
    // Puts back the unset state of the first case, so that no size stays stored after the loop.
    VLApplication::SetUserValue("Fixture/Sized/Size", QVariant());
}
