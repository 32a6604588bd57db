/*
 * Tests the brightness and contrast, gamma, exposure, posterize and threshold widgets together,
 * since they share one pattern: setters stay silent and user changes announce themselves. The
 * record tests stream parameters through byte arrays, and a table of cases drives the five widgets
 * through the same sequence of creating, watching, setting, reading and changing. The last tests
 * follow an image into the histogram, through ConvertImage and through the preview, where pixels
 * are compared with the matching transformation.
 */
#include "TuningTestSupport.h"
#include "VLTestSupport.h"

#include <HistogramWidget.h>
#include <KTBrightnessContrastWidget.h>
#include <KTExposureWidget.h>
#include <KTGammaCorrectionWidget.h>
#include <KTPosterizeWidget.h>
#include <KTThresholdWidget.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QBuffer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TuningTest::Announcements;
using TuningTest::Bytes;
using TuningTest::Child;
using TuningTest::LogCapture;
using TuningTest::Picture;

} // namespace

TEST(ToneRecordsTest, DefaultRecordsAreWrittenByteForByte)
{
    // 28 bytes of text and two zero qint32 here; 19 bytes of text and one qint32 for the
    // threshold, whose 0x80 is the default level 128. The length 4 is needed because that literal
    // starts with a zero byte.
    EXPECT_EQ(Bytes([](QDataStream& s) { s << KTBrightnessContrastWidget::Params(); }),
              QByteArray("VLBrightnessContrast 1.00000") + QByteArray(8, '\0'));
    EXPECT_EQ(Bytes([](QDataStream& s) { s << KTThresholdWidget::Params(); }),
              QByteArray("VLThreshold 1.00000") + QByteArray("\x00\x00\x00\x80", 4));
}

TEST(ToneRecordsTest, BadRecordsGiveTheDefaultsAndTheLogLineAndValuesAreClamped)
{
    KTBrightnessContrastWidget::Params bc;
    bc.brightness = -40;
    bc.contrast = 90;
    const QByteArray goodBc = Bytes([&](QDataStream& s) { s << bc; });
    KTThresholdWidget::Params th;
    th.level = 200;
    const QByteArray goodTh = Bytes([&](QDataStream& s) { s << th; });
    // Writes a record with the given text and numbers of choice, so that values outside the limits
    // can reach the reader.
    const auto withInts = [](const char* tag, std::initializer_list<qint32> ints) {
        return Bytes([&](QDataStream& s) {
            s.writeRawData(tag, int(qstrlen(tag)));
            for (qint32 v : ints)
                s << v;
        });
    };
    QByteArray wrongText = goodBc;
    wrongText[5] = 'x';
    QByteArray wrongThText = goodTh;
    // The last character of the 19-byte text, so the version is compared as well as the name.
    wrongThText[18] = '1';

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool threshold;
        int first;
        int second; // brightness and contrast; the level in first
        // Null means that the read succeeds and must log nothing, even when it clamps a value.
        const char* log;
    };
    const char* bcLog = "Read brightness and contrast data error.";
    const char* thLog = "Read threshold data error.";
    // The cuts fall inside a number: 30 is the 28 bytes of text and 2 of brightness, 21 the 19
    // bytes of text and 2 of the level. Out-of-range numbers are clamped without falling back to
    // the defaults: 300 and -999 become 127 and -127, and a threshold stays within 1..255.
    const Case cases[] = {
        {"brightness record", goodBc, false, -40, 90, nullptr},
        {"brightness text changed", wrongText, false, 0, 0, bcLog},
        {"brightness cut to 30", goodBc.left(30), false, 0, 0, bcLog},
        {"brightness empty", QByteArray(), false, 0, 0, bcLog},
        {"brightness beyond the range", withInts("VLBrightnessContrast 1.00000", {300, -999}), false, 127, -127, nullptr},
        {"threshold record", goodTh, true, 200, 0, nullptr},
        {"threshold last character changed", wrongThText, true, 128, 0, thLog},
        {"threshold cut short", goodTh.left(21), true, 128, 0, thLog},
        {"threshold 300", withInts("VLThreshold 1.00000", {300}), true, 255, 0, nullptr},
        {"threshold 0", withInts("VLThreshold 1.00000", {0}), true, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        QDataStream stream(c.bytes);
        if (c.threshold) {
            KTThresholdWidget::Params p;
            p.level = 7;
            stream >> p;
            EXPECT_EQ(p.level, c.first) << c.name;
        } else {
            KTBrightnessContrastWidget::Params p;
            p.brightness = p.contrast = 7;
            stream >> p;
            EXPECT_EQ(p.brightness, c.first) << c.name;
            EXPECT_EQ(p.contrast, c.second) << c.name;
        }
        if (c.log)
            EXPECT_TRUE(log.Has(QLatin1String(c.log))) << c.name;
        else
            EXPECT_TRUE(log.Lines().isEmpty()) << c.name;
    }

    // A failing write is named too.
    LogCapture log;
    // The buffer is never opened, so writing to it fails. Both records go through the one stream,
    // whose failed status remains set after the first, and the second must still log its own line.
    QBuffer closed;
    QDataStream failing(&closed);
    failing << bc << th;
    EXPECT_TRUE(log.Has(QStringLiteral("Write brightness and contrast data error.")));
    EXPECT_TRUE(log.Has(QStringLiteral("Write threshold data error.")));
}

