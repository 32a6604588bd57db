// The dynamics pages of the brush settings (shape dynamics, scattering,
// airbrush, colour dynamics, transfer) on real brushes: reading announces
// only the part's switch, edits go straight into the part, the minimum
// rules, and a page handed no brush forgetting the one it had.

#include "BrushPagesTestSupport.h"
#include "VLAirbrush.h"
#include "VLBrushTipShape.h"
#include "VLColorDynamics.h"
#include "VLScattering.h"
#include "VLShapeDynamics.h"
#include "VLTransfer.h"

#include "BrushDynamicControl.h"
#include "IBrushAirbrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTransfer.h"

#include <KTCommonComboBox.h>
#include <VLSlider.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Checks five brush settings pages against real and probe brushes, and the tip shape page beside
// them. A table pairs a factory for each dynamics page with a query for the matching part's
// switch, so three tests can run one scenario over the whole table while the others go into a
// single page. A test hands a brush to the page, drives child widgets looked up by object name or
// calls the page's setters, then compares the brush with the signals counted. Spies are created
// where the counting must begin, so their place among the calls matters. Brushes on the stack must
// be detached before the test ends, because they are destroyed before the page declared above
// them.
struct PageKind
{
    const char* name;
    // Returns a new page that the caller owns; the tests put it into a unique_ptr.
    std::function<VLBrushPage*()> make;
    // Dereferences the result of the cast unchecked, so it may only be given a brush that
    // implements the part. The test with a bare brush therefore asks the engine brush behind it.
    std::function<bool(IBrush*)> partEnabled;
};

// A page added here is picked up by the three tests that loop over the table.
const PageKind kPageKinds[] = {
    {"shape dynamics", [] { return new VLShapeDynamics; },
     [](IBrush* b) { return dynamic_cast<IBrushShapeDynamics*>(b)->IsEnabled(); }},
    {"scattering", [] { return new VLScattering; }, [](IBrush* b) { return dynamic_cast<IBrushScatter*>(b)->IsEnabled(); }},
    {"airbrush", [] { return new VLAirbrush; }, [](IBrush* b) { return dynamic_cast<IBrushAirbrush*>(b)->IsEnabled(); }},
    {"colour dynamics", [] { return new VLColorDynamics; },
     [](IBrush* b) { return dynamic_cast<IBrushColorDynamics*>(b)->IsEnabled(); }},
    {"transfer", [] { return new VLTransfer; }, [](IBrush* b) { return dynamic_cast<IBrushTransfer*>(b)->IsEnabled(); }},
};

class VLBrushDynamicsPagesTest : public BrushPagesTest
{
protected:
    // Hands out a page already on screen, which the checks of isVisible and the simulated keys and
    // clicks rely on.
    template <class Page> std::unique_ptr<Page> Shown()
    {
        auto page = std::make_unique<Page>();
        page->show();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot
        // stand in a function that returns the page.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page;
    }
};

TEST_F(VLBrushDynamicsPagesTest, ReadingAnnouncesOnlyTheSwitchAndSetEnabledWritesIt)
{
    for (const PageKind& kind : kPageKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<VLBrushPage> page(kind.make());
        IBrush* brush = MakeBrush();
        QSignalSpy changed(page.get(), &VLBrushPage::BrushParameterChanged);
        QSignalSpy enabled(page.get(), &VLBrushPage::EnabledDynamics);
        page->SetCurrentBrush(brush);
        page->SetCurrentBrush(brush); // the current brush again: not read again
        // ASSERT, since the next line reads the first recorded signal. Two calls with the same
        // brush give one announcement.
        ASSERT_EQ(enabled.count(), 1);
        EXPECT_FALSE(enabled.at(0).at(0).toBool());
        // An explicit read is carried out even for the current brush, so the count goes from 1 to
        // 2, still without a parameter change.
        page->ReadBrushData(brush);
        EXPECT_EQ(enabled.count(), 2);
        EXPECT_EQ(changed.count(), 0);

        page->SetEnabled(true);
        EXPECT_TRUE(kind.partEnabled(brush));
        ASSERT_EQ(changed.count(), 1);
        // The signal carries the brush that was edited, so a listener need not ask the page for
        // it.
        EXPECT_EQ(changed.at(0).at(0).value<IBrush*>(), brush);
        page->ReadBrushData(brush);
        EXPECT_TRUE(enabled.last().at(0).toBool());
    }
}

