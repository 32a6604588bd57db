/*
 * Checks the high pass, vignette and diffuse glow filters through their menus, jobs, dialogs and
 * layer effects. A test puts a parameter record into a filter's session, starts a job for a QImage
 * or a tiled image, and either reads the values the job was given or runs it and compares pixels.
 * A QImage may be a reduced copy, so its distances are scaled by its size against the target size
 * and held to a range; the tiled image stands for the full picture. The record has to be set
 * before StartJob, and a started job is handed back through ReleaseJob.
 */
#include "FilterTestSupport.h"

#include "KTTonalFilters.h"

#include <KTStyleProxy.h>
#include <KTTonalFilterWidgets.h>
#include <LayersWidget.h>
#include <VLUID.h>

#include <QDataStream>

#include <cmath>
#include <limits>

namespace {

class TonalFiltersTest : public FilterFixture
{
protected:
    void BeforeInitialize() override
    {
        // The menu test reads the filters menu of this panel, so the instance must be there before
        // the plugins add their actions. TearDown releases it after the fixture has gone.
        if (withLayers)
            LayersWidget::InitInstance(nullptr);
    }

    void SetUp() override
    {
        FilterFixture::SetUp();
        for (VLPlugin* plugin : root->GetPlugins()) {
            if (auto* f = qobject_cast<KTHighPassFilter*>(plugin))
                highPass = f;
            if (auto* f = qobject_cast<KTVignetteFilter*>(plugin))
                vignette = f;
            if (auto* f = qobject_cast<KTDiffuseGlowFilter*>(plugin))
                glow = f;
        }
        ASSERT_TRUE(highPass && vignette && glow);
    }

    void TearDown() override
    {
        FilterFixture::TearDown();
        if (withLayers)
            LayersWidget::ReleaseInstance();
    }


    // A bright square on a gradient.
    static VLImageRGBA32 Scene(int width, int height)
    {
        VLImageRGBA32 image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Both bounds are exclusive: for 48 x 36 the square covers x 17 to 31 and y 13 to
                // 23. Its hard edge gives blurs something to change, and the gradient gives
                // neighbouring pixels different values, so a shifted or skipped pixel shows up in
                // a comparison.
                const bool square = x > width / 3 && x < 2 * width / 3 && y > height / 3 && y < 2 * height / 3;
                image.SetPixel(x, y, square ? KTRGBA32i(250, 245, 240) : KTRGBA32i(x * 3 % 256, y * 4 % 256, 90));
            }
        return image;
    }

    // Looks into a job through its concrete frame type, which is not the same for a QImage and a
    // tiled image, so the caller must name the right Job. A wrong type fails the expectation and
    // yields default values, so the test goes on. The decltype operand is not evaluated, so a null
    // frame is not read there.
    template <class Job>
    static auto JobValues(VLAdjustmentJob* job)
    {
        auto* frame = dynamic_cast<KTImageFilterJob<Job>*>(job);
        EXPECT_NE(frame, nullptr);
        return frame ? frame->Object().GetData().values : decltype(frame->Object().GetData().values){};
    }

    bool withLayers = true;
    KTHighPassFilter* highPass = nullptr;
    KTVignetteFilter* vignette = nullptr;
    KTDiffuseGlowFilter* glow = nullptr;
};

} // namespace

TEST_F(TonalFiltersTest, TheFilterMenuAndTheLayersFiltersMenuHoldTheirPlaces)
{
    struct Entry
    {
        int order;
        const char* text; // null: a separator
    };
    const Entry entries[] = {{1, nullptr},           {2, "Box blur"},  {3, "Gaussian blur"}, {4, nullptr},
                             {5, "Drop shadow"},     {6, "Inner shadow"},                    {7, nullptr},
                             {8, "Smoothen"},        {9, "Sharpen"},   {10, nullptr},        {11, "High pass"},
                             {12, "Vignette"},       {13, "Diffuse glow"}, {14, nullptr},    {15, "Add noise"}};
    for (const Entry& e : entries) {
        QAction* action = VLMenuManager::GetAction(VLMenuManager::FilterMenu, e.order);
        ASSERT_NE(action, nullptr) << e.order;
        if (e.text)
            EXPECT_EQ(action->text(), QString::fromLatin1(e.text));
        else
            EXPECT_TRUE(action->isSeparator()) << e.order;
    }
    for (KTSeparableFilter* filter : std::initializer_list<KTSeparableFilter*>{highPass, vignette, glow}) {
        EXPECT_EQ(filter->GetFlags(), 13);
        EXPECT_EQ(filter->GetMemoryFactor(), 2);
        // No document is open in this test, so the actions have to be disabled.
        EXPECT_FALSE(filter->GetAction()->isEnabled());
        EXPECT_TRUE(filter->GetAction()->shortcut().isEmpty());
    }
    EXPECT_EQ(highPass->GetID(), VLUID::FILTER_HIGH_PASS);
    EXPECT_EQ(vignette->GetID(), VLUID::FILTER_VIGNETTE);
    EXPECT_EQ(glow->GetID(), VLUID::FILTER_DIFFUSE_GLOW);

    // The layers panel's filters menu: separators after Gaussian blur,
    // Inner shadow, Sharpen and Diffuse glow.
    QStringList texts;
    // The panel's menu has no separator ahead of Box blur, unlike the Filter menu with its
    // separator at order 1. Joining the texts checks order, separators and completeness in one
    // comparison.
    for (QAction* action : LayersWidget::GetInstance()->GetFiltersMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts.join(QLatin1Char('|')),
              QStringLiteral("Box blur|Gaussian blur|-|Drop shadow|Inner shadow|-|Smoothen|Sharpen|-|High pass|Vignette|Diffuse glow|-|Add noise"));
}