TEST(ToneWidgetsTest, SettersAreSilentAndClampWhileUserChangesAnnounceOnceInOrder)
{
    // One row per widget, as functions because each type has its own setters and signals; the
    // casts in them rely on make having created that very type.
    struct Case
    {
        const char* name;
        std::function<KTAdjustmentWidget*()> make;
        std::function<void(KTAdjustmentWidget*, Announcements&)> watch;
        std::function<void(KTAdjustmentWidget*)> set;     // setters, several times
        std::function<QString(KTAdjustmentWidget*)> shown; // after set
        QString expectShown;
        std::function<void(KTAdjustmentWidget*)> user; // one user change
        QStringList order;
    };
    const QStringList base = {"about", "own", "data"};
    const Case cases[] = {
        {"brightness", [] { return new KTBrightnessContrastWidget(true); },
         [](KTAdjustmentWidget* w, Announcements& a) {
             a.Watch(static_cast<KTBrightnessContrastWidget*>(w), &KTBrightnessContrastWidget::ValueChanged, "own");
         },
         [](KTAdjustmentWidget* w) {
             auto* b = static_cast<KTBrightnessContrastWidget*>(w);
             b->SetValue({-127, 12});
             // Both are beyond the range and end at 127 and -127, while the slider, which stops at
             // 100, shows 100 in expectShown.
             b->SetValue({500, -500});
         },
         [](KTAdjustmentWidget* w) {
             const auto p = static_cast<KTBrightnessContrastWidget*>(w)->GetValue();
             return QStringLiteral("%1 %2 %3").arg(p.brightness).arg(p.contrast).arg(
                 Child<VLSlider>(w, "m_pBrightnessSlider")->value());
         },
         QStringLiteral("127 -127 100"),
         [](KTAdjustmentWidget* w) { Child<VLSlider>(w, "m_pContrastSlider")->setValue(30); }, base},
        {"gamma", [] { return new KTGammaCorrectionWidget(true); },
         [](KTAdjustmentWidget* w, Announcements& a) {
             a.Watch(static_cast<KTGammaCorrectionWidget*>(w), &KTGammaCorrectionWidget::GammaChanged, "own");
         },
         [](KTAdjustmentWidget* w) {
             static_cast<KTGammaCorrectionWidget*>(w)->SetGamma(9.0);
             // 0.29 * 100 comes to just under 29 in a double, so the slider only shows 29 if the
             // product is rounded and not cut off.
             static_cast<KTGammaCorrectionWidget*>(w)->SetGamma(0.29);
         },
         [](KTAdjustmentWidget* w) {
             return QStringLiteral("%1 %2").arg(static_cast<KTGammaCorrectionWidget*>(w)->GetGamma()).arg(
                 Child<VLSlider>(w, "m_pGammaSlider")->value());
         },
         QStringLiteral("0.29 29"), [](KTAdjustmentWidget* w) { Child<VLSlider>(w, "m_pGammaSlider")->setValue(250); },
         base},
        {"exposure", [] { return new KTExposureWidget(true); },
         [](KTAdjustmentWidget* w, Announcements& a) {
             auto* e = static_cast<KTExposureWidget*>(w);
             a.Watch(e, &KTExposureWidget::ExposureChanged, "own");
             // The offset is watched under its own name: changing the exposure must not announce
             // it, so "offset" is missing from the expected order.
             a.Watch(e, &KTExposureWidget::OffsetChanged, "offset");
         },
         [](KTAdjustmentWidget* w) {
             auto* e = static_cast<KTExposureWidget*>(w);
             e->SetExposure(-0.25);
             e->SetOffset(-0.25);
             e->SetExposure(40);
             // The slider has 10000 steps to the unit, so -0.25 stands at -2500. The trip to 40
             // and back must leave no trace in exposure or offset.
             e->SetExposure(-0.25);
         },
         [](KTAdjustmentWidget* w) {
             auto* e = static_cast<KTExposureWidget*>(w);
             return QStringLiteral("%1 %2 %3").arg(e->GetExposure()).arg(e->GetOffset()).arg(
                 Child<VLSlider>(w, "m_pExposureSlider")->value());
         },
         QStringLiteral("-0.25 -0.25 -2500"),
         [](KTAdjustmentWidget* w) { Child<VLDoubleSpinBox>(w, "m_pExposureSpin")->setValue(1.5); }, base},
        {"posterize", [] { return new KTPosterizeWidget(true); },
         [](KTAdjustmentWidget* w, Announcements& a) {
             a.Watch(static_cast<KTPosterizeWidget*>(w), &KTPosterizeWidget::PosterizeChanged, "own");
         },
         [](KTAdjustmentWidget* w) {
             auto* p = static_cast<KTPosterizeWidget*>(w);
             p->SetPosterize(1);
             // Checked between the two calls, since the next one would cover the lower limit: 1
             // becomes 2, then 300 becomes 255.
             EXPECT_EQ(p->GetPosterize(), 2);
             p->SetPosterize(300);
         },
         [](KTAdjustmentWidget* w) {
             return QStringLiteral("%1 %2").arg(static_cast<KTPosterizeWidget*>(w)->GetPosterize()).arg(
                 Child<VLSlider>(w, "m_pPosterizeSlider")->value());
         },
         QStringLiteral("255 255"), [](KTAdjustmentWidget* w) { Child<VLSlider>(w, "m_pPosterizeSlider")->setValue(8); },
         base},
        {"threshold", [] { return new KTThresholdWidget(true); },
         [](KTAdjustmentWidget* w, Announcements& a) {
             a.Watch(static_cast<KTThresholdWidget*>(w), &KTThresholdWidget::ValueChanged, "own");
         },
         [](KTAdjustmentWidget* w) {
             static_cast<KTThresholdWidget*>(w)->SetValue({40});
             static_cast<KTThresholdWidget*>(w)->SetValue({300});
         },
         [](KTAdjustmentWidget* w) {
             return QStringLiteral("%1 %2 %3").arg(static_cast<KTThresholdWidget*>(w)->GetValue().level).arg(
                 Child<VLSpinBox>(w, "m_pThresholdLevel")->value()).arg(
                 Child<KestCustomSlider>(w, "m_pSlider")->GetValue(0));
         },
         QStringLiteral("255 255 255"), [](KTAdjustmentWidget* w) { Child<VLSpinBox>(w, "m_pThresholdLevel")->setValue(90); },
         base},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KTAdjustmentWidget> widget(c.make());
        Announcements said;
        said.Watch(widget.get(), &VLAdjustmentWidget::AboutUserParamsChanged, "about");
        said.Watch(widget.get(), &KTAdjustmentWidget::DataChanged, "data");
        c.watch(widget.get(), said);
        c.set(widget.get());
        // The watchers were connected before the setters ran, so an empty list proves them silent;
        // after the user change the list holds that change alone.
        EXPECT_TRUE(said.order.isEmpty()) << c.name << ": " << said.order.join(' ').toStdString();
        EXPECT_EQ(c.shown(widget.get()), c.expectShown) << c.name;
        c.user(widget.get());
        EXPECT_EQ(said.order, c.order) << c.name << ": " << said.order.join(' ').toStdString();
    }
}

