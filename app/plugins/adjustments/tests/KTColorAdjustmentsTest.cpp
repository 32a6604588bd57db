// Levels, curves, colour balance and colorize as adjustments, with the
// attached images of the histogram adjustments, the tone classes' roles and
// wiring, and the raw values the PSD reader writes.

#include "AdjustmentsTestSupport.h"
#include "VLTestSupport.h"

#include <HistogramWidget.h>
#include <KTAdjustmentRecords.h>
#include <KTBrightnessContrastWidget.h>
#include <KTColorAdjustments.h>
#include <KTExposureWidget.h>
#include <KTGammaCorrectionWidget.h>
#include <KTLevelsCurves.h>
#include <KTPosterizeWidget.h>
#include <KTThreshold.h>
#include <VLSpinBox.h>
#include <VLUID.h>

#include <QAction>
#include <VLAdjustmentJob.h>

#include <atomic>
#include <QDataStream>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Packs integers as raw PSD values. QDataStream writes big-endian by default, four bytes each, so
// 300 becomes 00 00 01 2c, the same form as the hex strings used in the tests.
QByteArray Ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 v : values)
        stream << v;
    return bytes;
}

// The histogram's count of the widget's image once a pass has finished: it
// counts on the pool while shown, and a pass asked for meanwhile follows the
// running one.
int Counted(HistogramWidget* histogram, int expected)
{
    // At most four passes are tried, and none if the count is already right. The last count is
    // returned either way, so the caller's EXPECT reports a wrong one.
    for (int pass = 0; pass < 4 && histogram->GetPixelsCount() != expected; ++pass) {
        // The spy is set up before the rebuild is asked for, so a pass that ends quickly is still
        // seen.
        QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
        histogram->RebuildHistogramm();
        complete.wait(VLTest::Scaled(10000));
    }
    return histogram->GetPixelsCount();
}

} // namespace

using ColorAdjustments = AdjustmentsFixture;

