// Tool-box buttons and groups with their keys, activation with option bars
// and panels, usage events, and the current view as document windows come
// and go.
#include "VLWorkshopFixtures.h"
#include "VLTestSupport.h"

#include "KTDocumentInterface.h"
#include "KTDocumentViewAdapter.h"
#include "KTToolUsageTable.h"
#include "KTViewTool.h"
#include "KToolBoxButton.h"
#include "KToolBoxWidget.h"
#include "KestAppKeyHook.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLActivateAction.h"
#include "VLButtonsContainer.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEssentials.h"
#include "VLStatisticsService.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QJsonObject>
#include <QMenu>
#include <QMutex>
#include <QSemaphore>
#include <QTabletEvent>
#include <QTest>

#include <memory>

namespace {

// The id is built from the name, so "Lone" becomes "{activation-Lone}". The key test below
// rebuilds the same string to compare with the explicit tool UID, so the two patterns must change
// together.
FixtureSetup ActivationSetup(const QString& name, int position, const QString& key = QString())
{
    FixtureSetup setup;
    setup.name = name;
    setup.id = "{activation-" + name + "}";
    setup.position = position;
    setup.key = key;
    return setup;
}

// Position -1 goes with a group place: such a tool gets no button of its own in the tool box and
// is reached through the group's button and menu instead.
FixtureSetup GroupedSetup(const QString& name, int place)
{
    FixtureSetup setup = ActivationSetup(name, -1);
    setup.groupPlace = place;
    return setup;
}

// A view tool that records the views it is handed.
class ViewRecordingTool : public FixtureViewTool
{
public:
    // Kept in the order of the signals, with the nulls, so back() is the view the tool has now and
    // a null there means it was told that no view is left.
    std::vector<IDocumentView*> views;
    ViewRecordingTool()
    {
        // Connected in the constructor, so views handed over while the tool is still being bound
        // are recorded too. The first argument, the previous view, is ignored.
        connect(this, &KTViewToolBase::OnDocumentViewChanged, this,
                [this](IDocumentView*, IDocumentView* current) { views.push_back(current); });
    }
};

// The usage service of the tests: takes every event and counts them.
class RecordingUsageService : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    // The event is appended under the lock and the semaphore released after it. There is thus
    // never a permit without an event in the list, whichever thread delivers, and Next() can take
    // the first one without asking whether the list is empty.
    void Deliver(const QJsonObject& event) override
    {
        {
            QMutexLocker lock(&mutex);
            events.append(event);
        }
        arrived.release();
    }
    // Waits for one delivery and takes the oldest event. When none comes within the scaled ten
    // seconds it returns an empty object, so a missing event shows up as a failed comparison and
    // not as a test that hangs.
    QJsonObject Next()
    {
        if (!arrived.tryAcquire(1, VLTest::Scaled(10000)))
            return QJsonObject();
        QMutexLocker lock(&mutex);
        return events.takeFirst();
    }
    QMutex mutex;
    QList<QJsonObject> events;
    QSemaphore arrived;
};

QStringList MenuTexts(VLButtonsContainer* group)
{
    QStringList texts;
    for (QAction* action : group->menu()->actions())
        texts.append(action->text());
    return texts;
}

} // namespace

// Covers the two ways into the tool box: tools with a position get a button each, while the two
// wand tools share the button of their group. The keys then go through the application's key hook,
// and each must leave the expected tool active.
TEST_F(WorkshopTest, ToolBoxButtonsAndAGroupOfTwoSelectWithTheirKeysAndShiftCycles)
{
    // The group's members bind in reverse order and still keep their places.
    Load({Row(ActivationSetup("Lone", 1, "Y")), Row(GroupedSetup("Wand member", VLToolBoxGroups::MagicWandMember)),
          Row(GroupedSetup("Quick member", VLToolBoxGroups::QuickSelectionMember)), Row(ActivationSetup("Far", 5, "U"))});
    // Taken from the group and not from a member, because a member answers with a null button, as
    // checked below.
    VLButtonsContainer* group = VLToolBoxGroups::Button(VLToolBoxGroups::WandGroup);
    ASSERT_NE(group, nullptr);
    // Menu order follows the group places, not the load order: the wand member was loaded first
    // and still comes second.
    EXPECT_EQ(MenuTexts(group), (QStringList{"Quick member", "Wand member"}));
    const QList<KToolBoxButton*> buttons = KToolBoxWidget::GetInstance()->GetButtons();
    EXPECT_TRUE(buttons.contains(Tool("Lone")->GetToolBoxButton()));
    EXPECT_TRUE(buttons.contains(Tool("Far")->GetToolBoxButton()));
    EXPECT_TRUE(buttons.contains(group));
    EXPECT_EQ(Tool("Wand member")->GetToolBoxButton(), nullptr);

    struct Step
    {
        const char* key;
        const char* active;
    };
    // W selects the group's tool and Shift+W moves on by one, wrapping at the end: Quick, Wand,
    // Quick again. U then leaves the group for Far, and the last W comes back to Quick member,
    // which is both first in the menu and the one used last.
    const Step steps[] = {{"Y", "Lone"},        {"W", "Quick member"}, {"Shift+W", "Wand member"},
                          {"Shift+W", "Quick member"}, {"U", "Far"},   {"W", "Quick member"}};
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    for (const Step& step : steps) {
        hook->TriggerShortcut(QKeySequence(QString::fromLatin1(step.key)));
        // The manager's record and the tool's own flag are checked separately, since a switch has
        // to change both.
        EXPECT_EQ(VLToolGroupManager::GetExplicitToolUID(), "{activation-" + QString::fromLatin1(step.active) + "}")
            << step.key;
        EXPECT_TRUE(Tool(step.active)->IsActive()) << step.key;
    }
    // The last step ended on a group member, so the shared button carries the check mark and the
    // button of Lone, active in the first step, has lost it.
    EXPECT_TRUE(group->isChecked());
    EXPECT_FALSE(Tool("Lone")->GetToolBoxButton()->isChecked());
}

