/*
 * Checks VLSpinBoxWithSlider, a spin box whose arrow button opens a slider in a popup window. The
 * value of the box is the exact one and the slider shows the nearest position it has, so a value
 * set in the box moves the slider without being rounded, while a move of the slider sets the box.
 * The popup opens by the arrow, by Alt+Down or by ShowSlider(), and closes by Escape, Return,
 * HideSlider() or disabling the box. The conversion between values and positions is tested apart,
 * on a box that is not shown.
 */
#include "VLSlider.h"
#include "VLSpinBoxWithSlider.h"

#include "VLBrushSizeConverter.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// What the tools' key filters ask: is some visible top-level window the
// open drop-down of such a field?
bool ADropDownIsOpen()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window may have a parent and still be top-level, which is how the popup is told from
        // other windows: it is visible, and its parent is a visible field of this type. A closed
        // popup that still exists does not count.
        if (window->isVisible() && window->parentWidget() && window->parentWidget()->isVisible() &&
            qobject_cast<VLSpinBoxWithSlider*>(window->parentWidget()))
            return true;
    }
    return false;
}

class SpinBoxWithSlider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.resize(80, 24);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    // Also runs after tests that never opened the slider, so HideSlider() has to accept a closed
    // one. An open popup is closed here while its box still exists.
    void TearDown() override { box.HideSlider(); }

    // Finds the button by its object name and gives null if there is none, so the tests assert it
    // before use.
    QToolButton* Arrow() { return box.findChild<QToolButton*>(QStringLiteral("VLSpinBoxWithSliderButton")); }

    VLSpinBoxWithSlider box;
};

TEST_F(SpinBoxWithSlider, StartsWithTheSpinBoxDefaults)
{
    EXPECT_EQ(box.minimum(), 0);
    EXPECT_EQ(box.maximum(), 99);
    EXPECT_EQ(box.singleStep(), 1);
    EXPECT_EQ(box.value(), 0);
    EXPECT_FALSE(box.IsSliderVisible());
    EXPECT_FALSE(ADropDownIsOpen());
}

TEST_F(SpinBoxWithSlider, TheArrowOpensATopLevelPopupParentedToTheBoxThatEscapeCloses)
{
    ASSERT_NE(Arrow(), nullptr);
    QTest::mouseClick(Arrow(), Qt::LeftButton);
    ASSERT_TRUE(box.IsSliderVisible());
    QWidget* popup = box.GetSliderPopup();
    EXPECT_TRUE(popup->isWindow());
    EXPECT_EQ(popup->parentWidget(), &box);
    EXPECT_TRUE(ADropDownIsOpen());
    // The popup must not cover the field: its top is at or below the lower edge of the box, both
    // in screen coordinates.
    EXPECT_GE(popup->geometry().top(), box.mapToGlobal(QPoint(0, box.height())).y());

    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(box.IsSliderVisible());
    EXPECT_FALSE(ADropDownIsOpen());

    // The second round opens the slider from the keyboard and closes it with Return, so a popup
    // closed once must be able to open again.
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(box.IsSliderVisible());
    QTest::keyClick(box.GetSliderPopup(), Qt::Key_Return);
    EXPECT_FALSE(box.IsSliderVisible());
}

TEST_F(SpinBoxWithSlider, TheSliderFollowsTheValueAndOnlyTheUsersMovesSetIt)
{
    // The range has to grow first: with the default maximum of 99, the 101 set further down would
    // be cut.
    box.setRange(1, 2500);
    box.SetBrushFlagForSlider(true);
    box.setValue(16);
    box.ShowSlider();
    VLSlider* slider = box.GetSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), VLBrushSizeConverter::ConvertBrushSizeToSliderValue(2500));
    EXPECT_EQ(slider->value(), 5);

    box.setValue(101); // the slider follows, the typed size stays exact
    EXPECT_EQ(slider->value(), 34);
    EXPECT_EQ(box.value(), 101);

    // The spy starts here so that it counts the key press alone. Position 34 goes to 35 and the
    // box takes that position's size; the slider following the box must not cause a second change.
    QSignalSpy changed(&box, qOverload<int>(&QSpinBox::valueChanged));
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(box.value(), VLBrushSizeConverter::ConvertSliderValueToBrushSize(35));
    EXPECT_EQ(changed.count(), 1);
}

