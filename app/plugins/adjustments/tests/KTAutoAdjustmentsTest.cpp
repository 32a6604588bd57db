// Color temperature, White Balance and the colour enhancer as adjustments:
// their sessions' default records, the jobs' transformations and the colour
// enhancer's own job (its two passes, progress, cancelling, the area).

#include "AdjustmentRoadTestSupport.h"
#include "VLTestSupport.h"

#include <KTAdjustmentRecords.h>
#include <KTAutoAdjustments.h>
#include <VLAdjustmentJob.h>

#include <VLSpinBox.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLayout>
#include <QSignalSpy>

#include <algorithm>
#include <mutex>

#include <set>

namespace {

// Opaque test picture whose channels cover different ranges, so the corrections have a cast to
// work on. Red runs from 40 to 189, green from 50 to 189 and blue from 90 to 249, so no sum wraps
// in quint8. Pixel (10, 5) is 40 + 35 = 75, 50 + 20 = 70 and 90 + 50 = 140.
VLImageRGBA32 CastPicture(int width, int height, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint8(40 + (x * 3 + y) % 150), quint8(50 + (x + 2 * y) % 140),
                                           quint8(90 + (x * y) % 160), 255));
    return image;
}

// Reference for the jobs: applies the transformation pixel by pixel on one thread and leaves
// everything outside the area as in the source. Nothing is clipped here, so a valid area has to
// lie inside the image.
template <class T>
VLImageRGBA32 AppliedTo(const VLImageRGBA32& source, const T& transformation, const QRect& area = QRect())
{
    VLImageRGBA32 result = source.Clone();
    // A default QRect is invalid and stands for the whole image, the same convention the jobs are
    // tested for.
    const QRect r = area.isValid() ? area : source.GetImageRect();
    // QRect's bottom() and right() are the last row and column inside it, hence the <=. QRect(20,
    // 30, 100, 60) covers rows 30 to 89 and columns 20 to 119.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            KTRGBA32i p = result.GetPixel(x, y);
            transformation.Apply(p);
            result.SetPixel(x, y, p);
        }
    return result;
}

} // namespace

using AutoAdjustments = AdjustmentsFixture;

// Role 0 of a session holds 1 and role 1 holds the settings as a byte record. The sizes pin the
// written layout, so a field added to a record or retyped shows up here.
TEST_F(AutoAdjustments, SessionsHoldTheDefaultRecords)
{
    auto* temperature = Find<KTTemperature>();
    auto* balance = Find<VLWhiteBalance>();
    auto* enhancer = Find<KTColorEnhancer>();
    ASSERT_TRUE(temperature && balance && enhancer);
    const QString t = temperature->CreateSession();
    EXPECT_EQ(temperature->GetSessionData(t, 0).toInt(), 1);
    EXPECT_EQ(temperature->GetSessionData(t, 1).toByteArray().size(), 33);
    EXPECT_EQ(temperature->GetSessionData(t, 1).toByteArray(),
              KTAdjustmentRecords::Write(KTTemperatureWidget::Params()));
    const QString e = enhancer->CreateSession();
    EXPECT_EQ(enhancer->GetSessionData(e, 1).toByteArray().size(), 31);
    // White balance is read through the base session, which needs no CreateSession call.
    const QByteArray wb = balance->GetSessionData(KTImageAdjustment::BaseSession, 1).toByteArray();
    EXPECT_EQ(wb.size(), 48);
    EXPECT_EQ(wb, KTAdjustmentRecords::Write(KTWBWidget::Params()));
    auto* widget = qobject_cast<KTWBWidget*>(balance->GetSessionWidget(KTImageAdjustment::BaseSession));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->AutoButton()->isChecked());
    EXPECT_FALSE(widget->AdvancedBox()->isChecked());
    EXPECT_FALSE(widget->TemperatureGroup()->isChecked());

    // The record's values reach the transformation in its order; another
    // adjustment's record gives the defaults.
    temperature->SetSessionData(t, KTAdjustmentRecords::Write(KTTemperatureWidget::Params{3000, -20, 80}), 1);
    // The record holds temperature, tint, strength, while the transformation is asked for each by
    // name. The three values differ, so a tint and strength passed in the wrong order would be
    // noticed.
    const KTTemperatureCorrection made = temperature->MakeTransformation(temperature->GetSessionRoles(t));
    EXPECT_EQ(made.Temperature(), 3000);
    EXPECT_EQ(made.Strength(), 80);
    EXPECT_EQ(made.Tint(), -20);
    temperature->SetSessionData(t, KTAdjustmentRecords::Write(KTColorEnhancerWidget::Params()), 1);
    EXPECT_EQ(temperature->MakeTransformation(temperature->GetSessionRoles(t)).Temperature(), 6500);
    // A user change stores the record quietly.
    auto* shown = qobject_cast<KTTemperatureWidget*>(temperature->CreateWidget(t));
    // The session still holds the enhancer's record at this point. Changing one box makes the
    // widget write a readable record of its own, which is read back from the session and not from
    // the widget.
    shown->StrengthBox()->setValue(12);
    EXPECT_EQ(temperature->StoredParams(temperature->GetSessionRoles(t)).strength, 12);
}

