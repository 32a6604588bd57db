/*
 * Checks the two blurs, Sharpen and Smoothen from their menu entries to the pixels they leave. The
 * tests write parameters into sessions as serialized records, then read back the value a started
 * job carries, or run a filter through its dialog or KTStyleProxy and compare images.
 * BlurFiltersTest finds the four filters among the plug-ins and supplies the test picture and the
 * encoders for records and blobs. Dialog tests keep the order Activate, Drive, Accept or Reject,
 * Finish, since the layer is final only after the last step.
 */
#include "FilterTestSupport.h"

#include "KTBlurFilters.h"

#include <KTBlurWidgets.h>
#include <KTStyleProxy.h>
#include <LayerPaintCommandData.h>
#include <VLUID.h>

#include <QDataStream>
#include <QDoubleSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

class BlurFiltersTest : public FilterFixture
{
protected:
    void SetUp() override
    {
        FilterFixture::SetUp();
        for (VLPlugin* plugin : root->GetPlugins()) {
            if (auto* f = qobject_cast<KTGaussianBlurFilter*>(plugin))
                gaussian = f;
            if (auto* f = qobject_cast<KTBoxBlurFilter*>(plugin))
                box = f;
            if (auto* f = qobject_cast<KTSharpenFilter*>(plugin))
                sharpen = f;
            if (auto* f = qobject_cast<KTSmoothenFilter*>(plugin))
                smoothen = f;
        }
        // A fatal failure in SetUp skips the test body, so the tests may use the four pointers
        // unchecked.
        ASSERT_TRUE(gaussian && box && sharpen && smoothen);
    }


    // Noise over a gradient, with a transparent square.
    static VLImageRGBA32 Photo(int width, int height)
    {
        VLImageRGBA32 image(width, height);
        std::mt19937 random(3);
        std::uniform_int_distribution<int> noise(0, 60);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The bounds are strict and divide as integers: a 20 by 20 picture has its hole at
                // x and y from 7 to 9.
                const bool hole = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
                image.SetPixel(x, y, KTRGBA32i(std::min(255, x * 4 + noise(random)), std::min(255, y * 5),
                                               noise(random) * 3, hole ? 0 : 255));
            }
        return image;
    }

    template <class Job>
    static auto JobValue(VLAdjustmentJob* job)
    {
        // The job's type names both the algorithm and the kind of image, so a wrong Job argument
        // makes this cast null.
        auto* frame = dynamic_cast<KTImageFilterJob<Job>*>(job);
        EXPECT_NE(frame, nullptr);
        // The operand of decltype is not evaluated, so a null frame is not dereferenced; the test
        // reports the failure and gets a zero value.
        return frame ? frame->Object().GetData().value : decltype(frame->Object().GetData().value){};
    }

    // Writes a session blob by hand: the number of roles, then each role's key and QVariant in the
    // given order. The layout has to match what SetSessionBlob reads.
    static QByteArray Blob(const QList<QPair<int, QVariant>>& roles)
    {
        QByteArray blob;
        QDataStream out(&blob, QIODevice::WriteOnly);
        out << qint32(roles.size());
        for (const auto& role : roles)
            out << qint32(role.first) << role.second;
        return blob;
    }

    template <class Params>
    static QByteArray Record(const Params& params)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << params;
        return bytes;
    }

    KTGaussianBlurFilter* gaussian = nullptr;
    KTBoxBlurFilter* box = nullptr;
    KTSharpenFilter* sharpen = nullptr;
    KTSmoothenFilter* smoothen = nullptr;
};

} // namespace

