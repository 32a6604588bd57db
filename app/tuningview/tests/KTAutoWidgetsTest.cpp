// The colour temperature, white balance and colour enhancer widgets:
// records byte for byte, the controls, the white balance pipeline and the
// enhancer's threshold cache.

#include "TuningTestSupport.h"
#include "VLTestSupport.h"

#include <KTAutoCorrections.h>
#include <KTColorEnhancerWidget.h>
#include <KTTemperatureWidget.h>
#include <KTWBWidget.h>
#include <VLRGBHistogram.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using TuningTest::BytesOf;
using TuningTest::From;
using TuningTest::LogCapture;
using TuningTest::Picture;

namespace {

// Writes the values one after another through a QDataStream, four bytes each, so an expected
// record is its text followed by these numbers: three values add 12 bytes.
QByteArray RecordInts(std::initializer_list<qint32> values)
{
    return TuningTest::Bytes([&](QDataStream& s) {
        for (qint32 v : values)
            s << v;
    });
}

// The widget's preview of source.
VLImageRGBA32 PreviewOf(KTAdjustmentWidget& widget, const VLImageRGBA32& source)
{
    // The spy has to exist before the timer is fired, or a quick preview could signal before
    // anyone listens. A timeout is recorded with EXPECT because gtest's ASSERT macros cannot leave
    // a function that returns a value; the image is returned even then.
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    TuningTest::Fire(widget.GetEngine()->RestartTimer());
    EXPECT_TRUE(ready.wait(VLTest::Scaled(10000)));
    return widget.AdjustedImage();
}

// Counts the pixels where result differs from reference applied to the same source pixel. Callers
// expect 0, so a broken correction gives one failure with a count instead of one per pixel. The
// loops run over the size of source, so result must be at least as large. T needs only a const
// Apply that changes a KTRGBA32i in place.
template <class T>
int WrongPixels(const VLImageRGBA32& source, const VLImageRGBA32& result, const T& reference)
{
    int wrong = 0;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            KTRGBA32i expect = source.GetPixel(x, y);
            reference.Apply(expect);
            wrong += result.GetPixel(x, y).value != expect.value;
        }
    return wrong;
}

} // namespace

