// The dynamics of the coming dab, with fixed seeds: size by pressure and
// its minimum, the latch, jitter bounds, the previews and the flags.

#include "BrushDynamicControl.h"
#include "VLBrushPixels.h"
#include "VLBrushTestSupport.h"
#include "VLDynamicsEvaluator.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using VLBrushTest::RoundBrush;

Tablet::TabletProperties Pen(double pressure, int xTilt = 0, int yTilt = 0)
{
    Tablet::TabletProperties sample;
    sample.pressure = pressure;
    sample.xTilt = xTilt;
    sample.yTilt = yTilt;
    return sample;
}

TEST(VLBrushDynamics, SizeFollowsPressureWithItsMinimum)
{
    struct Case
    {
        // With the minimum off, the minimum field takes no part in the expected size.
        bool minimumOn;
        int minimum;
        double pressure;
        int expected;
    };
    // The size runs from the minimum up to the full size with pressure: 20% at 0.5 gives 20 + 80 *
    // 0.5 = 60, and 50% at 0.25 gives 62.5, rounded to 63. With no minimum, zero pressure still
    // gives 1, so a dab never has size 0.
    const Case cases[] = {
        {false, 0, 1.0, 100}, {false, 0, 0.5, 50}, {false, 0, 0.0, 1},   {true, 20, 0.0, 20},
        {true, 20, 0.5, 60},  {true, 20, 1.0, 100}, {true, 50, 0.25, 63}, {true, 100, 0.1, 100},
    };
    for (const Case& c : cases) {
        auto brush = RoundBrush(100);
        // Several parts of the brush have a SetEnabled of their own, so the call has to name the
        // part it means.
        brush->VLBrushShapePart::SetEnabled(true);
        brush->SetSizeControl(BrushDynamicControl::PenPressure);
        brush->SetMinimumSizeEnabled(c.minimumOn);
        brush->SetMinimumSize(c.minimum);
        // Pressure counts only once tablet input is on; the mouse case below leaves it off and
        // keeps the full size.
        brush->SetTabletInput(true);
        const Tablet::TabletProperties pen = Pen(c.pressure);
        brush->SetTabletProperties(&pen);
        EXPECT_TRUE(brush->HasSizeDynamics());
        EXPECT_TRUE(brush->UsesTabletProperties());
        EXPECT_EQ(brush->GetCurrentSize(), c.expected) << c.minimum << " at " << c.pressure;
    }
    // Without a pen the control gives 1.
    auto mouse = RoundBrush(100);
    mouse->VLBrushShapePart::SetEnabled(true);
    mouse->SetSizeControl(BrushDynamicControl::PenPressure);
    EXPECT_FALSE(mouse->UsesTabletProperties());
    EXPECT_EQ(mouse->GetCurrentSize(), 100);
}

TEST(VLBrushDynamics, TheLatchIsUsedOnce)
{
    auto brush = RoundBrush(100);
    brush->VLBrushShapePart::SetEnabled(true);
    brush->SetSizeJitter(100);
    brush->SetAngleJitter(50);
    // Asking for the size draws the jitter and holds the result. The dab rendered next uses it up,
    // so the size a caller sees is the size it gets.
    const int latched = brush->GetCurrentSize();
    EXPECT_EQ(brush->GetCurrentSize(), latched) << "asked again before a dab: the same draw";
    VLDabMask mask;
    brush->RenderDabMask(QPointF(200, 200), mask);
    // The mask is a little wider than the size, to hold the soft edge: a size of 60 may give 61 to
    // 65 pixels.
    EXPECT_NEAR(mask.Width(), latched + 3, 2);
    int differing = 0;
    // Each round asks and then renders. Without the render the held size would come back every
    // time and the count would stay at 0.
    for (int i = 0; i < 10; ++i) {
        const int next = brush->GetCurrentSize();
        brush->RenderDabMask(QPointF(200, 200), mask);
        differing += next != latched;
        EXPECT_GE(next, 1);
        EXPECT_LE(next, 100);
    }
    // Two draws may agree by chance, so more than half of them have to differ and not all ten.
    EXPECT_GT(differing, 5) << "every dab draws anew";

    // SetCurrentSize overrides the coming dab's size only.
    brush->SetCurrentSize(10);
    EXPECT_EQ(brush->GetCurrentSize(), 10);
    brush->RenderDabMask(QPointF(200, 200), mask);
    // The bound is the size of 10 plus room for the edge; a size from the jitter, which reaches up
    // to 100, would mostly go past it.
    EXPECT_LE(mask.Width(), 14);
}