// The active tool has a say in the change. While its allowChange is false, both the activation
// call and a press on the other tool's button leave it active.
TEST_F(WorkshopTest, AToolRefusingTheChangeKeepsTheOtherActive)
{
    Load({Row(ActivationSetup("Busy", 1, "Y")), Row(ActivationSetup("Next", 5, "U"))});
    ASSERT_TRUE(Activate(Tool("Busy")));
    Tool("Busy")->allowChange = false;
    EXPECT_FALSE(Activate(Tool("Next")));
    // The signal is emitted by hand with the button as its argument, which runs the button's path
    // without a shown tool box or a real mouse event.
    emit Tool("Next")->GetToolBoxButton()->LMousePressed(Tool("Next")->GetToolBoxButton());
    EXPECT_TRUE(Tool("Busy")->IsActive());
    EXPECT_FALSE(Tool("Next")->IsActive());
    Tool("Busy")->allowChange = true;
    // The same call that failed above now succeeds, so the refusal came from the flag and from
    // nothing else in the setup.
    EXPECT_TRUE(Activate(Tool("Next")));
    EXPECT_FALSE(Tool("Busy")->IsActive());
}

TEST_F(WorkshopTest, AToolThatCannotWorkNowHandsItsButtonPressToTheBrushTool)
{
    Load({Row(ActivationSetup("Brush tool", 1)), Row(ActivationSetup("Picky", 5)), Row(ActivationSetup("Third", 7))});
    // Third is made active first, so that Brush tool can become active only through the press on
    // Picky and not by having been active already.
    ASSERT_TRUE(Activate(Tool("Third")));
    Tool("Picky")->applicable = false;
    KToolBoxButton* button = Tool("Picky")->GetToolBoxButton();
    emit button->LMousePressed(button);
    EXPECT_TRUE(Tool("Brush tool")->IsActive());
    EXPECT_FALSE(Tool("Picky")->IsActive());
    Tool("Picky")->applicable = true;
    // With the tool applicable again the same press selects it, which shows that the hand-over is
    // decided at each press and not remembered.
    emit button->LMousePressed(button);
    EXPECT_TRUE(Tool("Picky")->IsActive());
}