// The seven tone classes: a new session's roles, what a missing or
// unreadable role reads as, and a widget made for the session showing it.
TEST_F(ColorAdjustments, ToneRolesAndDefaults)
{
    // One row per role to check, not per class: exposure appears twice, for its value in role 1
    // and its offset in role 2.
    struct Case
    {
        const char* name;
        KTImageAdjustment* adjustment;
        int role;
        QVariant initial;
        // The value the job and a new widget use with the role gone.
        std::function<bool(KTImageAdjustment*, const QString&)> missingReads;
    };
    // These three are looked up beforehand because their lambdas call MakeTransformation on the
    // concrete class, while the table keeps base pointers.
    auto* gamma = Find<KTGammaCorrection>();
    auto* exposure = Find<KTExposure>();
    auto* posterize = Find<KTPosterize>();
    const Case cases[] = {
        {"brightness contrast", Find<KTBrightnessContrast>(), 1,
         KTAdjustmentRecords::Write(KTBrightnessContrastWidget::Params()),
         [](KTImageAdjustment* a, const QString& s) {
             auto* w = qobject_cast<KTBrightnessContrastWidget*>(a->CreateWidget(s));
             return w->GetValue().brightness == 0 && w->GetValue().contrast == 0;
         }},
        {"gamma", gamma, 1, 1.0,
         [gamma](KTImageAdjustment* a, const QString& s) {
             auto* w = qobject_cast<KTGammaCorrectionWidget*>(a->CreateWidget(s));
             // Gamma 1 is the identity, so a table entry maps to itself: 77 stays 77. This checks
             // the job's reading of the missing role beside the widget's.
             return w->GetGamma() == 1.0 && gamma->MakeTransformation(a->GetSessionRoles(s)).Table(0)[77] == 77;
         }},
        {"exposure", exposure, 1, 0.0,
         [exposure](KTImageAdjustment* a, const QString& s) {
             auto* w = qobject_cast<KTExposureWidget*>(a->CreateWidget(s));
             // Zero exposure with zero offset is the identity as well, so 200 stays 200.
             return w->GetExposure() == 0.0 && exposure->MakeTransformation(a->GetSessionRoles(s)).Table(1)[200] == 200;
         }},
        {"exposure offset", exposure, 2, 0.0,
         [](KTImageAdjustment* a, const QString& s) {
             return qobject_cast<KTExposureWidget*>(a->CreateWidget(s))->GetOffset() == 0.0;
         }},
        {"posterize", posterize, 1, 4,
         [posterize](KTImageAdjustment* a, const QString& s) {
             auto* w = qobject_cast<KTPosterizeWidget*>(a->CreateWidget(s));
             // The fallback differs from the initial value here: a new session stores 4 levels,
             // but a missing role reads as 2. With two levels 100 falls to 0, which shows that the
             // job uses the same fallback as the widget.
             return w->GetPosterize() == 2 && posterize->MakeTransformation(a->GetSessionRoles(s)).Table(2)[100] == 0;
         }},
        {"levels", Find<KTLevels>(), 1, KTAdjustmentRecords::Write(KTLevelsWidget::Params()),
         [](KTImageAdjustment* a, const QString& s) {
             return qobject_cast<KTLevelsWidget*>(a->CreateWidget(s))->GetValue() == KTLevelsWidget::Params();
         }},
        {"curves", Find<KTCurves>(), 1, KTAdjustmentRecords::Write(KTCurvesWidget::Params()),
         [](KTImageAdjustment* a, const QString& s) {
             return qobject_cast<KTCurvesWidget*>(a->CreateWidget(s))->GetValue() == KTCurvesWidget::Params();
         }},
        {"threshold", Find<KTThreshold>(), 1, KTAdjustmentRecords::Write(KTThresholdWidget::Params()),
         [](KTImageAdjustment* a, const QString& s) {
             return qobject_cast<KTThresholdWidget*>(a->CreateWidget(s))->GetValue().level == 128;
         }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.adjustment, nullptr) << c.name;
        const QString session = c.adjustment->CreateSession();
        EXPECT_EQ(c.adjustment->GetSessionData(session, 0), QVariant(1)) << c.name;
        EXPECT_EQ(c.adjustment->GetSessionData(session, c.role), c.initial) << c.name;
        // The role unreadable (as a damaged or foreign record leaves it).
        const QString bare = c.adjustment->CreateSession();
        // An invalid QVariant replaces just the role under test. The other roles of the second
        // session keep their initial values.
        c.adjustment->SetSessionData(bare, QVariant(), c.role);
        EXPECT_TRUE(c.missingReads(c.adjustment, bare)) << c.name;
        c.adjustment->ReleaseSession(bare);
        c.adjustment->ReleaseSession(session);
    }
}