TEST(ToneWidgetsTest, ResetAnnouncesWhatMoves)
{
    KTBrightnessContrastWidget bc(true);
    Announcements said;
    said.Watch(&bc, &KTBrightnessContrastWidget::ValueChanged, "value");
    // Connected after the watcher above and so called after it: each announcement leaves the word
    // value and then the numbers GetValue holds at that moment.
    QObject::connect(&bc, &KTBrightnessContrastWidget::ValueChanged, [&] {
        said.order << QString::number(bc.GetValue().brightness) + "," + QString::number(bc.GetValue().contrast);
    });
    bc.OnReset();
    EXPECT_TRUE(said.order.isEmpty());
    bc.SetValue({20, 30});
    bc.OnReset();
    // Brightness is reset first and announced while contrast is still 30; then contrast follows. A
    // listener therefore sees the half-reset pair 0, 30.
    EXPECT_EQ(said.order, QStringList({"value", "0,30", "value", "0,0"}));

    KTGammaCorrectionWidget gamma(true);
    QSignalSpy gammaChanged(&gamma, &KTGammaCorrectionWidget::GammaChanged);
    gamma.OnReset();
    EXPECT_EQ(gammaChanged.count(), 0);
    gamma.SetGamma(2.0);
    gamma.OnReset();
    EXPECT_EQ(gammaChanged.count(), 1);
    EXPECT_EQ(Child<VLSlider>(&gamma, "m_pGammaSlider")->value(), 100);

    KTThresholdWidget threshold(true);
    QSignalSpy thresholdChanged(&threshold, &KTThresholdWidget::ValueChanged);
    threshold.OnReset();
    threshold.OnReset();
    // Unlike the other two, the threshold announces both resets, though the level already stood at
    // its default.
    EXPECT_EQ(thresholdChanged.count(), 2);
}