// The size minimum is open while the jitter is above 0 or a control is chosen, and the part
// applies it under the same condition.
TEST_F(VLBrushDynamicsPagesTest, ShapeDynamicsMinimumFollowsJitterOrControl)
{
    auto page = Shown<VLShapeDynamics>();
    VLProbeBrush probe;
    // The page shows this value with the fraction dropped, not rounded: 37.9 appears as 37, and
    // later 38.2 as 38.
    probe.minimumSize = 37.9;
    page->SetCurrentBrush(&probe);
    QSpinBox* jitter = Child(page.get(), "m_pSizeJitterSpn");
    QSpinBox* minimum = Child(page.get(), "m_pMinSizeSpn");
    auto* control = Child<KTCommonComboBox>(page.get(), "m_pControlSize");
    // The qualified call bypasses virtual dispatch and asks the part itself, not an override in
    // the probe. A result of 0 means the minimum is not applied.
    auto minimumTakesPart = [&] { return probe.VLBrushShapePart::GetMinimumSize(true) > 0; };
    // A minimum above 0 in the part, so that a 0 from the lambda comes from the rule and not from
    // an empty setting.
    probe.VLBrushShapePart::SetMinimumSize(20);

    EXPECT_FALSE(minimum->isEnabled());
    EXPECT_FALSE(Child<VLSlider>(page.get(), "m_pMinSizeSldr")->isEnabled());
    EXPECT_EQ(minimum->value(), 37);
    // Changed behind the page's back. The 38 seen after the key press shows that opening the row
    // fetches the minimum from the brush again.
    probe.minimumSize = 38.2;
    QSignalSpy changed(page.get(), &VLBrushPage::BrushParameterChanged);
    jitter->setFocus();
    QTest::keyClick(jitter, Qt::Key_Up);
    EXPECT_EQ(probe.GetSizeJitter(), 1);
    EXPECT_TRUE(minimum->isEnabled());
    EXPECT_EQ(minimum->value(), 38);
    EXPECT_TRUE(minimumTakesPart());
    // The refreshed minimum went back to the brush before the jitter's own
    // announcement.
    EXPECT_EQ(changed.count(), 2);
    // Takes the jitter from 1 back to 0, which closes the row again.
    QTest::keyClick(jitter, Qt::Key_Down);
    EXPECT_FALSE(minimum->isEnabled());
    EXPECT_FALSE(minimumTakesPart());

    struct Choice
    {
        int control;
        bool enabled;
    };
    // The jitter is 0 here, so the control alone decides. The order 2, 0, 1 makes each step flip
    // the row: open, closed, open.
    for (const Choice& c : {Choice{2, true}, Choice{0, false}, Choice{1, true}}) {
        control->setCurrentIndex(c.control);
        EXPECT_EQ(probe.GetSizeControl(), c.control);
        EXPECT_EQ(minimum->isEnabled(), c.enabled) << c.control;
        EXPECT_EQ(minimumTakesPart(), c.enabled) << c.control;
    }

    // The same rule for roundness; the angle has no minimum.
    QSpinBox* roundnessJitter = Child(page.get(), "m_pRoundnessJitterSpn");
    EXPECT_FALSE(Child(page.get(), "m_pMinRoundnessSpn")->isEnabled());
    roundnessJitter->setValue(30);
    EXPECT_TRUE(Child(page.get(), "m_pMinRoundnessSpn")->isEnabled());
    EXPECT_EQ(probe.GetRoundnessJitter(), 30);
    Child<VLSlider>(page.get(), "m_pAngleJitterSldr")->setValue(12);
    EXPECT_EQ(probe.GetAngleJitter(), 12);
    // The probe is destroyed before the page, so the page has to let go of it first.
    page->SetCurrentBrush(nullptr);
}