// The widget's own change is stored quietly (exposure's offset into role 2,
// role 1 kept); the same role set through a blob reloads the widget; a
// reload off the widget's thread fails its assertion.
TEST_F(ColorAdjustments, WidgetWiring)
{
    auto* exposure = Find<KTExposure>();
    const QString session = exposure->CreateSession();
    auto* widget = qobject_cast<KTExposureWidget*>(exposure->CreateWidget(session));
    // Setting a role from outside reloads the widget that is already open.
    exposure->SetSessionData(session, 0.75, 1);
    EXPECT_EQ(widget->GetExposure(), 0.75);
    widget->SetOffset(0.125);
    // SetOffset changes the value from code, and the signal is emitted by hand to play the part of
    // the user's change that the adjustment listens to.
    emit widget->OffsetChanged();
    EXPECT_EQ(exposure->GetSessionData(session, 2), QVariant(0.125));
    // Storing the offset must not write role 1 again. The values 0.75 and 0.125 are exact in
    // binary, so they can be compared without a tolerance.
    EXPECT_EQ(exposure->GetSessionData(session, 1), QVariant(0.75));

    auto* balance = Find<KTColorBalance>();
    const QString cb = balance->CreateSession();
    auto* cbWidget = qobject_cast<KTColorBalanceWidget*>(balance->CreateWidget(cb));
    QSignalSpy changes(balance, &KTImageAdjustment::SessionDataChanged);
    cbWidget->SpinBox(1)->setValue(40);
    // One change of a box has to give one notification. A widget reloaded by its own change could
    // store again and raise the count.
    ASSERT_EQ(changes.count(), 1);
    KTColorBalanceWidget::Params stored = balance->StoredParams(balance->GetSessionRoles(cb));
    // Box 1 edits magentaGreen, and at these settings the entry at index 1 of its three tones. Box
    // 0 does the same for cyanRed, which is why it shows -30 further down.
    EXPECT_EQ(stored.magentaGreen[1], 40);
    KTColorBalanceWidget::Params other;
    other.cyanRed[1] = -30;
    // A second session serves to produce a blob with known contents, which is then loaded into the
    // session that has the widget.
    const QString source = balance->CreateSession();
    balance->SetSessionData(source, KTAdjustmentRecords::Write(other), 1);
    EXPECT_TRUE(balance->SetSessionBlob(cb, balance->GetSessionBlob(source)));
    // The whole value is compared, so the 40 set through the box has to be gone: a blob replaces
    // the settings and does not merge with them.
    EXPECT_EQ(cbWidget->GetValue(), other);
    EXPECT_EQ(cbWidget->SpinBox(0)->value(), -30);

    // A reload asked for on another thread than the widget's.
    bool failed = false;
    std::thread worker([&] {
        // Caught inside the worker, because an exception leaving a std::thread's function ends the
        // program.
        try {
            balance->UpdateWidgetFromSession(cb, 1);
        } catch (const std::exception&) {
            failed = true;
        }
    });
    // Joining before the flag is read orders the worker's write before the read, so a plain bool
    // is enough.
    worker.join();
    EXPECT_TRUE(failed);
}