TEST_F(BlurFiltersTest, TheFourSitOnTheFilterMenu)
{
    struct Entry
    {
        int order;
        KTSeparableFilter* filter;
        const char* text;
        int memory;
    };
    const Entry entries[] = {{2, box, "Box blur", 2}, {3, gaussian, "Gaussian blur", 2}, {8, smoothen, "Smoothen", 1},
                             {9, sharpen, "Sharpen", 1}};
    for (const Entry& e : entries) {
        QAction* action = VLMenuManager::GetAction(VLMenuManager::FilterMenu, e.order);
        ASSERT_NE(action, nullptr) << e.text;
        EXPECT_EQ(action, e.filter->GetAction());
        EXPECT_EQ(action->text(), QString::fromLatin1(e.text));
        // No document is open in this test, so the actions are disabled.
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(e.filter->GetFlags(), 13);
        EXPECT_EQ(e.filter->GetMemoryFactor(), e.memory);
        EXPECT_EQ(VLAdjustmentManager::GetInstance()->GetAdjustment(e.filter->GetID()), e.filter);
    }
    EXPECT_EQ(gaussian->GetAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+G")));
    QAction* separator = VLMenuManager::GetAction(VLMenuManager::FilterMenu, 7);
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
}

// The image is a quarter of the target in each direction. A QImage job gets its blur radius scaled
// by that quarter, while a job over the tiled image keeps the stored radius.
TEST_F(BlurFiltersTest, JobsScaleTheBlursToTheTargetAndKeepSharpenAndSmoothen)
{
    QImage reduced(1000, 500, QImage::Format_ARGB32);
    VLAdjustment::RGBAImage tiled(1000, 500);
    const QSize target(4000, 2000);
    struct GaussianCase
    {
        double stored;
        QSize target;
        double qimage;
        double tiled;
    };
    // For the QImage, 10 becomes 2.5 and rounds up to 3, 1 becomes 0.25 and ends at 0.1, and 1500
    // is cut to 999. With an empty target nothing is scaled, yet 2.5 still rounds to 3.
    const GaussianCase gaussianCases[] = {
        {10, target, 3, 10}, {1, target, 0.1, 1}, {1500, QSize(1000, 500), 999, 1500}, {1500, QSize(), 999, 1500},
        {2.5, QSize(), 3, 2.5},
    };
    for (const GaussianCase& c : gaussianCases) {
        gaussian->SetSessionData(KTFilter::BaseSession, Record(KTGaussianBlurProcessing::Params{c.stored}), 0);
        VLAdjustmentJob* q = gaussian->StartJob(KTFilter::BaseSession, &reduced, reduced.rect(), c.target);
        VLAdjustmentJob* t = gaussian->StartJob(KTFilter::BaseSession, &tiled, tiled.GetImageRect(), c.target);
        EXPECT_DOUBLE_EQ(JobValue<KTGaussianBlurJob<QImage>>(q), c.qimage) << c.stored;
        EXPECT_DOUBLE_EQ(JobValue<KTGaussianBlurJob<VLImageRGBA32>>(t), c.tiled) << c.stored;
        EXPECT_TRUE(gaussian->ReleaseJob(q));
        EXPECT_TRUE(gaussian->ReleaseJob(t));
    }
    // A quarter of 10 is 2.5, giving 3; 4800 gives 1200, cut to 999; -4 ends at 0; 3 gives 0.75,
    // rounded to 1.
    const std::pair<int, int> boxCases[] = {{10, 3}, {4800, 999}, {-4, 0}, {3, 1}};
    for (const auto& c : boxCases) {
        box->SetSessionData(KTFilter::BaseSession, Record(KTBoxBlurProcessing::Params{c.first}), 0);
        VLAdjustmentJob* job = box->StartJob(KTFilter::BaseSession, &reduced, reduced.rect(), target);
        EXPECT_EQ(JobValue<KTBoxBlurJob<QImage>>(job), c.second) << c.first;
        EXPECT_TRUE(box->ReleaseJob(job));
    }
    // The radius follows the ratio of image to target: 3 * 500 / 1000 is 1.5 and rounds to 2,
    // while equal sizes leave 7 alone.
    EXPECT_EQ(KTBoxBlurFilter::ScaledRadius(3, QSize(500, 10), QSize(1000, 20)), 2);
    EXPECT_EQ(KTBoxBlurFilter::ScaledRadius(7, QSize(500, 10), QSize(500, 10)), 7);

    // The record sits in role 1 here, because role 0 holds the format number. The strength is not
    // a length in pixels, so 80 stays 80 on the reduced image.
    sharpen->SetSessionData(KTFilter::BaseSession, Record(KTSharpenProcessing::Params{80}), 1);
    VLAdjustmentJob* job = sharpen->StartJob(KTFilter::BaseSession, &reduced, reduced.rect(), target);
    EXPECT_EQ(JobValue<KTSharpenJob<QImage>>(job), 80);
    EXPECT_TRUE(sharpen->ReleaseJob(job));

    // The changed rectangle grows by the reach, clipped to the image.
    box->SetSessionData(KTFilter::BaseSession, Record(KTBoxBlurProcessing::Params{5}), 0);
    // Grown by 5 each way, the rectangle spans x from -3 to 57 and y from 95 to 155. Clipping at x
    // = 0 leaves a width of 57 instead of 60.
    job = box->StartJob(KTFilter::BaseSession, &tiled, QRect(2, 100, 50, 50), QSize());
    EXPECT_EQ(job->GetRect(), QRect(0, 95, 57, 60));
    EXPECT_TRUE(box->ReleaseJob(job));
}

TEST_F(BlurFiltersTest, TwoRoleSessionsReadTheOlderFormatAndStoreTheNewOne)
{
    for (KTTwoRoleSeparableFilter* filter : std::initializer_list<KTTwoRoleSeparableFilter*>{sharpen, smoothen}) {
        const QString session = filter->CreateSession();
        EXPECT_EQ(filter->GetSessionData(session, 0).toInt(), 2);
        // Role 0 is the format number: with 1, role 1 is a plain integer; with 2, it is a
        // serialized record.
        filter->SetSessionData(session, 1, 0);
        filter->SetSessionData(session, 40, 1);
        auto* widget = qobject_cast<KTFilterWidgetBase*>(filter->CreateWidget(session));
        ASSERT_NE(widget, nullptr);
        auto* spin = widget->findChild<QDoubleSpinBox*>();
        ASSERT_NE(spin, nullptr);
        // The record holds 40; the control shows it within its range.
        EXPECT_EQ(spin->value(), std::min(40.0, spin->maximum()));
        if (filter == sharpen)
            EXPECT_EQ(sharpen->SessionParams(session).strength, 40);
        else
            EXPECT_EQ(smoothen->SessionParams(session).value, 40);

        spin->setValue(12);
        ASSERT_TRUE(filter->GetFinalTimer()->isActive());
        QSignalSpy changes(filter, &KTFilter::SessionDataChanged);
        // The edit reaches the session through the final timer, fired here by hand.
        QMetaObject::invokeMethod(filter->GetFinalTimer(), "timeout");
        // The new record in role 1 is announced first and the format number in role 0 second;
        // afterwards the session reads as format 2.
        ASSERT_EQ(changes.count(), 2);
        EXPECT_EQ(changes.at(0).at(1).toInt(), 1);
        EXPECT_EQ(changes.at(1).at(1).toInt(), 0);
        EXPECT_EQ(filter->GetSessionData(session, 0).toInt(), 2);
        if (filter == sharpen)
            EXPECT_EQ(sharpen->SessionParams(session).strength, 12);
        else
            EXPECT_EQ(smoothen->SessionParams(session).value, 12);
        EXPECT_TRUE(filter->ReleaseSession(session));
    }
}

TEST_F(BlurFiltersTest, ABlurResultLargerThanTheLayerMovesItAndUndoBringsItBack)
{
    const VLImageRGBA32 source = Photo(20, 20);
    // The canvas is larger than the layer, so a blur has room to grow around the 20 by 20 picture.
    KTDocumentInterface* document = OpenDocument(VLImageRGBA32(), QSize(60, 40));
    ASSERT_TRUE(document->SetLayerImage(1, source));
    document->SetLayerPosition(1, QPoint(20, 10));
    const QRect layerRect = document->GetLayerRect(1);
    ASSERT_EQ(layerRect, QRect(20, 10, 20, 20));
    const int rows = History()->count();

    gaussian->Activate();
    ASSERT_EQ(gaussian->GetRoadState(), KTFilter::Open);
    // The preview already changes the document's layer: 20 - 6 = 14, 10 - 6 = 4, and 20 + 2 * 6 =
    // 32 for width and height. Accepting leaves that rectangle as it is.
    Drive(gaussian);
    // Radius 2 reaches 6 pixels each side.
    EXPECT_EQ(document->GetLayerRect(1), QRect(14, 4, 32, 32));
    gaussian->GetBaseDialog()->Accept();
    Finish(gaussian);
    EXPECT_EQ(document->GetLayerRect(1), QRect(14, 4, 32, 32));
    const VLImageRGBA32 blurred = LayerPixels(document);
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->text(History()->count() - 1), QStringLiteral("Gaussian blur"));

    History()->undo();
    EXPECT_EQ(document->GetLayerRect(1), layerRect);
    EXPECT_TRUE(SamePixels(LayerPixels(document), source));
    History()->redo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(14, 4, 32, 32));
    EXPECT_TRUE(SamePixels(LayerPixels(document), blurred));

    // Last filter repeats the accepted blur, growing the layer once more.
    EXPECT_EQ(last->GetAction()->text(), QStringLiteral("Last filter (Gaussian blur)"));
    last->GetAction()->trigger();
    Finish(gaussian);
    // Another 6 pixels would cover x from 8 to 52 and y from -2 to 42; the canvas height of 40
    // cuts this to QRect(8, 0, 44, 40).
    EXPECT_EQ(document->GetLayerRect(1), QRect(8, 0, 44, 40));
    ASSERT_EQ(History()->count(), rows + 2);
    History()->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(14, 4, 32, 32));
    History()->undo();

    // Cancel puts the source back where it was; near the canvas edge the
    // growth stops at the canvas.
    document->SetLayerPosition(1, QPoint(0, 0));
    box->Activate();
    Drive(box);
    // The box blur reaches 3 pixels here. At (0, 0) only the right and bottom sides can grow, so
    // 20 becomes 23.
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 23, 23));
    box->GetBaseDialog()->Reject();
    Finish(box);
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 20, 20));
    EXPECT_TRUE(SamePixels(LayerPixels(document), source));
    // The cancelled blur recorded nothing, so both undone steps are still there to redo and the
    // index stands where it began.
    EXPECT_EQ(History()->count(), rows + 2);
    EXPECT_EQ(History()->index(), rows);
}