TEST(VLBrushDynamics, SeedsRepeatTheirStrokes)
{
    // Each call starts from a new brush, so the seed is the only thing that can differ between two
    // runs.
    auto sizes = [](quint32 seed) {
        auto brush = RoundBrush(64);
        brush->SeedRandom(seed);
        brush->VLBrushShapePart::SetEnabled(true);
        brush->SetSizeJitter(80);
        std::vector<int> out;
        VLDabMask mask;
        for (int i = 0; i < 20; ++i) {
            out.push_back(brush->GetCurrentSize());
            // Rendering uses up the held size. Without this line all 20 entries would equal the
            // first.
            brush->RenderDabMask(QPointF(100, 100), mask);
        }
        return out;
    };
    EXPECT_EQ(sizes(3), sizes(3));
    EXPECT_NE(sizes(3), sizes(4));
}

TEST(VLBrushDynamics, SeededAirbrushDotsRepeat)
{
    auto dots = [](quint32 seed) {
        auto brush = RoundBrush(30);
        brush->SeedRandom(seed);
        QImage dab = brush->VLBrushShapePart::GetDab(QPointF(20, 20));
        // The noise draws from the brush's own engine and changes the dab in place, so SeedRandom
        // settles the dots as well.
        ApplyAirbrushNoise(dab, 0.4, &brush->RandomEngine());
        return dab;
    };
    EXPECT_EQ(dots(9), dots(9));
    EXPECT_NE(dots(9), dots(10));
}

