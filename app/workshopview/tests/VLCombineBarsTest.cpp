/*
 * Checks the option bars of two selection tools, mostly through one typed suite run against both.
 * The bars keep a chosen mode and may lay a modifier overlay over it; the tests compare the
 * checked button, the effective mode, the chosen mode and the emitted signals after each step.
 * Separate tests cover the fields and switches that belong to one bar alone. Many expectations
 * depend on the state left by the preceding calls, so the order of steps matters.
 */
#include "VLMagicWandToolbar.h"
#include "VLSelectionToolbar.h"

#include <VLApplication.h>
#include <VLSpinBoxWithSlider.h>

#include <QAction>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One table of cases run against both bars that combine selections.
template <typename Bar>
class CombineBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clicks are sent to the buttons, so the bar must be on screen first. A failed assertion
        // here keeps the test body from running.
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    // The bar's type depends on the template parameter, which is why findChild needs the template
    // keyword. An unknown name gives null, and the callers here use the result unchecked.
    QToolButton* Button(const char* name) { return bar.template findChild<QToolButton*>(QLatin1String(name)); }
    // The mode the buttons show: 1 to 4, 0 for none checked.
    int Shown()
    {
        const char* names[4] = {"m_pReplace", "m_pUnite", "m_pSubtract", "m_pIntersect"};
        int shown = 0;
        for (int i = 0; i < 4; ++i) {
            if (Button(names[i])->isChecked()) {
                // A second checked button fails the test without ending the loop, so the last one
                // found is returned.
                EXPECT_EQ(shown, 0) << "two buttons checked";
                shown = i + 1;
            }
        }
        return shown;
    }
    // Collects the first argument of each recorded emission in order, so a test can compare values
    // and count in one step.
    static QList<int> States(QSignalSpy& spy)
    {
        QList<int> states;
        for (const QList<QVariant>& arguments : spy)
            states << arguments.at(0).toInt();
        return states;
    }
    // GoogleTest builds a new fixture for each test, so every test starts with a fresh bar in mode
    // 1.
    Bar bar;
};

using CombineBars = ::testing::Types<VLSelectionToolbar, VLMagicWandToolbar>;
// The alias is needed because the comma in the type list would otherwise split the macro's
// arguments.
TYPED_TEST_SUITE(CombineBarTest, CombineBars);

// Each flag value against the shown button, the effective mode and what is
// emitted; the chosen mode (replace) stays throughout.
TYPED_TEST(CombineBarTest, ModifierOverlayShowsAndReportsTheImpliedMode)
{
    using Flags = QFlags<typename TypeParam::KeyModifier>;
    EXPECT_EQ(this->bar.GetState(), 1);
    EXPECT_EQ(this->Shown(), 1);
    struct Case
    {
        int flags;
        int shown;
        QList<int> emitted;
    };
    // The cases share one bar, so each emission depends on the case before. Flags 5 after 3 move
    // the effective mode from 4 to 1 and emit 1; flags 0 then leave it at 1 and emit nothing.
    const Case cases[] = {{1, 2, {2}}, {2, 3, {3}}, {3, 4, {4}}, {5, 1, {1}}, {0, 1, {}}, {7, 1, {}}, {1, 2, {2}}, {0, 1, {1}}};
    for (const Case& c : cases) {
        // A new spy per case records only what this one change of flags emits.
        QSignalSpy spy(&this->bar, &TypeParam::StateChanged);
        this->bar.SetModifiers(Flags(QFlag(c.flags)));
        EXPECT_EQ(this->Shown(), c.shown) << "flags " << c.flags;
        EXPECT_EQ(int(this->bar.GetState()), c.shown) << "flags " << c.flags;
        EXPECT_EQ(this->States(spy), c.emitted) << "flags " << c.flags;
        EXPECT_EQ(int(this->bar.GetClearState()), 1);
    }
}