TEST(ToneWidgetsTest, ControlsMoveTheValuesTheyShow)
{
    // A typed 120 is the value, though the slider stops at 100.
    KTBrightnessContrastWidget bc(true);
    QSignalSpy bcChanged(&bc, &KTBrightnessContrastWidget::ValueChanged);
    // The slider is at its end of 100 before 120 is typed; it can't follow, and must not write 100
    // back over the value. Two changes, two announcements.
    Child<VLSlider>(&bc, "m_pBrightnessSlider")->setValue(100);
    Child<VLSpinBox>(&bc, "m_pBrightnessSpin")->setValue(120);
    EXPECT_EQ(bcChanged.count(), 2);
    EXPECT_EQ(bc.GetValue().brightness, 120);
    EXPECT_EQ(Child<VLSpinBox>(&bc, "m_pBrightnessSpin")->value(), 120);
    Child<VLSpinBox>(&bc, "m_pBrightnessSpin")->setValue(50);
    EXPECT_EQ(Child<VLSlider>(&bc, "m_pBrightnessSlider")->value(), 50);

    KTGammaCorrectionWidget gamma(true);
    QSignalSpy gammaChanged(&gamma, &KTGammaCorrectionWidget::GammaChanged);
    Child<VLSlider>(&gamma, "m_pGammaSlider")->setValue(250);
    EXPECT_DOUBLE_EQ(gamma.GetGamma(), 2.5);
    EXPECT_EQ(gammaChanged.count(), 1);

    KTExposureWidget exposure(true);
    auto* slider = Child<VLSlider>(&exposure, "m_pExposureSlider");
    // A single step is 0.1 and a page step 1.0, so the two together give 1.1.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(exposure.GetExposure(), 0.1);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_DOUBLE_EQ(exposure.GetExposure(), 1.1);

    // The handle dragged to 0 leaves the level at 1.
    KTThresholdWidget threshold(true);
    auto* handle = Child<KestCustomSlider>(&threshold, "m_pSlider");
    handle->ChangeValue(0, 0);
    EXPECT_EQ(threshold.GetValue().level, 1);
    EXPECT_EQ(Child<VLSpinBox>(&threshold, "m_pThresholdLevel")->value(), 1);
    // The level is already 1 this time, so no value changes, yet the handle has to be put back
    // from 0 to 1.
    handle->ChangeValue(0, 0);
    EXPECT_EQ(threshold.GetValue().level, 1);
    EXPECT_EQ(handle->GetValue(0), 1);
}

