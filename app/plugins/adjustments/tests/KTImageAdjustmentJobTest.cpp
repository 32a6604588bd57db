// The jobs and the roads one transformation takes: Process, a started job
// over tiled, flat and QImage storage, the widget's own conversion and the
// document's composition of an adjustment layer.

#include "AdjustmentsTestSupport.h"

#include <KTColorAdjustments.h>
#include <KTLevelsCurves.h>

#include <KTBrightnessContrastWidget.h>
#include <KTExposureWidget.h>
#include <KTGammaCorrectionWidget.h>
#include <KTAdjustmentRecords.h>
#include <KTPosterizeWidget.h>
#include <KTHueSaturation.h>
#include <KTHueSaturationWidget.h>
#include <KTThreshold.h>
#include <KTThresholdWidget.h>
#include <VLSelectiveColors.h>
#include <VLSelectiveColorsWidget.h>
#include <VLAdjustmentJob.h>

#include <QDataStream>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>

#include <atomic>
#include <algorithm>
#include <thread>
#include <KTAutoAdjustments.h>
#include <set>

namespace {

// A pattern that crosses tile seams and holds every channel value.
VLImageRGBA32 Pattern(int width, int height, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    // Each channel wraps at 256 on its own. At x = 40, y = 2 the three low bytes are 282 & 255 =
    // 26, 50 and 80. The top byte stays 0xFF, so the pixels differ only in the other three
    // channels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, KTRGBA32i(0xFF000000u | quint32((x * 7 + y) & 0xFF) << 16 |
                                           quint32((x + y * 5) & 0xFF) << 8 | quint32((x * y) & 0xFF)));
    return image;
}

// Writes the settings through the stream operator of Params, so role 1 gets the same byte form
// that the session stores and returns. Tests can therefore compare stored settings with a plain
// byte comparison.
QByteArray Record(qint32 brightness, qint32 contrast)
{
    KTBrightnessContrastWidget::Params params;
    params.brightness = brightness;
    params.contrast = contrast;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// Reds towards cyan, neutrals darker, absolute.
SelectiveParamsList Selective()
{
    // Only entries 0 and 7 are touched. The others keep what the constructor gives them, so the
    // case mixes adjusted and default colour groups.
    SelectiveParamsList params;
    params.list[0].cyan = 40;
    params.list[0].black = -20;
    params.list[7].magenta = 30;
    params.list[7].black = 15;
    params.mode = SelectiveParamsList::Absolute;
    return params;
}

// Changes input, gamma and output values in different channel slots and leaves the rest at their
// defaults, so a road that mixes up the slots would give different bytes.
KTLevelsWidget::Params Levels()
{
    KTLevelsWidget::Params params;
    params.inputs[0][0] = 12;
    params.inputs[0][1] = 230;
    params.gammas[0] = 1.4;
    params.outputs[2][1] = 200;
    params.gammas[3] = 0.7;
    return params;
}

KTCurvesWidget::Params Curves()
{
    KTCurvesWidget::Params params;
    // The end points are moved as well: 0 maps to 10 and 255 to 240. Curve 1 keeps its ends and
    // bends only the middle. The points are listed with rising x.
    params.curves[0] = {QPoint(0, 10), QPoint(90, 140), QPoint(255, 240)};
    params.curves[1] = {QPoint(0, 0), QPoint(128, 100), QPoint(255, 255)};
    return params;
}

// The fields are arrays and cannot be assigned from a list, hence the copies. Each array holds
// three values, with signs mixed so that both directions are exercised.
KTColorBalanceWidget::Params Balance()
{
    KTColorBalanceWidget::Params params;
    const qint32 cyanRed[3] = {30, -20, 10}, magentaGreen[3] = {-50, 40, 0}, yellowBlue[3] = {0, 25, -60};
    std::copy(cyanRed, cyanRed + 3, params.cyanRed);
    std::copy(magentaGreen, magentaGreen + 3, params.magentaGreen);
    std::copy(yellowBlue, yellowBlue + 3, params.yellowBlue);
    return params;
}

} // namespace

// Holds one brightness/contrast session at 60 and 40, with Expected as an independent reference
// for the same settings. The tests compare what a job or Process makes of the session with what
// the bare transformation makes of each pixel.
class AdjustmentJobs : public AdjustmentsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because Find looks among the adjustments it provides.
        AdjustmentsFixture::SetUp();
        bc = Find<KTBrightnessContrast>();
        session = bc->CreateSession();
        // These two numbers must stay equal to those in Expected. If only one side changes, the
        // pixel comparisons fail although the jobs work.
        bc->SetSessionData(session, Record(60, 40), 1);
    }

    // Feeds the transformation rows of length one, so the result depends on no rectangle, tile or
    // thread split. It works on a clone, and the caller's source stays usable as the "before"
    // image.
    VLImageRGBA32 Expected(const VLImageRGBA32& source) const
    {
        VLImageRGBA32 image = source.Clone();
        const KTBrightnessContrastTransformation transformation(60, 40);
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                KTRGBA32i pixel = image.GetPixel(x, y);
                transformation.ProcessRow(&pixel, 1);
                image.SetPixel(x, y, pixel);
            }
        return image;
    }

    KTBrightnessContrast* bc = nullptr;
    QString session;
};