// Raw values as the PSD reader writes them: short arrays keep the record's
// defaults, every value is brought within its widget's range.
TEST_F(ColorAdjustments, RawValuesAsThePsdReaderWritesThem)
{
    auto* bc = Find<KTBrightnessContrast>();
    const QString b = bc->CreateSession();
    auto* bcWidget = qobject_cast<KTBrightnessContrastWidget*>(bc->CreateWidget(b));
    // Two big-endian integers: 0000000a is 10 and fffffff6 is -10 in two's complement.
    EXPECT_TRUE(bc->SetValue(b, QByteArray::fromHex("0000000afffffff6")));
    const auto bcStored = KTAdjustmentRecords::Read<KTBrightnessContrastWidget::Params>(bc->GetSessionData(b, 1));
    EXPECT_EQ(bcStored.brightness, 10);
    EXPECT_EQ(bcStored.contrast, -10);
    // SetValue stores the record without reloading an open widget, unlike SetSessionData and
    // SetSessionBlob, which bring the widget along.
    EXPECT_EQ(bcWidget->GetValue().brightness, 0) << "an open widget keeps its values";

    auto* exposure = Find<KTExposure>();
    const QString e = exposure->CreateSession();
    QByteArray eight;
    QDataStream es(&eight, QIODevice::WriteOnly);
    // One double takes eight bytes, so the array ends before the offset and role 2 stays at 0.
    es << 2.5;
    EXPECT_TRUE(exposure->SetValue(e, eight));
    EXPECT_EQ(exposure->GetSessionData(e, 1), QVariant(2.5));
    EXPECT_EQ(exposure->GetSessionData(e, 2), QVariant(0.0));

    auto* levels = Find<KTLevels>();
    const QString l = levels->CreateSession();
    struct LevelsCase
    {
        const char* name;
        QByteArray raw;
        std::function<void(KTLevelsWidget::Params&)> expect;
    };
    // Each channel takes five integers: gamma times 100, input low and high, output low and high.
    // So 150 10 240 0 255 reads as gamma 1.5, inputs 10 to 240 and outputs 0 to 255, and 20
    // integers fill all four channels.
    const LevelsCase levelCases[] = {
        {"rgb 150 10 240 0 255", Ints({150, 10, 240, 0, 255, 100, 0, 255, 0, 255, 100, 0, 255, 0, 255, 100, 0, 255, 0, 255}),
         [](KTLevelsWidget::Params& p) {
             p.gammas[0] = 1.5;
             p.inputs[0][0] = 10;
             p.inputs[0][1] = 240;
         }},
        {"one channel only", Ints({150, 10, 240, 0, 255, 0, 0}),
         [](KTLevelsWidget::Params& p) {
             // The array ends two integers into the second channel. An incomplete group is dropped
             // whole: reading its leading 0 as a gamma would give 0.01 where 1.0 is expected.
             p.gammas[0] = 1.5;
             p.inputs[0][0] = 10;
             p.inputs[0][1] = 240;
         }},
        {"gamma 0 and levels beyond 255", Ints({0, -5, 300, 0, 900}),
         [](KTLevelsWidget::Params& p) {
             // Gamma 0 is raised to 0.01, the input -5 becomes 0 and 300 becomes 255. The output
             // 900 is brought to 255, which is the default, so no change to the outputs is listed.
             p.gammas[0] = 0.01;
             p.inputs[0][0] = 0;
             p.inputs[0][1] = 255;
         }},
    };
    for (const LevelsCase& c : levelCases) {
        // All cases write to the same session. Each is compared with fresh defaults plus its own
        // changes, so SetValue has to start from the default record and not from the one stored
        // before.
        EXPECT_TRUE(levels->SetValue(l, c.raw)) << c.name;
        KTLevelsWidget::Params expected;
        c.expect(expected);
        expected.Clamp();
        const KTLevelsWidget::Params stored = levels->StoredParams(levels->GetSessionRoles(l));
        for (int channel = 0; channel < 4; ++channel) {
            // Gamma comes from an integer scaled by 100, so it is compared with a rounding
            // tolerance, the integer levels exactly.
            EXPECT_DOUBLE_EQ(stored.gammas[channel], expected.gammas[channel]) << c.name;
            for (int end = 0; end < 2; ++end) {
                EXPECT_EQ(stored.inputs[channel][end], expected.inputs[channel][end]) << c.name;
                EXPECT_EQ(stored.outputs[channel][end], expected.outputs[channel][end]) << c.name;
            }
        }
        // Checked against literal numbers as well, so that this part does not depend on what
        // Params() itself gives as defaults.
        for (int channel = 1; channel < 4; ++channel) {
            EXPECT_EQ(stored.gammas[channel], 1.0) << c.name;
            EXPECT_EQ(stored.inputs[channel][1], 255) << c.name;
            EXPECT_EQ(stored.outputs[channel][1], 255) << c.name;
        }
    }

    auto* threshold = Find<KTThreshold>();
    const QString t = threshold->CreateSession();
    // 0x40 is 64, and 0x12c is 300, cut to 255. A single byte is too short for an integer, so the
    // level stays at the default 128.
    for (const auto& [raw, level] : {std::pair<QByteArray, int>{QByteArray::fromHex("00000040"), 64},
                                     {QByteArray::fromHex("0000012c"), 255},
                                     {QByteArray::fromHex("00"), 128}}) {
        // A short array still counts as success. False is the answer for an unknown session, as
        // the colour balance check below shows.
        EXPECT_TRUE(threshold->SetValue(t, raw));
        EXPECT_EQ(threshold->StoredParams(threshold->GetSessionRoles(t)).level, level) << raw.toHex().data();
    }

    auto* balance = Find<KTColorBalance>();
    const QString cb = balance->CreateSession();
    // The nine integers come tone by tone, one triple of cyan-red, magenta-green and yellow-blue
    // for each. The record groups them by axis instead, so cyanRed collects the first of each
    // triple: 10, 40, 70.
    EXPECT_TRUE(balance->SetValue(cb, Ints({10, 20, 30, 40, 50, 60, 70, 80, 90})));
    KTColorBalanceWidget::Params p = balance->StoredParams(balance->GetSessionRoles(cb));
    EXPECT_EQ(std::vector<qint32>(p.cyanRed, p.cyanRed + 3), (std::vector<qint32>{10, 40, 70}));
    EXPECT_EQ(std::vector<qint32>(p.magentaGreen, p.magentaGreen + 3), (std::vector<qint32>{20, 50, 80}));
    EXPECT_EQ(std::vector<qint32>(p.yellowBlue, p.yellowBlue + 3), (std::vector<qint32>{30, 60, 90}));
    EXPECT_EQ(p.toneRange, 2);
    EXPECT_TRUE(p.preserveLuminosity);
    // 500 is cut to 100 and -20 is kept. yellowBlue[0], which was 30 a moment ago, must read 0,
    // since missing values come from the defaults and not from the previous record.
    EXPECT_TRUE(balance->SetValue(cb, Ints({500, -20})));
    p = balance->StoredParams(balance->GetSessionRoles(cb));
    EXPECT_EQ(p.cyanRed[0], 100);
    EXPECT_EQ(p.magentaGreen[0], -20);
    EXPECT_EQ(p.yellowBlue[0], 0);
    EXPECT_EQ(p.cyanRed[1], 0);
    EXPECT_FALSE(balance->SetValue(QStringLiteral("nobody"), QByteArray()));

    // The photo filter: one density, the default colour kept; a short
    // array keeps 50; 150 is 100.
    auto* filter = Find<KTPhotoFilter>();
    const QString f = filter->CreateSession();
    EXPECT_EQ(filter->GetSessionData(f, 1).toByteArray().size(), 36);
    // Two bytes do not make an integer, so that array leaves the density at 50.
    for (const auto& [raw, density] : {std::pair<QByteArray, int>{Ints({25}), 25}, {QByteArray::fromHex("0000"), 50},
                                       {Ints({150}), 100}}) {
        EXPECT_TRUE(filter->SetValue(f, raw));
        const KTPhotoFilterWidget::Params stored = filter->StoredParams(filter->GetSessionRoles(f));
        EXPECT_EQ(stored.density, density) << raw.toHex().data();
        EXPECT_EQ(stored.color, QColor(QStringLiteral("#EBB113")));
    }
    // The job's colour is the stored colour's ARGB word.
    filter->SetSessionData(f, KTAdjustmentRecords::Write(KTPhotoFilterWidget::Params{QColor(QStringLiteral("#00C1B1")), 100}), 1);
    // Two copies of the same grey: one goes through the session's transformation, the other
    // through one built directly from the ARGB word 0xFF00C1B1. Red and blue differ in that
    // colour, so swapped channels would give another result.
    KTRGBA32i grey(0xFF808080u), expected(0xFF808080u);
    filter->MakeTransformation(filter->GetSessionRoles(f)).Apply(grey);
    KTPhotoFilterTransformation(KTRGBA32i(0xFF00C1B1u), 100).Apply(expected);
    EXPECT_EQ(grey.value, expected.value);

    // Black and white: three doubles as the PSD reader writes them give
    // Custom with those weights; a short array keeps the defaults; CIE
    // builds the linear-light form, D65 the same weights without it.
    auto* bw = Find<KTBlackAndWhite>();
    const QString w = bw->CreateSession();
    EXPECT_EQ(bw->GetSessionData(w, 1).toByteArray().size(), 51);
    QByteArray weights;
    QDataStream ws(&weights, QIODevice::WriteOnly);
    ws << 0.5 << 0.3 << 0.2;
    EXPECT_TRUE(bw->SetValue(w, weights));
    KTBlackAndWhiteWidget::Params bwStored = bw->StoredParams(bw->GetSessionRoles(w));
    EXPECT_EQ(bwStored.mode, int(KTBlackAndWhiteWidget::Custom));
    // The weights arrive as doubles and are compared as floats. 0.3f is not equal to the double
    // 0.3, so the f suffix matters here.
    EXPECT_EQ(bwStored.r, 0.5f);
    EXPECT_EQ(bwStored.g, 0.3f);
    EXPECT_EQ(bwStored.b, 0.2f);
    // Twelve bytes hold one complete weight and half of the next. The complete one is not taken
    // either: the whole record goes back to the defaults, including the mode that was Custom.
    EXPECT_TRUE(bw->SetValue(w, weights.left(12)));
    EXPECT_EQ(bw->StoredParams(bw->GetSessionRoles(w)), KTBlackAndWhiteWidget::Params());
    bwStored.mode = KTBlackAndWhiteWidget::CIE;
    bw->SetSessionData(w, KTAdjustmentRecords::Write(bwStored), 1);
    // The weights in bwStored stay the same for both modes, so IsLinear depends on the mode alone.
    EXPECT_TRUE(bw->MakeTransformation(bw->GetSessionRoles(w)).IsLinear());
    bwStored.mode = KTBlackAndWhiteWidget::D65;
    bw->SetSessionData(w, KTAdjustmentRecords::Write(bwStored), 1);
    EXPECT_FALSE(bw->MakeTransformation(bw->GetSessionRoles(w)).IsLinear());
}