// White balance jobs apply the record's mode at its power alone.
TEST_F(AutoAdjustments, WhiteBalanceJobsApplyTheBasicCorrection)
{
    auto* balance = Find<VLWhiteBalance>();
    const QString session = KTImageAdjustment::BaseSession;
    KTWBWidget::Params params;
    // Mode 2 takes its power from underexposureStrength. The automatic strength is set to a
    // different 90 so that a job using the wrong field gives another picture.
    params.mode = 2;
    params.underexposureStrength = 40;
    params.autoStrength = 90;
    balance->SetSessionData(session, KTAdjustmentRecords::Write(params), 1);
    const VLImageRGBA32 source = CastPicture(90, 70);
    VLImageRGBA32 tiled = source.Clone();
    EXPECT_TRUE(balance->Process(session, &tiled, QRect(), QSize()));
    // The reference is built from the untouched source, because Process has already changed the
    // tiled copy in place.
    EXPECT_EQ(tiled, AppliedTo(source, VLWBTransformation(source, 2, 40)));
    params = KTWBWidget::Params();
    // Advanced and temperature are switched on, yet the expected picture is plain mode 0 at 70:
    // the job leaves the advanced settings out. The widget's own conversion is what applies them,
    // as the dialog test further down shows.
    params.advanced = true;
    params.useTemperature = true;
    params.autoStrength = 70;
    balance->SetSessionData(session, KTAdjustmentRecords::Write(params), 1);
    QImage flat = ToQImage(source);
    EXPECT_TRUE(balance->Process(session, &flat, QRect(), QSize()));
    EXPECT_EQ(flat, ToQImage(AppliedTo(source, VLWBTransformation(source, 0, 70))));
}

