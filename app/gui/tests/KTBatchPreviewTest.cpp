// The styled output preview: its two single-flight loops, the order of the
// effects around the transformation, fitting and the preview factor, and
// reading input files (failed reads, readers whose size query lies).

#include "KTBatchPreview.h"
#include "VLTestSupport.h"
#include "StyleTestSupport.h"

#include <KTStyleProxy.h>
#include <VLImageFileReader.h>
#include <VLUID.h>

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// An ordinary effect, set against VLUID::ADJ_SIGN, the mark that has to run after the
// transformation.
const QString kPlain = QStringLiteral("{B0000000-0000-0000-0000-000000000001}");

QSharedPointer<QImage> Picture(int w, int h, QColor color = Qt::red)
{
    QSharedPointer<QImage> image(new QImage(w, h, QImage::Format_ARGB32_Premultiplied));
    image->fill(color);
    return image;
}

// Runs a real preview on made-up pictures and lets a test stop its tasks. A gated test waits on
// started until a task is held in the hook, makes its further requests, then opens gate and waits
// for Idle. The counters and the list of loaded names then tell how many runs the requests became.
class BatchPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preview.resize(200, 200); // hidden: no resize event, no update
        // The hook releases started before it blocks on gate, so a permit in started means that a
        // task is under way and, when gated is set, held there until the test opens the gate.
        preview.SetTaskStartHook([this] {
            tasks.fetch_add(1);
            started.release();
            if (gated)
                gate.acquire();
        });
        // The names are listed under the mutex because the loader runs inside a task while the
        // test may read them. The sizes map is read without the lock, so a test must fill it
        // before it sets the input file.
        preview.SetLoaderForTesting([this](const QString& name) {
            {
                QMutexLocker locker(&mutex);
                loaded << name;
            }
            KTBatchPreview::LoadResult result;
            const QSize size = sizes.value(name, QSize(50, 40));
            result.image = Picture(size.width(), size.height());
            result.size = size;
            return result;
        });
    }
    // Opens the gate for tasks still held, for instance after a failed ASSERT has left the test
    // early, and waits for them. The hook and the loader use members that are destroyed before
    // preview is, so no task may outlive this call.
    void TearDown() override
    {
        gate.release(1000);
        Idle();
    }
    // Waits with the event loop running, so that queued results reach the preview and follow-up
    // tasks can start. Gives false if the preview is still busy at the timeout.
    bool Idle()
    {
        return QTest::qWaitFor([this] { return !preview.IsBusy(); }, VLTest::Scaled(20000));
    }
    QStringList Loaded()
    {
        QMutexLocker locker(&mutex);
        return loaded;
    }
    // An enabled transformation without margins, shadow or background, so that a changed size or
    // pixel comes from what the test itself adds.
    static KTBatchOutputSettings::Transformation PlainTransformation()
    {
        KTBatchOutputSettings::Transformation t;
        t.state = true;
        t.margins = QMargins();
        t.shadowEnabled = false;
        t.backgroundOpacity = 0.0;
        return t;
    }

    VLStyleTest::StyleTheme theme;
    VLStyleTest::EffectSet effects;
    // Declared after the effects and therefore destroyed before them, as its tasks use them.
    KTBatchPreview preview;
    std::atomic<int> tasks { 0 };
    std::atomic<bool> gated { false };
    QSemaphore started, gate;
    QMutex mutex;
    QStringList loaded;
    QMap<QString, QSize> sizes;
};

TEST_F(BatchPreviewTest, SameFileAndEqualSettingsStartNothing)
{
    QSignalSpy loadedSpy(&preview, &KTBatchPreview::PreviewHasLoaded);
    preview.SetInputFile(QStringLiteral("a"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(loadedSpy.count(), 1);
    EXPECT_EQ(tasks.load(), 2); // the load and the update it asked for
    preview.SetInputFile(QStringLiteral("a"));
    preview.SetCrop(KTBatchOutputSettings::Crop());
    preview.SetImageSize(KTBatchOutputSettings::ImageSize());
    KTBatchOutputSettings::Transformation disabled;
    disabled.angle = 30; // disabled before and after: stored only
    preview.SetTransformation(disabled);
    ASSERT_TRUE(Idle());
    // Still 2: none of the four calls above started a load or an update.
    EXPECT_EQ(tasks.load(), 2);
    EXPECT_EQ(Loaded(), QStringList({"a"}));

    disabled.state = true; // enabling updates
    preview.SetTransformation(disabled);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(tasks.load(), 3);
    KTBatchOutputSettings::Crop crop;
    crop.type = 4;
    preview.SetCrop(crop);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(tasks.load(), 4);
}

// The first update is held at the gate while ten more are asked for. They leave one pending run,
// so there are 2 tasks and 2 signals, not 11.
TEST_F(BatchPreviewTest, RequestsDuringARunMergeIntoOne)
{
    gated = true;
    QSignalSpy content(&preview, &KTBatchPreview::ContentUpdated);
    preview.UpdatePreview();
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(20000)));
    for (int i = 0; i < 10; ++i)
        preview.UpdatePreview();
    // The hook stays gated, so the follow-up run needs a permit too; one permit would leave it
    // blocked.
    gate.release(100);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(tasks.load(), 2);
    EXPECT_EQ(content.count(), 2);
}