// Unlike the size minimum, a jitter does not open this one: opacity jitter is 80 and the row stays
// closed until a control is chosen.
TEST_F(VLBrushDynamicsPagesTest, TransferMinimumFollowsTheControlOnly)
{
    auto page = Shown<VLTransfer>();
    VLProbeBrush probe;
    probe.minimumFlow = 42.7;
    probe.SetOpacityJitter(80);
    probe.VLBrushTransferPart::SetMinimumOpacity(25);
    page->SetCurrentBrush(&probe);
    EXPECT_EQ(Child(page.get(), "m_pOpacityJitterSpn")->value(), 80);
    EXPECT_FALSE(Child(page.get(), "m_pMinOpacitySpn")->isEnabled());

    QSpinBox* minimumFlow = Child(page.get(), "m_pMinFlowSpn");
    auto* flowControl = Child<KTCommonComboBox>(page.get(), "m_pControlFlow");
    flowControl->setCurrentIndex(BrushDynamicControl::PenPressure);
    EXPECT_TRUE(minimumFlow->isEnabled());
    EXPECT_EQ(minimumFlow->value(), 42);
    EXPECT_EQ(probe.GetFlowControl(), 1);
    EXPECT_GT(probe.VLBrushTransferPart::GetMinimumFlow(true), 0);
    flowControl->setCurrentIndex(BrushDynamicControl::Off);
    EXPECT_FALSE(minimumFlow->isEnabled());
    // Closing the row leaves its number standing at 42, while the part reports a minimum of 0 on
    // the next line.
    EXPECT_EQ(minimumFlow->value(), 42);
    EXPECT_EQ(probe.VLBrushTransferPart::GetMinimumFlow(true), 0);

    // Read with the opacity driven by tilt: the row shows the brush's value.
    probe.SetOpacityControl(BrushDynamicControl::PenTilt);
    // The control was set on the brush directly, so the page learns of it only by reading again.
    page->ReadBrushData(&probe);
    EXPECT_TRUE(Child(page.get(), "m_pMinOpacitySpn")->isEnabled());
    // The 25 stored before the page got the brush is still there: the first read, with the row
    // closed, did not overwrite it.
    EXPECT_EQ(Child(page.get(), "m_pMinOpacitySpn")->value(), 25);
    page->SetCurrentBrush(nullptr);
}