// The histogram adjustments keep each session's attached image and hand it
// to the session's widget on the widget's thread, now or when the widget
// comes; detach, release and a recount when the host reports a change.
TEST_F(ColorAdjustments, AttachedImagesReachTheHistograms)
{
    // The accessors are stored per row because GetHistogram and FindAttached are called on the
    // concrete classes, while the loop works through the base class.
    struct Case
    {
        const char* name;
        KTImageAdjustment* adjustment;
        std::function<HistogramWidget*(QWidget*)> histogram;
        std::function<bool(const QString&, KTAttachedImage*)> find;
    };
    auto* levels = Find<KTLevels>();
    auto* curves = Find<KTCurves>();
    auto* threshold = Find<KTThreshold>();
    const Case cases[] = {
        {"levels", levels, [](QWidget* w) { return qobject_cast<KTLevelsWidget*>(w)->GetHistogram(); },
         [levels](const QString& s, KTAttachedImage* a) { return levels->FindAttached(s, a); }},
        {"curves", curves, [](QWidget* w) { return qobject_cast<KTCurvesWidget*>(w)->GetHistogram(); },
         [curves](const QString& s, KTAttachedImage* a) { return curves->FindAttached(s, a); }},
        {"threshold", threshold, [](QWidget* w) { return qobject_cast<KTThresholdWidget*>(w)->GetHistogram(); },
         [threshold](const QString& s, KTAttachedImage* a) { return threshold->FindAttached(s, a); }},
    };
    // The images have different pixel counts, 100 and 30, then 16 and 0, so the count alone tells
    // which one the histogram has read. The shared images are declared outside the loop because
    // they are attached by address and have to outlive every attachment.
    VLImageRGBA32 pixels(10, 10);
    pixels.Fill(0xFF808080u);
    KTSharedImage<VLImageRGBA32> tiled(pixels);
    QImage flatPixels(6, 5, QImage::Format_ARGB32);
    flatPixels.fill(0xFF204060u);
    KTSharedImage<QImage> flat(flatPixels);
    for (const Case& c : cases) {
        const QString session = c.adjustment->CreateSession();
        c.adjustment->AttachImage(session, &tiled, nullptr, nullptr, false);
        QWidget* widget = c.adjustment->CreateWidget(session);
        // The histogram counts while it is shown, so without this the waits below would run out.
        widget->show();
        HistogramWidget* histogram = c.histogram(widget);
        EXPECT_EQ(Counted(histogram, 100), 100) << c.name << ": attached before the widget";
        c.adjustment->AttachImage(session, &flat);
        KTAttachedImage attached;
        ASSERT_TRUE(c.find(session, &attached));
        // Kind 1 marks the QImage, so the second attachment has replaced the tiled image in the
        // session too, not just in the widget.
        EXPECT_EQ(attached.kind, 1) << c.name;
        EXPECT_EQ(Counted(histogram, 30), 30) << c.name << ": the open widget switches";

        // A recount with both a widget and an image takes the image's new
        // pixels; with the image detached nothing is counted.
        flat.SetImage(QImage(4, 4, QImage::Format_ARGB32));
        // Created before the change is reported, so that the recount it causes cannot finish
        // unseen. No rebuild is asked for here: the report alone has to lead to it.
        QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
        c.adjustment->AttachedImageChanged(session, QRect(0, 0, 1, 1));
        for (int pass = 0; pass < 4 && histogram->GetPixelsCount() != 16; ++pass)
            complete.wait(VLTest::Scaled(10000));
        // The report named a single pixel, yet all 16 of the new image are counted, so the
        // rectangle does not limit the recount.
        EXPECT_EQ(histogram->GetPixelsCount(), 16) << c.name << ": recounted on the host's report";
        // The shared image is used by all rows of the table, so its 30 pixels are put back for the
        // next one.
        flat.SetImage(flatPixels);
        c.adjustment->DetachImage(session);
        // With a null pointer FindAttached just answers whether an image is attached.
        EXPECT_FALSE(c.find(session, nullptr));
        EXPECT_EQ(Counted(histogram, 0), 0) << c.name << ": a null QImage";
        // A report and a second detach with nothing attached have to pass without effect, as a
        // host may send them late.
        c.adjustment->AttachedImageChanged(session, QRect());
        c.adjustment->DetachImage(session);

        // Attached from another thread while the widget is open: the widget
        // takes it on its own thread.
        std::thread host([&] { c.adjustment->AttachImage(session, &tiled, nullptr, nullptr, false); });
        host.join();
        // The attachment made on the other thread reaches the widget as a posted event. It is
        // delivered here, since the test runs no event loop at this point.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Counted(histogram, 100), 100) << c.name << ": attached from another thread";

        // A QPointer turns null when its object is destroyed, so it shows that ReleaseSession
        // deletes the widget at once and not through a later event.
        QPointer<QWidget> kept = widget;
        EXPECT_TRUE(c.adjustment->ReleaseSession(session));
        EXPECT_TRUE(kept.isNull());
        EXPECT_FALSE(c.find(session, nullptr)) << c.name << ": released with the image attached";
    }
}