TEST(KTAutoWidgetsTest, RecordsByteForByteAndBadRecordsGiveTheDefaults)
{
    EXPECT_EQ(BytesOf(KTTemperatureWidget::Params()), QByteArray("VLTemperature 1.00000") + RecordInts({6500, 0, 50}));
    // The text takes 22 bytes, then come a flag, four integers, a second flag and two integers: 22
    // + 1 + 16 + 1 + 8 = 48.
    QByteArray wb = QByteArray("VLWhiteBalance 1.00000") + QByteArray(1, '\0') + RecordInts({50, 100, 100, 0}) +
                    QByteArray(1, '\0') + RecordInts({0, 50});
    EXPECT_EQ(wb.size(), 48);
    EXPECT_EQ(BytesOf(KTWBWidget::Params()), wb);
    EXPECT_EQ(BytesOf(KTColorEnhancerWidget::Params()), QByteArray("VLColorEnhancer 1.00000") + RecordInts({100, 100}));
    EXPECT_EQ(BytesOf(KTColorEnhancerWidget::Params()).size(), 31);

    // A flag byte 2 reads true and writes 1.
    QByteArray two = wb;
    // Index 22 is the first byte after the 22 characters of text, which is the advanced flag.
    two[22] = 2;
    const KTWBWidget::Params flagged = From(two, KTWBWidget::Params());
    EXPECT_TRUE(flagged.advanced);
    EXPECT_EQ(BytesOf(flagged).at(22), 1);
    // Affected comes first.
    KTColorEnhancerWidget::Params enhancer;
    // Two different values, because the defaults are both 100 and would hide a swapped order. The
    // text is 23 characters long, so the numbers start at byte 23.
    enhancer.amount = 30;
    enhancer.affected = 70;
    EXPECT_EQ(BytesOf(enhancer).mid(23), RecordInts({70, 30}));
    EXPECT_EQ(From(BytesOf(enhancer), KTColorEnhancerWidget::Params()), enhancer);

    // Values outside the ranges are clamped on reading.
    const KTTemperatureWidget::Params hot =
        From(QByteArray("VLTemperature 1.00000") + RecordInts({50000, -300, 130}), KTTemperatureWidget::Params());
    EXPECT_EQ(hot.temperature, 40000);
    EXPECT_EQ(hot.tint, -100);
    EXPECT_EQ(hot.strength, 100);
    // The first record passes the upper end for temperature and strength and the lower end for
    // tint; this one does the reverse, so both ends of each of the three ranges are covered.
    const KTTemperatureWidget::Params cold =
        From(QByteArray("VLTemperature 1.00000") + RecordInts({10, 300, -5}), KTTemperatureWidget::Params());
    EXPECT_EQ(cold.temperature, 1000);
    EXPECT_EQ(cold.tint, 100);
    EXPECT_EQ(cold.strength, 0);

    struct Bad
    {
        QByteArray bytes;
    };
    // 22 characters and seven integers make 50 bytes, more than the 48 of the longest of the three
    // records. The readers therefore have to refuse it for its text and not because the data runs
    // out.
    const QByteArray other = QByteArray("VLPhotoFilter 1.00000 ") + RecordInts({1, 2, 3, 4, 5, 6, 7});
    for (const QByteArray& bytes : {other, QByteArray("VLTemperature 1.00000"), QByteArray("VLTem")}) {
        // A new capture in each round, so a line logged for an earlier record cannot satisfy the
        // check for this one.
        LogCapture log;
        // Starts away from the defaults, so that equality with a fresh Params shows the failed
        // read replaced these values and did not just leave them alone.
        KTTemperatureWidget::Params p{3000, 5, 5};
        EXPECT_EQ(From(bytes, p), KTTemperatureWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read temperature data error.")));
    }
    // The second record has four bytes after the text: one is used up by the flag and three are
    // left, so the data ends inside the first integer.
    for (const QByteArray& bytes : {other, QByteArray("VLWhiteBalance 1.00000") + RecordInts({1}), QByteArray("VLW")}) {
        LogCapture log;
        KTWBWidget::Params p;
        p.mode = 2;
        EXPECT_EQ(From(bytes, p), KTWBWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read WB data error.")));
    }
    for (const QByteArray& bytes : {other, QByteArray("VLColorEnhancer 1.00000"), QByteArray("VLC")}) {
        LogCapture log;
        KTColorEnhancerWidget::Params p{5, 5};
        EXPECT_EQ(From(bytes, p), KTColorEnhancerWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read color enhancer data error.")));
    }
}

TEST(KTTemperatureWidgetTest, SetValueIsSilentClampsAndThePreviewReadsTheRecord)
{
    KTTemperatureWidget widget(true);
    QSignalSpy changed(&widget, &KTTemperatureWidget::ValueChanged);
    widget.SetValue({3000, -20, 80});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widget.TemperatureBox()->value(), 3000);
    EXPECT_EQ(widget.TintBox()->value(), -20);
    EXPECT_EQ(widget.StrengthBox()->value(), 80);
    EXPECT_EQ(TuningTest::Child<VLSlider>(&widget, "ColorTemperatureSlider")->value(), 3000);
    const VLImageRGBA32 source = Picture(60, 50, true);
    // The correction takes temperature, strength, tint, while the record holds temperature, tint,
    // strength; hence 3000, 80, -20 here for {3000, -20, 80} above.
    EXPECT_EQ(WrongPixels(source, PreviewOf(widget, source), KTTemperatureCorrection(3000, 80, -20)), 0);

    widget.SetValue({50000, 0, 50});
    EXPECT_EQ(widget.GetValue().temperature, 40000);
    EXPECT_EQ(widget.TemperatureBox()->value(), 40000);

    // Reset announces each spin box that changes.
    widget.SetValue({3000, -20, 50});
    QSignalSpy user(&widget, &KTTemperatureWidget::ValueChanged);
    widget.OnReset();
    EXPECT_EQ(user.count(), 2);
    EXPECT_EQ(widget.GetValue(), KTTemperatureWidget::Params());
    // A slider moves its spin box, which announces once.
    TuningTest::Child<VLSlider>(&widget, "m_pStrengthSldr")->setValue(70);
    EXPECT_EQ(user.count(), 3);
    EXPECT_EQ(widget.GetValue().strength, 70);
}

TEST(KTWBWidgetTest, ModesKeepTheirPowersAndSetValueIsSilent)
{
    KTWBWidget widget(true);
    EXPECT_TRUE(widget.AutoButton()->isChecked());
    EXPECT_EQ(widget.PowerBox()->value(), 50);
    // The power box edits the strength of the current mode. The 30 goes to the automatic mode, the
    // overexposure mode then shows its own 100, and going back brings the 30 up again.
    widget.PowerBox()->setValue(30);
    widget.OverexposureButton()->setChecked(true);
    EXPECT_EQ(widget.PowerBox()->value(), 100);
    EXPECT_EQ(widget.GetValue().mode, 1);
    EXPECT_FALSE(widget.AdvancedBox()->isEnabled());
    widget.AutoButton()->setChecked(true);
    EXPECT_EQ(widget.PowerBox()->value(), 30);
    EXPECT_EQ(widget.GetValue().autoStrength, 30);
    widget.AdvancedBox()->setChecked(true);
    // Leaving the automatic mode only disables the advanced box. The flag stays set in the value,
    // so it still holds when the user returns to that mode.
    widget.UnderexposureButton()->setChecked(true);
    EXPECT_FALSE(widget.AdvancedBox()->isEnabled());
    EXPECT_TRUE(widget.GetValue().advanced);

    QSignalSpy changed(&widget, &KTWBWidget::ValueChanged);
    KTWBWidget::Params two;
    two.mode = 2;
    two.underexposureStrength = 40;
    // Moves the buttons and the power box and clears the advanced flag set above; none of these
    // changes may come out as a ValueChanged.
    widget.SetValue(two);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(widget.AutoButton()->isChecked());
    EXPECT_FALSE(widget.OverexposureButton()->isChecked());
    EXPECT_TRUE(widget.UnderexposureButton()->isChecked());
    EXPECT_EQ(widget.PowerBox()->value(), 40);

    // Reset announces once; a temperature slider reaches its slot once.
    widget.OnReset();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget.GetValue(), KTWBWidget::Params());
    // Checking the group is the second announcement and the slider move the third. The slider also
    // has its spin box, so a count of 4 would mean that both had reached the slot.
    widget.TemperatureGroup()->setChecked(true);
    TuningTest::Child<VLSlider>(&widget, "TemperatureSlider")->setValue(-40);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(widget.GetValue().temperature, -40);
    EXPECT_TRUE(widget.GetValue().useTemperature);

    // A stored mode outside 0..2 keeps the buttons and stores no power.
    KTWBWidget::Params odd;
    odd.mode = 7;
    widget.SetValue(odd);
    EXPECT_EQ(widget.GetValue().mode, 7);
    // With mode 7 there is no strength to store into, and Power() gives 0. The 50 left in
    // autoStrength shows that the 12 did not end up in the automatic mode either.
    widget.PowerBox()->setValue(12);
    EXPECT_EQ(widget.GetValue().Power(), 0);
    EXPECT_EQ(widget.GetValue().autoStrength, 50);
}

TEST(KTWBWidgetTest, PipelineNumbers)
{
    // The scale has two slopes around 6500 K: 25 K a step below zero, as in 6500 + 100 * 25 =
    // 9000, and 45 K a step above it, as in 6500 - 100 * 45 = 2000. The checks at -1 and 1 hold
    // the slopes next to zero.
    EXPECT_EQ(KTWBWidget::TintKelvin(-100), 9000);
    EXPECT_EQ(KTWBWidget::TintKelvin(0), 6500);
    EXPECT_EQ(KTWBWidget::TintKelvin(100), 2000);
    EXPECT_EQ(KTWBWidget::TintKelvin(-1), 6525);
    EXPECT_EQ(KTWBWidget::TintKelvin(1), 6455);
    // Percent is mapped to 0..256, where 256 is full opacity: 33 * 256 / 100 is 84.48 and gives
    // 84.
    EXPECT_EQ(KTWBWidget::AdvancedOpacity(0), 0);
    EXPECT_EQ(KTWBWidget::AdvancedOpacity(33), 84);
    EXPECT_EQ(KTWBWidget::AdvancedOpacity(50), 128);
    EXPECT_EQ(KTWBWidget::AdvancedOpacity(100), 256);

    const VLImageRGBA32 source = Picture(50, 40, true);
    KTWBWidget::WBData data;
    data.image = source;
    // Mode 1 at 70 is the overexposure curve at 70, whatever advanced says.
    data.params.mode = 1;
    data.params.overexposureStrength = 70;
    data.params.advanced = true;
    // The transformation is built from the image as well as from mode and strength, so the
    // reference must get the same source as Process.
    EXPECT_EQ(WrongPixels(source, KTWBWidget::Process(data, nullptr), VLWBTransformation(source, 1, 70)), 0);

    // Advanced at 0 blends nothing back; at 100 it is the correction at 100
    // followed by the automatic levels.
    data.params = KTWBWidget::Params();
    data.params.advanced = true;
    data.params.autoStrength = 0;
    EXPECT_EQ(KTWBWidget::Process(data, nullptr), source);
    data.params.autoStrength = 100;
    const VLImageRGBA32 full = KTWBWidget::Process(data, nullptr);
    // Rebuilds the advanced path in two steps. With advanced off, Process gives the plain
    // correction at 100; that output becomes the input of ApplyAutolevels. No blending is needed,
    // since opacity at 100 is the full 256.
    KTWBWidget::WBData corrected = data;
    corrected.params.advanced = false;
    corrected.params.autoStrength = 100;
    corrected.image = KTWBWidget::Process(corrected, nullptr);
    EXPECT_EQ(full, KTWBWidget::ApplyAutolevels(corrected, nullptr));
    // Without this check a pipeline that returned its input at each step would pass the
    // comparisons around it.
    EXPECT_NE(full, source);

    // The tint is the photo filter at the tint's kelvin.
    data.params = KTWBWidget::Params();
    // At strength 0 the white balance leaves the pixels alone, so that only the photo filter
    // shows. Temperature 100 is 2000 K by the scale checked above.
    data.params.autoStrength = 0;
    data.params.useTemperature = true;
    data.params.temperature = 100;
    data.params.temperatureStrength = 60;
    EXPECT_EQ(WrongPixels(source, KTWBWidget::Process(data, nullptr),
                    KTPhotoFilterTransformation(KTTemperatureCorrection::GetTemperatureColor(2000), 60)),
              0);
}

// With a selection only selected pixels change, while the levels count the
// whole image.
TEST(KTWBWidgetTest, TheSelectionLimitsTheChangeNotTheCount)
{
    const VLImageRGBA32 source = Picture(64, 48, true);
    VLImageRGBA32 mask(64, 48);
    for (int y = 10; y < 20; ++y)
        for (int x = 8; x < 30; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, 255));
    KTWBWidget::WBData data;
    data.image = source;
    data.selection = mask;
    // The rect matches the mask filled above: x from 8 to 29 and y from 10 to 19, 220 pixels in
    // all.
    data.rect = QRect(8, 10, 22, 10);
    data.params.advanced = true;
    data.params.autoStrength = 100;
    const VLImageRGBA32 result = KTWBWidget::Process(data, nullptr);
    // By hand: the correction at 100 on the selected pixels, the levels of
    // the whole corrected image's histogram on the selected pixels.
    const VLWBTransformation balance(source, 0, 100);
    // A copy of its own, because the corrected pixels are written into it while the untouched
    // source is still needed to count the changes.
    VLImageRGBA32 corrected = source.Clone();
    for (int y = 10; y < 20; ++y)
        for (int x = 8; x < 30; ++x) {
            KTRGBA32i p = corrected.GetPixel(x, y);
            balance.Apply(p);
            corrected.SetPixel(x, y, p);
        }
    // Counts an image that is corrected inside the selection and original outside it. Counting the
    // 220 selected pixels alone would give other levels, and the comparison below would notice.
    const VLRGBHistogram histogram = VLRGBHistogram::Count(corrected);
    int inputs[4][2];
    KTAutoLevelsInputs(histogram.counts, 64 * 48, inputs);
    // Full output ranges and gammas of 1 leave the measured inputs as the only thing the levels
    // change.
    const int outputs[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gammas[4] = {1, 1, 1, 1};
    const KTLevelsTransformation levels(inputs, outputs, gammas, 100);
    int wrong = 0, changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            KTRGBA32i expect = corrected.GetPixel(x, y);
            // Outside the rect corrected still equals source, so the same comparison also proves
            // that unselected pixels keep their values.
            if (data.rect.contains(x, y))
                levels.Apply(expect);
            wrong += result.GetPixel(x, y).value != expect.value;
            changed += result.GetPixel(x, y).value != source.GetPixel(x, y).value;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 0);
}

