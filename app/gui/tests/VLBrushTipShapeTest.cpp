// The tip shape page with real brushes: the size link through the slider
// positions, the size steps, reading without writing, and no brush.

#include "BrushPagesTestSupport.h"
#include "BrushRoundnessControl.h"
#include "BrushView.h"
#include "VLBrushTipShape.h"

#include <VLSlider.h>

#include <QCheckBox>
#include <QGraphicsScene>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

class VLBrushTipShapeTest : public BrushPagesTest
{
protected:
    void SetUp() override
    {
        brush = MakeBrush();
        page.AddBrush(brush);
        page.SetCurrentBrush(brush);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        size = Child(&page, "m_pSizeSpn");
        slider = Child<VLSlider>(&page, "m_pSizeSldr");
    }

    // A drag of the slider's handle by the user to a position.
    void DragSliderTo(int position)
    {
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
        slider->setSliderPosition(position);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
    }

    VLBrushTipShape page;
    IBrush* brush = nullptr;
    QSpinBox* size = nullptr;
    VLSlider* slider = nullptr;
};

TEST_F(VLBrushTipShapeTest, FormShowsTheRangesAndSuffixes)
{
    struct Row
    {
        const char* name;
        int minimum, maximum;
        QString suffix;
    };
    for (const Row& r : {Row{"m_pAngleSpn", -180, 180, QString(QChar(0x00BA))}, Row{"m_pRoundnessSpn", 0, 100, "%"},
                         Row{"m_pSizeSpn", 1, 2500, " px"}, Row{"m_pSpacingSpn", 1, 1000, "%"},
                         Row{"m_pOpacitySpn", 0, 100, "%"}, Row{"m_pHardnessSpn", 0, 100, "%"}}) {
        QSpinBox* spin = Child(&page, r.name);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), r.minimum) << r.name;
        EXPECT_EQ(spin->maximum(), r.maximum) << r.name;
        EXPECT_EQ(spin->suffix(), r.suffix) << r.name;
    }
    EXPECT_EQ(slider->maximum(), 153);
    EXPECT_TRUE(slider->GetBrushFlag());
    EXPECT_TRUE(slider->GetKeyStepFlag());
    EXPECT_EQ(page.GetRoundnessControl()->size(), QSize(90, 90));
}