// While "a" is being loaded, "c" replaces "b" as the waiting name, so "b" is never read. The
// finished "a" is still shown before the load of "c" follows.
TEST_F(BatchPreviewTest, NewFilesDuringALoadShowTheFirstThenLoadTheNewest)
{
    sizes = {{"a", QSize(10, 10)}, {"b", QSize(20, 20)}, {"c", QSize(30, 30)}};
    gated = true;
    QSignalSpy loadedSpy(&preview, &KTBatchPreview::PreviewHasLoaded);
    preview.SetInputFile(QStringLiteral("a"));
    // Makes sure that the load of "a" has begun, so that the next two names arrive during it.
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(20000)));
    preview.SetInputFile(QStringLiteral("b"));
    preview.SetInputFile(QStringLiteral("c"));
    gate.release(100);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Loaded(), QStringList({"a", "c"}));
    ASSERT_EQ(loadedSpy.count(), 2);
    EXPECT_EQ(loadedSpy.at(0).at(0).value<QImage>().size(), QSize(10, 10));
    EXPECT_EQ(loadedSpy.at(1).at(0).value<QImage>().size(), QSize(30, 30));
    EXPECT_EQ(preview.GetShownImage()->size(), QSize(30, 30));
}

TEST_F(BatchPreviewTest, DefaultPreviewEmitsAndComputesNothing)
{
    QSignalSpy loadedSpy(&preview, &KTBatchPreview::PreviewHasLoaded);
    QSignalSpy defaults(&preview, &KTBatchPreview::DefaultContentUpdated);
    preview.ShowDefaultPreview();
    // Checked without running the event loop: the signals must come from within the call itself.
    EXPECT_EQ(loadedSpy.count(), 1);
    ASSERT_EQ(defaults.count(), 1);
    // Compares the pointers, not the pixels: the signal must hand out the shared default thumbnail
    // itself.
    EXPECT_EQ(defaults.at(0).at(0).value<QSharedPointer<QImage>>(), KTBatchPreview::GetDefaultThumbnail());
    EXPECT_FALSE(KTBatchPreview::GetDefaultImage()->isNull());
    EXPECT_LE(KTBatchPreview::GetDefaultThumbnail()->width(), 114);
    EXPECT_LE(KTBatchPreview::GetDefaultThumbnail()->height(), 90);
    EXPECT_FALSE(preview.IsBusy());
    EXPECT_EQ(tasks.load(), 0);
    EXPECT_TRUE(preview.GetShownImage().isNull());
}