TEST(KTColorEnhancerWidgetTest, TheCacheMeasuresOncePerSource)
{
    KTColorEnhancerWidget widget(true);
    const VLImageRGBA32 source = Picture(80, 60, true);
    QList<int> thresholds[4];
    // Measured here through the static function, apart from the widget's own cache, so the
    // reference does not depend on the thing under test.
    KTColorEnhancerWidget::MeasureThresholds(source, thresholds);
    EXPECT_EQ(WrongPixels(source, PreviewOf(widget, source), KTMakeColorEnhancer(thresholds, 100, 100)), 0);
    EXPECT_EQ(widget.MeasureCount(), 1);
    // Two more previews of the same source with other amounts. Thresholds depend on the image
    // alone, so the count must still be 1 after both.
    for (int amount : {40, 60}) {
        QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
        widget.AmountBox()->setValue(amount);
        TuningTest::Fire(widget.GetEngine()->RestartTimer());
        ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    }
    EXPECT_EQ(widget.MeasureCount(), 1);
    EXPECT_EQ(WrongPixels(source, widget.AdjustedImage(), KTMakeColorEnhancer(thresholds, 100, 60)), 0);
    // Another source must drop the cached thresholds. Amount stays at 60 from the loop, which is
    // why the reference below uses 60 again.
    const VLImageRGBA32 other = Picture(30, 90, false);
    KTColorEnhancerWidget::MeasureThresholds(other, thresholds);
    EXPECT_EQ(WrongPixels(other, PreviewOf(widget, other), KTMakeColorEnhancer(thresholds, 100, 60)), 0);
    EXPECT_EQ(widget.MeasureCount(), 2);
    VLImageRGBA32 converted = other;
    // The conversion of the whole image has to give the same pixels as the preview of the same
    // source and settings.
    widget.ConvertImage(converted, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_EQ(converted, widget.AdjustedImage());
}

// A run of the previous source held while the source changes, then let go:
// whatever it leaves in the cache, the first preview of the new source
// measures its own source.
TEST(KTColorEnhancerWidgetTest, AFirstPreviewOfANewSourceUsesThatSource)
{
    KTColorEnhancerWidget widget(true);
    const VLImageRGBA32 first = Picture(40, 40, true);
    const VLImageRGBA32 second = Picture(70, 20, true);
    VLImageRGBA32 seen;
    {
        TuningTest::JobGate gate;
        gate.Hold();
        widget.SetImage(first, VLImageRGBA32(), QPoint(), QRect());
        TuningTest::Fire(widget.GetEngine()->RestartTimer());
        // Waits until the run for the first source has really started and stands at the gate. Only
        // then does the source change, so that run is sure to overlap the change.
        gate.started.acquire();
        QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
        widget.SetImage(second, VLImageRGBA32(), QPoint(), QRect());
        TuningTest::Fire(widget.GetEngine()->RestartTimer());
        // Lets just the held run go on. The next run stops at the gate again and gets its own
        // release after the loop.
        gate.gate.release();
        // The next run starts from the GUI thread's events.
        while (!gate.started.tryAcquire(1, 10))
            QCoreApplication::processEvents();
        gate.gate.release();
        // The held run may still deliver its 40 x 40 result, so a single signal proves nothing.
        // The size 70 x 20 tells the new preview apart, and testing it before waiting covers a
        // signal that has already come.
        while (widget.AdjustedImage().Size() != second.Size())
            ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
        seen = widget.AdjustedImage();
    }
    QList<int> thresholds[4];
    KTColorEnhancerWidget::MeasureThresholds(second, thresholds);
    EXPECT_EQ(WrongPixels(second, seen, KTMakeColorEnhancer(thresholds, 100, 100)), 0);
}

TEST(KTColorEnhancerWidgetTest, TheConstructorAnnouncesAndSetValueIsSilent)
{
    // The constructor's announcements come before anyone can connect; a
    // widget made afterwards emits nothing on SetValue.
    KTColorEnhancerWidget widget(true);
    QSignalSpy changed(&widget, &KTColorEnhancerWidget::ValueChanged);
    // Here amount comes first, unlike in the record: amount 120 becomes 100 and affected -3
    // becomes 0.
    widget.SetValue({120, -3});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widget.GetValue().amount, 100);
    EXPECT_EQ(widget.GetValue().affected, 0);
    EXPECT_EQ(widget.AffectedBox()->value(), 0);
    // Amount already stands at its default of 100 after the clamping, so the reset only moves
    // affected from 0 to 100.
    widget.OnReset();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget.GetValue(), KTColorEnhancerWidget::Params());
}