TEST_F(TonalFiltersTest, JobsScaleQImageDistancesAndKeepTheStoredOnesForTheTiledImage)
{
    QImage quarter(250, 100, QImage::Format_ARGB32);
    QImage half(500, 200, QImage::Format_ARGB32);
    VLAdjustment::RGBAImage tiled(1000, 400);
    const QSize target(1000, 400);
    struct HighPassCase
    {
        double stored;
        double qimage;
    };
    // The quarter image has 250 of the target's 1000 columns, so stored radii are multiplied by
    // 0.25. 10 becomes 2.5 and is rounded to 3; 1 becomes 0.25, rounds to 0 and is raised to the
    // floor of 0.1, as is 0.3. 2000 comes out as 250 instead of 500, and NaN, which no plain range
    // comparison would catch, also ends at 0.1.
    for (const HighPassCase& c : {HighPassCase{10, 3}, HighPassCase{1, 0.1}, HighPassCase{2000, 250},
                                  HighPassCase{std::nan(""), 0.1}, HighPassCase{0.3, 0.1}}) {
        highPass->SetSessionData(KTFilter::BaseSession, SeparableRecordBytes(KTHighPassProcessing::Params{c.stored, 3, 40}), 0);
        VLAdjustmentJob* q = highPass->StartJob(KTFilter::BaseSession, &quarter, quarter.rect(), target);
        VLAdjustmentJob* t = highPass->StartJob(KTFilter::BaseSession, &tiled, tiled.GetImageRect(), target);
        EXPECT_DOUBLE_EQ(JobValues<KTHighPassJob<QImage>>(q).radius, c.qimage) << c.stored;
        const double kept = JobValues<KTHighPassJob<VLImageRGBA32>>(t).radius;
        // NaN is not equal to itself, so the unchanged NaN needs its own test.
        EXPECT_TRUE(kept == c.stored || (std::isnan(kept) && std::isnan(c.stored)));
        // The stored mode 3 is translated for each kind of image: a painter composition mode for
        // QImage, and the tiled image's own number 20. Opacity is passed on as it is.
        EXPECT_EQ(JobValues<KTHighPassJob<QImage>>(q).mode, int(QPainter::CompositionMode_HardLight));
        EXPECT_EQ(JobValues<KTHighPassJob<VLImageRGBA32>>(t).mode, 20);
        EXPECT_EQ(JobValues<KTHighPassJob<QImage>>(q).opacity, 40);
        EXPECT_TRUE(highPass->ReleaseJob(q));
        EXPECT_TRUE(highPass->ReleaseJob(t));
    }

    struct VignetteCase
    {
        int stored;
        int qimage;
        int tiled;
    };
    // Scaled by 0.25, 1000 gives 250 and 20000 gives 5000. 0 is raised to 1 for the QImage, and
    // 80000 would give 20000 but stops at 9999. The tiled job gets even the values outside that
    // range unchanged.
    for (const VignetteCase& c : {VignetteCase{1000, 250, 1000}, VignetteCase{0, 1, 0}, VignetteCase{20000, 5000, 20000},
                                  VignetteCase{80000, 9999, 80000}}) {
        vignette->SetSessionData(KTFilter::BaseSession, SeparableRecordBytes(KTVignetteProcessing::Params{c.stored, 25, Qt::red, 1}),
                                 0);
        VLAdjustmentJob* q = vignette->StartJob(KTFilter::BaseSession, &quarter, quarter.rect(), target);
        VLAdjustmentJob* t = vignette->StartJob(KTFilter::BaseSession, &tiled, tiled.GetImageRect(), target);
        EXPECT_EQ(JobValues<KTVignetteJob<QImage>>(q).size, c.qimage) << c.stored;
        EXPECT_EQ(JobValues<KTVignetteJob<VLImageRGBA32>>(t).size, c.tiled) << c.stored;
        EXPECT_EQ(q->GetRect(), quarter.rect());
        EXPECT_TRUE(vignette->ReleaseJob(q));
        EXPECT_TRUE(vignette->ReleaseJob(t));
    }

    struct GlowCase
    {
        int stored;
        QImage* image;
        QSize target;
        int radius;
    };
    // The first two cases have no target, so they show the range 1 to 250 without scaling. In the
    // others 11 is halved to 5.5 and rounded to 6, or quartered to 2.75 and rounded to 3.
    for (const GlowCase& c : {GlowCase{0, &half, QSize(), 1}, GlowCase{400, &half, QSize(), 250},
                              GlowCase{11, &half, target, 6}, GlowCase{11, &quarter, target, 3}}) {
        glow->SetSessionData(KTFilter::BaseSession, SeparableRecordBytes(KTDiffuseGlowProcessing::Params{50, c.stored, 128, Qt::white, 0}),
                             0);
        VLAdjustmentJob* q = glow->StartJob(KTFilter::BaseSession, c.image, c.image->rect(), c.target);
        EXPECT_EQ(JobValues<KTDiffuseGlowJob<QImage>>(q).radius, c.radius) << c.stored;
        EXPECT_TRUE(glow->ReleaseJob(q));
    }
    // An empty target or the image's own size leaves the radius.
    glow->SetSessionData(KTFilter::BaseSession, SeparableRecordBytes(KTDiffuseGlowProcessing::Params{50, 11, 128, Qt::white, 0}), 0);
    for (const QSize& size : {QSize(), half.size()}) {
        VLAdjustmentJob* q = glow->StartJob(KTFilter::BaseSession, &half, half.rect(), size);
        EXPECT_EQ(JobValues<KTDiffuseGlowJob<QImage>>(q).radius, 11);
        EXPECT_TRUE(glow->ReleaseJob(q));
    }
    // The glow reads the rectangle grown by twice its radius, clipped.
    VLAdjustmentJob* t = glow->StartJob(KTFilter::BaseSession, &tiled, QRect(5, 100, 50, 50), QSize());
    // The radius is still 11 from the record above, so the margin is 22. The left edge, 5 - 22, is
    // clipped to 0 and the right one is 5 + 50 + 22 = 77; vertically nothing is clipped, which
    // gives 100 - 22 = 78 and a height of 50 + 44 = 94.
    EXPECT_EQ(t->GetRect(), QRect(0, 78, 77, 94));
    EXPECT_TRUE(glow->ReleaseJob(t));
}

