// The multi-handle slider: handles with their own bounds, the pixel rules of
// dragging, and the cached picture.

#include "KestCustomSlider.h"
#include "VLGuiTestHelpers.h"

#include <QSignalSpy>

using namespace VLGuiTest;

namespace {

class CustomSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.SetRange(0, 255);
        slider.resize(256, 10);
    }

    // The x a handle of this value sits at on a 256-pixel strip.
    static double X(int v) { return v / 256.0 * 248 + 4; }

    KestCustomSlider slider;
};

TEST_F(CustomSliderTest, HandlesAreAddedSilentlyWithClampedBounds)
{
    QSignalSpy changed(&slider, &KestCustomSlider::ValueChanged);
    EXPECT_EQ(slider.AddControl(0, 255, 0), 0);
    EXPECT_EQ(slider.AddControl(0, 255, 128), 1);
    EXPECT_EQ(slider.AddControl(0, 255, 255), 2);
    EXPECT_EQ(slider.AddControl(-10, 300, 500), 3);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(slider.GetControlMin(3), 0);
    EXPECT_EQ(slider.GetControlMax(3), 255);
    EXPECT_EQ(slider.GetValue(3), 255);
}

TEST_F(CustomSliderTest, ValuesStayWithinTheirOwnBounds)
{
    slider.AddControl(0, 255, 0);
    slider.AddControl(0, 255, 128);
    QSignalSpy changed(&slider, &KestCustomSlider::ValueChanged);
    slider.SetControlMax(1, 253);
    EXPECT_EQ(changed.count(), 0);
    slider.ChangeValue(1, 300);
    slider.ChangeValue(1, 300);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 253);

    // Bounds that cross: the maximum is tested first.
    slider.SetControlMin(1, 254);
    EXPECT_EQ(slider.GetValue(1), 254);
    slider.ChangeValue(1, 300);
    EXPECT_EQ(slider.GetValue(1), 253);
    slider.SetControlMax(1, 100);
    EXPECT_EQ(slider.GetValue(1), 100);
    slider.ChangeValue(7, 50); // no such handle
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(CustomSliderTest, DragStopsAtTheHandlesBoundsAndReleaseEndsIt)
{
    slider.AddControl(0, 255, 0);
    slider.AddControl(10, 200, 128);
    slider.show();
    QSignalSpy changed(&slider, &KestCustomSlider::ValueChanged);
    QSignalSpy released(&slider, &KestCustomSlider::NodeReleased);

    // A press beside every handle grabs nothing.
    Press(&slider, QPointF(X(64), 4));
    Move(&slider, QPointF(0, 4));
    Release(&slider, QPointF(0, 4));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(released.count(), 0);

    // The handle's bounding box reaches from 1.5 to 6 in height.
    Press(&slider, QPointF(X(128) + 4, 6));
    Move(&slider, QPointF(-50, 4));
    EXPECT_EQ(slider.GetValue(1), 10);
    Move(&slider, QPointF(1000, 4));
    EXPECT_EQ(slider.GetValue(1), 200);
    // Inside: min + px / W * R, truncated.
    Move(&slider, QPointF(100, 4));
    EXPECT_EQ(slider.GetValue(1), 99);
    Release(&slider, QPointF(100, 4));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(CustomSliderTest, PictureDrawsEachHandleAtItsPosition)
{
    KestCustomSlider fresh;
    fresh.SetRange(0, 255);
    fresh.AddControl(0, 255, 64);
    fresh.ChangeValue(0, 200); // no picture yet: nothing to draw, no crash
    EXPECT_EQ(fresh.GetValue(0), 200);

    slider.AddControl(0, 255, 64);
    slider.AddControl(0, 255, 200);
    slider.SetBrush(1, QBrush(Qt::red));
    slider.show();
    const QImage picture = slider.grab().toImage();
    auto fillAt = [&](int v) { return picture.pixelColor(qRound(X(v)), 5); };
    EXPECT_EQ(fillAt(64), QColor(Qt::green));
    EXPECT_EQ(fillAt(200), QColor(Qt::red));
    EXPECT_NE(picture.pixelColor(qRound(X(130)), 5), QColor(Qt::green));
}

} // namespace