// A click while Shift is held changes the chosen mode silently; it shows
// when the keys are released.
TYPED_TEST(CombineBarTest, ClickUnderOverlayChangesTheChosenModeSilently)
{
    using Flags = QFlags<typename TypeParam::KeyModifier>;
    this->bar.SetModifiers(Flags(QFlag(1)));
    // Created after the overlay is set, so the change to mode 2 is not recorded.
    QSignalSpy spy(&this->bar, &TypeParam::StateChanged);
    QTest::mouseClick(this->Button("m_pSubtract"), Qt::LeftButton);
    EXPECT_TRUE(spy.isEmpty());
    // The two getters part here: the chosen mode is already 3 while the overlay keeps the
    // effective mode at 2. Releasing the keys moves the effective mode from 2 to 3, which is the
    // single emission expected below.
    EXPECT_EQ(int(this->bar.GetClearState()), 3);
    EXPECT_EQ(int(this->bar.GetState()), 2);
    this->bar.SetModifiers(Flags(QFlag(0)));
    EXPECT_EQ(this->Shown(), 3);
    EXPECT_EQ(this->States(spy), QList<int>{3});
    // Without an overlay a click reports the new mode once.
    spy.clear();
    QTest::mouseClick(this->Button("m_pIntersect"), Qt::LeftButton);
    EXPECT_EQ(this->States(spy), QList<int>{4});
}