// value is turned into position, and position into back. back differs from value wherever several
// values share a position.
struct PositionCase
{
    int minimum, maximum, step;
    bool brush;
    int value, position, back;
};

class SliderPositions : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(SliderPositions, MapValuesToPositionsAndBack)
{
    const PositionCase& c = GetParam();
    VLSpinBoxWithSlider box;
    box.setRange(c.minimum, c.maximum);
    box.SetSliderStep(c.step);
    box.SetBrushFlagForSlider(c.brush);
    EXPECT_EQ(box.SliderPositionForValue(c.value), c.position);
    EXPECT_EQ(box.ValueForSliderPosition(c.position), c.back);
}

// Plain positions count slider steps from the minimum: 34 gives (34 - 10) / 10 = 2 in whole steps,
// and 2 gives 10 + 2 * 10 = 30. In brush mode the result is held in the range as well: 9999 is cut
// to 2500, which is position 153, and its 2529 is cut back to 2500.
INSTANTIATE_TEST_SUITE_P(
    Table, SliderPositions,
    ::testing::Values(PositionCase{0, 255, 1, false, 32, 32, 32},          // plain
                      PositionCase{10, 50, 10, false, 34, 2, 30},          // slider step 10 from 10
                      PositionCase{10, 50, 10, false, 50, 4, 50},
                      PositionCase{1, 2500, 1, true, 16, 5, 14},           // brush positions
                      PositionCase{1, 2500, 1, true, 2500, 153, 2500},   // 153 stands for 2529
                      PositionCase{1, 2500, 1, true, 1, 0, 1},
                      PositionCase{1, 2500, 1, true, 9999, 153, 2500},   // beyond the range: clamped first
                      PositionCase{-5, 5, 3, false, -5, 0, -5}));

TEST_F(SpinBoxWithSlider, TheWheelIsIgnoredWhenAskedAndGoesToTheParent)
{
    box.setValue(10);
    const auto turn = [this] {
        // An angle delta of 120 is one notch of a common wheel, so the box is expected to move by
        // one step.
        QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
        // Qt offers an ignored wheel event to the parent widget. This box has no parent, so the
        // event comes back unaccepted and shows that the box let it pass.
        return wheel.isAccepted();
    };
    box.SetIgnoreWheelEvent(true);
    EXPECT_FALSE(turn());
    EXPECT_EQ(box.value(), 10);
    box.SetIgnoreWheelEvent(false);
    EXPECT_TRUE(turn());
    EXPECT_EQ(box.value(), 11);
}

TEST_F(SpinBoxWithSlider, TheArrowLeavesTheTextRoomAndADisabledBoxHasNoSlider)
{
    ASSERT_NE(Arrow(), nullptr);
    const QLineEdit* edit = box.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->geometry().intersects(Arrow()->geometry()));
    // Without the up and down buttons the style may give the edit more room, so the arrow's place
    // has to be kept free at every new layout and not just at the first.
    box.setButtonSymbols(QAbstractSpinBox::NoButtons); // the box lays its edit out again
    EXPECT_FALSE(edit->geometry().intersects(Arrow()->geometry()));

    box.ShowSlider();
    // Disabling has to close a slider that is already open, and the ShowSlider() below must then
    // do nothing.
    box.setEnabled(false);
    EXPECT_FALSE(box.IsSliderVisible());
    box.ShowSlider();
    EXPECT_FALSE(box.IsSliderVisible());
}

} // namespace