// Fixture in which a foreign action holds place 6 of the Adjust menu, the place colour balance
// asks for.
class ColorAdjustmentsWithTakenOrder : public AdjustmentsFixture
{
protected:
    // Has to run before the adjustments are initialized, because they create their actions then,
    // and the place must already be occupied.
    void BeforeInitialize() override { taken = VLMenuManager::CreateAction(VLMenuManager::AdjustMenu, 6); }
    QAction* taken = nullptr;
};

// Order 6 taken: colour balance has no action and still serves layers.
TEST_F(ColorAdjustmentsWithTakenOrder, ColourBalanceWithoutItsActionServesLayers)
{
    auto* balance = Find<KTColorBalance>();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->GetAction(), nullptr);
    // Must cope with the missing action, as the state is updated whether or not the adjustment has
    // one.
    balance->UpdateActionState();
    // Colorize keeps its action, so one occupied place does not stop the other adjustments from
    // getting theirs.
    EXPECT_NE(Find<KTColorize>()->GetAction(), nullptr);
    VLImageRGBA32 source(8, 8);
    source.Fill(0xFF406080u);
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    // Blending is stopped because the test rebuilds the composition itself further down and reads
    // the result straight after.
    document->StopBlending();
    ASSERT_TRUE(document->SetDocumentSize(source.Size()));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), source, QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Balance"), 1, balance));
    QString session;
    ASSERT_TRUE(document->GetAdjustmentID(1, session));
    // The 100 is the first value of the second triple, so it lands in cyanRed[1], matching the {0,
    // 100, 0} given to the reference transformation.
    EXPECT_TRUE(balance->SetValue(session, Ints({0, 0, 0, 100, 0, 0})));
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    const qint32 cyanRed[3] = {0, 100, 0}, zero[3] = {0, 0, 0};
    KTRGBA32i pixel(0xFF406080u);
    KTColorBalanceTransformation(cyanRed, zero, zero).Apply(pixel);
    // The layer has one colour throughout, so a single pixel stands for the whole picture.
    EXPECT_EQ(document->GetFlattenedImage().GetPixel(3, 3).value, pixel.value);
    // Makes sure the adjustment has a visible effect, since otherwise a layer that was skipped
    // would pass the comparison above.
    EXPECT_NE(pixel.value, 0xFF406080u);
}

