// The settings of a brush: ranges and clamping, the default-settings rules,
// and the independence of copies.

#include "VLBrushFactoryImpl.h"
#include "VLBrushTestSupport.h"
#include "VLUID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Drives VLBrushImpl directly for single-brush rules, and through VLBrushFactoryImpl where
// creation, copying and release matter. The two range tests loop over tables whose rows pair a
// setter with its getter and limits, so a new setting needs only a new row. The later tests are
// sequences in which each step relies on the state left by the one before. Brushes made by a
// factory go back to that factory, while the others end with their scope.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One table row: set and get must reach the same setting, and lo and hi are both legal values,
// since the test expects each of them to read back unchanged.
struct IntSetting
{
    const char* name;
    std::function<void(VLBrushImpl&, int)> set;
    std::function<int(const VLBrushImpl&)> get;
    int lo, hi;
};

TEST(VLBrushSettings, WholeNumberSettingsRoundTripAndClamp)
{
    // Size and spacing exist in both the base part and the dual part, so the lambdas name the
    // class they mean. Such a qualified call also bypasses virtual dispatch.
    const IntSetting settings[] = {
        {"size", [](VLBrushImpl& b, int v) { b.VLBrushBasePart::SetSize(v); }, [](const VLBrushImpl& b) { return b.VLBrushBasePart::GetSize(); }, 1, 2500},
        {"opacity", [](VLBrushImpl& b, int v) { b.SetOpacity(v); }, [](const VLBrushImpl& b) { return b.GetOpacity(); }, 0, 100},
        {"size jitter", [](VLBrushImpl& b, int v) { b.SetSizeJitter(v); }, [](const VLBrushImpl& b) { return b.GetSizeJitter(); }, 0, 100},
        {"minimum roundness", [](VLBrushImpl& b, int v) { b.SetMinimumRoundness(v); }, [](const VLBrushImpl& b) { return b.GetMinimumRoundness(false); }, 0, 100},
        {"scatter", [](VLBrushImpl& b, int v) { b.VLBrushScatterPart::SetScatter(v); }, [](const VLBrushImpl& b) { return b.VLBrushScatterPart::GetScatter(false); }, 0, 1000},
        {"texture scale", [](VLBrushImpl& b, int v) { b.SetScale(v); }, [](const VLBrushImpl& b) { return b.GetScale(); }, 1, 1000},
        {"texture brightness", [](VLBrushImpl& b, int v) { b.SetBrightness(v); }, [](const VLBrushImpl& b) { return b.GetBrightness(); }, -127, 127},
        {"texture contrast", [](VLBrushImpl& b, int v) { b.SetContrast(v); }, [](const VLBrushImpl& b) { return b.GetContrast(); }, -127, 127},
        {"dual size", [](VLBrushImpl& b, int v) { b.VLBrushDualPart::SetSize(v); }, [](const VLBrushImpl& b) { return b.VLBrushDualPart::GetSize(); }, 1, 2500},
        {"dual spacing", [](VLBrushImpl& b, int v) { b.VLBrushDualPart::SetSpacing(v); }, [](const VLBrushImpl& b) { return b.VLBrushDualPart::GetSpacing(); }, 1, 1000},
        {"dual mode", [](VLBrushImpl& b, int v) { b.SetBlendMode(v); }, [](const VLBrushImpl& b) { return b.GetBlendMode(); }, 0, 6},
        {"hue jitter", [](VLBrushImpl& b, int v) { b.SetHueJitter(v); }, [](const VLBrushImpl& b) { return b.GetHueJitter(false); }, 0, 359},
        {"saturation jitter", [](VLBrushImpl& b, int v) { b.SetSaturationJitter(v); }, [](const VLBrushImpl& b) { return b.GetSaturationJitter(false); }, -100, 100},
        {"colour steps", [](VLBrushImpl& b, int v) { b.SetColorSteps(v); }, [](const VLBrushImpl& b) { return b.GetColorSteps(true); }, 1, 100},
        {"minimum flow", [](VLBrushImpl& b, int v) { b.SetMinimumFlow(v); }, [](const VLBrushImpl& b) { return int(b.GetMinimumFlow(false)); }, 0, 100},
        {"intensity", [](VLBrushImpl& b, int v) { b.SetIntensity(v); }, [](const VLBrushImpl& b) { return b.GetIntensity(false); }, 0, 100},
        {"size control", [](VLBrushImpl& b, int v) { b.SetSizeControl(v); }, [](const VLBrushImpl& b) { return b.GetSizeControl(); }, 0, 2},
    };
    for (const IntSetting& s : settings) {
        // A new brush for each row keeps the values set by one row from affecting the next.
        VLBrushImpl brush(VLRoundTip::Shared());
        // The middle uses integer division: size tries 1, 1250 and 2500, hue jitter 0, 179 and
        // 359.
        for (int v : {s.lo, (s.lo + s.hi) / 2, s.hi}) {
            s.set(brush, v);
            EXPECT_EQ(s.get(brush), v) << s.name;
        }
        s.set(brush, s.hi + 1);
        // Size control is a choice, not an amount: 3 falls back to 0 instead of stopping at 2,
        // whereas size 2501 becomes 2500. Making one side a std::string compares the text rather
        // than the pointers.
        EXPECT_EQ(s.get(brush), s.name == std::string("size control") ? 0 : s.hi) << s.name;
        // The offset is larger than the span of any row, so the value lies far below lo; size gets
        // -29999 and must read 1.
        s.set(brush, s.lo - 30000);
        EXPECT_EQ(s.get(brush), s.lo) << s.name;
    }
}

