/*
 * Checks the two ways VLSlider treats the arrow keys and the m_userChange flag that tells a user's
 * move from a change made by code. The flag is meant to be read inside a valueChanged handler, so
 * the tests record it there as well as afterwards. BrushSizeLink joins a slider and a spin box in
 * both directions, each change of one setting the other, and the flag is what stops code changes
 * from being echoed back as rounded sizes. Drags are made of a press and a hand-built move, and
 * the test has to send the release.
 */
#include "VLSlider.h"

#include "VLBrushSizeConverter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct KeyStepCase
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int step;
};

class SliderKeySteps : public ::testing::TestWithParam<KeyStepCase>
{
};

// With the key-step flag up, the keys become a request to the owner: the signal carries -1 or 1,
// ten times that with Shift, while the value stays 40 and valueChanged stays silent.
TEST_P(SliderKeySteps, LeftAndRightGiveASignedStepAndLeaveTheSlider)
{
    VLSlider slider(Qt::Horizontal);
    slider.setRange(0, 153);
    slider.setValue(40);
    slider.SetKeyStepFlag(true);
    QSignalSpy steps(&slider, &VLSlider::KeyLeftOrRightPressed);
    QSignalSpy moves(&slider, &QSlider::valueChanged);
    QTest::keyClick(&slider, GetParam().key, GetParam().modifiers);
    // The assertion stops the test before steps.at(0) could reach into an empty list.
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toInt(), GetParam().step);
    EXPECT_EQ(slider.value(), 40);
    EXPECT_EQ(moves.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SliderKeySteps,
                         ::testing::Values(KeyStepCase{Qt::Key_Left, Qt::NoModifier, -1},
                                           KeyStepCase{Qt::Key_Right, Qt::NoModifier, 1},
                                           KeyStepCase{Qt::Key_Left, Qt::ShiftModifier, -10},
                                           KeyStepCase{Qt::Key_Right, Qt::ShiftModifier, 10}));

TEST(VLSlider, WithoutTheKeyStepFlagTheKeysMoveTheSliderAsTheUsersChange)
{
    VLSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    QSignalSpy steps(&slider, &VLSlider::KeyLeftOrRightPressed);
    QList<bool> userFlags;
    // The flag is copied during the signal because it is down again once the key has been handled,
    // as the last check shows.
    QObject::connect(&slider, &QSlider::valueChanged, [&] { userFlags << slider.m_userChange; });
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_EQ(steps.count(), 0);
    // Right and Up each add a single step: 50, 51, 52.
    EXPECT_EQ(slider.value(), 52);
    EXPECT_EQ(userFlags, QList<bool>({true, true}));
    EXPECT_FALSE(slider.m_userChange);
}

// The brush pages link a size spin box to the slider through the brush-size
// positions and follow the slider only while the user moves it. The fixture
// is that link; the flag must be up for the user's drag and down for every
// change made by code, also the spin box setting the slider back during the
// drag.
class BrushSizeLink : public ::testing::Test
{
protected:
    // The range is set before the connections are made, so setting up the slider leaves nothing in
    // seen. The circle of the two handlers ends because setValue() emits nothing when the value
    // stays the same.
    void SetUp() override
    {
        slider.setRange(0, 153);
        slider.resize(306, 24);
        size.setRange(1, 2500);
        QObject::connect(&size, qOverload<int>(&QSpinBox::valueChanged),
                         [this](int v) { slider.setValue(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(v)); });
        QObject::connect(&slider, &QSlider::valueChanged, [this](int position) {
            // The entry is made before the size is set, so a slider change caused by the size
            // lands after it in the list.
            seen << qMakePair(position, slider.m_userChange);
            if (slider.m_userChange)
                size.setValue(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position));
        });
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }

    // Leaves the button down on purpose, so that a test can look at the slider in the middle of a
    // drag. The caller sends the release.
    void Drag(int fromX, int toX)
    {
        const int y = slider.height() / 2;
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(fromX, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(toX, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }

    VLSlider slider{Qt::Horizontal};
    QSpinBox size;
    QList<QPair<int, bool>> seen;
};

TEST_F(BrushSizeLink, TheUsersDragMovesTheSizeAndCodeDoesNot)
{
    // Size 16 falls on position 5, and position 5 stands for 14 (see the table in
    // VLSpinBoxWithSliderTest.cpp). Were the flag up here, the link would write 14 over the 16.
    size.setValue(16);
    ASSERT_EQ(slider.value(), 5);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.last().second);

    // The press is aimed at the handle, since a press on the groove is not a drag. At the
    // fixture's width of 306 this gives 5 * 306 / 153 = 10, and the press goes to 12.
    const int handleX = QStyle::sliderPositionFromValue(0, 153, 5, slider.width());
    Drag(handleX + 2, slider.width() / 2);
    EXPECT_TRUE(slider.m_userChange);
    EXPECT_TRUE(seen.last().second);
    EXPECT_EQ(size.value(), VLBrushSizeConverter::ConvertSliderValueToBrushSize(slider.value()));

    // The drag is still on, but this change comes from code, so the flag has to be down for its
    // signal. If it were up, the link would replace 40 by the size of the nearest position.
    size.setValue(40); // code while the button is held
    EXPECT_FALSE(seen.last().second);
    EXPECT_EQ(size.value(), 40);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() / 2, slider.height() / 2));
    EXPECT_FALSE(slider.m_userChange);
}

TEST_F(BrushSizeLink, ASizeClampedByTheSpinBoxIsNotRoundedToASliderPosition)
{
    // Position 153 stands for 2529 px; the spin box keeps 2500 and sets the
    // slider back to 2500's position, which must not come back as a drag.
    size.setValue(1000);
    // The start is computed from the slider's value, as 1000 does not name its position here. The
    // end lies 40 pixels beyond the slider, which must hold it at its last position.
    const int handleX = QStyle::sliderPositionFromValue(0, 153, slider.value(), slider.width());
    Drag(handleX + 2, slider.width() + 40);
    EXPECT_EQ(size.value(), 2500);
    EXPECT_EQ(slider.value(), VLBrushSizeConverter::ConvertBrushSizeToSliderValue(2500));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width(), slider.height() / 2));
}

// Both flags must start down: a slider with the key-step flag up no longer moves by the arrow
// keys.
TEST(VLSlider, FlagsAreSetThroughTheSettersToo)
{
    VLSlider slider;
    EXPECT_FALSE(slider.m_brushFlag);
    EXPECT_FALSE(slider.m_keyStepFlag);
    slider.SetBrushFlag(true);
    slider.SetKeyStepFlag(true);
    EXPECT_TRUE(slider.m_brushFlag);
    EXPECT_TRUE(slider.GetKeyStepFlag());
}

} // namespace
