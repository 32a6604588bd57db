/*
 * Tests the levels widget from its stored record up to its converted pixels. The record helpers
 * build byte sequences by hand, so the stream operators are checked against a fixed layout and not
 * only against each other. Widget tests look up child controls by object name, move them as a user
 * would and compare the other controls with GetValue. Histogram counts arrive by signal, so the
 * auto levels test waits for completion before it clicks.
 */
#include "TuningTestSupport.h"
#include "VLTestSupport.h"

#include <HistogramWidget.h>
#include <KTCommonComboBox.h>
#include <KTLevelsWidget.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>
#include <VLDoubleSpinBox.h>
#include <VLSpinBox.h>

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using TuningTest::Bytes;
using TuningTest::Child;
using TuningTest::LogCapture;
using TuningTest::Picture;
using LevelsParams = KTLevelsWidget::Params;

QByteArray LevelsDefaultRecord()
{
    QByteArray bytes("VLLevels 1.00000");
    bytes += QByteArray(4, '\0');
    // The lengths are given because the bytes contain zeros: built from the bare literal, the
    // array would end at the first zero, here before its first byte. Four input pairs come first,
    // then four output pairs, each a low and a high qint32.
    const QByteArray pair("\x00\x00\x00\x00\x00\x00\x00\xFF", 8);
    for (int i = 0; i < 8; ++i)
        bytes += pair;
    for (int i = 0; i < 4; ++i)
        bytes += QByteArray("\x3F\xF0\x00\x00\x00\x00\x00\x00", 8);
    return bytes;
}

LevelsParams ReadLevels(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    LevelsParams params;
    params.channel = 2;
    stream >> params;
    return params;
}

// A record of the given fields, written field by field.
QByteArray LevelsRecord(qint32 channel, const qint32 inputs[8], const qint32 outputs[8], const double gammas[4])
{
    return Bytes([&](QDataStream& s) {
        // writeRawData puts the text down without the length prefix that QDataStream's operator
        // for strings adds. The arrays are flat: inputs[2 * ch] is the low end of a channel and
        // inputs[2 * ch + 1] the high end.
        s.writeRawData("VLLevels 1.00000", 16);
        s << channel;
        for (int i = 0; i < 8; ++i)
            s << inputs[i];
        for (int i = 0; i < 8; ++i)
            s << outputs[i];
        for (int i = 0; i < 4; ++i)
            s << gammas[i];
    });
}

// Counts the source's histogram on the real widget and waits for it.
void CountLevelsHistogram(KTLevelsWidget& widget, const VLImageRGBA32& source)
{
    widget.show();
    // The spy exists before SetImage starts the count, and wait() runs the event loop until the
    // signal arrives. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    QSignalSpy complete(widget.GetHistogram(), &HistogramWidget::HistogrammComplete);
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    ASSERT_TRUE(complete.wait(VLTest::Scaled(10000)));
    widget.WaitForProcessingFinished(true);
}

// Red spread evenly over first..first + 5, green and blue at 128.
VLImageRGBA32 RedSpread(int first)
{
    // Two rows give each red level a count of 2. A first above 250 would wrap in quint8.
    VLImageRGBA32 image(6, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint8(first + x), 128, 128, 255));
    return image;
}

} // namespace