// Tint: the 44-byte default; another adjustment's record reads as the
// defaults with the log line; types 0..3 make jobs, 7 none, and a layer of
// type 7 stays as it was.
TEST_F(ColorAdjustments, TintJobsFollowTheType)
{
    auto* tint = Find<KTTint>();
    ASSERT_NE(tint, nullptr);
    const QString session = tint->CreateSession();
    EXPECT_EQ(tint->GetSessionData(session, 1).toByteArray(), KTAdjustmentRecords::Write(KTTintWidget::Params()));
    EXPECT_EQ(tint->GetSessionData(session, 1).toByteArray().size(), 44);
    // A colour balance record is well formed but belongs to another adjustment, so it has to be
    // refused as a whole and not read field by field.
    tint->SetSessionData(session, KTAdjustmentRecords::Write(KTColorBalanceWidget::Params()), 1);
    EXPECT_EQ(tint->StoredParams(tint->GetSessionRoles(session)), KTTintWidget::Params());
    VLImageRGBA32 image(16, 16);
    image.Fill(0xFF808080u);
    for (int type : {0, 1, 2, 3}) {
        tint->SetSessionData(session, KTAdjustmentRecords::Write(KTTintWidget::Params{Qt::black, Qt::red, 50, type}), 1);
        // The job is created but not run: the question is whether the type gives one at all.
        VLAdjustmentJob* job = tint->CreateJob(session, &image, QRect(), QSize());
        EXPECT_NE(job, nullptr) << type;
        delete job;
    }
    tint->SetSessionData(session, KTAdjustmentRecords::Write(KTTintWidget::Params{Qt::black, Qt::red, 50, 7}), 1);
    // For an unknown type the adjustment returns no job, so callers have to be ready for a null
    // pointer.
    EXPECT_EQ(tint->CreateJob(session, &image, QRect(), QSize()), nullptr);

    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    ASSERT_TRUE(document->SetDocumentSize(image.Size()));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), image, QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Tint"), 1, tint));
    QString layerSession;
    ASSERT_TRUE(document->GetAdjustmentID(1, layerSession));
    // The record with type 7 reaches the layer's own session as a blob, so the composition meets
    // an adjustment that yields no job.
    EXPECT_TRUE(tint->SetSessionBlob(layerSession, tint->GetSessionBlob(session)));
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    // The grey of the layer below comes through unchanged: without a job the composition goes on
    // and does not fail or clear the picture.
    EXPECT_EQ(document->GetFlattenedImage().GetPixel(5, 5).value, 0xFF808080u);
}
