// The retouch tools' and the quick selection tool's option bars on the real
// brush settings panel and dock, driven by the stand-in for the owning tool:
// what each bar shows first, what it tells its tool, its links, the quick
// selection bar's modes under a held Alt and its refine button, and the
// stored values. The keys and the panel's set-up of every bar are tested
// over the whole table of bars in VLBrushBarsTest.cpp.

#include "VLBrushBarsTestSupport.h"

#include "VLBlurToolbar.h"
#include "VLHealingBrushToolbar.h"
#include "VLLiquifyToolbar.h"
#include "VLQuickSelectionToolBar.h"
#include "VLSpotHealingToolbar.h"

#include <VLApplication.h>
#include <VLBrushTipShape.h>

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent>

#include <functional>
#include <memory>

using namespace VLBrushBarsTest;

namespace {

// Checks the option bars of the retouch and quick selection tools against the one brush panel and
// dock they share. A ToolStandIn ties a bar to a list of brushes: after Activate, edits travel
// between the bar's fields, the panel's fields and the current brush, and after Leave they must
// stop. Signal spies on the bar record what its tool would hear, so the tests compare whole
// sequences of values and catch doubled as well as missing signals. Because the panel outlives a
// bar's turn, the tests leave the tool before going on to another bar.
class RetouchBarsTest : public BrushBarsTest
{
protected:
    // The bars and their popups use some of the same field names, m_pHardnessSpn for one.
    // Searching from the tip shape page makes sure that the panel's own field is meant.
    static QSpinBox* TipField(const char* name) { return Find<QSpinBox>(Panel()->GetBrushTipShape(), name); }
    // Takes the first argument of each emission in order, so one comparison checks count, values
    // and sequence. It needs a signal with at least one argument.
    static QList<int> Ints(const QSignalSpy& spy)
    {
        QList<int> values;
        for (const QList<QVariant>& call : spy)
            values << call.at(0).toInt();
        return values;
    }
    // The dock button of a bar that hides it (named as the popup button).
    static QToolButton* HiddenDockButton(QWidget* bar)
    {
        for (QToolButton* button : bar->findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")))
            if (button->isHidden())
                return button;
        return nullptr;
    }
};

// The healing brush, spot healing and liquify bars hide their dock button
// and connect it to nothing; the blur bar keeps it working under its form
// name.
TEST_F(RetouchBarsTest, DockButtonsHiddenOrKeptUnderTheirNames)
{
    // The dock starts hidden, so that a hidden button still linked to it would make it appear
    // below.
    Dock()->hide();
    std::vector<std::unique_ptr<VLBrushToolbarWidget>> hiders;
    hiders.push_back(std::make_unique<VLHealingBrushToolbar>());
    hiders.push_back(std::make_unique<VLSpotHealingToolbar>());
    hiders.push_back(std::make_unique<VLLiquifyToolbar>());
    hiders.push_back(std::make_unique<VLQuickSelectionToolBar>());
    for (const std::unique_ptr<VLBrushToolbarWidget>& bar : hiders) {
        SCOPED_TRACE(bar->windowTitle().toStdString());
        ToolStandIn tool(bar.get(), Presets(1));
        // The bar must be shown, or the later check that the button is not visible would pass for
        // any button.
        bar->show();
        tool.Activate();
        // Two buttons carry this name, the popup's and the hidden dock button, so a search by name
        // alone may return either one.
        EXPECT_EQ(bar->findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")).size(), 2);
        QToolButton* dockButton = HiddenDockButton(bar.get());
        ASSERT_NE(dockButton, nullptr);
        EXPECT_FALSE(dockButton->isVisible());
        dockButton->setChecked(true);
        EXPECT_FALSE(Dock()->isVisible()) << "the hidden button is connected to nothing";
        dockButton->setChecked(false);
        tool.Leave();
        bar->hide();
    }

    VLBlurToolbar blur;
    EXPECT_TRUE(blur.findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")).isEmpty());
    auto* dockButton = Find<QToolButton>(&blur, "m_pSelectBrushBtn");
    ASSERT_NE(Find<QToolButton>(&blur, "m_pSelectSmallBrushSettingsBtn"), nullptr);
    ToolStandIn tool(&blur, Presets(1));
    // Shown before the activation, so that the button has to pick up the dock's present state and
    // not merely follow later changes.
    Dock()->show();
    tool.Activate();
    EXPECT_TRUE(dockButton->isChecked());
    // The link works both ways: hiding the dock releases the button, and checking the button
    // brings the dock back.
    Dock()->hide();
    EXPECT_FALSE(dockButton->isChecked());
    dockButton->setChecked(true);
    EXPECT_TRUE(Dock()->isVisible());
    tool.Leave();
}

TEST_F(RetouchBarsTest, HealingBrushAnnouncesEveryBrushAndItsLayersOption)
{
    VLHealingBrushToolbar bar;
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Healing brush toolbar"));
    EXPECT_EQ(bar.GetBlendMode(), 0);
    EXPECT_EQ(bar.GetOpacity(), 100);
    EXPECT_EQ(bar.GetHardness(), 100);
    EXPECT_EQ(bar.GetSpacing(), 10);
    EXPECT_TRUE(bar.IsAllLayers());
    EXPECT_EQ(Find<QCheckBox>(&bar, "m_pCloneAllLayers")->text(), QStringLiteral(" Clone all layers"));
    EXPECT_EQ(Find<QComboBox>(&bar, "m_pBlendCombo")->toolTip(), QStringLiteral("Painting mode"));

    QSignalSpy allLayers(&bar, &VLHealingBrushToolbar::AllLayers);
    // The option starts as true, so the first call is a change and the second is not; one signal
    // for the two calls shows that equal values stay silent.
    bar.SetAllLayers(false);
    bar.SetAllLayers(false);
    ASSERT_EQ(allLayers.count(), 1);
    EXPECT_FALSE(allLayers.at(0).at(0).toBool());

    IBrush* round = MakeBrush();
    IBrush* sampled = MakeSampledBrush(2);
    ToolStandIn tool(&bar, {round, sampled});
    QSignalSpy announced(&bar, &VLHealingBrushToolbar::CurrentBrushChanged);
    // Counts the panel's own reports of a real brush over both of its signals. Connected before
    // Activate, it also includes what the panel reports during the activation, and the bar's
    // announcements must match this number exactly.
    int reports = 0;
    auto count = [&reports](IBrush* brush) { reports += brush ? 1 : 0; };
    QObject::connect(Panel(), &VLBrushSettings::CurrentBrushChanged, &bar, count);
    QObject::connect(Panel(), &VLBrushSettings::BrushParameterChanged, &bar, count);
    tool.Activate();
    Panel()->SetCurrentBrush(sampled);
    // A sampled brush takes no hardness from the bar, so the field is disabled while such a brush
    // is current and enabled again with the round one.
    EXPECT_FALSE(Find<QSpinBox>(&bar, "m_pHardnessSpn")->isEnabled());
    TipField("m_pSizeSpn")->setValue(33);
    Panel()->SetCurrentBrush(round);
    EXPECT_TRUE(Find<QSpinBox>(&bar, "m_pHardnessSpn")->isEnabled());
    // Two brush changes and one size change give at least three reports; activation may add more,
    // hence a lower bound and not a fixed number.
    ASSERT_GE(reports, 3);
    EXPECT_EQ(announced.count(), reports) << "one announcement per reported brush";
    const int before = announced.count();
    // The signals are emitted directly to put a null brush through both links, which ordinary use
    // of the panel above does not do.
    emit Panel()->CurrentBrushChanged(nullptr);
    emit Panel()->BrushParameterChanged(nullptr);
    EXPECT_EQ(announced.count(), before) << "a null brush announces nothing";
    tool.Leave();
    TipField("m_pSizeSpn")->setValue(12);
    EXPECT_EQ(announced.count(), before) << "a left bar hears no brush";
}

TEST_F(RetouchBarsTest, SpotHealingHardnessLivesOnTheBar)
{
    VLSpotHealingToolbar bar;
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Spot healing toolbar"));
    EXPECT_EQ(bar.GetSize(), 1);
    EXPECT_EQ(bar.GetHardness(), 100);
    EXPECT_EQ(bar.GetSpacing(), 10);
    // Hardness has its own field on this bar, so the popup hides its copy and keeps spacing.
    EXPECT_TRUE(Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pHardnessSpn")->isHidden());
    EXPECT_FALSE(Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pSpacingSpn")->isHidden());

    IBrush* round = MakeBrush();
    IBrush* sampled = MakeSampledBrush(4);
    ToolStandIn tool(&bar, {round, sampled});
    bar.show();
    tool.Activate();
    auto* hardness = Find<QSpinBox>(&bar, "m_pHardnessSpn");
    hardness->setFocus();
    // Selecting the old text makes the typed digits replace it; otherwise 42 would be added to the
    // 100 already there. Enter then commits the entry.
    hardness->selectAll();
    QTest::keyClicks(hardness, "42");
    QTest::keyClick(hardness, Qt::Key_Enter);
    EXPECT_EQ(hardness->value(), 42);
    // The typed value passes from the bar to the panel's field and on to the brush. The change to
    // 64 afterwards runs the other way, from panel to bar.
    EXPECT_EQ(TipField("m_pHardnessSpn")->value(), 42);
    EXPECT_DOUBLE_EQ(round->GetHardness(), 42.0) << "the typed hardness reaches the brush";
    TipField("m_pHardnessSpn")->setValue(64);
    EXPECT_EQ(bar.GetHardness(), 64) << "the panel's hardness comes back";

    Panel()->SetCurrentBrush(sampled);
    EXPECT_FALSE(hardness->isEnabled());
    Panel()->SetCurrentBrush(round);
    EXPECT_TRUE(hardness->isEnabled());
    tool.Leave();
}

TEST_F(RetouchBarsTest, BlurStrengthIsTheOpacityUnderItsOwnCaption)
{
    VLBlurToolbar bar;
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Blur brush toolbar"));
    EXPECT_EQ(bar.GetBlendMode(), 0);
    EXPECT_EQ(bar.GetOpacity(), 100);
    EXPECT_EQ(bar.GetHardness(), 100);
    EXPECT_EQ(bar.GetSpacing(), 10);
    EXPECT_EQ(Find<QLabel>(&bar, "m_pPictureLabelOpacity")->text(), QStringLiteral("Strength:"));

    ToolStandIn tool(&bar, Presets(1));
    tool.Activate();
    // Created after the activation, so the list below holds the two edits alone: 25 from the panel
    // and 60 from the bar. An echo between the linked fields would add a third entry.
    QSignalSpy strength(&bar, &VLBrushToolbarWidget::OpacityChanged);
    TipField("m_pOpacitySpn")->setValue(25);
    EXPECT_EQ(bar.GetOpacity(), 25) << "the panel's strength comes back";
    Find<QSpinBox>(&bar, "m_pOpacitySpin")->setValue(60);
    EXPECT_EQ(TipField("m_pOpacitySpn")->value(), 60);
    EXPECT_EQ(Ints(strength), (QList<int>{25, 60}));
    bar.SetBlendMode(0);
    // Going back from the first mode wraps round to index 12; it neither stays at 0 nor turns
    // negative.
    bar.PreviousBlendMode();
    EXPECT_EQ(bar.GetBlendMode(), 12);
    tool.Leave();
}

TEST_F(RetouchBarsTest, LiquifyStrengthWarpModeAndLinks)
{
    VLLiquifyToolbar bar;
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Liquify toolbar"));
    EXPECT_EQ(bar.GetWarpMode(), Liquify::ForwardWarp);
    EXPECT_EQ(bar.GetStrength(), 40);
    EXPECT_EQ(bar.GetSpacing(), 10);
    // findChild searches the whole tree below the bar, yet the popup does have a field of this
    // name, so the popup is not among the bar's children.
    EXPECT_EQ(bar.findChild<QSpinBox*>(QStringLiteral("m_pHardnessSpn")), nullptr);
    EXPECT_TRUE(Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pHardnessSpn")->isHidden());

    QSignalSpy strength(&bar, &VLLiquifyToolbar::StrengthChanged);
    // Strength is kept within 1 to 100: 0 becomes 1 and 150 becomes 100. The third call asks for
    // the 100 already stored and adds nothing to the list.
    bar.SetStrengthValue(0);
    EXPECT_EQ(bar.GetStrength(), 1);
    bar.SetStrengthValue(150);
    EXPECT_EQ(bar.GetStrength(), 100);
    bar.SetStrengthValue(100);
    EXPECT_EQ(Ints(strength), (QList<int>{1, 100})) << "an equal value emits nothing";

    auto* modes = Find<QComboBox>(&bar, "m_pWarpMode");
    EXPECT_EQ(modes->toolTip(), QStringLiteral("Warp Types"));
    ASSERT_EQ(modes->count(), 5);
    modes->setCurrentIndex(modes->findText(QStringLiteral("Swirl Left")));
    EXPECT_EQ(bar.GetWarpMode(), Liquify::SwirlLeft);
    // Pins the number behind the name, because SetWarpMode takes plain integers and reordering the
    // enum would change what they select.
    EXPECT_EQ(int(bar.GetWarpMode()), 4);

    ToolStandIn tool(&bar, Presets(2));
    // If Leave failed to undo what Activate connects, these rounds would pile up links and the
    // single size change further down would be reported many times.
    for (int round = 0; round < 10; ++round) {
        tool.Activate();
        tool.Leave();
    }
    QSignalSpy size(&bar, &VLBrushToolbarWidget::SizeChanged);
    // The panel changes while no tool is active. The bar must not hear it now but has to show 77
    // on its next activation, which is why the spy sees that value once.
    TipField("m_pSizeSpn")->setValue(77);
    EXPECT_TRUE(size.isEmpty()) << "a left bar hears no size";
    tool.Activate();
    EXPECT_EQ(Ints(size), QList<int>{77}) << "the activation shows the brush's size";
    size.clear();
    TipField("m_pSizeSpn")->setValue(78);
    EXPECT_EQ(Ints(size), QList<int>{78}) << "ten activations left one link";
    // The bar has no hardness field to follow this, so the change merely has to pass without
    // trouble while the tool is active.
    TipField("m_pHardnessSpn")->setValue(20);
    tool.Leave();
}

// The bar is a member, so each test gets a new one with its defaults. It is built before SetUp and
// destroyed after TearDown.
class QuickSelectionBarTest : public RetouchBarsTest
{
protected:
    using Bar = VLQuickSelectionToolBar;
    QToolButton* Add() { return Find<QToolButton>(&bar, "m_pAdd"); }
    QToolButton* Subtract() { return Find<QToolButton>(&bar, "m_pSubtract"); }

    VLQuickSelectionToolBar bar;
};

TEST_F(QuickSelectionBarTest, NewBarShowsItsDefaults)
{
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Quick selection toolbar"));
    EXPECT_EQ(bar.GetState(), Bar::AddMode);
    EXPECT_EQ(bar.GetTolerance(), 15);
    EXPECT_TRUE(bar.GetSoftEdges());
    EXPECT_EQ(bar.GetSize(), 10);
    EXPECT_TRUE(Add()->isChecked());
    // Auto-exclusive buttons uncheck one another, which is why the tests can expect Add to go out
    // as soon as Subtract is checked.
    EXPECT_TRUE(Add()->autoExclusive());
    EXPECT_EQ(Subtract()->toolTip(), QStringLiteral("Subtract from Selection"));
    auto* refine = Find<QToolButton>(&bar, "m_pRefineSelection");
    // Without a registered action the button has nothing to trigger, so it starts disabled under
    // its own caption.
    EXPECT_FALSE(refine->isEnabled());
    EXPECT_EQ(refine->text(), QStringLiteral("Refine selection"));
    EXPECT_TRUE(Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pHardnessSpn")->isHidden());
    EXPECT_TRUE(Find<QSpinBox>(bar.GetSmallBrushSettings(), "m_pSpacingSpn")->isHidden());
    QSignalSpy tolerance(&bar, &Bar::ToleranceChanged);
    bar.SetTolerance(30);
    bar.SetTolerance(30);
    EXPECT_EQ(Ints(tolerance), QList<int>{30});
}

// Alt held draws Subtract over the stored mode; the mode the user clicks
// meanwhile is stored silently and shows once Alt is released.
TEST_F(QuickSelectionBarTest, AltShowsSubtractOverTheStoredMode)
{
    bar.show();
    QSignalSpy states(&bar, &Bar::StateChanged);
    // The stored mode stays Add while the state in effect becomes Subtract, reported as 1.
    // Releasing Alt brings 0 without anyone having clicked.
    bar.SetModifiers(Bar::AltKey);
    EXPECT_TRUE(Subtract()->isChecked());
    EXPECT_FALSE(Add()->isChecked());
    EXPECT_EQ(bar.GetState(), Bar::SubtractMode);
    EXPECT_EQ(Ints(states), QList<int>{1});
    bar.SetModifiers(Bar::AltKey);
    EXPECT_EQ(states.count(), 1) << "the stored modifiers again do nothing";

    bar.SetModifiers(Bar::NoKey);
    EXPECT_TRUE(Add()->isChecked());
    EXPECT_EQ(bar.GetState(), Bar::AddMode);
    EXPECT_EQ(Ints(states), (QList<int>{1, 0}));

    // Subtract chosen by a click, then Alt over it: nothing to report.
    QTest::mouseClick(Subtract(), Qt::LeftButton);
    EXPECT_EQ(Ints(states), (QList<int>{1, 0, 1}));
    // Stored and effective mode are both Subtract by now, so holding Alt changes nothing a tool
    // could notice.
    bar.SetModifiers(Bar::AltKey);
    EXPECT_EQ(states.count(), 3);
    // Here the button and GetState() differ on purpose: Add is checked as the stored mode, while
    // Alt keeps Subtract in effect. The tool hears of Add when Alt is released, as the final 0.
    QTest::mouseClick(Add(), Qt::LeftButton);
    EXPECT_TRUE(Add()->isChecked());
    EXPECT_EQ(bar.GetState(), Bar::SubtractMode) << "Alt still held";
    EXPECT_EQ(states.count(), 3) << "the click stored Add silently";
    bar.SetModifiers(Bar::NoKey);
    EXPECT_TRUE(Add()->isChecked());
    EXPECT_EQ(bar.GetState(), Bar::AddMode);
    EXPECT_EQ(Ints(states), (QList<int>{1, 0, 1, 0}));
}

TEST_F(QuickSelectionBarTest, SetStateReportsTheEffectiveStateAsOrdered)
{
    QSignalSpy states(&bar, &Bar::StateChanged);
    bar.SetState(0);
    // Neither 2 nor 7 is a state. They are ignored, not clamped to the nearest one, and the
    // buttons stay as they were.
    bar.SetState(2);
    bar.SetState(7);
    EXPECT_TRUE(states.isEmpty()) << "the stored state or no state does nothing";
    EXPECT_EQ(bar.GetState(), Bar::AddMode);

    // The button's handler reports, then SetState reports again.
    bar.SetState(1);
    EXPECT_TRUE(Subtract()->isChecked());
    // The two equal reports are expected, so a tool listening to this signal must cope with
    // hearing the same state twice. A further call with the stored state is silent.
    EXPECT_EQ(Ints(states), (QList<int>{1, 1}));
    bar.SetState(1);
    EXPECT_EQ(states.count(), 2);

    // With Alt held the handler is silent and the report is the effective
    // Subtract, whatever was asked.
    bar.SetModifiers(Bar::AltKey);
    // Cleared so that the list starts with the call under Alt. It stores Add but reports 1, and
    // releasing Alt then reports the 0 that was asked for.
    states.clear();
    bar.SetState(0);
    EXPECT_TRUE(Add()->isChecked());
    EXPECT_EQ(bar.GetState(), Bar::SubtractMode);
    EXPECT_EQ(Ints(states), QList<int>{1});
    bar.SetModifiers(Bar::NoKey);
    EXPECT_EQ(Ints(states), (QList<int>{1, 0}));
}

TEST_F(QuickSelectionBarTest, RefineButtonFollowsTheRegisteredAction)
{
    VLApplication* application = VLApplication::GetInstance();
    ASSERT_NE(application, nullptr);
    auto* refine = Find<QToolButton>(&bar, "m_pRefineSelection");
    QAction action(QIcon(QStringLiteral("theme:quick_selection.png")), QStringLiteral("Refine Edge"));
    QSignalSpy triggered(&action, &QAction::triggered);
    application->RegisterRefineSelectionAction(&action);
    EXPECT_EQ(refine->defaultAction(), &action);
    EXPECT_TRUE(refine->isEnabled());
    EXPECT_EQ(refine->text(), QStringLiteral("Refine Edge"));
    EXPECT_EQ(refine->icon().cacheKey(), action.icon().cacheKey());
    // Registering the same action twice must not add it to the button again; the size of 1 below
    // would turn into 2.
    application->RegisterRefineSelectionAction(&action);
    EXPECT_EQ(refine->defaultAction(), &action) << "the same action again changes nothing";
    EXPECT_EQ(refine->actions().size(), 1);
    // Later changes of the action reach the button as well, so its state is not just copied at
    // registration.
    action.setEnabled(false);
    EXPECT_FALSE(refine->isEnabled());
    action.setEnabled(true);
    refine->show();
    QTest::mouseClick(refine, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    // The action is a local object, so it is withdrawn before it goes out of scope. The button
    // returns to its disabled state and its first caption.
    application->RegisterRefineSelectionAction(nullptr);
    EXPECT_FALSE(refine->isEnabled());
    EXPECT_EQ(refine->text(), QStringLiteral("Refine selection"));
}

// The tool's commit task reads the box on the pool while the GUI thread
// waits for it (run under the thread sanitizer, it reports nothing).
TEST_F(QuickSelectionBarTest, SoftEdgesReadByAPoolTaskWhileTheGuiWaits)
{
    // Both values are tried, since a read that returned the default regardless would pass for
    // true. The box is set before the task is started, and result() holds this thread until the
    // value is there, so write and read do not overlap.
    for (bool on : {false, true}) {
        bar.SetSoftEdges(on);
        QFuture<bool> read = QtConcurrent::run(QThreadPool::globalInstance(), [this] { return bar.GetSoftEdges(); });
        EXPECT_EQ(read.result(), on);
    }
}

TEST_F(QuickSelectionBarTest, LeavingShowsThePanelControlsAgain)
{
    ToolStandIn tool(&bar, Presets(2));
    QWidget* tip = Panel()->GetBrushTipShape();
    for (int round = 0; round < 3; ++round) {
        tool.Activate();
        // This bar offers none of these three settings, so the panel hides them during its turn.
        // Other tools share the panel, hence Leave has to bring them back, in repeated rounds too.
        for (const char* name : {"m_pOpacitySpn", "m_pHardnessSpn", "m_pSpacingSpn"})
            EXPECT_TRUE(Find<QSpinBox>(tip, name)->isHidden()) << name;
        tool.Leave();
        for (const char* name : {"m_pOpacitySpn", "m_pHardnessSpn", "m_pSpacingSpn"})
            EXPECT_FALSE(Find<QSpinBox>(tip, name)->isHidden()) << name;
    }
    // The bar already took over the brush's size in the rounds above, so this activation repeats
    // it silently and 31 is the single value recorded.
    QSignalSpy size(&bar, &VLBrushToolbarWidget::SizeChanged);
    tool.Activate();
    TipField("m_pSizeSpn")->setValue(31);
    EXPECT_EQ(bar.GetSize(), 31);
    EXPECT_EQ(Ints(size), QList<int>{31});
    tool.Leave();
}

// Each bar keeps its current preset under its own key; stored values that
// are not numbers or lie outside load as the default or clamped.
TEST_F(RetouchBarsTest, StoredValuesLoadCheckedForEachBar)
{
    struct StoredCase
    {
        const char* key;
        // A factory and not a finished bar, because the stored value is read when a bar is
        // constructed and the checks need several new ones per key.
        std::function<VLBrushToolbarWidget*()> make;
    };
    const StoredCase cases[] = {
        {"CurrentBrush/HealingBrushToolbar", [] { return new VLHealingBrushToolbar; }},
        {"CurrentBrush/SpotHealingToolbar", [] { return new VLSpotHealingToolbar; }},
        {"CurrentBrush/BlurToolbar", [] { return new VLBlurToolbar; }},
        {"CurrentBrush/LiquifyToolbar", [] { return new VLLiquifyToolbar; }},
        {"CurrentBrush/QuickSelectionToolBar", [] { return new VLQuickSelectionToolBar; }},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.key);
        {
            // The block destroys the bar before the file is read, so the index must have been
            // stored by the end of its life. Keys differ per bar, so the default of 0 is found in
            // every case.
            std::unique_ptr<VLBrushToolbarWidget> bar(c.make());
            EXPECT_EQ(bar->GetCurrentBrushIndex(), 0);
            bar->SetCurrentBrushIndex(4);
        }
        EXPECT_EQ(QSettings(UserIni(), QSettings::IniFormat).value(c.key).toInt(), 4);
        EXPECT_EQ(std::unique_ptr<VLBrushToolbarWidget>(c.make())->GetCurrentBrushIndex(), 4);
        for (const QVariant& bad : {QVariant(QStringLiteral("many")), QVariant(-3)}) {
            // The temporary QSettings writes its change to the file when it is destroyed at the
            // end of this statement, in time for the bar built on the next one. "many" is no
            // number and -3 lies below the range; both load as 0.
            QSettings(UserIni(), QSettings::IniFormat).setValue(c.key, bad);
            EXPECT_EQ(std::unique_ptr<VLBrushToolbarWidget>(c.make())->GetCurrentBrushIndex(), 0) << bad.toString().toStdString();
        }
    }

    // The tools' own values come in through the setters.
    VLLiquifyToolbar liquify;
    liquify.SetWarpMode(3);
    // There are five warp modes, so 9 names none of them, and the bar ends up on ForwardWarp.
    liquify.SetWarpMode(9);
    EXPECT_EQ(liquify.GetWarpMode(), Liquify::ForwardWarp);
    VLQuickSelectionToolBar quick;
    // Numbers and modes are treated differently: a tolerance of -5 is clamped to 0, while the
    // unknown state 7 is dropped without a signal.
    quick.SetTolerance(-5);
    EXPECT_EQ(quick.GetTolerance(), 0);
    QSignalSpy states(&quick, &VLQuickSelectionToolBar::StateChanged);
    quick.SetState(7);
    EXPECT_EQ(quick.GetState(), VLQuickSelectionToolBar::AddMode);
    EXPECT_TRUE(states.isEmpty());
}

} // namespace