TEST(VLBrushDynamics, ControlValues)
{
    VLDynamicsInput pen;
    // The readings count only with this flag set; the default input at the end has it off and
    // gives 1.
    pen.tablet = true;
    pen.pressure = 0.3;
    pen.xTilt = 30;
    pen.yTilt = 40;
    EXPECT_DOUBLE_EQ(VLDynamicsEvaluator::ControlValue(BrushDynamicControl::PenPressure, pen), 0.3);
    // The tilt is taken as the length of its two parts, sqrt(30² + 40²) = 50, over a full tilt of
    // 60. That leaves 1/6, and an upright pen gives 1.
    EXPECT_NEAR(VLDynamicsEvaluator::ControlValue(BrushDynamicControl::PenTilt, pen), 1.0 - 50.0 / 60.0, 1e-12);
    // The direction of the tilt is added to the base angle with y turned round: 10 - 53.13 gives
    // about -43.13 degrees. The jitter of 0 leaves the 0.5 without effect.
    EXPECT_NEAR(VLDynamicsEvaluator::VaryAngle(10, BrushDynamicControl::PenTilt, 0, 0.5, pen),
                10 + std::atan2(-40.0, 30.0) * 180 / M_PI, 1e-9);
    VLDynamicsInput preview;
    preview.preview = true;
    preview.strokePosition = 0.5;
    EXPECT_DOUBLE_EQ(VLDynamicsEvaluator::ControlValue(BrushDynamicControl::PenPressure, preview), 1.0);
    // A preview takes its value from the place along the stroke. One sixth of the way gives sin(pi
    // / 6) = 0.5, where a straight rise to the middle would give 1/3.
    preview.strokePosition = 1.0 / 6.0;
    EXPECT_NEAR(VLDynamicsEvaluator::ControlValue(BrushDynamicControl::PenTilt, preview), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(VLDynamicsEvaluator::ControlValue(BrushDynamicControl::PenPressure, VLDynamicsInput()), 1.0);
}

TEST(VLBrushDynamics, FlagsGiveStoredOrComingValues)
{
    auto brush = RoundBrush(50);
    brush->VLBrushScatterPart::SetScatter(200);
    brush->SetScatterControl(BrushDynamicControl::PenPressure);
    brush->SetIntensity(80);
    brush->SetAirbrushControl(BrushDynamicControl::PenPressure);
    brush->SetMinimumSize(30);
    brush->SetTabletInput(true);
    const Tablet::TabletProperties pen = Pen(0.5);
    brush->SetTabletProperties(&pen);
    // False asks for the stored setting, true for the value of the coming dab: 200 * 0.5 = 100
    // here, and 80 * 0.5 = 40 for the intensity.
    EXPECT_EQ(brush->VLBrushScatterPart::GetScatter(false), 200);
    EXPECT_EQ(brush->VLBrushScatterPart::GetScatter(true), 100);
    EXPECT_EQ(brush->GetIntensity(false), 80);
    EXPECT_EQ(brush->GetIntensity(true), 40);
    EXPECT_EQ(brush->GetMinimumSize(false), 30.0);
    EXPECT_EQ(brush->GetMinimumSize(true), 0.0) << "the minimum takes no part";
    brush->SetMinimumSizeEnabled(true);
    EXPECT_EQ(brush->GetMinimumSize(true), 30.0);
}

TEST(VLBrushDynamics, TransferAndColour)
{
    auto brush = RoundBrush(50);
    EXPECT_FALSE(brush->IsActive());
    brush->VLBrushTransferPart::SetEnabled(true);
    // Switching the part on is not enough; it counts as active once a control gives it something
    // to vary.
    EXPECT_FALSE(brush->IsActive());
    brush->SetOpacityControl(BrushDynamicControl::PenPressure);
    brush->SetMinimumOpacityEnabled(true);
    brush->SetMinimumOpacity(40);
    EXPECT_TRUE(brush->IsActive());
    brush->SetTabletInput(true);
    const Tablet::TabletProperties pen = Pen(0.0);
    brush->SetTabletProperties(&pen);
    // Zero pressure falls to the minimum, 0.4 + 0.6 * 0. The flow has no control, so it stays at
    // 1.
    EXPECT_NEAR(brush->GetCurrentOpacity(), 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(brush->GetCurrentFlow(), 1.0);
    brush->SetStrokePosition(0.5);
    // The preview follows the stroke position and not the pen, which is still at zero pressure. It
    // answers in percent, while the current opacity runs from 0 to 1.
    EXPECT_NEAR(brush->GetPreviewOpacity(), 100.0, 1e-9);

    EXPECT_FALSE(brush->IsJitterActive());
    brush->VLBrushColorPart::SetEnabled(true);
    EXPECT_FALSE(brush->IsJitterActive());
    EXPECT_EQ(brush->MakeColor(Qt::red, Qt::red, Qt::blue), QColor(Qt::red));
    brush->SetFBJitter(100);
    EXPECT_TRUE(brush->IsJitterActive());
    for (int i = 0; i < 20; ++i) {
        const QColor made = brush->MakeColor(Qt::red, Qt::red, Qt::blue);
        EXPECT_EQ(made.green(), 0);
        // A mix of the two colours keeps this sum after rounding: a quarter of the way gives 191
        // and 64.
        EXPECT_EQ(made.red() + made.blue(), 255) << "between red and blue";
    }
    // Five steps put index i at i / 4 of the gradient, so index 2 is at 0.5 and gives 127.5,
    // rounded to 128. Index 5 wraps round to the first step.
    brush->SetColorSteps(5);
    QLinearGradient gradient;
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    EXPECT_EQ(brush->GetStepColor(0, gradient), QColor(Qt::black));
    EXPECT_EQ(brush->GetStepColor(2, gradient).red(), 128);
    EXPECT_EQ(brush->GetStepColor(4, gradient), QColor(Qt::white));
    EXPECT_EQ(brush->GetStepColor(5, gradient), QColor(Qt::black));
}

TEST(VLBrushDynamics, PreviewSizes)
{
    auto brush = RoundBrush(300);
    // The preview is held to 40 pixels however large the brush is, and a smaller reference size
    // brings it lower.
    EXPECT_EQ(brush->GetPreviewSize(), 40);
    brush->SetReferenceSize(25);
    EXPECT_EQ(brush->GetPreviewSize(), 25);
    EXPECT_EQ(brush->GetStrokeSize(), 20);
    brush->VLBrushShapePart::SetEnabled(true);
    brush->SetSizeControl(BrushDynamicControl::PenPressure);
    brush->SetReferenceSize(300);
    brush->SetStrokePosition(0.5);
    EXPECT_EQ(brush->GetPreviewCurrentSize(), 40);
    brush->SetStrokePosition(0.0);
    // A size that was asked for is held until a dab uses it, so a dab is rendered before the size
    // is asked for at the new position.
    brush->VLBrushShapePart::GetPreviewDab(QPointF(10, 10));
    EXPECT_EQ(brush->GetPreviewCurrentSize(), 1);
    // Even at the start of the stroke, where the size is down to 1, the dab is a real image.
    const QImage dab = brush->VLBrushShapePart::GetPreviewDab(QPointF(20.5, 20.5));
    EXPECT_FALSE(dab.isNull());

    // The thumbnail stroke's taper: its minimum at the ends, its size in the
    // middle.
    auto taper = RoundBrush(100);
    taper->VLBrushShapePart::SetEnabled(true);
    taper->SetStrokeTaperEnabled(true);
    taper->SetMinimumSizeEnabled(true);
    taper->SetMinimumSize(25);
    // 25% of the stroke size of 20 gives 5. The dab widths below are those sizes with room for the
    // edge: 5 gives 7 at the end and 20 gives 23 in the middle.
    EXPECT_EQ(taper->GetStrokeMinimumSize(), 5);
    taper->SetStrokePosition(0.0);
    EXPECT_EQ(taper->GetDefaultPreviewDab(QPointF(10.5, 10.5)).width(), 7);
    taper->SetStrokePosition(0.5);
    EXPECT_EQ(taper->GetDefaultPreviewDab(QPointF(10.5, 10.5)).width(), 23);
}

} // namespace