TEST_F(BlurFiltersTest, AFailedPositionedUndoPutsTheSourceBackAtItsPlace)
{
    const VLImageRGBA32 source = Photo(20, 20);
    KTDocumentInterface* document = OpenDocument(VLImageRGBA32(), QSize(60, 40));
    ASSERT_TRUE(document->SetLayerImage(1, source));
    document->SetLayerPosition(1, QPoint(20, 10));
    const int rows = History()->count();
    // The push of the undo step throws when the preview is already on the layer, so the failure
    // has to take back both pixels and position. TearDown removes the hook.
    KTFilter::SetUndoPushHook([](const LayerPaintCommandData&) { throw std::runtime_error("no room"); });
    // The answer is queued before Accept, because the message box opens while the road finishes.
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
    box->Activate();
    Drive(box);
    box->GetBaseDialog()->Accept();
    Finish(box);
    EXPECT_EQ(document->GetLayerRect(1), QRect(20, 10, 20, 20));
    EXPECT_TRUE(SamePixels(LayerPixels(document), source));
    EXPECT_EQ(History()->count(), rows);
    ASSERT_FALSE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().back().text,
              QStringLiteral("Cannot apply Box blur. Unexpected error occurred."));
    EXPECT_FALSE(document->GetLockState());
}

// The dialog's full-size result and the accepted record run as a layer
// effect through the style proxy give the same pixels.
TEST_F(BlurFiltersTest, DialogAndLayerEffectGiveTheSamePixels)
{
    const VLImageRGBA32 source = Photo(48, 36);
    // The canvas is as large as the picture, so the blurs cannot grow the layer and both results
    // have the size SamePixels needs.
    KTDocumentInterface* document = OpenDocument(source);
    for (KTFilter* filter : std::initializer_list<KTFilter*>{gaussian, box, sharpen, smoothen}) {
        filter->Activate();
        ASSERT_EQ(filter->GetRoadState(), KTFilter::Open) << filter->GetName().toStdString();
        Drive(filter);
        filter->GetBaseDialog()->Accept();
        Finish(filter);
        const VLImageRGBA32 dialog = LayerPixels(document);
        // Undo gives the next filter the untouched source; the session still holds the accepted
        // record, which is read below.
        History()->undo();

        // The accepted record as the layer's style: the proxy starts the
        // filter's job over the layer's image.
        KTStyleProxy proxy;
        ASSERT_TRUE(proxy.AddEffect(filter->GetID(), filter->GetSessionBlob(KTFilter::BaseSession), true));
        VLAdjustment::RGBAImage effect = source.Clone();
        EXPECT_TRUE(proxy.ProcessImage(effect, document->GetDocumentSize(), QRect()));
        EXPECT_TRUE(SamePixels(dialog, effect)) << filter->GetName().toStdString();
        // Without this check a filter that did nothing on both roads would pass.
        EXPECT_FALSE(SamePixels(dialog, source)) << filter->GetName().toStdString();
    }
}