// A vignette job of falloff 2 answers true and changes nothing; a glow job
// cancelled in its first blur leaves the image as it was.
TEST_F(TonalFiltersTest, AnUnknownFalloffChangesNothingAndACancelledGlowLeavesTheImage)
{
    VLAdjustment::RGBAImage image = Scene(64, 48);
    const VLImageRGBA32 before = image.Clone();
    vignette->SetSessionData(KTFilter::BaseSession, SeparableRecordBytes(KTVignetteProcessing::Params{30, 0, Qt::red, 2}), 0);
    VLAdjustmentJob* job = vignette->StartJob(KTFilter::BaseSession, &image, image.GetImageRect(), QSize());
    EXPECT_TRUE(job->Run());
    EXPECT_TRUE(vignette->ReleaseJob(job));
    EXPECT_TRUE(SamePixels(image, before));

    job = glow->StartJob(KTFilter::BaseSession, &image, image.GetImageRect(), QSize());
    // The colour step ticks 48 rows; the first blur follows.
    QObject::connect(job, &VLAdjustmentJob::ProgressChanged, job, [job](int value) {
        // With 48 ticks for the colour step, 60 falls 12 ticks into the first blur. The direct
        // connection runs this lambda inside Run, at that very tick; a queued one would wait for
        // an event loop and the abort would come too late.
        if (value == 60)
            job->Abort();
    }, Qt::DirectConnection);
    // Run answers false for a cancelled job. The image may not be touched until the blurs are
    // through, or a half-made result would be left in it.
    EXPECT_FALSE(job->Run());
    EXPECT_TRUE(glow->ReleaseJob(job));
    EXPECT_TRUE(SamePixels(image, before));
}