TEST(LevelsRecordTest, DefaultIsWrittenByteForByteAndReadsBackWithDerivedMiddles)
{
    const QByteArray written = Bytes([](QDataStream& s) { s << LevelsParams(); });
    // 16 bytes of text, 4 for the channel, 16 levels of 4 bytes and 4 gammas of 8: 16 + 4 + 64 +
    // 32 = 116. The middles are not stored, so the 127 checked below is worked out while reading.
    EXPECT_EQ(written.size(), 116);
    EXPECT_EQ(written, LevelsDefaultRecord());
    const LevelsParams read = ReadLevels(written);
    EXPECT_EQ(read.channel, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(read.middles[c], 127) << c;
}

TEST(LevelsRecordTest, AnotherTextOrACutRecordGivesTheDefaults)
{
    QByteArray changed = LevelsDefaultRecord();
    changed[3] = 'X';
    // The cut at 100 falls after the second gamma (16 + 4 + 64 + 16), so the channel and the
    // levels were readable and still have to give way to the defaults.
    for (const QByteArray& bytes : {changed, LevelsDefaultRecord().left(100), QByteArray()}) {
        LogCapture log;
        EXPECT_EQ(ReadLevels(bytes), LevelsParams());
        EXPECT_TRUE(log.Has(QStringLiteral("Read levels data error.")));
    }
}

TEST(LevelsRecordTest, ReadableValuesOutOfRangeAreBroughtWithinLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        qint32 channel;
        qint32 inputs[8];
        qint32 outputs[8];
        double gammas[4];
        qint32 channelRead;
        qint32 inputsRead[8];
        qint32 outputsRead[8];
        double gammasRead[4];
    };
    // The low input is kept and the high one raised to 2 above it, so 200, 10 becomes 200, 202; at
    // the top the low one yields, and 255, 255 becomes 253, 255. Outputs are only clamped to
    // 0..255 and may stay crossed, as 255, 0 does. A gamma that is NaN ends at the lower limit
    // 0.01.
    const Case cases[] = {
        // A channel beyond the four, inputs 1 apart, crossed inputs.
        {9, {100, 101, 200, 10, 0, 0, 255, 255}, {0, 255, 255, 0, -5, 300, 0, 255}, {1, 1, 1, 1},
         3, {100, 102, 200, 202, 0, 2, 253, 255}, {0, 255, 255, 0, 0, 255, 0, 255}, {1, 1, 1, 1}},
        // Negative channel, levels outside 0..255, gammas outside their range.
        {-1, {-50, 999, 0, 255, 0, 255, 0, 255}, {0, 255, 0, 255, 0, 255, 0, 255}, {0, 100, nan, -3},
         0, {0, 255, 0, 255, 0, 255, 0, 255}, {0, 255, 0, 255, 0, 255, 0, 255}, {0.01, 9.99, 0.01, 0.01}},
    };
    for (const Case& c : cases) {
        const LevelsParams read = ReadLevels(LevelsRecord(c.channel, c.inputs, c.outputs, c.gammas));
        EXPECT_EQ(read.channel, c.channelRead);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(read.inputs[ch][0], c.inputsRead[2 * ch]) << ch;
            EXPECT_EQ(read.inputs[ch][1], c.inputsRead[2 * ch + 1]) << ch;
            EXPECT_EQ(read.outputs[ch][0], c.outputsRead[2 * ch]) << ch;
            EXPECT_EQ(read.outputs[ch][1], c.outputsRead[2 * ch + 1]) << ch;
            EXPECT_DOUBLE_EQ(read.gammas[ch], c.gammasRead[ch]) << ch;
            EXPECT_GE(read.middles[ch], read.inputs[ch][0]);
            EXPECT_LE(read.middles[ch], read.inputs[ch][1]);
        }
        // The widget shows and applies it without leaving its channels.
        KTLevelsWidget widget(false);
        widget.SetValue(read);
        EXPECT_EQ(widget.GetValue(), read);
        EXPECT_EQ(Child<KTCommonComboBox>(&widget, "m_pChannel")->currentIndex(), read.channel);
        VLImageRGBA32 image = Picture(8, 4, false);
        widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
    }
}

TEST(LevelsArithmeticTest, MiddleAndToneValuesAsTables)
{
    // The scale runs backwards: gamma 0.01 puts the middle at the top, 9.99 at the bottom and 1.0
    // at 127. Whole levels are coarser than gamma steps near 1, so 1.0 and 1.01 share 127.
    const std::pair<double, int> middles[] = {{0.01, 255}, {0.5, 192}, {0.99, 129}, {1.0, 127},
                                              {1.01, 127}, {2.0, 113}, {9.99, 0}};
    for (const auto& [gamma, middle] : middles)
        EXPECT_EQ(KTLevelsWidget::MiddleValue(0, 255, gamma), middle) << gamma;
    // Not an exact inverse of the table above: 128 gives 0.993, which the gamma box shows as 0.99,
    // and 0.99 gives 129.
    const std::pair<int, double> tones[] = {{0, 9.99}, {127, 1.0}, {128, 0.993}, {255, 0.01}};
    for (const auto& [middle, gamma] : tones)
        EXPECT_NEAR(KTLevelsWidget::ToneValue(0, 255, middle), gamma, 1e-9) << middle;
    // Inputs closer than 2 divide by nothing.
    EXPECT_DOUBLE_EQ(KTLevelsWidget::ToneValue(10, 10, 10), 1.0);
    EXPECT_DOUBLE_EQ(KTLevelsWidget::ToneValue(10, 11, 10), 1.0);

    // Index 3 maps to 4, so the index can't simply be cast. The indexes outside 0..3 get the same
    // value as index 0.
    const std::pair<int, int> channels[] = {{0, 7}, {1, 1}, {2, 2}, {3, 4}, {4, 7}, {-1, 7}};
    for (const auto& [index, value] : channels)
        EXPECT_EQ(int(KTLevelsWidget::IndexToHistogrammChannel(index)), value) << index;
}