// Modes run from 0, none checked, to 4. Setting the current mode again or a value outside that
// range, such as 5 or -1, changes and emits nothing.
TYPED_TEST(CombineBarTest, SetStateRules)
{
    using Flags = QFlags<typename TypeParam::KeyModifier>;
    QSignalSpy spy(&this->bar, &TypeParam::StateChanged);
    this->bar.SetState(1);
    EXPECT_TRUE(spy.isEmpty());
    this->bar.SetState(5);
    this->bar.SetState(-1);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(this->Shown(), 1);
    this->bar.SetState(4);
    EXPECT_EQ(this->Shown(), 4);
    this->bar.SetState(0);
    EXPECT_EQ(this->Shown(), 0);
    EXPECT_EQ(int(this->bar.GetState()), 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(this->States(spy), (QList<int>{4, 0}));
    // Under an overlay: clearing reports the effective mode (the overlay's),
    // choosing a mode is silent; the overlay stays shown throughout.
    spy.clear();
    this->bar.SetState(2);
    // Mode 2 is chosen and flags 2 imply mode 3, so the clearing below reports 3 rather than 0,
    // although the shown button does not change.
    this->bar.SetModifiers(Flags(QFlag(2)));
    spy.clear();
    this->bar.SetState(0);
    EXPECT_EQ(this->States(spy), QList<int>{3});
    EXPECT_EQ(this->Shown(), 3);
    spy.clear();
    this->bar.SetState(4);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(this->Shown(), 3);
    EXPECT_EQ(int(this->bar.GetClearState()), 4);
    this->bar.SetModifiers(Flags(QFlag(0)));
    EXPECT_EQ(this->Shown(), 4);
    EXPECT_EQ(this->States(spy), QList<int>{4});
}

// The refine button waits disabled for the application's action and takes
// it when it is registered.
TYPED_TEST(CombineBarTest, RefineButtonTakesTheRegisteredAction)
{
    VLApplication* application = VLApplication::GetInstance();
    ASSERT_TRUE(application);
    QToolButton* refine = this->Button("m_pRefineSelection");
    ASSERT_TRUE(refine);
    // This also relies on the run for the other bar type having withdrawn its action at the end.
    EXPECT_FALSE(refine->isEnabled());
    EXPECT_EQ(refine->text(), QStringLiteral("Refine selection"));
    QAction action(QStringLiteral("Refine Edge"));
    QSignalSpy triggered(&action, &QAction::triggered);
    // The fixture's bar already exists, so the registration has to reach it: the button is enabled
    // and takes the action's text.
    application->RegisterRefineSelectionAction(&action);
    EXPECT_TRUE(refine->isEnabled());
    EXPECT_EQ(refine->text(), QStringLiteral("Refine Edge"));
    QTest::mouseClick(refine, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    {
        // A bar made after the registration takes the action at once.
        TypeParam later;
        EXPECT_EQ(later.template findChild<QToolButton*>(QStringLiteral("m_pRefineSelection"))->defaultAction(), &action);
    }
    // The action is local to this test while the application object is shared, so the registration
    // must be withdrawn before the action is destroyed. The button then returns to its disabled
    // state and own text.
    application->RegisterRefineSelectionAction(nullptr);
    EXPECT_FALSE(refine->isEnabled());
    EXPECT_EQ(refine->text(), QStringLiteral("Refine selection"));
}

// One clamping case: the field to set, the value asked for and the value that must be read back.
struct FieldBound
{
    const char* field;
    int asked;
    int kept;
};

TEST(SelectionToolbarTest, FieldsClampAndRelayEveryChange)
{
    VLSelectionToolbar bar;
    QSignalSpy radius(&bar, &VLSelectionToolbar::RadiusChanged);
    QSignalSpy feather(&bar, &VLSelectionToolbar::FeatherChanged);
    QSignalSpy autoscroll(&bar, &VLSelectionToolbar::AutoscrollChanged);
    const FieldBound cases[] = {{"radius", 150, 99}, {"radius", -4, 0}, {"feather", 5000, 1000}, {"feather", 250, 250}};
    for (const FieldBound& c : cases) {
        if (QLatin1String(c.field) == QLatin1String("radius")) {
            bar.SetRadius(c.asked);
            EXPECT_EQ(bar.GetRadius(), c.kept);
        } else {
            bar.SetFeather(c.asked);
            EXPECT_EQ(bar.GetFeather(), c.kept);
        }
    }
    // Each field changed twice: radius to 99 and then 0, feather to 1000 and then 250. The signals
    // follow the clamped value, so setting 250 again below adds none.
    EXPECT_EQ(radius.count(), 2);
    EXPECT_EQ(feather.count(), 2);
    bar.SetFeather(250);
    EXPECT_EQ(feather.count(), 2);
    bar.SetAutoscroll(true);
    bar.SetAutoscroll(true);
    EXPECT_EQ(autoscroll.count(), 1);
    EXPECT_TRUE(bar.IsAutoscroll());

    // A child of a hidden window never counts as visible, so the bar must be shown before
    // visibility is checked.
    bar.show();
    bar.HideFeather(true);
    for (const char* name : {"m_pFeather", "m_pFeatherLabel", "m_pFeatherSplitter"})
        EXPECT_FALSE(bar.findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(bar.findChild<QWidget*>(QStringLiteral("m_pRadius"))->isVisible());
    bar.HideFeather(false);
    EXPECT_TRUE(bar.findChild<QWidget*>(QStringLiteral("m_pFeather"))->isVisible());
}

TEST(MagicWandToolbarTest, SwitchesRelayAndSoftEdgesStaysQuiet)
{
    VLMagicWandToolbar bar;
    EXPECT_TRUE(bar.IsSampleAllLayers());
    EXPECT_TRUE(bar.IsContiguous());
    EXPECT_TRUE(bar.GetSoftEdges());
    QSignalSpy tolerance(&bar, &VLMagicWandToolbar::ToleranceChanged);
    QSignalSpy allLayers(&bar, &VLMagicWandToolbar::AllLayersChanged);
    QSignalSpy contiguous(&bar, &VLMagicWandToolbar::ContiguousChanged);
    QSignalSpy state(&bar, &VLMagicWandToolbar::StateChanged);
    // Tolerance is held between 0 and 255: 300 becomes 255 and -1 becomes 0, with one signal for
    // each change.
    bar.SetTolerance(300);
    EXPECT_EQ(bar.GetTolerance(), 255);
    bar.SetTolerance(-1);
    EXPECT_EQ(bar.GetTolerance(), 0);
    EXPECT_EQ(tolerance.count(), 2);
    bar.SetContiguous(true);
    EXPECT_EQ(contiguous.count(), 0);
    bar.SetContiguous(false);
    bar.SetSampleAllLayers(false);
    EXPECT_EQ(contiguous.count(), 1);
    EXPECT_EQ(allLayers.count(), 1);
    // Spy counts can only grow, so an unchanged sum proves that none of the four signals fired
    // when soft edges was switched.
    const int before = tolerance.count() + allLayers.count() + contiguous.count() + state.count();
    bar.SetSoftEdges(false);
    EXPECT_FALSE(bar.GetSoftEdges());
    EXPECT_EQ(tolerance.count() + allLayers.count() + contiguous.count() + state.count(), before);
}

} // namespace