// Goes around three kinds of tool: one with a bar and a panel, one with neither, and a view tool
// with a bar alone. After each switch the bar and panel managers must name what the active tool
// brought, or nothing at all.
TEST_F(WorkshopTest, ActivationShowsTheToolsBarAndPanelAndAToolWithoutThemClearsBoth)
{
    FixtureSetup dressed = ActivationSetup("Dressed", 1);
    dressed.bar = true;
    dressed.panel = true;
    Load({Row(dressed), Row(ActivationSetup("Bare", 5))},
         {{"view tool", [] { return new KTViewTool(new FixtureViewTool, "View tool", "{activation-view}"); }}});
    FixtureTool* tool = Tool("Dressed");
    // The plugin rows are loaded from the second list, whose one entry is the view tool, so it is
    // the last plugin.
    auto* viewTool = qobject_cast<KTViewTool*>(workshop->GetPlugins().last());
    ASSERT_NE(viewTool, nullptr);
    // The bar's title doubles as its UID in the bar manager, "Dressed toolbar", while the panel
    // goes by the plain tool name, "Dressed".
    EXPECT_EQ(tool->Bar()->windowTitle(), "Dressed toolbar");
    // isVisibleTo asks whether the widget would show if the container did, so the test needs no
    // visible main window. Loading alone must not bring the bar up.
    EXPECT_FALSE(tool->Bar()->isVisibleTo(VLToolBarManager::GeneralContent()));

    // Repeated because a bar or panel lost or left behind by a switch may not show until the next
    // one. Each round ends on Bare, so the next begins with both places empty.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Activate(tool));
        EXPECT_EQ(VLToolBarManager::CurrentUID(), "Dressed toolbar");
        EXPECT_EQ(VLToolWidgetManager::CurrentUID(), "Dressed");
        EXPECT_TRUE(tool->Bar()->isVisibleTo(VLToolBarManager::GeneralContent()));
        EXPECT_TRUE(tool->Panel()->isVisibleTo(VLToolWidgetManager::GeneralContent()));
        ASSERT_TRUE(Activate(Tool("Bare")));
        EXPECT_EQ(VLToolBarManager::CurrentUID(), QString());
        EXPECT_EQ(VLToolWidgetManager::CurrentUID(), QString());
        EXPECT_FALSE(tool->Bar()->isVisibleTo(VLToolBarManager::GeneralContent()));
        EXPECT_FALSE(tool->Panel()->isVisibleTo(VLToolWidgetManager::GeneralContent()));
        // A view tool shows its own bar (it has no panel) in the same places.
        ASSERT_TRUE(VLToolGroupManager::Activate(viewTool->GetActivateAction()));
        EXPECT_EQ(VLToolBarManager::CurrentUID(), "View tool toolbar");
        // The view tool was activated from the bare state, so this shows that it adds no panel.
        // The next switch, back to Dressed, must replace its bar as well as deactivate it.
        EXPECT_EQ(VLToolWidgetManager::CurrentUID(), QString());
        ASSERT_TRUE(Activate(tool));
        EXPECT_FALSE(viewTool->IsActive());
        EXPECT_EQ(VLToolBarManager::CurrentUID(), "Dressed toolbar");
        ASSERT_TRUE(Activate(Tool("Bare")));
    }
    // The bar and panel go with the tool.
    Unload();
    EXPECT_TRUE(VLToolBarManager::IsGeneralContentEmpty());
    EXPECT_TRUE(VLToolWidgetManager::IsGeneralContentEmpty());
}

TEST_F(WorkshopTest, UsageEventsAreSentOnlyOnceTheInterfaceIsReadyWithTheModeAsType)
{
    auto service = std::make_shared<RecordingUsageService>();
    // Installed before anything is loaded or activated, so an event sent too early would be
    // caught. The test keeps its own pointer to read the events from.
    VLStatisticsService::Install(service);
    FixtureSetup crop = ActivationSetup("Crop Tool", 1);
    FixtureSetup heal = ActivationSetup("Spot Healing Tool", 5);
    // The mode is what ends up as "type" in the event's properties. The two other tools have none,
    // and their events must come without a "properties" object.
    heal.mode = "content aware";
    Load({Row(crop), Row(heal), Row(ActivationSetup("Magic Eraser Tool", 7))});
    // Happens before OnUIReady() and must leave no event. If it did, Next() would hand out
    // "tool_heal" first, where "tool_crop" is expected.
    ASSERT_TRUE(Activate(Tool("Spot Healing Tool")));
    workshop->OnUIReady();
    // Crop comes before the second Spot Healing activation, so that one is a real change of tool
    // and not a repeat of the early one.
    ASSERT_TRUE(Activate(Tool("Crop Tool")));
    ASSERT_TRUE(Activate(Tool("Spot Healing Tool")));
    ASSERT_TRUE(Activate(Tool("Magic Eraser Tool")));

    // Events keep their order: the activation before the interface was
    // ready would have come first.
    const QJsonObject expected[] = {
        QJsonObject{{"event", "tool_crop"}},
        QJsonObject{{"event", "tool_heal"}, {"properties", QJsonObject{{"type", "content aware"}}}},
        QJsonObject{{"event", "tool_magic_eraser"}},
    };
    for (const QJsonObject& event : expected)
        EXPECT_EQ(service->Next(), event);
    // Takes the recording service out again, so that activations in later tests do not go to it.
    VLStatisticsService::Install(nullptr);
    // Close names must not be mixed up: "Spot Healing Tool" gave "tool_heal" above, while "Healing
    // Brush Tool" has an entry of its own.
    EXPECT_EQ(KTToolUsageTable::Lookup("Healing Brush Tool").event, "tool_healing_brush");
    EXPECT_EQ(KTToolUsageTable::Lookup("Healing Brush Tool").number, 127);
}