// A white and a mid-grey disc on a transparent layer, blurred or sharpened
// as a layer effect (the dialog gives the same pixels, above): every pixel
// with alpha 16 or more keeps the disc's colour within the rounding of
// colour weighed by alpha. The transparent pixels' black darkened the
// Gaussian's fringe and brightened Sharpen's edge.
TEST_F(BlurFiltersTest, ShapesOnTransparencyKeepTheirColour)
{
    for (int level : {255, 128}) {
        VLImageRGBA32 disc(48, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const double d = std::hypot(x + 0.5 - 24.0, y + 0.5 - 24.0);
                // Alpha falls from 255 to 0 within two pixels around radius 14: at d = 13 the sum
                // is 256, cut to 255; at d = 14 it is 128; at d = 15 it is 0.
                const int a = int(std::clamp((14.0 - d) * 128.0 + 128.0, 0.0, 255.0));
                disc.SetPixel(x, y, a ? KTRGBA32i(level, level, level, a) : KTRGBA32i(0u));
            }
        gaussian->SetSessionData(KTFilter::BaseSession, Record(KTGaussianBlurProcessing::Params{4.0}), 0);
        sharpen->SetSessionData(KTFilter::BaseSession, Record(KTSharpenProcessing::Params{50}), 1);
        for (KTFilter* filter : std::initializer_list<KTFilter*>{gaussian, sharpen}) {
            KTStyleProxy proxy;
            ASSERT_TRUE(proxy.AddEffect(filter->GetID(), filter->GetSessionBlob(KTFilter::BaseSession), true));
            VLAdjustment::RGBAImage image = disc.Clone();
            ASSERT_TRUE(proxy.ProcessImage(image, QSize(48, 48), QRect()));
            int checked = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const KTRGBA32i p = image.GetPixel(x, y);
                    if (p.a() < 16)
                        continue;
                    ++checked;
                    // An error of one step in colour weighed by alpha grows to 255 / alpha when
                    // divided back: 3 at alpha 85, almost 16 at alpha 16. From 85 upwards a flat 3
                    // is allowed.
                    const double allowed = p.a() >= 85 ? 3.0 : 255.0 / p.a();
                    ASSERT_LE(std::abs(p.r() - level), allowed)
                        << filter->GetName().toStdString() << ", level " << level << " at (" << x << ", " << y
                        << "), alpha " << p.a();
                }
            // A disc of radius 14 covers about 616 pixels, so more than 500 must have been
            // compared; a fully transparent result would otherwise pass.
            EXPECT_GT(checked, 500) << filter->GetName().toStdString();
        }
    }
}