TEST_F(VLBrushTipShapeTest, SizeFollowsTheSliderOnlyForTheUser)
{
    page.SetSize(16);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(brush->GetSize(), 16);

    struct Drag
    {
        int position, size;
    };
    for (const Drag& d : {Drag{34, 101}, Drag{115, 553}, Drag{153, 2500}}) {
        DragSliderTo(d.position);
        EXPECT_EQ(size->value(), d.size) << d.position;
        EXPECT_EQ(brush->GetSize(), d.size) << d.position;
    }

    // A size set elsewhere is never rounded to a slider position.
    page.SetSize(117);
    EXPECT_EQ(size->value(), 117);

    // Right and Left add pixels; the size stays within 1..2500.
    page.SetSize(2499);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(size->value(), 2500);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(brush->GetSize(), 2500);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(brush->GetSize(), 2499);
    page.SetSize(2);
    QTest::keyClick(slider, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(size->value(), 1);

    page.SetSize(3000);
    EXPECT_EQ(size->value(), 2500);
    EXPECT_EQ(brush->GetSize(), 2500);
    page.SetSize(0);
    EXPECT_EQ(size->value(), 1);
}

TEST_F(VLBrushTipShapeTest, SizeSteps)
{
    using Step = void (VLBrushTipShape::*)();
    struct Case
    {
        const char* name;
        Step step;
        int from, to;
    };
    const Case cases[] = {
        {"increase", &VLBrushTipShape::IncreaseBrush, 9, 10},
        {"increase", &VLBrushTipShape::IncreaseBrush, 10, 15},
        {"increase", &VLBrushTipShape::IncreaseBrush, 95, 100},
        {"increase", &VLBrushTipShape::IncreaseBrush, 100, 110},
        {"increase", &VLBrushTipShape::IncreaseBrush, 450, 500},
        {"increase", &VLBrushTipShape::IncreaseBrush, 2450, 2500},
        {"shrink", &VLBrushTipShape::ShrinkBrush, 10, 9},
        {"shrink", &VLBrushTipShape::ShrinkBrush, 11, 6},
        {"shrink", &VLBrushTipShape::ShrinkBrush, 100, 95},
        {"shrink", &VLBrushTipShape::ShrinkBrush, 200, 190},
        {"shrink", &VLBrushTipShape::ShrinkBrush, 600, 500},
        {"shrink", &VLBrushTipShape::ShrinkBrush, 1, 1},
        {"increase 25", &VLBrushTipShape::Increase25Brush, 1, 2},
        {"increase 25", &VLBrushTipShape::Increase25Brush, 3, 4},
        {"increase 25", &VLBrushTipShape::Increase25Brush, 4, 5},
        {"increase 25", &VLBrushTipShape::Increase25Brush, 2400, 2500},
        {"shrink 25", &VLBrushTipShape::Shrink25Brush, 1, 1},
        {"shrink 25", &VLBrushTipShape::Shrink25Brush, 3, 2},
        {"shrink 25", &VLBrushTipShape::Shrink25Brush, 100, 75},
    };
    for (const Case& c : cases) {
        page.SetSize(c.from);
        (page.*c.step)();
        EXPECT_EQ(size->value(), c.to) << c.name << " from " << c.from;
        EXPECT_EQ(brush->GetSize(), c.to) << c.name << " from " << c.from;
    }
}

TEST_F(VLBrushTipShapeTest, EditsReachTheBrushAndAreAnnounced)
{
    QSignalSpy changed(&page, &VLBrushTipShape::BrushParameterChanged);
    QSignalSpy angles(&page, &VLBrushTipShape::AngleChanged);
    Child(&page, "m_pSpacingSpn")->setValue(30);
    Child<VLSlider>(&page, "m_pOpacitySldr")->setValue(55);
    Child<VLSlider>(&page, "m_pHardnessSldr")->setValue(40);
    Child<QCheckBox>(&page, "m_pFlipXChb")->click();
    page.GetRoundnessControl()->SetAngle(30);
    page.SetRoundness(40);
    EXPECT_DOUBLE_EQ(brush->GetSpacing(), 30);
    EXPECT_EQ(brush->GetOpacity(), 55);
    EXPECT_DOUBLE_EQ(brush->GetHardness(), 40);
    EXPECT_TRUE(brush->GetFlipX());
    EXPECT_DOUBLE_EQ(brush->GetAngle(), 30);
    EXPECT_DOUBLE_EQ(brush->GetRoundness(false), 40);
    EXPECT_EQ(page.GetRoundnessControl()->GetRoundness(), 40);
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(angles.count(), 1);
    for (const QList<QVariant>& call : changed)
        EXPECT_EQ(call.at(0).value<IBrush*>(), brush);

    page.SetAntialiasing(false);
    EXPECT_FALSE(brush->GetAntialiasing());
    EXPECT_EQ(changed.count(), 7);
}

TEST_F(VLBrushTipShapeTest, ReadingWritesNothing)
{
    VLProbeBrush probe;
    probe.VLBrushBasePart::SetSpacing(25.7);
    probe.VLBrushBasePart::SetAngle(-45.9);
    probe.VLBrushBasePart::SetRoundness(99.9);
    probe.VLBrushBasePart::SetSize(3000); // stored as 2500
    probe.writes = 0;
    page.SetSpacing(50);
    QSignalSpy changed(&page, &VLBrushTipShape::BrushParameterChanged);
    QSignalSpy hardness(&page, &VLBrushTipShape::HardnessEnabled);
    QSignalSpy spacing(&page, &VLBrushTipShape::SpacingChanged);
    page.SetCurrentBrush(&probe);
    EXPECT_EQ(Child(&page, "m_pSpacingSpn")->value(), 25);
    EXPECT_EQ(Child(&page, "m_pAngleSpn")->value(), -45);
    EXPECT_EQ(Child(&page, "m_pRoundnessSpn")->value(), 99);
    EXPECT_EQ(page.GetRoundnessControl()->GetAngle(), -45);
    EXPECT_EQ(probe.writes, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(spacing.count(), 1);
    ASSERT_EQ(hardness.count(), 1);
    EXPECT_TRUE(hardness.at(0).at(0).toBool());
    EXPECT_DOUBLE_EQ(probe.VLBrushBasePart::GetSpacing(), 25.7);

    // The write handlers are back, each once.
    Child(&page, "m_pSpacingSpn")->setValue(26);
    EXPECT_EQ(probe.writes, 1);
    EXPECT_EQ(changed.count(), 1);
    page.SetCurrentBrush(brush); // leave the probe before it goes
}

TEST_F(VLBrushTipShapeTest, ABrushWithoutHardnessShowsTheRowDisabled)
{
    QImage tip(20, 20, QImage::Format_ARGB32);
    tip.fill(Qt::black);
    IBrush* sampled = m_factory.CreateBrushFromImage(tip, QStringLiteral("Sampled"));
    m_made.push_back(sampled);
    ASSERT_FALSE(sampled->HasHardness());
    Child(&page, "m_pHardnessSpn")->setValue(30);
    QSignalSpy hardness(&page, &VLBrushTipShape::HardnessEnabled);
    page.SetCurrentBrush(sampled);
    EXPECT_EQ(Child(&page, "m_pHardnessSpn")->value(), 100);
    EXPECT_FALSE(Child(&page, "m_pHardnessSpn")->isEnabled());
    EXPECT_FALSE(Child<VLSlider>(&page, "m_pHardnessSldr")->isEnabled());
    ASSERT_EQ(hardness.count(), 1);
    EXPECT_FALSE(hardness.at(0).at(0).toBool());
    page.SetCurrentBrush(brush);
    EXPECT_TRUE(Child(&page, "m_pHardnessSpn")->isEnabled());
}

TEST_F(VLBrushTipShapeTest, NoBrushResetsTheRowsAndWritesNothing)
{
    page.SetSize(40);
    page.GetBrushView()->SelectBrush(brush);
    QSignalSpy changed(&page, &VLBrushTipShape::BrushParameterChanged);
    QSignalSpy sizes(&page, &VLBrushTipShape::SizeChanged);
    QSignalSpy selections(&page, &VLBrushTipShape::SignalSetCurrentBrush);
    page.RemoveBrush(brush);
    EXPECT_EQ(page.GetCurrentBrush(), nullptr);
    EXPECT_EQ(size->value(), 16);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(Child(&page, "m_pHardnessSpn")->value(), 100);
    EXPECT_EQ(Child(&page, "m_pSpacingSpn")->value(), 10);
    for (const char* name : {"m_pSizeSpn", "m_pHardnessSpn", "m_pSpacingSpn"})
        EXPECT_FALSE(Child(&page, name)->isEnabled()) << name;
    for (const char* name : {"m_pSizeSldr", "m_pHardnessSldr", "m_pSpacingSldr"})
        EXPECT_FALSE(Child<VLSlider>(&page, name)->isEnabled()) << name;
    EXPECT_TRUE(Child(&page, "m_pAngleSpn")->isEnabled());
    EXPECT_TRUE(page.GetBrushView()->scene()->selectedItems().isEmpty());
    EXPECT_EQ(page.GetBrushView()->BrushCount(), 0);
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).value<IBrush*>(), nullptr);
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(brush->GetSize(), 40);

    page.SetAngle(20);
    page.SetAntialiasing(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(brush->GetAngle(), 0);
}

TEST_F(VLBrushTipShapeTest, SteppingAndSelectionPassTheGridOn)
{
    IBrush* second = MakeBrush();
    page.AddBrush(second);
    QSignalSpy selections(&page, &VLBrushTipShape::SignalSetCurrentBrush);
    page.SetOnlySelection(second); // not current: nothing
    EXPECT_EQ(selections.count(), 0);
    page.NextBrush();
    page.NextBrush();
    page.LastBrush();
    page.FirstBrush();
    page.PreviousBrush();
    ASSERT_EQ(selections.count(), 5);
    const IBrush* expected[] = {second, brush, second, brush, second};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(selections.at(i).at(0).value<IBrush*>(), expected[i]) << i;
}

TEST_F(VLBrushTipShapeTest, VisibilityAndLabelLeaveTheBrushAlone)
{
    QSignalSpy changed(&page, &VLBrushTipShape::BrushParameterChanged);
    page.SetHardnessVisibility(false);
    page.SetSpacingVisibility(false);
    page.SetOpacityVisibility(false);
    for (const char* name : {"m_pHardnessLbl", "label_3", "m_pOpacityLbl"})
        EXPECT_FALSE(Child<QLabel>(&page, name)->isVisible()) << name;
    for (const char* name : {"m_pHardnessSpn", "m_pSpacingSpn", "m_pOpacitySpn"})
        EXPECT_FALSE(Child(&page, name)->isVisible()) << name;
    EXPECT_TRUE(Child(&page, "m_pSizeSpn")->isVisible());
    page.SetOpacityVisibility(true);
    EXPECT_TRUE(Child<VLSlider>(&page, "m_pOpacitySldr")->isVisible());
    page.SetOpacityLabelText(QStringLiteral("Strength:"));
    EXPECT_EQ(Child<QLabel>(&page, "m_pOpacityLbl")->text(), QStringLiteral("Strength:"));
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