// The dialog's result and the accepted record run as a layer effect give
// the same pixels; OK leaves one undo step named after the filter.
TEST_F(TonalFiltersTest, DialogAndLayerEffectGiveTheSamePixels)
{
    const VLImageRGBA32 source = Scene(48, 36);
    KTDocumentInterface* document = OpenDocument(source);
    for (KTFilter* filter : std::initializer_list<KTFilter*>{highPass, vignette, glow}) {
        filter->Activate();
        ASSERT_EQ(filter->GetRoadState(), KTFilter::Open) << filter->GetName().toStdString();
        Drive(filter);
        filter->GetBaseDialog()->Accept();
        Finish(filter);
        const VLImageRGBA32 dialog = LayerPixels(document);
        ASSERT_EQ(History()->count(), 1);
        EXPECT_EQ(History()->text(0), filter->GetName());
        // Going back to the source gives the next filter the same input, and clearing the history
        // at the end of the pass lets each filter expect a count of exactly 1.
        History()->undo();
        EXPECT_TRUE(SamePixels(LayerPixels(document), source));

        KTStyleProxy proxy;
        // The blob is taken after OK, so the effect runs with the very record the dialog accepted.
        // It works on a clone, at the document's own size, so no distance is scaled.
        ASSERT_TRUE(proxy.AddEffect(filter->GetID(), filter->GetSessionBlob(KTFilter::BaseSession), true));
        VLAdjustment::RGBAImage effect = source.Clone();
        EXPECT_TRUE(proxy.ProcessImage(effect, document->GetDocumentSize(), QRect()));
        EXPECT_TRUE(SamePixels(dialog, effect)) << filter->GetName().toStdString();
        // Without this check, two paths that both did nothing would pass as equal.
        EXPECT_FALSE(SamePixels(dialog, source)) << filter->GetName().toStdString();
        History()->clear();
    }
}

// Hostile records through session blobs and a layer style: bounded time,
// values handled as stored (Falloff 7 changes nothing, Behind -1 composes
// behind).
TEST_F(TonalFiltersTest, HostileRecordsRunInBoundedTime)
{
    const double nan = std::nan("");
    const int huge = std::numeric_limits<int>::max();
    // The records go past both ends of the parameters: NaN and 1e300 as radii, the largest int and
    // its negative as sizes, opacities and modes outside their ranges, invalid colours, and bytes
    // that are no complete record. A size used unchecked for a loop or a buffer would show up here
    // as a hang, an overflow or a failed allocation.
    const QList<QPair<KTFilter*, QByteArray>> records = {
        {highPass, SeparableRecordBytes(KTHighPassProcessing::Params{nan, -3, 1000})},
        {highPass, SeparableRecordBytes(KTHighPassProcessing::Params{1e300, 99, -50})},
        {vignette, SeparableRecordBytes(KTVignetteProcessing::Params{huge, 1000, QColor(), 7})},
        {vignette, SeparableRecordBytes(KTVignetteProcessing::Params{0, -huge, Qt::red, 1})},
        {glow, SeparableRecordBytes(KTDiffuseGlowProcessing::Params{1000, huge, -9, Qt::red, -1})},
        {glow, SeparableRecordBytes(KTDiffuseGlowProcessing::Params{-huge, -huge, huge, QColor(), 0})},
        {glow, QByteArray("junk")},
    };
    for (const auto& entry : records) {
        const QString session = entry.first->CreateSession();
        QByteArray blob;
        {
            // Builds the blob by hand: two integers, 1 and 0, and then the record as a QVariant.
            // The inner block ends the stream before the blob is used.
            QDataStream out(&blob, QIODevice::WriteOnly);
            out << qint32(1) << qint32(0) << QVariant(entry.second);
        }
        ASSERT_TRUE(entry.first->SetSessionBlob(session, blob));
        VLAdjustment::RGBAImage image = Scene(24, 16);
        QImage qimage(24, 16, QImage::Format_ARGB32);
        qimage.fill(0xFF336699u);
        // Both jobs are started before either runs, each on its own image. The QImage has a target
        // four times its size, so the record also goes through the scaling, while the tiled image
        // takes the path without a target.
        for (VLAdjustmentJob* job : {entry.first->StartJob(session, &image, image.GetImageRect(), QSize()),
                                     entry.first->StartJob(session, &qimage, qimage.rect(), QSize(96, 64))}) {
            ASSERT_NE(job, nullptr);
            EXPECT_TRUE(job->Run());
            EXPECT_TRUE(entry.first->ReleaseJob(job));
        }
        KTStyleProxy proxy;
        // The same blob is then run as a layer style effect, which does not use the session made
        // above.
        ASSERT_TRUE(proxy.AddEffect(entry.first->GetID(), blob, true));
        VLAdjustment::RGBAImage styled = Scene(24, 16);
        EXPECT_TRUE(proxy.ProcessImage(styled, QSize(24, 16), QRect()));
        EXPECT_TRUE(entry.first->ReleaseSession(session));
    }
    // Behind -1 on an opaque layer: the glow stays behind it.
    const QString session = glow->CreateSession();
    // The image is opaque, so whatever is composed behind it stays hidden and the pixels must be
    // equal, even at the strong setting of 100.
    glow->SetSessionData(session, SeparableRecordBytes(KTDiffuseGlowProcessing::Params{100, 3, 0, Qt::red, -1}), 0);
    VLAdjustment::RGBAImage image = Scene(24, 16);
    const VLImageRGBA32 before = image.Clone();
    VLAdjustmentJob* job = glow->StartJob(session, &image, image.GetImageRect(), QSize());
    EXPECT_TRUE(job->Run());
    EXPECT_TRUE(glow->ReleaseJob(job));
    EXPECT_TRUE(SamePixels(image, before));
    glow->ReleaseSession(session);
}