// The counterpart of IntSetting for fractional values, again with inclusive limits.
struct RealSetting
{
    const char* name;
    std::function<void(VLBrushImpl&, double)> set;
    std::function<double(const VLBrushImpl&)> get;
    double lo, hi;
};

TEST(VLBrushSettings, RealSettingsClampAndKeepTheirValueOnNaN)
{
    const RealSetting settings[] = {
        {"hardness", [](VLBrushImpl& b, double v) { b.SetHardness(v); }, [](const VLBrushImpl& b) { return b.GetHardness(); }, 0, 100},
        {"spacing", [](VLBrushImpl& b, double v) { b.VLBrushBasePart::SetSpacing(v); }, [](const VLBrushImpl& b) { return b.VLBrushBasePart::GetSpacing(); }, 1, 1000},
        {"angle", [](VLBrushImpl& b, double v) { b.SetAngle(v); }, [](const VLBrushImpl& b) { return b.GetAngle(); }, -180, 180},
        {"roundness", [](VLBrushImpl& b, double v) { b.SetRoundness(v); }, [](const VLBrushImpl& b) { return b.VLBrushBasePart::GetRoundness(false); }, 1, 100},
    };
    for (const RealSetting& s : settings) {
        VLBrushImpl brush(VLRoundTip::Shared());
        // Each middle is exact in binary (500.5 for spacing, 0 for angle), so plain equality is
        // enough.
        const double mid = (s.lo + s.hi) / 2;
        s.set(brush, mid);
        EXPECT_EQ(s.get(brush), mid) << s.name;
        // NaN compares false with both limits, so comparisons alone would let it through a clamp.
        // It is set after mid so that keeping the old value can be told from falling back to a
        // limit.
        s.set(brush, NaN);
        EXPECT_EQ(s.get(brush), mid) << s.name << ": a not-a-number keeps the value";
        // Angle is clamped too, not wrapped: 180.5 must give 180, not -179.5.
        s.set(brush, s.hi + 0.5);
        EXPECT_EQ(s.get(brush), s.hi) << s.name;
        s.set(brush, -1e300);
        EXPECT_EQ(s.get(brush), s.lo) << s.name;
    }
}

TEST(VLBrushSettings, TipsAreAtMostTheLargestBrush)
{
    // Very wide but only two pixels high, so the width alone forces the reduction to 2500 while
    // the picture stays cheap to allocate.
    QImage huge(30000, 2, QImage::Format_ARGB32);
    huge.fill(0xFF000000u);
    VLBrushFactoryImpl factory;
    IBrush* brush = factory.CreateBrushFromImage(huge, QStringLiteral("wide"));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetSize(), 2500);
    // The extent may exceed the brush size by up to four pixels.
    EXPECT_LE(brush->GetTipExtent().width(), 2504);
    // A null image yields no brush, so there is nothing to release for this call.
    EXPECT_EQ(factory.CreateBrushFromImage(QImage(), QStringLiteral("none")), nullptr);
    EXPECT_TRUE(factory.ReleaseBrush(brush));
}