// The colour enhancer on every road: the widget's conversion, jobs over a
// tiled image and a QImage; and a rectangle measures only itself.
TEST_F(AutoAdjustments, ColourEnhancerRoadsAgree)
{
    auto* enhancer = Find<KTColorEnhancer>();
    const QString session = enhancer->CreateSession();
    // The record lists 70 before 40, while KTMakeColorEnhancer takes 40 before 70. Unequal
    // strengths make a swap between the two visible.
    enhancer->SetSessionData(session, KTAdjustmentRecords::Write(KTColorEnhancerWidget::Params{70, 40}), 1);
    const VLImageRGBA32 source = CastPicture(200, 150);
    QList<int> thresholds[4];
    KTColorEnhancerWidget::MeasureThresholds(source, thresholds);
    const VLImageRGBA32 expected = AppliedTo(source, KTMakeColorEnhancer(thresholds, 40, 70));
    // Guards the comparisons below: if the enhancer left this picture alone, a job that did
    // nothing would pass them too.
    EXPECT_NE(expected, source);
    VLImageRGBA32 tiled = source.Clone();
    EXPECT_TRUE(enhancer->Process(session, &tiled, QRect(), QSize()));
    EXPECT_EQ(tiled, expected);
    QImage flat = ToQImage(source);
    EXPECT_TRUE(enhancer->Process(session, &flat, QRect(), QSize()));
    EXPECT_EQ(flat, ToQImage(expected));
    auto* widget = qobject_cast<KTColorEnhancerWidget*>(enhancer->CreateWidget(session));
    ASSERT_NE(widget, nullptr);
    VLImageRGBA32 converted = source.Clone();
    widget->ConvertImage(converted, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_EQ(converted, expected);

    const QRect part(20, 30, 100, 60);
    // Thresholds are measured again from the part alone. Those of the whole picture would give
    // another transformation, and the job has to measure just the rectangle it changes.
    KTColorEnhancerWidget::MeasureThresholds(source.Copy(part), thresholds);
    VLImageRGBA32 inPart = source.Clone();
    EXPECT_TRUE(enhancer->Process(session, &inPart, part, QSize()));
    // The reference starts from a clone of the whole source, so this also checks that pixels
    // outside the part keep their values.
    EXPECT_EQ(inPart, AppliedTo(source, KTMakeColorEnhancer(thresholds, 40, 70), part));
}

TEST_F(AutoAdjustments, ColourEnhancerJobProgressCancelAndEdges)
{
    auto* enhancer = Find<KTColorEnhancer>();
    const QString session = enhancer->CreateSession();
    VLImageRGBA32 image = CastPicture(120, 140);
    const QRect rect(10, 20, 80, 100);
    VLAdjustmentJob* job = enhancer->CreateJob(session, &image, rect, QSize());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetRect(), rect);
    // The spy and the connection below have to exist before Run, which emits the range and the
    // progress while it works.
    QSignalSpy range(job, &VLAdjustmentJob::RangeChanged);
    std::vector<int> steps;
    std::mutex stepsLock; // the second pass reports from the pool's threads
    // The direct connection runs the lambda in the reporting thread. A queued one would wait for
    // an event loop that this test does not run, and the steps would be missing when they are
    // checked.
    QObject::connect(
        job, &VLAdjustmentJob::ProgressChanged, job,
        [&](int value) {
            std::lock_guard<std::mutex> locker(stepsLock);
            steps.push_back(value);
        },
        Qt::DirectConnection);
    EXPECT_TRUE(job->Run());
    ASSERT_EQ(range.count(), 1);
    // One step per row and pass: the rectangle is 100 rows high, so two passes make 200. The
    // image's own 140 rows do not count.
    EXPECT_EQ(range.at(0).at(1).toInt(), 200);
    std::vector<int> first(steps.begin(), steps.begin() + 100);
    std::vector<int> expectFirst(100);
    for (int i = 0; i < 100; ++i)
        expectFirst[std::size_t(i)] = i + 1;
    // The histogram pass reports 1 to 100 strictly in order, so it can be compared as a sequence.
    EXPECT_EQ(first, expectFirst);
    // The second pass may report in any order. The multiset keeps repeated values, so its size is
    // the number of reports, and the minimum and maximum bound them to 101 to 200.
    EXPECT_EQ(std::multiset<int>(steps.begin() + 100, steps.end()).size(), 100u);
    EXPECT_EQ(*std::min_element(steps.begin() + 100, steps.end()), 101);
    EXPECT_EQ(*std::max_element(steps.begin() + 100, steps.end()), 200);
    delete job;

    // Cancelling in the histogram pass leaves the image as it was.
    VLImageRGBA32 untouched = CastPicture(60, 60);
    const VLImageRGBA32 before = untouched.Clone();
    job = enhancer->CreateJob(session, &untouched, QRect(), QSize());
    // With 60 rows the first pass reports 1 to 60, so step 5 falls well before any pixel is
    // written. The direct connection makes Cancel take effect inside Run.
    QObject::connect(job, &VLAdjustmentJob::ProgressChanged, job, [job](int value) { if (value == 5) job->Cancel(); },
                     Qt::DirectConnection);
    EXPECT_FALSE(job->Run());
    EXPECT_EQ(untouched, before);
    delete job;

    // Equal pixels complete; an invalid rectangle measures the whole image.
    VLImageRGBA32 equal(30, 30);
    // One colour puts each channel's whole histogram into a single value, the edge case for
    // finding thresholds. Completion is checked here, not the resulting colour.
    equal.Fill(0xFF336699u);
    job = enhancer->CreateJob(session, &equal, QRect(), QSize());
    EXPECT_TRUE(job->Run());
    delete job;
    VLImageRGBA32 whole = CastPicture(70, 50);
    QList<int> thresholds[4];
    KTColorEnhancerWidget::MeasureThresholds(whole, thresholds);
    // This session was never given a record, so both strengths are the default 100.
    const VLImageRGBA32 expected = AppliedTo(whole, KTMakeColorEnhancer(thresholds, 100, 100));
    job = enhancer->CreateJob(session, &whole, QRect(), QSize());
    EXPECT_TRUE(job->Run());
    EXPECT_EQ(whole, expected);
    delete job;
}

