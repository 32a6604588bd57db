/*
 * Exercises the zoom panel, whose slider, number box, grid list and magnifier must agree. Changes
 * are started from the panel, from the number box and from the magnifier itself, and the other
 * parts are then compared. Signal counts show that a change does not travel back and forth between
 * the linked controls.
 */
#include "VLZoomPanel.h"

#include <CameraView.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Collects the panel's children once by object name. The pointers belong to the panel, so it must
// outlive this struct, and a child that is not found is null.
struct ZoomPanelParts
{
    explicit ZoomPanelParts(VLZoomPanel& panel)
        : slider(panel.findChild<QSlider*>(QStringLiteral("m_pZoom"))),
          spin(panel.findChild<QSpinBox*>(QStringLiteral("m_pZoomSpn"))),
          grid(panel.findChild<QComboBox*>(QStringLiteral("m_pGridType"))),
          camera(panel.findChild<CameraView*>(QStringLiteral("m_pCamera")))
    {
    }
    QSlider* slider;
    QSpinBox* spin;
    QComboBox* grid;
    CameraView* camera;
};

// Magnifications outside 1 to 32 are clamped; the box, the slider and the
// magnifier show the same number.
TEST(ZoomPanelTest, MagnificationIsClampedAndShownAlike)
{
    VLZoomPanel panel;
    ZoomPanelParts parts(panel);
    ASSERT_TRUE(parts.slider && parts.spin && parts.grid && parts.camera);
    EXPECT_EQ(panel.GetZoomValue(), 1);
    EXPECT_EQ(parts.spin->suffix(), QStringLiteral(" : 1"));
    // 0 and -3 are raised to 1 and 40 is lowered to 32, while 8 and both limits pass unchanged.
    const std::pair<int, int> cases[] = {{0, 1}, {40, 32}, {8, 8}, {-3, 1}, {32, 32}};
    for (const auto& [asked, shown] : cases) {
        panel.SetZoomValue(asked);
        EXPECT_EQ(panel.GetZoomValue(), shown) << asked;
        EXPECT_EQ(parts.spin->value(), shown) << asked;
        EXPECT_EQ(parts.spin->text(), QStringLiteral("%1 : 1").arg(shown)) << asked;
        EXPECT_EQ(int(parts.camera->GetScaleFactor()), shown) << asked;
    }
    // The other direction: a number entered in the box must reach the panel.
    parts.spin->setValue(5);
    EXPECT_EQ(panel.GetZoomValue(), 5);
}

// A scale change made inside the magnifier moves slider and box once each.
TEST(ZoomPanelTest, TheMagnifiersOwnScaleMovesTheControlsOnce)
{
    VLZoomPanel panel;
    ZoomPanelParts parts(panel);
    // Starts from 4 before the spies exist, so they record only the step to 9.
    panel.SetZoomValue(4);
    QSignalSpy sliderChanges(parts.slider, &QSlider::valueChanged);
    QSignalSpy spinChanges(parts.spin, qOverload<int>(&QSpinBox::valueChanged));
    QSignalSpy scales(parts.camera, qOverload<double>(&CameraView::ScaleChanged));
    parts.camera->SetScaleFactor(9.0);
    EXPECT_EQ(panel.GetZoomValue(), 9);
    EXPECT_EQ(parts.spin->value(), 9);
    EXPECT_EQ(sliderChanges.count(), 1);
    EXPECT_EQ(spinChanges.count(), 1);
    // One scale signal means that the slider and the box, while following, did not set the scale a
    // second time.
    EXPECT_EQ(scales.count(), 1);
}

TEST(ZoomPanelTest, GridTypeFollowsTheComboOnlyOnAChange)
{
    VLZoomPanel panel;
    ZoomPanelParts parts(panel);
    EXPECT_EQ(parts.camera->GetGridType(), CameraView::GridNone);
    panel.SetGridType(CameraView::GridDarken);
    // The grid type is the index in the combo box, here 3.
    EXPECT_EQ(panel.GetGridType(), 3);
    EXPECT_EQ(parts.camera->GetGridType(), CameraView::GridDarken);
    // The magnifier set aside: the index already current hands nothing on.
    parts.camera->SetGridType(CameraView::GridStandard);
    QSignalSpy changes(parts.grid, qOverload<int>(&QComboBox::currentIndexChanged));
    // Index 3 is already selected, so the list sends no change and the magnifier keeps the type it
    // was given directly.
    panel.SetGridType(3);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(parts.camera->GetGridType(), CameraView::GridStandard);
}

} // namespace