// The mark is put into the proxy first and must still run last, so the order can't simply be that
// of the rows.
TEST_F(BatchPreviewTest, MarksRunLastAfterTheTransformation)
{
    effects.Add(VLUID::ADJ_SIGN, QStringLiteral("Sign"), VLAdjustment::MayBeEffect, qRgb(0, 0, 255));
    effects.Add(kPlain, QStringLiteral("Plain"), VLAdjustment::MayBeEffect, qRgb(0, 255, 0));
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(VLUID::ADJ_SIGN, QByteArray(), true));
    ASSERT_TRUE(proxy.AddEffect(kPlain, QByteArray(), true));
    sizes = {{"big", QSize(400, 300)}};
    preview.SetInputFile(QStringLiteral("big"));
    preview.SetStyleProxy(&proxy);
    ASSERT_TRUE(Idle());

    for (const bool transformed : {false, true}) {
        SCOPED_TRACE(transformed);
        // The preview is idle here, so the log will hold the run of this round alone.
        effects.log.Clear();
        KTBatchOutputSettings::Transformation t = PlainTransformation();
        t.state = transformed;
        t.customOutput = true;
        // A square output: the 200 x 150 picture is composed on a canvas that fits the 200 x 200
        // view as 200 x 200.
        t.customSize = QSize(800, 800);
        if (transformed)
            preview.SetTransformation(t);
        else
            preview.UpdatePreview();
        ASSERT_TRUE(Idle());
        // Held to the end of the round, as the lists of the log are read directly below.
        QMutexLocker locker(&effects.log.mutex);
        // The preview's two effects, then the thumbnail's.
        ASSERT_EQ(effects.log.order, QStringList({kPlain, VLUID::ADJ_SIGN, kPlain, VLUID::ADJ_SIGN}));
        // 400 x 300 is fitted into 200 x 200 by the smaller factor, 200 / 400, which gives 200 x
        // 150. The plain effect sees this in both rounds, since it runs before the transformation.
        EXPECT_EQ(effects.log.pictureSizes.at(0), QSize(200, 150));
        EXPECT_EQ(effects.log.outputSizes.at(0), QSize(400, 300));
        // The mark sees the composed canvas and the full output size.
        EXPECT_EQ(effects.log.pictureSizes.at(1), transformed ? QSize(200, 200) : QSize(200, 150));
        EXPECT_EQ(effects.log.outputSizes.at(1), transformed ? QSize(800, 800) : QSize(400, 300));
        // Fitted into 114 x 90: the width limits, and 114 * 300 / 400 = 85.5 is cut to 85.
        EXPECT_EQ(effects.log.pictureSizes.at(2), QSize(114, 85)); // the thumbnail
    }
    // A disabled row is left out.
    proxy.SetEnabled(proxy.index(0, 0), false);
    // Lets an update started by the change end before the log is cleared, so that the check sees a
    // whole run with the row off.
    ASSERT_TRUE(Idle());
    effects.log.Clear();
    preview.UpdatePreview();
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(effects.log.Order().contains(VLUID::ADJ_SIGN));
    // The proxy is a local and goes away before the preview does, so it is detached first.
    preview.SetStyleProxy(nullptr);
}

