// The single-page brush panel with real brushes: the size steps, reading a
// brush without writing it, the state without a brush, the property
// switches and a cancelled import.

#include "BrushPanelTestSupport.h"

#include "KTBrushSettings.h"
#include "KTKernelTesting.h"

#include <QGroupBox>
#include <QSignalSpy>

using namespace VLBrushPanelTest;

namespace {

// Drives the brush panel through its public calls, its spin boxes and its import slot, then checks
// the widgets, the emitted signals and the brush together. The panel is a member, so it is built
// before the constructor body runs and destroyed after the destructor body. Kernel testing lets a
// test answer a file dialog in advance; it is switched through static calls, so the destructor
// resets it for the next test.
class KTBrushSettingsTest : public BrushPagesTest
{
protected:
    KTBrushSettingsTest()
    {
        EXPECT_NE(LoadedBrushFactory(), nullptr);
        KTKernelTesting::SetEnabled(true);
    }
    ~KTBrushSettingsTest() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    QSpinBox* Spin(const char* name) { return Child(&panel, name); }

    KTBrushSettings panel;
};

TEST_F(KTBrushSettingsTest, SizeStepsFollowTheirTable)
{
    IBrush* brush = MakeBrush();
    panel.AddBrush(brush);
    panel.SetCurrentBrush(brush);
    // The rows fit steps of 1 up to 10, 5 up to 100, 10 up to 500 and 100 beyond. A boundary takes
    // the larger step when growing and the smaller one when shrinking: 100 goes up to 110 but down
    // to 95. The 25 steps round to a whole size: 3 * 1.25 = 3.75 gives 4, and 3 * 0.75 = 2.25
    // gives 2.
    const struct
    {
        void (KTBrushSettings::*step)();
        int from;
        int to;
    } cases[] = {
        {&KTBrushSettings::IncreaseBrush, 9, 10},   {&KTBrushSettings::IncreaseBrush, 10, 15},
        {&KTBrushSettings::IncreaseBrush, 95, 100}, {&KTBrushSettings::IncreaseBrush, 100, 110},
        {&KTBrushSettings::IncreaseBrush, 500, 600}, {&KTBrushSettings::ShrinkBrush, 10, 9},
        {&KTBrushSettings::ShrinkBrush, 100, 95},   {&KTBrushSettings::ShrinkBrush, 200, 190},
        {&KTBrushSettings::ShrinkBrush, 501, 401},  {&KTBrushSettings::Increase25Brush, 3, 4},
        {&KTBrushSettings::Increase25Brush, 8, 10}, {&KTBrushSettings::Shrink25Brush, 3, 2},
        {&KTBrushSettings::Shrink25Brush, 8, 6},
    };
    for (const auto& c : cases) {
        panel.SetSize(c.from);
        (panel.*c.step)();
        EXPECT_EQ(Spin("m_pSizeSpn")->value(), c.to) << c.from;
        EXPECT_EQ(brush->GetSize(), c.to) << "the step reaches the brush";
    }
}

TEST_F(KTBrushSettingsTest, ReadingABrushWritesNothingAndNoBrushShowsDefaults)
{
    VLProbeBrush probe;
    probe.SetSize(42);
    probe.SetHardness(57.9);
    probe.SetSpacing(30);
    // Drops whatever the setters above counted, so that later counts belong to the panel.
    probe.writes = 0;
    panel.AddBrush(&probe);
    QSignalSpy parameters(&panel, &KTBrushSettings::BrushParameterChanged);
    QSignalSpy sizes(&panel, &KTBrushSettings::SizeChanged);
    QSignalSpy current(&panel, &KTBrushSettings::CurrentBrushChanged);
    EXPECT_TRUE(panel.SetCurrentBrush(&probe));
    EXPECT_EQ(Spin("m_pSizeSpn")->value(), 42);
    // The spin box cuts 57.9 to 57, so writing the shown value back would alter the brush; the
    // check for zero writes rules that out.
    EXPECT_EQ(Spin("m_pHardnessSpn")->value(), 57);
    EXPECT_EQ(Spin("m_pSpacingSpn")->value(), 30);
    EXPECT_EQ(probe.writes, 0);
    EXPECT_EQ(parameters.count(), 0);
    EXPECT_EQ(sizes.count(), 1) << "a changed value is reported";
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(panel.SetCurrentBrush(&probe));
    EXPECT_EQ(current.count(), 1);
    panel.BrushParamsChanged(&probe);
    EXPECT_EQ(probe.writes, 0);

    Spin("m_pSizeSpn")->setValue(50);
    EXPECT_EQ(probe.writes, 1);
    EXPECT_EQ(parameters.count(), 1);

    current.clear();
    // The probe is a local and dies before the panel, so it leaves the panel here.
    panel.RemoveBrush(&probe);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).value<IBrush*>(), nullptr);
    EXPECT_EQ(panel.GetCurrentBrush(), nullptr);
    EXPECT_EQ(Spin("m_pSizeSpn")->value(), 16);
    EXPECT_EQ(Spin("m_pHardnessSpn")->value(), 100);
    EXPECT_EQ(Spin("m_pSpacingSpn")->value(), 10);
    EXPECT_FALSE(Spin("m_pSizeSpn")->isEnabled());
    EXPECT_FALSE(Spin("m_pSpacingSpn")->isEnabled());
    // The one write is still the edit to 50: showing the defaults must not reach the brush just
    // removed.
    EXPECT_EQ(probe.writes, 1);
}

TEST_F(KTBrushSettingsTest, PropertySwitchesAndACancelledImport)
{
    panel.show();
    QGroupBox* opacityJitter = nullptr;
    QGroupBox* sizeJitter = nullptr;
    for (QGroupBox* box : panel.findChildren<QGroupBox*>()) {
        if (box->title() == QStringLiteral("Opacity Jitter"))
            opacityJitter = box;
        if (box->title() == QStringLiteral("Size Jitter"))
            sizeJitter = box;
    }
    ASSERT_TRUE(opacityJitter && sizeJitter);
    EXPECT_TRUE(panel.EnableDynamicProperty(KTBrushSettings::PropertyOpacityJitter, false));
    EXPECT_TRUE(opacityJitter->isHidden());
    EXPECT_FALSE(sizeJitter->isHidden());
    EXPECT_FALSE(panel.EnableDynamicProperty(static_cast<KTBrushSettings::DynamicProperty>(0), true));
    EXPECT_FALSE(panel.EnableDynamicProperty(KTBrushSettings::PropertySizeDynamics, true))
        << "no brush with shape dynamics";

    QSignalSpy imports(&panel, &KTBrushSettings::ImportFromFiles);
    // The empty answer stands for a cancelled dialog and is set first, because the slot asks for
    // files during the call.
    KTKernelTesting::AnswerFileDialog({});
    QMetaObject::invokeMethod(&panel, "OnImportFromFile");
    EXPECT_EQ(imports.count(), 0);
    // Proves that the dialog was asked for; a slot that did nothing would also leave the import
    // count at 0.
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(0).filter, QStringLiteral("Image Files (*.png *.jpg *.bmp *.abr)"));
}

} // namespace