// An invalid rectangle processes the whole image, a partial one only its
// part inside the image; tiled and flat storage give the same pixels.
TEST_F(AdjustmentJobs, RectanglesChooseTheArea)
{
    for (bool tiled : {true, false}) {
        const VLImageRGBA32 source = Pattern(300, 200, tiled);
        VLImageRGBA32 whole = source.Clone();
        EXPECT_TRUE(bc->Process(session, &whole, QRect(), QSize()));
        EXPECT_TRUE(whole == Expected(source)) << tiled;

        VLImageRGBA32 part = source.Clone();
        // The rectangle covers columns 250 to 349 and rows 150 to 249, while the image ends at 299
        // and 199. Only 50 by 50 = 2500 pixels may change.
        EXPECT_TRUE(bc->Process(session, &part, QRect(250, 150, 100, 100), QSize()));
        const VLImageRGBA32 expected = Expected(source);
        bool same = true;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // Lower bounds are enough here: the loops stop at the image edge, and the
                // rectangle reaches beyond it on both sides.
                const bool inside = x >= 250 && y >= 150;
                // Folded into one flag, so a wrong area gives one failure instead of up to 60000.
                same = same && part.GetPixel(x, y) == (inside ? expected : source).GetPixel(x, y);
            }
        EXPECT_TRUE(same) << tiled;
    }
}

// A QImage area that does not start at column 0 changes exactly its pixels.
TEST_F(AdjustmentJobs, QImageAreaChangesOnlyItsPixels)
{
    const VLImageRGBA32 source = Pattern(64, 40, false);
    QImage image = ToQImage(source);
    // A deep copy, because Process writes into the buffer of image itself.
    const QImage before = image.copy();
    // Columns 17 to 36 and rows 5 to 34. An offset error in either direction would change a pixel
    // outside or leave one inside untouched.
    const QRect area(17, 5, 20, 30);
    EXPECT_TRUE(bc->Process(session, &image, area, QSize()));
    const QImage expected = ToQImage(Expected(source));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.pixel(x, y), (area.contains(x, y) ? expected : before).pixel(x, y)) << x << "," << y;
}

// Abort before Run: false and no pixel changed; progress runs from 0 to the
// height by ones; absent tiles stay absent; a foreign job is not released.
TEST_F(AdjustmentJobs, AbortProgressAbsentTilesAndRelease)
{
    VLImageRGBA32 image = Pattern(130, 260);
    const VLImageRGBA32 before = image.Clone();
    VLAdjustmentJob* aborted = bc->StartJob(session, &image, QRect(), QSize());
    ASSERT_NE(aborted, nullptr);
    // StartJob only prepares the job; the pixels are processed in Run. That is what makes an abort
    // between the two possible.
    aborted->Abort();
    EXPECT_FALSE(aborted->Run());
    EXPECT_TRUE(image == before);
    EXPECT_TRUE(bc->ReleaseJob(aborted));
    // The second release passes a pointer the adjustment no longer holds, and must report false
    // instead of counting it again.
    EXPECT_FALSE(bc->ReleaseJob(aborted));

    VLImageRGBA32 sparse(300, 300, true);
    // Writing one pixel creates only the tile around it. Column 200 lies in tile column 1, so tile
    // (0, 0) is still absent when the job starts.
    sparse.SetPixel(200, 10, KTRGBA32i(0xFF102030u));
    ASSERT_FALSE(sparse.HasTile(0, 0));
    VLAdjustmentJob* job = bc->StartJob(session, &sparse, QRect(), QSize());
    // Attached before Run, since the spy records only signals sent after it was made.
    QSignalSpy range(job, &VLAdjustmentJob::RangeChanged);
    // Rows finish on the pool's threads: the steps are gathered under a lock.
    std::multiset<int> steps;
    QMutex stepsLock;
    // The direct connection runs the lambda on the emitting thread. With a queued one, values sent
    // from pool threads would still wait in the event queue when the steps are compared after Run.
    QObject::connect(
        job, &VLAdjustmentJob::ProgressChanged, job,
        [&](int value) {
            QMutexLocker locker(&stepsLock);
            steps.insert(value);
        },
        Qt::DirectConnection);
    EXPECT_EQ(bc->GetCurrentTransformation(job), job->GetTransformation());
    EXPECT_TRUE(job->Run());
    ASSERT_EQ(range.count(), 1);
    EXPECT_EQ(range.at(0).at(1).toInt(), 300);
    // Rows may finish in any order, and the multiset sorts them. It also keeps duplicates, so a
    // value reported twice fails the comparison just like one left out.
    std::multiset<int> all;
    for (int i = 1; i <= 300; ++i)
        all.insert(i);
    EXPECT_EQ(steps, all);
    // Processing must not create tiles just by visiting them, or a sparse layer would grow to full
    // size.
    EXPECT_FALSE(sparse.HasTile(0, 0));
    EXPECT_TRUE(sparse.HasTile(1, 0));
    // A finished job still counts until it is released. The aborted one is already gone, so the
    // count is 1 and not 2.
    EXPECT_EQ(bc->RunningJobCount(), 1);
    EXPECT_TRUE(bc->ReleaseJob(job));
    EXPECT_EQ(bc->RunningJobCount(), 0);

    VLImageRGBA32 other(4, 4);
    // CreateJob hands over a job that bc has never registered. As bc refuses to release it, the
    // test deletes it itself.
    VLAdjustmentJob* foreign = Find<KTPosterize>()->CreateJob(Find<KTPosterize>()->CreateSession(), &other, QRect(), QSize());
    EXPECT_FALSE(bc->ReleaseJob(foreign));
    delete foreign;
}

