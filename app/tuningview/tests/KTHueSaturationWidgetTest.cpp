/*
 * Tests the hue and saturation widget in three layers: its stored record, its controls and
 * signals, and its image conversion. The two helpers stream parameters to and from a byte array,
 * so a record can be built, damaged at a chosen byte and read again. The widget tests set values
 * through SetValue and compare what the controls, the gradient and the converted pixels show.
 */
#include "TuningTestSupport.h"

#include <KTColorWidget.h>
#include <KTHueSaturationTransformation.h>
#include <KTHueSaturationWidget.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCheckBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

using TuningTest::LogCapture;

namespace {

QByteArray HueSaturationBytes(const KTHueSaturationWidget::Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

KTHueSaturationWidget::Params HueSaturationFrom(const QByteArray& bytes)
{
    // The 7, 7, 7, true start differs from the defaults, so a failed read passes only when the
    // operator itself overwrites the fields; left alone they would show up as 7.
    KTHueSaturationWidget::Params params{7, 7, 7, true};
    QDataStream stream(bytes);
    stream >> params;
    return params;
}

} // namespace

// The record: 23 bytes of text and four qint32; a changed text byte or a
// cut record gives the defaults and the log line; any non-zero colorize
// reads as on and is written back as 1.
TEST(HueSaturationRecordTest, RecordReadsAndWritesByteForByte)
{
    EXPECT_EQ(HueSaturationBytes({}), QByteArray("VLHueSaturation 1.00000") + QByteArray(16, '\0'));
    const QByteArray good = HueSaturationBytes({200, -30, 45, false});
    EXPECT_EQ(HueSaturationFrom(good), (KTHueSaturationWidget::Params{200, -30, 45, false}));

    QByteArray five = good;
    // QDataStream writes integers big-endian by default, so the last byte is the low one of
    // colorize and the field now holds 5.
    five[five.size() - 1] = 5;
    const KTHueSaturationWidget::Params colorized = HueSaturationFrom(five);
    EXPECT_TRUE(colorized.colorize);
    EXPECT_EQ(HueSaturationBytes(colorized).right(4), QByteArray::fromHex("00000001"));

    // Three kinds of damage: a letter inside the text, a cut at 30 that leaves the hue whole but
    // only 3 of the 4 bytes of the next field, and no bytes.
    for (const QByteArray& bad : {QByteArray(good).replace(3, 1, "x"), good.left(30), QByteArray()}) {
        LogCapture log;
        EXPECT_EQ(HueSaturationFrom(bad), KTHueSaturationWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read hue and saturation data error.")));
    }
}

// SetValue announces nothing; the hue slider's end stops at 359; the user's
// change announces itself once; the result strip is one colour with
// colorize on and a rainbow from the hue with it off.
TEST(HueSaturationWidgetTest, ControlsStripsAndSignals)
{
    KTHueSaturationWidget widget(false);
    QSignalSpy changed(&widget, &KTHueSaturationWidget::ValueChanged);
    QSignalSpy about(&widget, &VLAdjustmentWidget::AboutUserParamsChanged);
    widget.SetValue({200, 10, -20, false});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(about.count(), 0);
    auto* hueSlider = widget.findChild<VLSlider*>(QStringLiteral("m_pHueSlider"));
    auto* hueSpin = widget.findChild<VLSpinBox*>(QStringLiteral("m_pHueSpin"));
    ASSERT_NE(hueSlider, nullptr);
    ASSERT_NE(hueSpin, nullptr);
    EXPECT_EQ(hueSlider->value(), 200);

    hueSlider->setValue(hueSlider->maximum());
    EXPECT_EQ(hueSpin->value(), 359);
    EXPECT_EQ(hueSlider->value(), 359);
    EXPECT_EQ(widget.GetValue().hue, 359);
    // One count each, although slider, spin box and value were all brought to 359 by the one
    // change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(about.count(), 1);

    const auto colours = [](const QLinearGradient& gradient) {
        QList<QRgb> list;
        for (const QGradientStop& stop : gradient.stops())
            list << stop.second.rgba();
        return list;
    };
    const QList<QRgb> flat = colours(KTHueSaturationWidget::ResultGradient({40, 0, 0, true}));
    ASSERT_EQ(flat.size(), 7);
    for (QRgb colour : flat)
        EXPECT_EQ(colour, QColor::fromHsl(40, 127, 127).rgba());
    const QList<QRgb> rainbow = colours(KTHueSaturationWidget::ResultGradient({40, 0, 0, false}));
    ASSERT_EQ(rainbow.size(), 7);
    // Seven stops 60 degrees apart from hue 40: 40, 100, 160, 220, 280, 340, and then 400 % 360 =
    // 40, which closes the circle.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rainbow[i], QColor::fromHsl((40 + i * 60) % 360, 127, 127).rgba()) << i;
}

// The widget's conversion is the transformation's.
TEST(HueSaturationWidgetTest, ConvertImageAppliesTheTransformation)
{
    KTHueSaturationWidget widget(false);
    widget.SetValue({90, 25, 10, false});
    VLImageRGBA32 image = TuningTest::Picture(150, 140, true);
    // The copy is taken before the conversion, so the reference starts from the same unconverted
    // pixels.
    VLImageRGBA32 expected = image.Clone();
    widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
    const KTHueSaturationTransformation transformation(90, 25, 10, false);
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            KTRGBA32i pixel = expected.GetPixel(x, y);
            transformation.ProcessRow(&pixel, 1);
            expected.SetPixel(x, y, pixel);
        }
    EXPECT_TRUE(image == expected);
}