// The view is 200 x 200. 50 x 40 fits and isn't enlarged; 1000 x 500 is scaled by 0.2 to 200 x
// 100, and by 0.114 to the 114 x 57 thumbnail.
TEST_F(BatchPreviewTest, SmallPicturesKeepTheirSizeLargeOnesAreFitted)
{
    sizes = {{"small", QSize(50, 40)}, {"large", QSize(1000, 500)}};
    preview.SetInputFile(QStringLiteral("small"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(preview.GetShownImage()->size(), QSize(50, 40));
    preview.SetInputFile(QStringLiteral("large"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(preview.GetShownImage()->size(), QSize(200, 100));
    ASSERT_TRUE(preview.GetThumbnail());
    EXPECT_EQ(preview.GetThumbnail()->size(), QSize(114, 57));
}

TEST_F(BatchPreviewTest, TheTransformationFactorIsTheCroppedWidthOverTheOutputWidth)
{
    sizes = {{"large", QSize(1000, 500)}};
    KTBatchOutputSettings::Crop crop;
    crop.type = 4; // 1:1: 200 x 100 becomes 100 x 100
    preview.SetCrop(crop);
    KTBatchOutputSettings::Transformation t = PlainTransformation();
    t.margins = QMargins(50, 50, 50, 50); // 5 pixels at 100 / 1000
    preview.SetTransformation(t);
    preview.SetInputFile(QStringLiteral("large"));
    ASSERT_TRUE(Idle());
    const QImage shown = *preview.GetShownImage();
    ASSERT_EQ(shown.size(), QSize(100, 100));
    // Column 2 lies in the 5 pixel margin, which is transparent, and column 7 in the picture. With
    // the uncropped width the factor would be 200 / 1000 and the margin 10 pixels, so column 7
    // would be transparent too.
    EXPECT_EQ(qAlpha(shown.pixel(2, 50)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(7, 50)), 255);
}

// The update task makes, uses and releases sessions of an adjustment while
// the GUI thread works on other sessions of the same adjustment (for the
// thread sanitizer, which runs this program).
TEST_F(BatchPreviewTest, SessionsOfOneAdjustmentFromTheTaskAndTheGuiThread)
{
    VLStyleTest::RecordingEffect* effect =
        effects.Add(kPlain, QStringLiteral("Plain"), VLAdjustment::MayBeEffect, qRgb(0, 255, 0));
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(kPlain, QByteArray(), true));
    preview.SetStyleProxy(&proxy);
    // There is no wait inside the loop, so that the work on this thread can overlap with the
    // running update. The session and the picture are this thread's own; only the adjustment is
    // shared.
    for (int i = 0; i < 20; ++i) {
        preview.UpdatePreview();
        const QString session = effect->CreateSession();
        effect->SetSessionBlob(session, QByteArray("x"));
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        effect->Process(session, &picture, picture.rect(), picture.size());
        effect->ReleaseSession(session);
    }
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(effects.log.Order().contains(kPlain));
    preview.SetStyleProxy(nullptr);
}

// A reader that hands out a given image with a given status, and a size
// query that may lie.
class FakeReader : public VLImageFileReader
{
public:
    VLImage<KTRGBA32i, 128, 128> image;
    // The answer to the size query, set apart from image so that the two can disagree.
    QSize claimed;
    int status = StatusOk;

    QString GetUID() const override { return QStringLiteral("{00000000-0000-0000-0000-0000000000F2}"); }
    QString GetName() const override { return QStringLiteral("Fake"); }
    QStringList GetExtensions() const override { return {QStringLiteral("fake")}; }
    void Cancel() override {}
    QSize GetImageSize(const QString&) override { return claimed; }
    QImage ReadPreview(const QString&) override { return QImage(); }
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& name, const QByteArray&, bool prompt, QWidget* parent) override
    {
        return ReadImage(name, prompt, parent);
    }
    // Hands out the image whatever the status is, so the caller has to ask GetStatus to notice a
    // failed read.
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString&, bool, QWidget*) override { return image; }
    KTDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadInto(const QString&, const QByteArray&, KTDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetOptions() const override { return QByteArray(); }
    int GetStatus() const override { return status; }
    void SetWorkingProfile(const VLCMSProfile&) override {}
};

TEST(BatchPreviewLoading, FailedReadsGiveTheEmptyPictureAndSizesComeFromTheImageRead)
{
    FakeReader reader;
    reader.claimed = QSize(3000, 3000);
    reader.status = VLImageFileReader::StatusBroken;
    KTBatchPreview::LoadResult result = KTBatchPreview::LoadInputContent::Read(&reader, QStringLiteral("x.fake"));
    // A failed read gives a set pointer to a null image, unlike the null pointer expected at the
    // end of this test when there is no reader.
    ASSERT_TRUE(result.image);
    EXPECT_TRUE(result.image->isNull());

    // Turned by its orientation: the size query answers the stored shape.
    reader.status = VLImageFileReader::StatusOk;
    reader.claimed = QSize(10, 10);
    reader.image = VLImage<KTRGBA32i, 128, 128>(30, 20);
    reader.image.Fill(KTRGBA32i(255, 0, 0, 128));
    result = KTBatchPreview::LoadInputContent::Read(&reader, QStringLiteral("x.fake"));
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image->size(), QSize(30, 20));
    EXPECT_EQ(result.size, QSize(30, 20));
    EXPECT_EQ(result.image->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(result.image->pixelColor(29, 19).alpha(), 128);
    // Premultiplied storage keeps red as about 128 at alpha 128, and dividing it back out can
    // round, hence the tolerance.
    EXPECT_NEAR(result.image->pixelColor(29, 19).red(), 255, 2);

    // At most 2000 pixels a side.
    reader.image = VLImage<KTRGBA32i, 128, 128>(4000, 1000);
    reader.image.Fill(KTRGBA32i(0, 0, 255));
    result = KTBatchPreview::LoadInputContent::Read(&reader, QStringLiteral("x.fake"));
    // The longer side is brought from 4000 to 2000 and the other follows, 1000 to 500. The reader
    // still claims 10 x 10, so the limit must work from the image that was read.
    EXPECT_EQ(result.image->size(), QSize(2000, 500));

    EXPECT_FALSE(KTBatchPreview::LoadInputContent()(QStringLiteral("/no/such/file.fake")).image);
    EXPECT_FALSE(KTBatchPreview::LoadInputContent::Read(nullptr, QStringLiteral("x.fake")).image);
}

// Destroys the view while its task is held in the hook. The destructor must not return before the
// task has passed the gate and set finished.
TEST(BatchPreviewEndTest, AViewGoingAwayWaitsForItsRunningTask)
{
    // The task reads the registered effects, which the program frees right
    // after its views: a view must not go while its task runs.
    VLStyleTest::EffectSet effects;
    auto preview = std::make_unique<KTBatchPreview>();
    QSemaphore started, gate;
    std::atomic<bool> finished { false };
    preview->SetTaskStartHook([&] {
        started.release();
        gate.acquire();
        finished = true;
    });
    preview->UpdatePreview();
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(20000)));
    // The gate is opened from another thread because this one blocks in reset until the task ends.
    std::thread opener([&] { gate.release(); });
    preview.reset();
    EXPECT_TRUE(finished.load());
    opener.join();
}

} // namespace