// One transformation on every road: for each adjustment and settings, the
// widget's conversion, a job over a tiled image, over a QImage and the
// document's composition of an adjustment layer give the same bytes.
TEST_F(AdjustmentJobs, EveryRoadGivesTheSameBytes)
{
    struct Case
    {
        const char* name;
        KTImageAdjustment* adjustment;
        // Role number to value, stored one by one in a fresh session.
        QMap<int, QVariant> roles;
    };
    // Exposure is the only case with two roles. Gamma and posterize store plain numbers in role 1,
    // the others a serialised record.
    const Case cases[] = {
        {"brightness contrast", bc, {{1, Record(-30, 55)}}},
        {"gamma", Find<KTGammaCorrection>(), {{1, 2.2}}},
        {"exposure", Find<KTExposure>(), {{1, 0.7}, {2, -0.05}}},
        {"posterize", Find<KTPosterize>(), {{1, 5}}},
        {"hue saturation", Find<KTHueSaturation>(),
         {{1, KTAdjustmentRecords::Write(KTHueSaturationWidget::Params{120, 35, -15, false})}}},
        {"hue saturation colorized", Find<KTHueSaturation>(),
         {{1, KTAdjustmentRecords::Write(KTHueSaturationWidget::Params{200, -40, 20, true})}}},
        {"threshold", Find<KTThreshold>(), {{1, KTAdjustmentRecords::Write(KTThresholdWidget::Params{90})}}},
        {"selective colour", Find<VLSelectiveColors>(), {{1, KTAdjustmentRecords::Write(Selective())}}},
        {"levels", Find<KTLevels>(), {{1, KTAdjustmentRecords::Write(Levels())}}},
        {"curves", Find<KTCurves>(), {{1, KTAdjustmentRecords::Write(Curves())}}},
        {"colour balance", Find<KTColorBalance>(), {{1, KTAdjustmentRecords::Write(Balance())}}},
        {"colorize", Find<KTColorize>(),
         {{1, KTAdjustmentRecords::Write(KTColorizeWidget::Params{QColor(40, 160, 90), 65})}}},
        {"photo filter", Find<KTPhotoFilter>(),
         {{1, KTAdjustmentRecords::Write(KTPhotoFilterWidget::Params{QColor(0, 193, 177), 70})}}},
        {"black and white NTSC", Find<KTBlackAndWhite>(),
         {{1, KTAdjustmentRecords::Write(KTBlackAndWhiteWidget::Params{0.2f, 0.2f, 0.6f, KTBlackAndWhiteWidget::NTSC})}}},
        {"black and white CIE", Find<KTBlackAndWhite>(),
         {{1, KTAdjustmentRecords::Write(KTBlackAndWhiteWidget::Params{0.2f, 0.2f, 0.6f, KTBlackAndWhiteWidget::CIE})}}},
        {"tint average", Find<KTTint>(), {{1, KTAdjustmentRecords::Write(KTTintWidget::Params())}}},
        {"tint NTSC", Find<KTTint>(),
         {{1, KTAdjustmentRecords::Write(KTTintWidget::Params{QColor(40, 0, 20), QColor(250, 240, 200), 60, 1})}}},
        {"tint LUMA", Find<KTTint>(),
         {{1, KTAdjustmentRecords::Write(KTTintWidget::Params{QColor(0, 30, 60), QColor(255, 230, 180), 90, 2})}}},
        {"tint RGB", Find<KTTint>(),
         {{1, KTAdjustmentRecords::Write(KTTintWidget::Params{QColor(60, 0, 0), QColor(200, 255, 230), 45, 3})}}},
        {"colour temperature", Find<KTTemperature>(),
         {{1, KTAdjustmentRecords::Write(KTTemperatureWidget::Params{3200, -30, 70})}}},
    };
    const VLImageRGBA32 source = Pattern(200, 150);
    for (const Case& c : cases) {
        ASSERT_NE(c.adjustment, nullptr) << c.name;
        const QString id = c.adjustment->CreateSession();
        // The value comes before the role in SetSessionData, so the map's value and key are passed
        // in reverse.
        for (auto it = c.roles.constBegin(); it != c.roles.constEnd(); ++it)
            c.adjustment->SetSessionData(id, it.value(), it.key());

        VLImageRGBA32 tiled = source.Clone();
        EXPECT_TRUE(c.adjustment->Process(id, &tiled, QRect(), QSize()));
        QImage flat = ToQImage(source);
        EXPECT_TRUE(c.adjustment->Process(id, &flat, QRect(), QSize()));
        // The tiled result is the reference for all the other roads below.
        EXPECT_EQ(flat, ToQImage(tiled)) << c.name;

        // The widget is made after the roles are stored, so its conversion has to pick the
        // settings up from the session.
        auto* widget = qobject_cast<KTAdjustmentWidget*>(c.adjustment->CreateWidget(id));
        ASSERT_NE(widget, nullptr);
        VLImageRGBA32 converted = source.Clone();
        widget->ConvertImage(converted, VLImageRGBA32(), QPoint(), QRect());
        EXPECT_TRUE(converted == tiled) << c.name;

        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        ASSERT_TRUE(document->SetDocumentSize(source.Size()));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), source, QPoint(), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Adjustment"), 1, c.adjustment));
        QString layerSession;
        ASSERT_TRUE(document->GetAdjustmentID(1, layerSession));
        // The layer was given its own session on insertion. The blob carries the case's settings
        // into it, as the layer would otherwise be composed with its defaults.
        EXPECT_TRUE(c.adjustment->SetSessionBlob(layerSession, c.adjustment->GetSessionBlob(id)));
        // Stays false for the whole call, so the rebuild is never cut short.
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
        EXPECT_TRUE(document->GetFlattenedImage() == tiled) << c.name;
        EXPECT_EQ(c.adjustment->RunningJobCount(), 0) << c.name;
        KTDocumentFactory::Instance()->Release(document);
        // Roles of a session that no longer exists come back as an empty map. The case's own
        // session is separate and is released after this.
        EXPECT_TRUE(c.adjustment->GetSessionRoles(layerSession).isEmpty()) << "released with its layer";
        EXPECT_TRUE(c.adjustment->ReleaseSession(id));
    }
}