TEST(LevelsWidgetTest, HandlesAndSpinBoxesMoveTogether)
{
    KTLevelsWidget widget(true);
    // Handles of the input slider are numbered 0 for low, 1 for the middle and 2 for high.
    auto* input = Child<KestCustomSlider>(&widget, "m_pInputSlider");
    auto* output = Child<KestCustomSlider>(&widget, "m_pOutputSlider");
    auto* gamma = Child<VLDoubleSpinBox>(&widget, "m_pMiddleInput");
    auto* low = Child<VLSpinBox>(&widget, "m_pLowInput");
    auto* high = Child<VLSpinBox>(&widget, "m_pHighInput");

    // From a stored default (grey at 127), the grey handle dragged to 128
    // shows 0.99 and lands on 129.
    widget.SetValue(ReadLevels(LevelsDefaultRecord()));
    EXPECT_EQ(input->GetValue(1), 127);
    input->ChangeValue(1, 128);
    EXPECT_DOUBLE_EQ(gamma->value(), 0.99);
    EXPECT_EQ(input->GetValue(1), 129);
    EXPECT_EQ(widget.GetValue().middles[0], 129);
    EXPECT_DOUBLE_EQ(widget.GetValue().gammas[0], 0.99);

    // Inputs stay 2 apart through both the handles and the boxes.
    high->setValue(100);
    EXPECT_EQ(input->GetValue(2), 100);
    EXPECT_EQ(input->GetControlMax(0), 98);
    EXPECT_EQ(low->maximum(), 98);
    // A drag to 150 stops at 98, and the high box can then go no lower than 98 + 2 = 100.
    input->ChangeValue(0, 150);
    EXPECT_EQ(low->value(), 98);
    EXPECT_EQ(high->minimum(), 100);
    EXPECT_EQ(widget.GetValue().inputs[0][0], 98);
    EXPECT_EQ(widget.GetValue().inputs[0][1], 100);

    // Output handles may cross; a box follows its handle.
    output->ChangeValue(0, 200);
    output->ChangeValue(1, 20);
    EXPECT_EQ(Child<VLSpinBox>(&widget, "m_pLowOutput")->value(), 200);
    EXPECT_EQ(widget.GetValue().outputs[0][1], 20);

    // Each channel keeps its own levels.
    Child<KTCommonComboBox>(&widget, "m_pChannel")->setCurrentIndex(2);
    // Channel 2 was not touched, so its high end is still 255; switching back must bring channel
    // 0's 100 and output 200 into the controls again.
    EXPECT_EQ(high->value(), 255);
    EXPECT_EQ(input->GetValue(1), 127);
    EXPECT_EQ(widget.GetHistogram()->GetChannel(), HistogramWidget::ShowGreen);
    Child<KTCommonComboBox>(&widget, "m_pChannel")->setCurrentIndex(0);
    EXPECT_EQ(high->value(), 100);
    EXPECT_EQ(output->GetValue(0), 200);
    widget.WaitForProcessingFinished(true);
}

TEST(LevelsWidgetTest, ChannelChangesAnnounceNoDataChangeAndSetValueNothing)
{
    KTLevelsWidget widget(true);
    QSignalSpy value(&widget, &KTLevelsWidget::ValueChanged);
    QSignalSpy data(&widget, &KTAdjustmentWidget::DataChanged);
    Child<KTCommonComboBox>(&widget, "m_pChannel")->setCurrentIndex(1);
    // The channel is part of Params, so ValueChanged fires, but choosing one alters no level and
    // DataChanged stays quiet.
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(data.count(), 0);

    LevelsParams params;
    params.channel = 3;
    params.inputs[3][0] = 20;
    params.outputs[3][1] = 230;
    params.gammas[3] = 2.0;
    params.middles[3] = KTLevelsWidget::MiddleValue(20, 255, 2.0);
    widget.SetValue(params);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(widget.GetValue(), params);
    EXPECT_EQ(Child<VLSpinBox>(&widget, "m_pLowInput")->value(), 20);
    EXPECT_EQ(Child<KestCustomSlider>(&widget, "m_pInputSlider")->GetValue(1), params.middles[3]);

    Child<VLSpinBox>(&widget, "m_pHighOutput")->setValue(200);
    EXPECT_EQ(value.count(), 2);
    EXPECT_EQ(data.count(), 1);
    widget.OnReset();
    EXPECT_EQ(widget.GetValue(), LevelsParams());
    widget.WaitForProcessingFinished(true);
}

