/*
 * Checks five small tool option bars without the tools behind them, by calling their setters as a
 * tool would and clicking their buttons as a user would. Tool buttons start disabled and emit only
 * once enabled, read-outs repeat the text they are given, and numeric values are held to their
 * range. Signal spies and an ordered log show that a repeated setting emits nothing. Bars that are
 * clicked or tested for visible labels are shown first, since both depend on a shown widget.
 */
#include "VLColorPickerToolbar.h"
#include "VLColorSamplerToolbar.h"
#include "VLRedEyeToolbar.h"
#include "VLRulerToolbar.h"
#include "VLZoomToolbar.h"

#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A button that waits disabled for its tool: clicks emit nothing until it is
// enabled, then one click emits once.
struct WaitingButton
{
    // Labels the case in failure messages, while the next string but one is the object name used
    // to find the button.
    const char* name;
    // Returns a new bar without a parent, which the loop takes over in a unique_ptr.
    std::function<QWidget*()> make;
    const char* button;
    // Kept as a SIGNAL string because the bars are different classes, and a spy can be made from
    // the string without knowing which.
    const char* signal;
    std::function<void(QWidget*)> enable;
};

TEST(SmallToolbarsTest, ButtonsWaitDisabledForTheirTool)
{
    // The casts are valid because each row enables the same type it makes. A row that mixes two
    // bars would still compile.
    const WaitingButton cases[] = {
        {"ruler straighten", [] { return new VLRulerToolbar; }, "m_pStraighten", SIGNAL(Straighten()),
         [](QWidget* bar) { static_cast<VLRulerToolbar*>(bar)->SetStraightenEnabled(true); }},
        {"ruler clear", [] { return new VLRulerToolbar; }, "m_pClear", SIGNAL(Clear()),
         [](QWidget* bar) { static_cast<VLRulerToolbar*>(bar)->SetClearEnabled(true); }},
        {"sampler clear", [] { return new VLColorSamplerToolbar; }, "m_pClear", SIGNAL(Clear()),
         [](QWidget* bar) { static_cast<VLColorSamplerToolbar*>(bar)->SetClearEnabled(true); }},
        {"zoom actual pixels", [] { return new VLZoomToolbar; }, "m_pActualPixels", SIGNAL(ActualPixels()),
         [](QWidget* bar) { static_cast<VLZoomToolbar*>(bar)->SetActualPixelsEnabled(true); }},
        {"zoom fit screen", [] { return new VLZoomToolbar; }, "m_pFitScreen", SIGNAL(FitScreen()),
         [](QWidget* bar) { static_cast<VLZoomToolbar*>(bar)->SetFitScreenEnabled(true); }},
    };
    for (const WaitingButton& c : cases) {
        std::unique_ptr<QWidget> bar(c.make());
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        auto* button = bar->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_TRUE(button) << c.name;
        QSignalSpy spy(bar.get(), c.signal);
        EXPECT_FALSE(button->isEnabled()) << c.name;
        // Qt drops mouse presses on a disabled button, so the spy, which is already listening, has
        // to stay empty.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(spy.isEmpty()) << c.name;
        c.enable(bar.get());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(spy.count(), 1) << c.name;
    }
}

TEST(SmallToolbarsTest, RulerReadoutsShowTheTextsAsGiven)
{
    VLRulerToolbar bar;
    auto* clear = bar.findChild<QToolButton*>(QStringLiteral("m_pClear"));
    bar.SetStraightenEnabled(true);
    // Each button has its own switch, and enabling one must not enable the other.
    EXPECT_FALSE(clear->isEnabled());
    bar.SetX1(QStringLiteral("12"));
    bar.SetY1(QStringLiteral("7"));
    bar.SetX2(QStringLiteral("300"));
    bar.SetY2(QStringLiteral("-4"));
    // The length and angle do not belong to the two points, whose distance is 288.21. The bar
    // therefore has to show what it is given and not work it out.
    bar.SetLength(QStringLiteral("288.19"));
    bar.SetAngle(QStringLiteral("2.29"));
    const std::pair<const char*, const char*> shown[] = {{"m_pX1Pos", "12"},       {"m_pY1Pos", "7"},
                                                         {"m_pX2Pos", "300"},      {"m_pY2Pos", "-4"},
                                                         {"m_pLength", "288.19"}, {"m_pAngle", "2.29"}};
    for (const auto& [name, text] : shown)
        EXPECT_EQ(bar.findChild<QLabel*>(QLatin1String(name))->text(), QLatin1String(text)) << name;
    bar.SetLength(QString());
    EXPECT_TRUE(bar.findChild<QLabel*>(QStringLiteral("m_pLength"))->text().isEmpty());
}