// Follows a basic tool and a view tool through two windows and then none. The active tool must
// leave the old view before it takes the new one, and both kinds must end with a null view.
TEST_F(WorkshopTest, AnotherDocumentTakesTheFilterAndTheBasicToolsFollowTheCurrentView)
{
    ViewRecordingTool* viewTool = nullptr;
    // The factory runs inside Load() and fills viewTool through the captured reference, so the
    // pointer is usable once Load() has returned.
    Load({Row(ActivationSetup("Follower", 1))}, {{"view tool", [&viewTool] {
                                                     viewTool = new ViewRecordingTool;
                                                     return new KTViewTool(viewTool, "View tool", "{follow-view}");
                                                 }}});
    FixtureTool* tool = Tool("Follower");
    KTDocumentInterface* first = AddDocument("First");
    ASSERT_TRUE(Activate(tool));
    KTDocumentInterface* second = AddDocument("Second");
    ASSERT_EQ(CurrentWindow(), WindowOf(second));
    EXPECT_EQ(tool->GetDocumentView(), WindowOf(second)->GetView());
    EXPECT_EQ(tool->GetDocumentWidget(), WindowOf(second));
    // "tached" matches both the Attached and the Detached steps and drops the rest. The order
    // matters: the detach from First stands before the attach to Second.
    EXPECT_EQ(Journal().steps.filter("tached"),
              (QStringList{"Attached Follower First", "Detached Follower", "Attached Follower Second"}));

    Journal().Clear();
    // Sent straight to the first window's viewport, which is no longer the current one. The tool
    // must hear nothing from it, or its filter was left behind there.
    QTest::mouseClick(WindowOf(first)->GetView()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(Journal().Of("Follower").empty());
    QTest::mouseClick(WindowOf(second)->GetView()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // A click is a press and a release, hence two entries. One more would mean the filter was
    // installed twice.
    EXPECT_EQ(Journal().Of("Follower").size(), 2u);

    // The basic tool got each window's adapter, one per window.
    ASSERT_GE(viewTool->views.size(), 2u);
    auto* adapter = qobject_cast<KTDocumentViewAdapter*>(viewTool->views.back());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetDocumentWidget(), WindowOf(second));
    // The basic tool and the view tool share the same adapter object for the window, not two that
    // look alike.
    EXPECT_EQ(adapter, workshop->GetTools().first()->GetCurrentAdapter());

    // After the last window closes every tool has no view.
    main->GetDocumentArea()->CloseDocument(WindowOf(second));
    main->GetDocumentArea()->CloseDocument(WindowOf(first));
    // Runs the pending deleteLater() calls now. No event loop is turning in the test, so without
    // this the closed windows could still exist when the checks below are made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    EXPECT_EQ(viewTool->views.back(), nullptr);
    EXPECT_EQ(tool->GetDocumentView(), nullptr);
    EXPECT_EQ(tool->GetDocumentWidget(), nullptr);
}

TEST_F(WorkshopTest, StateIsUpdatedOnActivationLockAndUnlock)
{
    Load({Row(ActivationSetup("Stateful", 1))});
    FixtureTool* tool = Tool("Stateful");
    KTDocumentInterface* document = AddDocument("Locked");
    // Read after the document was added, so updates made by that do not count. It is read again
    // before the lock, which is why the unlock is checked as before + 2.
    int before = tool->updates;
    ASSERT_TRUE(Activate(tool));
    EXPECT_EQ(tool->updates, before + 1);
    before = tool->updates;
    ASSERT_TRUE(document->Lock());
    EXPECT_EQ(tool->updates, before + 1);
    ASSERT_TRUE(document->Unlock());
    EXPECT_EQ(tool->updates, before + 2);
}

// Deletes the window directly while a tool is attached to it and has already handled a click
// there. The tool must drop its view and adapter, survive a key with no window open, and work
// normally in the next window.
TEST_F(WorkshopTest, AWindowClosedUnderAnActiveToolLeavesNothingBehind)
{
    Load({Row(ActivationSetup("Holder", 1))}, {{"view tool", [] {
                                                   return new KTViewTool(new FixtureViewTool, "View tool",
                                                                         "{closing-view}");
                                                               }}});
    KTDocumentInterface* document = AddDocument("Closing");
    VLDocumentWidget* window = WindowOf(document);
    ASSERT_TRUE(Activate(Tool("Holder")));
    QWidget* viewport = window->GetView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    // The window goes at once, not through the area's close.
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Tool("Holder")->GetDocumentView(), nullptr);
    EXPECT_EQ(Tool("Holder")->GetCurrentAdapter(), nullptr);

    Journal().Clear();
    // No view exists at this point. The single "Key" step counted at the end is this Escape, so
    // the active tool hears the key even without a window.
    emit KestAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
    KTDocumentInterface* next = AddDocument("Next");
    QWidget* nextViewport = WindowOf(next)->GetView()->viewport();
    QTest::mouseClick(nextViewport, Qt::LeftButton, {}, QPoint(5, 5));
    // The journal was cleared after the first window went, so these two are the press and release
    // in the new window. The tool attached itself again without a second activation.
    EXPECT_EQ(Journal().Of("Holder").size(), 2u);
    EXPECT_EQ(Journal().steps.filter("Key").size(), 1);
}