// Role changes on the GUI thread while composition threads start, borrow
// and release jobs of the same session: every job is released, every
// transformation is one of the stored settings (run under the thread
// sanitizer, this is the race check).
TEST_F(AdjustmentJobs, RoleChangesBesideRunningJobs)
{
    VLImageRGBA32 image = Pattern(64, 64);
    std::atomic<int> jobs{0};
    // Starts and releases jobs but never runs them, so the three threads can share one image
    // without writing to it.
    const auto compose = [&] {
        for (int i = 0; i < 200; ++i) {
            VLAdjustmentJob* job = bc->StartJob(session, &image, QRect(), QSize());
            // A null job or an absent transformation is not counted and would show up as a total
            // below 600.
            if (job && bc->GetCurrentTransformation(job))
                jobs.fetch_add(1);
            bc->ReleaseJob(job);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(compose);
    for (int step = 0; step < 300; ++step)
        bc->SetSessionData(session, Record(step % 100, -(step % 50)), 1);
    // The threads use local variables by reference, so they must end before the checks and before
    // this function returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(bc->RunningJobCount(), 0);
    // Three threads with 200 rounds each.
    EXPECT_EQ(jobs.load(), 600);
    QCoreApplication::sendPostedEvents();
    // The last step is 299: 299 % 100 = 99 and 299 % 50 = 49, negated for the contrast.
    EXPECT_EQ(bc->GetSessionData(session, 1).toByteArray(), Record(99, -49));
}