// The batch view's previews and style buttons run the vignette on small
// reduced copies for the size of a large photo, at any shape the view's
// size and the size limit give. Every shape and reduction writes inside its
// picture only (the picture lies in a larger buffer whose frame must stay
// as it was), keeps about the centre's colour and darkens the corners of any picture with
// a middle.
TEST_F(TonalFiltersTest, PreviewVignettesOfEveryShapeAndReductionStayInsideTheirPictures)
{
    // The first four have no inner pixel, the next two are thin strips, and the last two have
    // about the proportions of the 6028 x 3391 reference. For that one, length 300 on the 114
    // pixel wide picture shrinks to about 5.7 pixels.
    const QSize pictures[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 500}, {500, 3}, {114, 64}, {500, 281}};
    const QSize references[] = {{}, {1, 1}, {6028, 3391}, {1200, 675}, {500, 281}};
    const int lengths[] = {1, 300, KTVignetteProcessing::MaxSize};
    // The colour differs from the picture's and from black, so a stray write of either is noticed.
    const QRgb frame = qRgba(1, 2, 3, 4);
    for (const QSize& size : pictures) {
        for (const QSize& reference : references) {
            for (int length : lengths) {
                SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " for "
                                                << reference.width() << "x" << reference.height() << ", length "
                                                << length);
                // One spare pixel on each side makes the frame. For 3 x 500 the stride is 5 and
                // the picture starts at index 6, row 1 and column 1. The QImage does not own this
                // memory, so the buffer has to outlive it, and a write past the end of a row lands
                // in the frame.
                const int stride = size.width() + 2;
                std::vector<QRgb> buffer(std::size_t(stride) * std::size_t(size.height() + 2), frame);
                QImage picture(reinterpret_cast<uchar*>(buffer.data() + stride + 1), size.width(), size.height(),
                               stride * 4, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        picture.setPixel(x, y, qRgb(200, 180, 160));
                vignette->SetSessionData(KTFilter::BaseSession,
                                         SeparableRecordBytes(KTVignetteProcessing::Params{length, 100, Qt::black, 0}),
                                         0);
                EXPECT_TRUE(vignette->Process(KTFilter::BaseSession, &picture, picture.rect(), reference));
                // If the QImage had detached to a copy of its own, the frame would stay as it was
                // whatever the filter wrote, and the count below would prove nothing. constBits is
                // used because bits could itself detach.
                ASSERT_EQ(picture.constBits(), reinterpret_cast<const uchar*>(buffer.data() + stride + 1));
                int touched = 0;
                for (int y = 0; y < size.height() + 2; ++y)
                    for (int x = 0; x < stride; ++x) {
                        const bool inside = y >= 1 && y <= size.height() && x >= 1 && x <= size.width();
                        touched += !inside && buffer[std::size_t(y) * stride + x] != frame;
                    }
                EXPECT_EQ(touched, 0);
                // With a side of 1 or 2 each pixel lies on the border, so there is no middle to
                // compare with the corners.
                if (size.width() > 2 && size.height() > 2) {
                    // Half a pixel off the centre in an even picture.
                    EXPECT_GE(qRed(picture.pixel(size.width() / 2, size.height() / 2)), 190);
                    EXPECT_LT(qRed(picture.pixel(0, 0)), 200);
                }
            }
        }
    }
}