// Hostile records through session blobs: the jobs finish on a small image.
TEST_F(BlurFiltersTest, HostileRecordsRunInBoundedTime)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const int huge = std::numeric_limits<int>::max();
    // Sharpen and Smoothen appear in both formats: 1 in role 0 goes with a plain integer, 2 with a
    // record. The last entry has plain text where the record belongs.
    const QList<QPair<KTFilter*, QByteArray>> blobs = {
        {gaussian, Blob({{0, Record(KTGaussianBlurProcessing::Params{nan})}})},
        {gaussian, Blob({{0, Record(KTGaussianBlurProcessing::Params{inf})}})},
        {gaussian, Blob({{0, Record(KTGaussianBlurProcessing::Params{-5})}})},
        {gaussian, Blob({{0, Record(KTGaussianBlurProcessing::Params{2147483648.0})}})},
        {box, Blob({{0, Record(KTBoxBlurProcessing::Params{huge})}})},
        {box, Blob({{0, Record(KTBoxBlurProcessing::Params{std::numeric_limits<int>::min()})}})},
        {sharpen, Blob({{0, 1}, {1, huge}})},
        {sharpen, Blob({{0, 2}, {1, Record(KTSharpenProcessing::Params{-huge})}})},
        {smoothen, Blob({{0, 1}, {1, huge}})},
        {smoothen, Blob({{0, 2}, {1, QByteArray("junk")}})},
    };
    for (const auto& entry : blobs) {
        const QString session = entry.first->CreateSession();
        ASSERT_TRUE(entry.first->SetSessionBlob(session, entry.second));
        VLAdjustment::RGBAImage image = Photo(24, 16);
        QImage qimage(24, 16, QImage::Format_ARGB32);
        qimage.fill(0xFF336699u);
        // Both jobs are started before the first one runs, so two jobs of one session exist side
        // by side. The QImage is a quarter of its target in each direction, which takes the odd
        // values through the scaling as well.
        for (VLAdjustmentJob* job : {entry.first->StartJob(session, &image, image.GetImageRect(), QSize()),
                                     entry.first->StartJob(session, &qimage, qimage.rect(), QSize(96, 64))}) {
            ASSERT_NE(job, nullptr);
            EXPECT_TRUE(job->Run());
            EXPECT_TRUE(entry.first->ReleaseJob(job));
        }
        EXPECT_TRUE(entry.first->ReleaseSession(session));
    }
}