using AutoAdjustmentRoad = AdjustmentRoadFixture;

// White Balance from its entry: a dialog of fixed size over the preview;
// with the advanced correction and the tint on, OK leaves the widget's whole
// pipeline in the layer as one history row, which Ctrl+Z takes back.
TEST_F(AutoAdjustmentRoad, WhiteBalanceAppliesItsPipelineAsOneRow)
{
    auto* balance = Find<VLWhiteBalance>();
    ASSERT_NE(balance->GetAction(), nullptr);
    // A smooth bluish picture: red 60 to 119, green 70 to 114, blue 150 to 202.
    VLImageRGBA32 before(120, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            before.SetPixel(x, y, KTRGBA32i(quint8(60 + x / 2), quint8(70 + y / 2), quint8(150 + (x + y) / 4), 255));
    KTDocumentInterface* document = OpenDocument(before);
    // Counted after the document is open, so rows made by opening it do not enter the comparison.
    const int rows = History()->count();
    ASSERT_TRUE(balance->GetAction()->isEnabled());
    balance->GetAction()->trigger();
    ASSERT_EQ(balance->GetRoadState(), KTImageAdjustment::Open);
    EXPECT_EQ(balance->GetDialog()->layout()->sizeConstraint(), QLayout::SetFixedSize);
    auto* widget = qobject_cast<KTWBWidget*>(balance->GetSessionWidget(KTImageAdjustment::BaseSession));
    ASSERT_NE(widget, nullptr);
    // Created before the settings change, so that no ImageReady from the preview is missed.
    QSignalSpy ready(widget, &KTAdjustmentWidget::ImageReady);
    widget->AdvancedBox()->setChecked(true);
    widget->TemperatureGroup()->setChecked(true);
    widget->TemperatureBox()->setValue(30);
    // The preview is settled when no conversion runs and no restart is pending. A pending restart
    // is fired by hand instead of waiting for its interval, and each round then waits for a
    // finished image.
    while (widget->GetEngine()->IsProcessing() || widget->GetEngine()->RestartTimer()->isActive()) {
        if (widget->GetEngine()->RestartTimer()->isActive())
            QMetaObject::invokeMethod(widget->GetEngine()->RestartTimer(), "timeout");
        ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    }
    // The expected layer comes from the widget's own conversion of a clone, taken before Accept
    // while the dialog still holds the settings.
    VLImageRGBA32 expected = before.Clone();
    widget->ConvertImage(expected, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_FALSE(SamePixels(expected, before));
    balance->GetDialog()->Accept();
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->text(History()->count() - 1), QStringLiteral("White Balance"));
    EXPECT_TRUE(SamePixels(LayerPixels(document), expected));
    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
}