TEST(ToneWidgetsTest, ANewSourceShowsItsLuminosityEvenAfterAnAttachedImage)
{
    KTThresholdWidget widget(true);
    widget.show();
    QImage attached(4, 4, QImage::Format_ARGB32);
    // Equal red, green and blue make the luminosity that same number, so the 16 pixels of the 4 x
    // 4 image are all counted at 200.
    attached.fill(qRgb(200, 200, 200));
    KTSharedImage<QImage> shared(attached);
    HistogramWidget* histogram = widget.GetHistogram();
    QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
    widget.AttachQImage(&shared);
    ASSERT_TRUE(complete.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(histogram->GetCount(200), 16);

    VLImageRGBA32 source(3, 2);
    source.Fill(KTRGBA32i(100, 100, 100, 255).value);
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    // A second wait on the same spy returns true for a new signal only. The count of 6 is the 3 x
    // 2 source, and 0 at 200 shows that the attached image's counts are gone.
    ASSERT_TRUE(complete.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(histogram->GetCount(100), 6);
    EXPECT_EQ(histogram->GetCount(200), 0);
    widget.WaitForProcessingFinished(true);
    TuningTest::JobGate drain;
}

// ConvertImage against the transformation applied pixel by pixel: every
// pixel without a rectangle, only the selected ones with one.
TEST(ToneWidgetsTest, ConvertImageChangesTheWholeImageOrOnlyTheSelection)
{
    KTBrightnessContrastWidget widget(false);
    widget.SetValue({40, 25});
    const KTBrightnessContrastTransformation reference(40, 25);
    VLImageRGBA32 mask(20, 20);
    mask.Fill(0u);
    // Only a quarter of the mask is opaque, so a pixel inside the rectangle but outside these 10 x
    // 10 must stay as it was.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, 255));
    for (bool tiled : {false, true}) {
        const VLImageRGBA32 source = Picture(150, 140, tiled);
        for (bool selected : {false, true}) {
            VLImageRGBA32 image = source;
            // The mask is passed both times; with an empty rectangle it is ignored and the whole
            // image is converted. With a rectangle, the mask's corner lies at (130, 5), so its
            // opaque part covers x 130..139 and y 5..14.
            widget.ConvertImage(image, mask, QPoint(130, 5), selected ? QRect(0, 0, 20, 20) : QRect());
            int changed = 0, wrong = 0;
            for (int y = 0; y < 140; ++y)
                for (int x = 0; x < 150; ++x) {
                    KTRGBA32i expect = source.GetPixel(x, y);
                    const bool inside = !selected || (x >= 130 && x < 140 && y >= 5 && y < 15);
                    if (inside)
                        reference.Apply(expect);
                    wrong += image.GetPixel(x, y).value != expect.value;
                    changed += image.GetPixel(x, y).value != source.GetPixel(x, y).value;
                }
            EXPECT_EQ(wrong, 0) << tiled << selected;
            // Without this, a conversion and a reference that both did nothing would pass.
            EXPECT_GT(changed, 0);
            // The image began as a copy of source; a freshly made picture shows that the
            // conversion did not write through to it. (0, 0) is converted only without a
            // rectangle, so that round is the one that tells.
            EXPECT_EQ(source.GetPixel(0, 0).value, Picture(150, 140, tiled).GetPixel(0, 0).value);
        }
    }
}

// The live preview: the widget's result is its transformation of the source.
TEST(ToneWidgetsTest, ThePreviewAppliesTheShownValues)
{
    KTThresholdWidget widget(true);
    widget.SetValue({100});
    const VLImageRGBA32 source = Picture(140, 130, true);
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    TuningTest::Fire(widget.GetEngine()->RestartTimer());
    // The adjusted image is read only after ImageReady has arrived; the restart timer is handed to
    // Fire first, and then the wait begins.
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    const VLImageRGBA32 result = widget.AdjustedImage();
    const KTThresholdRGB32 reference(100);
    int wrong = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 140; ++x) {
            KTRGBA32i expect = source.GetPixel(x, y);
            reference.Apply(expect);
            wrong += result.GetPixel(x, y).value != expect.value;
        }
    EXPECT_EQ(wrong, 0);
}