TEST(LevelsWidgetTest, AutoLevelsFromTheHistogramCounts)
{
    struct Case
    {
        int first;
        int low;
        int high;
    };
    for (const Case& c : {Case{40, 34, 50}, Case{250, 239, 255}}) {
        KTLevelsWidget widget(true);
        auto* autoButton = Child<QPushButton>(&widget, "m_pAutoBtn");
        EXPECT_FALSE(autoButton->isEnabled());
        LevelsParams shown;
        // Values away from the defaults in three channels show what the button replaces: 30, 100
        // and 3.0 all go, while the chosen channel 2 stays.
        shown.channel = 2;
        shown.inputs[0][0] = 30;
        shown.outputs[2][1] = 100;
        shown.gammas[1] = 3.0;
        widget.SetValue(shown);
        CountLevelsHistogram(widget, RedSpread(c.first));
        EXPECT_TRUE(autoButton->isEnabled());
        QSignalSpy data(&widget, &KTAdjustmentWidget::DataChanged);
        autoButton->click();
        EXPECT_EQ(data.count(), 1);
        const LevelsParams params = widget.GetValue();
        EXPECT_EQ(params.channel, 2);
        // Six neighbouring red levels are widened to a span of 16: 40..45 becomes 34..50, and
        // 250..255 becomes 239..255, which ends at the top level instead of running past it.
        EXPECT_EQ(params.inputs[1][0], c.low) << c.first;
        EXPECT_EQ(params.inputs[1][1], c.high) << c.first;
        EXPECT_EQ(params.middles[1], (c.low + c.high) / 2);
        // Green and blue all at 128: a 16-level span about it.
        EXPECT_EQ(params.inputs[2][0], 120);
        EXPECT_EQ(params.inputs[2][1], 136);
        EXPECT_EQ(params.inputs[0][0], 0);
        EXPECT_EQ(params.inputs[0][1], 255);
        // 128 here, unlike the 127 that reading a default record gives for the same 0..255 and
        // gamma 1.0.
        EXPECT_EQ(params.middles[0], 128);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(params.outputs[ch][0], 0);
            EXPECT_EQ(params.outputs[ch][1], 255);
            EXPECT_DOUBLE_EQ(params.gammas[ch], 1.0);
        }
        EXPECT_EQ(Child<VLSpinBox>(&widget, "m_pLowInput")->value(), 120);
        widget.WaitForProcessingFinished(true);
    }
}

TEST(LevelsWidgetTest, AutoLevelsOnAnEmptyHistogram)
{
    KTLevelsWidget widget(false);
    widget.OnAutoAdjust();
    // With nothing counted the 16-level span sits at the bottom, 0..16. The loop starts at 1
    // because auto levels give channel 0 the full range instead.
    for (int ch = 1; ch < 4; ++ch) {
        EXPECT_EQ(widget.GetValue().inputs[ch][0], 0);
        EXPECT_EQ(widget.GetValue().inputs[ch][1], 16);
    }
}

TEST(LevelsWidgetTest, ConvertImageGivesTheEnginesBytes)
{
    LevelsParams params;
    params.inputs[0][0] = 10;
    params.inputs[1][1] = 200;
    params.outputs[2][0] = 40;
    params.gammas[3] = 1.7;
    params.gammas[0] = 0.6;
    KTLevelsWidget widget(false);
    widget.SetValue(params);
    const int inputs[4][2] = {{10, 255}, {0, 200}, {0, 255}, {0, 255}};
    const int outputs[4][2] = {{0, 255}, {0, 255}, {40, 255}, {0, 255}};
    const double gammas[4] = {0.6, 1.0, 1.0, 1.7};
    const KTLevelsTransformation engine(inputs, outputs, gammas, 100);
    for (bool tiled : {false, true}) {
        const VLImageRGBA32 source = Picture(300, 140, tiled);
        // source is read again for the expected pixels after the conversion, so writing to image
        // must not reach it.
        VLImageRGBA32 image = source;
        widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
        for (int y = 0; y < source.Height(); y += 7)
            for (int x = 0; x < source.Width(); ++x) {
                KTRGBA32i expected = source.GetPixel(x, y);
                engine.Apply(expected);
                ASSERT_EQ(image.GetPixel(x, y).value, expected.value) << x << "," << y << " tiled " << tiled;
            }
    }
}