TEST(VLBrushSettings, DefaultSettingsFlagRules)
{
    VLBrushImpl brush(VLRoundTip::Shared());
    // Flag off: the default set mirrors the present one; saving is allowed,
    // restoring is not.
    brush.VLBrushBasePart::SetSize(40);
    EXPECT_EQ(brush.GetDefaultSize(), 40);
    EXPECT_TRUE(brush.CanSaveAsDefaultSettings());
    EXPECT_FALSE(brush.CanRestoreDefaultSettings());

    // Saving before the flag goes on fixes size 40 and opacity 100 as the defaults. Present and
    // default values then agree, so neither saving nor restoring is offered.
    brush.SaveAsDefaultSettings();
    brush.SetDefaultSettingsFlag(true);
    EXPECT_FALSE(brush.CanSaveAsDefaultSettings());
    EXPECT_FALSE(brush.CanRestoreDefaultSettings());

    brush.VLBrushBasePart::SetSize(90);
    brush.SetOpacity(30);
    // With the flag on, the defaults no longer follow edits: they stay at 40 and 100 while the
    // brush holds 90 and 30.
    EXPECT_EQ(brush.GetDefaultSize(), 40);
    EXPECT_EQ(brush.GetDefaultOpacity(), 100);
    EXPECT_TRUE(brush.CanSaveAsDefaultSettings());
    EXPECT_TRUE(brush.CanRestoreDefaultSettings());

    brush.RestoreDefaultSettings();
    EXPECT_EQ(brush.VLBrushBasePart::GetSize(), 40);
    EXPECT_EQ(brush.GetOpacity(), 100);
    // Restoring makes both sets equal again, which withdraws the offer to restore.
    EXPECT_FALSE(brush.CanRestoreDefaultSettings());
}

TEST(VLBrushSettings, CopiesStayAsTheyWereMade)
{
    VLBrushFactoryImpl factory;
    IBrush* original = factory.CreateBrush(VLUID::BRUSH_ROUND);
    IBrush* tip = factory.CreateBrush(VLUID::BRUSH_SOFTROUND);
    ASSERT_TRUE(original && tip);
    // The cast picks the dual interface's SetSize, which is separate from the size set through
    // IBrush. This 33 is what the copies must later report as their tip size.
    dynamic_cast<IBrushDualBrush*>(tip)->SetSize(33);
    auto* dual = dynamic_cast<IBrushDualBrush*>(original);
    dual->SetEnabled(true);
    dual->SetDualBrush(tip);
    original->SetSize(50);
    original->SetName(QStringLiteral("Ink"));

    IBrush* clone = factory.CloneBrush(original);
    IBrush* copy = factory.CreateCopy(original);
    // Both ways of copying are held to the same expectations.
    for (IBrush* made : {clone, copy}) {
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, original);
    }

    // The source and its second tip are changed, and the tip released, before the copies are
    // examined; a copy that still leaned on either would show 70 or 5, or fail to render.
    original->SetSize(70);
    dynamic_cast<IBrushDualBrush*>(tip)->SetSize(5);
    EXPECT_TRUE(factory.ReleaseBrush(tip));
    for (IBrush* made : {clone, copy}) {
        EXPECT_EQ(made->GetSize(), 50);
        EXPECT_EQ(made->GetName(), QStringLiteral("Ink"));
        EXPECT_EQ(dynamic_cast<IBrushDualBrush*>(made)->GetTipSize(), 33);
        VLDabMask mask;
        dynamic_cast<IBrushDualBrush*>(made)->SetDabPosition(QPointF(20, 20));
        // Rendering shows that the second tip is still usable in the copy, not just that its size
        // was remembered.
        EXPECT_TRUE(dynamic_cast<VLBrushImpl*>(made)->RenderDualMask(mask));
    }
    EXPECT_TRUE(factory.ReleaseBrush(original));
    EXPECT_EQ(clone->GetSize(), 50);

    // A brush may be its own second tip.
    dynamic_cast<IBrushDualBrush*>(clone)->SetDualBrush(clone);
    auto* own = dynamic_cast<IBrushDualBrush*>(clone);
    EXPECT_EQ(own->GetTipSize(), own->GetSize());
    // A brush that refers to itself must still be releasable; the count of zero below covers all
    // four brushes made here.
    EXPECT_TRUE(factory.ReleaseBrush(clone));
    EXPECT_TRUE(factory.ReleaseBrush(copy));
    EXPECT_EQ(factory.LiveCount(), 0);
}

TEST(VLBrushSettings, TipImageIsStableUntilASettingChanges)
{
    // Hardness 50 is meant to leave room for a visible change when it becomes 80 below.
    auto brush = VLBrushTest::RoundBrush(21, 50);
    const QImage first = brush->GetTipImage();
    EXPECT_EQ(first.format(), QImage::Format_ARGB32);
    EXPECT_EQ(first.size(), brush->GetTipExtent());
    // Equal cache keys mean both QImages share the same pixel data, so the second call did not
    // produce a new picture.
    EXPECT_EQ(brush->GetTipImage().cacheKey(), first.cacheKey());
    // Centred: the alpha is symmetric about the middle.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            ASSERT_EQ(qAlpha(first.pixel(x, y)), qAlpha(first.pixel(first.width() - 1 - x, y)));
    brush->SetHardness(80);
    // Holding the first image keeps its data alive, so the differing key shows that the brush now
    // hands out another picture.
    EXPECT_NE(brush->GetTipImage().cacheKey(), first.cacheKey());
}

} // namespace