TEST_F(VLBrushDynamicsPagesTest, TransferHidesTheFlowBlock)
{
    auto page = Shown<VLTransfer>();
    IBrush* brush = MakeBrush();
    page->SetCurrentBrush(brush);
    page->SetFlowVisibility(false);
    int hidden = 0, hiddenLines = 0;
    // Direct children only, so that the inner widgets of compound controls, such as a spin box's
    // line edit, do not add to the count.
    for (QWidget* widget : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        hidden += widget->isVisible() ? 0 : 1;
        // QLabel derives from QFrame, so labels are excluded to leave just the separator lines.
        hiddenLines += !widget->isVisible() && qobject_cast<QFrame*>(widget) && !qobject_cast<QLabel*>(widget);
    }
    // The nine include the one separator line counted below; a widget added to or taken from the
    // flow block changes this number.
    EXPECT_EQ(hidden, 9);
    EXPECT_EQ(hiddenLines, 1);
    for (const char* name : {"m_pFlowJitterSpn", "m_pMinFlowSpn"})
        EXPECT_FALSE(Child(page.get(), name)->isVisible()) << name;
    EXPECT_TRUE(Child(page.get(), "m_pMinOpacitySpn")->isVisible());
    QSignalSpy changed(page.get(), &VLBrushPage::BrushParameterChanged);
    page->SetFlowVisibility(true);
    EXPECT_TRUE(Child<KTCommonComboBox>(page.get(), "m_pControlFlow")->isVisible());
    Child(page.get(), "m_pFlowJitterSpn")->setValue(33);
    EXPECT_EQ(dynamic_cast<IBrushTransfer*>(brush)->GetFlowJitter(false), 33);
    // The spy was there before the block was shown again, so the single count belongs to the
    // jitter edit and showing the block announces nothing.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(VLBrushDynamicsPagesTest, ScatteringAndAirbrushShowClampedValues)
{
    auto scattering = Shown<VLScattering>();
    IBrush* brush = MakeBrush();
    auto* scatter = dynamic_cast<IBrushScatter*>(brush);
    scatter->SetScatter(250);
    scatter->SetScatterControl(BrushDynamicControl::PenPressure);
    QSignalSpy scatterChanged(scattering.get(), &VLBrushPage::BrushParameterChanged);
    scattering->SetCurrentBrush(brush);
    EXPECT_EQ(Child(scattering.get(), "m_pScatterSpn")->value(), 250);
    EXPECT_EQ(Child<VLSlider>(scattering.get(), "m_pScatterSldr")->value(), 250);
    EXPECT_EQ(Child<KTCommonComboBox>(scattering.get(), "m_pControlScatter")->currentIndex(), 1);
    // Filling the spin box, the slider and the combo box from the brush must not look like an
    // edit.
    EXPECT_EQ(scatterChanged.count(), 0);
    Child<VLSlider>(scattering.get(), "m_pScatterSldr")->setValue(1000);
    EXPECT_EQ(scatter->GetScatter(false), 1000);
    EXPECT_EQ(scatterChanged.count(), 1);

    auto airbrush = Shown<VLAirbrush>();
    VLProbeBrush probe;
    probe.VLBrushAirbrushPart::SetIntensity(30);
    // Above what the page can show: 150 appears as 100. The part's own 30 is kept apart from it,
    // to reveal any write.
    probe.intensity = 150;
    QSignalSpy airChanged(airbrush.get(), &VLBrushPage::BrushParameterChanged);
    airbrush->SetCurrentBrush(&probe);
    EXPECT_EQ(Child(airbrush.get(), "m_pAirbrushSpn")->value(), 100);
    EXPECT_EQ(Child<VLSlider>(airbrush.get(), "m_pAirbrushSldr")->value(), 100);
    // Still 30, so the clamped 100 was only displayed and not written back into the brush.
    EXPECT_EQ(probe.VLBrushAirbrushPart::GetIntensity(false), 30);
    EXPECT_EQ(airChanged.count(), 0);
    Child<KTCommonComboBox>(airbrush.get(), "m_pControlAirbrush")->setCurrentIndex(2);
    EXPECT_EQ(probe.GetAirbrushControl(), 2);
    EXPECT_EQ(airChanged.count(), 1);
    airbrush->SetCurrentBrush(nullptr);
}

// Edits on this page reach the brush without BrushParameterChanged, unlike those on the shape,
// transfer, scattering and airbrush pages.
TEST_F(VLBrushDynamicsPagesTest, ColorDynamicsEditsAreSilent)
{
    auto page = Shown<VLColorDynamics>();
    IBrush* brush = MakeBrush();
    auto* colour = dynamic_cast<IBrushColorDynamics*>(brush);
    page->SetCurrentBrush(brush);
    QSignalSpy changed(page.get(), &VLBrushPage::BrushParameterChanged);
    // Created after the brush was set, so the announcement made by that first read is not counted.
    QSignalSpy enabled(page.get(), &VLBrushPage::EnabledDynamics);
    auto* gradient = Child<QCheckBox>(page.get(), "m_pUseGradient");
    QSpinBox* steps = Child(page.get(), "m_pColorStepsSpn");
    QSpinBox* hue = Child(page.get(), "m_pHueJitterSpn");
    EXPECT_FALSE(steps->isEnabled());
    // Aims near the left edge, where the indicator is, because the middle of a wide check box may
    // lie outside its clickable area.
    QTest::mouseClick(gradient, Qt::LeftButton, Qt::NoModifier, QPoint(4, gradient->height() / 2));
    EXPECT_TRUE(colour->IsUseGradient());
    EXPECT_TRUE(steps->isEnabled());
    EXPECT_FALSE(hue->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(page.get(), "m_pApplyForTip")->isEnabled());
    EXPECT_FALSE(Child<VLSlider>(page.get(), "m_pBrightnessJitterSlider")->isEnabled());
    gradient->setChecked(false); // not the user's: the brush keeps its gradient
    EXPECT_TRUE(colour->IsUseGradient());
    // Two clicks are needed: the box is unchecked while the brush still has its gradient, so the
    // first checks the box and leaves the brush at true, and the second clears both.
    QTest::mouseClick(gradient, Qt::LeftButton, Qt::NoModifier, QPoint(4, gradient->height() / 2));
    QTest::mouseClick(gradient, Qt::LeftButton, Qt::NoModifier, QPoint(4, gradient->height() / 2));
    EXPECT_FALSE(colour->IsUseGradient());
    EXPECT_TRUE(hue->isEnabled());

    hue->setValue(180);
    EXPECT_EQ(colour->GetHueJitter(false), 180);
    struct Limit
    {
        const char* name;
        int minimum, maximum;
    };
    for (const Limit& l : {Limit{"m_pSaturationJitterSpn", -100, 100}, Limit{"m_pBrightnessJitterSpn", -100, 100},
                           Limit{"m_pFBJitterSpn", 0, 100}, Limit{"m_pHueJitterSpn", 0, 359}}) {
        QSpinBox* spin = Child(page.get(), l.name);
        // 500 lies beyond either end of the four ranges, so the spin box has to clamp: hue, for
        // example, stops at 0 and at 359.
        spin->setValue(-500);
        EXPECT_EQ(spin->value(), l.minimum) << l.name;
        spin->setValue(500);
        EXPECT_EQ(spin->value(), l.maximum) << l.name;
    }
    // The loop left this spin box at 100, so -100 is a real change and reaches the brush.
    Child(page.get(), "m_pSaturationJitterSpn")->setValue(-100);
    EXPECT_EQ(colour->GetSaturationJitter(false), -100);
    Child<KTCommonComboBox>(page.get(), "m_pControlColorDynamics")->setCurrentIndex(1);
    EXPECT_EQ(colour->GetColorControl(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(enabled.count(), 0);

    // Read with the gradient on: the rows switch.
    colour->SetUseGradient(true);
    page->ReadBrushData(brush);
    EXPECT_TRUE(gradient->isChecked());
    EXPECT_TRUE(steps->isEnabled());
    EXPECT_FALSE(hue->isEnabled());
    EXPECT_EQ(changed.count(), 0);
}

// The bare brush wraps an engine brush and counts setter calls, so a write that gets past the page
// shows up in the counter or in the engine brush.
TEST_F(VLBrushDynamicsPagesTest, ABrushWithoutThePartIsIgnored)
{
    for (const PageKind& kind : kPageKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<VLBrushPage> page(kind.make());
        IBrush* engineBrush = MakeBrush();
        page->SetCurrentBrush(engineBrush);
        VLBareBrush bare(engineBrush);
        QSignalSpy changed(page.get(), &VLBrushPage::BrushParameterChanged);
        QSignalSpy enabled(page.get(), &VLBrushPage::EnabledDynamics);
        page->SetCurrentBrush(&bare);
        // The page still accepts the brush as its current one, although it has nothing to read
        // from it.
        EXPECT_EQ(page->GetCurrentBrush(), &bare);
        for (QSpinBox* spin : page->findChildren<QSpinBox*>())
            spin->setValue(spin->value() + 1);
        for (QComboBox* combo : page->findChildren<QComboBox*>())
            combo->setCurrentIndex(2);
        page->SetEnabled(true);
        page->ReadBrushData(&bare);
        EXPECT_EQ(changed.count(), 0);
        // Without the part there is no switch to announce, even on an explicit read.
        EXPECT_EQ(enabled.count(), 0);
        EXPECT_EQ(bare.setterCalls, 0);
        EXPECT_FALSE(kind.partEnabled(engineBrush));
        // Nothing reached the engine brush behind it either: reading it again
        // shows its own values.
        page->ReadBrushData(engineBrush);
        for (QComboBox* combo : page->findChildren<QComboBox*>())
            EXPECT_EQ(combo->currentIndex(), 0);
        page->SetCurrentBrush(nullptr);
    }

    // The tip shape page needs no part: it reads through the plain
    // interface alone and writes only on an edit.
    VLBrushTipShape tip;
    IBrush* engineBrush = MakeBrush();
    VLBareBrush bare(engineBrush);
    tip.SetCurrentBrush(&bare);
    EXPECT_EQ(bare.setterCalls, 0);
    tip.SetSize(77);
    // One edit makes exactly one setter call, which the wrapper passes on: the engine brush now
    // has size 77.
    EXPECT_EQ(bare.setterCalls, 1);
    EXPECT_EQ(engineBrush->GetSize(), 77);
    tip.SetCurrentBrush(nullptr);
}

TEST_F(VLBrushDynamicsPagesTest, PagesForgetTheBrushTheyAreNoLongerGiven)
{
    // Every page on one brush, then the brush taken away and destroyed.
    std::vector<std::unique_ptr<QWidget>> pages;
    // Plain pointers to the same pages that the vector above owns, kept for calls that need the
    // page type and not just QWidget.
    std::vector<VLBrushPage*> dynamics;
    for (const PageKind& kind : kPageKinds) {
        dynamics.push_back(kind.make());
        pages.emplace_back(dynamics.back());
    }
    auto* tip = new VLBrushTipShape;
    pages.emplace_back(tip);
    // Taken from the factory by hand, because this test releases the brush itself while the pages
    // live on.
    IBrush* brush = m_factory.CreateBrush(VLUID::BRUSH_ROUND);
    tip->AddBrush(brush);
    tip->SetCurrentBrush(brush);
    int announced = 0;
    for (VLBrushPage* page : dynamics) {
        page->SetCurrentBrush(brush);
        // Connected after the brush is set, so that only what happens from here on counts.
        QObject::connect(page, &VLBrushPage::BrushParameterChanged, [&announced] { ++announced; });
    }
    QObject::connect(tip, &VLBrushTipShape::BrushParameterChanged, [&announced] { ++announced; });
    // The tip shape page is told through RemoveBrush alone; that must be enough to make it drop
    // its current brush as well.
    tip->RemoveBrush(brush);
    for (VLBrushPage* page : dynamics)
        page->SetCurrentBrush(nullptr);
    // From here on, a page that kept the old pointer would reach into a destroyed brush at the
    // next edit.
    ASSERT_TRUE(m_factory.ReleaseBrush(brush));

    for (const std::unique_ptr<QWidget>& page : pages) {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        for (QSpinBox* spin : page->findChildren<QSpinBox*>()) {
            // Rows closed by a minimum or gradient rule ignore keys, so they are forced open to
            // exercise their handlers too.
            spin->setEnabled(true);
            spin->setFocus();
            QTest::keyClick(spin, Qt::Key_Up);
        }
        for (QComboBox* combo : page->findChildren<QComboBox*>()) {
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down);
            // The widgets keep working without a brush: the key moves the choice from 0 to 1, and
            // only the write is left out.
            EXPECT_EQ(combo->currentIndex(), 1);
        }
        for (QCheckBox* box : page->findChildren<QCheckBox*>())
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
        for (VLSlider* slider : page->findChildren<VLSlider*>()) {
            slider->setEnabled(true);
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_PageUp);
        }
        page->hide();
    }
    for (VLBrushPage* page : dynamics) {
        page->SetEnabled(true);
        // Null is a valid argument for a read and leaves the page without a brush.
        page->ReadBrushData(nullptr);
        EXPECT_EQ(page->GetCurrentBrush(), nullptr);
    }
    tip->ReadBrushData(nullptr);
    tip->SetAntialiasing(true);
    // Covers the five dynamics pages and the tip shape page together, through the input events and
    // the direct calls alike.
    EXPECT_EQ(announced, 0);
}

} // namespace