TEST(SmallToolbarsTest, RedEyeLevelIsKeptInItsRange)
{
    VLRedEyeToolbar bar;
    EXPECT_DOUBLE_EQ(bar.GetIntensity(), 1.0);
    // The range is 0.01 to 10. Values outside move to the nearer end, so 20 is kept as 10 while 0
    // and -3 both become 0.01.
    const std::pair<double, double> cases[] = {{20.0, 10.0}, {0.0, 0.01}, {2.5, 2.5}, {-3.0, 0.01}};
    for (const auto& [asked, kept] : cases) {
        bar.SetIntensity(asked);
        EXPECT_DOUBLE_EQ(bar.GetIntensity(), kept) << asked;
    }
}

TEST(SmallToolbarsTest, ZoomDirectionsAreExclusive)
{
    VLZoomToolbar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_TRUE(bar.IsZoomIn());
    EXPECT_FALSE(bar.IsZoomOut());
    // One log for both signals, because two separate spies would show the counts but not which
    // came first.
    QList<QString> order;
    QObject::connect(&bar, &VLZoomToolbar::ZoomInChecked, [&order](bool on) { order << QStringLiteral("in %1").arg(on); });
    QObject::connect(&bar, &VLZoomToolbar::ZoomOutChecked, [&order](bool on) { order << QStringLiteral("out %1").arg(on); });
    // Zoom in is already on, so asking for it again must emit nothing.
    bar.SetZoomIn(true);
    EXPECT_TRUE(order.isEmpty());
    QTest::mouseClick(bar.findChild<QToolButton*>(QStringLiteral("m_pZoomOut")), Qt::LeftButton);
    // The old direction is switched off before the new one comes on, so a listener never sees both
    // on.
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("in 0"), QStringLiteral("out 1")}));
    EXPECT_FALSE(bar.IsZoomIn());
    EXPECT_TRUE(bar.IsZoomOut());
}

TEST(SmallToolbarsTest, ColorPickerSizesSourceAndSwatch)
{
    VLColorPickerToolbar bar;
    auto* size = bar.findChild<QComboBox*>(QStringLiteral("m_pSampleSize"));
    auto* mode = bar.findChild<QComboBox*>(QStringLiteral("m_pSampleMode"));
    EXPECT_EQ(size->currentText(), QStringLiteral("Point sample"));
    EXPECT_EQ(mode->currentText(), QStringLiteral("All layers"));
    EXPECT_EQ(bar.GetMode(), 1);
    QSignalSpy sizes(&bar, &VLColorPickerToolbar::SizeChanged);
    bar.SetSize(2);
    bar.SetSize(2);
    bar.SetSize(3);
    // Three calls give two signals, since the second 2 changes nothing.
    ASSERT_EQ(sizes.count(), 2);
    EXPECT_EQ(sizes.at(1).at(0).toInt(), 3);
    bar.SetSize(4);
    // An unknown size clears the choice and reads as -1. It does not fall back to the 3 set
    // before.
    EXPECT_EQ(bar.GetSize(), -1);

    bar.SetColor(QColor(200, 40, 10, 128));
    const QImage swatch = bar.findChild<QLabel*>(QStringLiteral("m_pColor"))->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    // The alpha exactly; the channels within the rounding of premultiplying.
    const QRgb pixel = swatch.pixel(5, 5);
    // At alpha 128 a red of 200 is stored premultiplied as 100 and comes back as 199, hence the
    // tolerance of 1 on the channels. Alpha itself is not scaled.
    EXPECT_EQ(qAlpha(pixel), 128);
    EXPECT_NEAR(qRed(pixel), 200, 1);
    EXPECT_NEAR(qGreen(pixel), 40, 1);
    EXPECT_NEAR(qBlue(pixel), 10, 1);

    // Children of a bar that is not shown report themselves invisible, and the comparison below
    // would then find nothing hidden.
    bar.show();
    bar.SetX(QStringLiteral("12"));
    bar.SetOpacity(QStringLiteral("50%"));
    const QList<QLabel*> labels = bar.findChildren<QLabel*>();
    // Some labels may be hidden already, so the state is noted first and only those that go from
    // visible to hidden are counted.
    QMap<QString, bool> before;
    for (QLabel* label : labels)
        before[label->objectName()] = label->isVisible();
    bar.SetDelimsVisible(false);
    QStringList hidden;
    for (QLabel* label : labels) {
        if (before[label->objectName()] && !label->isVisible())
            hidden << label->objectName();
    }
    // The search returns labels in the order of the widget tree. Sorting makes the comparison
    // independent of the layout.
    hidden.sort();
    EXPECT_EQ(hidden, (QStringList{"m_pDelimRGBLbl0", "m_pDelimRGBLbl1", "m_pDelimRGBLbl2", "m_pDelimRGBLbl3",
                                   "m_pDelimXYLbl0", "m_pDelimXYLbl1"}));
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("m_pXPos"))->text(), QStringLiteral("12"));
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("m_pOpacity"))->text(), QStringLiteral("50%"));
}

} // namespace
