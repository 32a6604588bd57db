// The navigator: thumbnail sizes, the fit into the widget, jumps and drags of
// the frame with their signals, the cross of a tiny frame, and the colour
// transform applied to the thumbnail.

#include "NavigatorWidget.h"
#include "NavigatorWidget_p.h"
#include "PanelTestSupport.h"

#include <KTRGBA32ColorProfileTransform.h>
#include <VLCMSProfile.h>

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>

#include <dlfcn.h>
#include <lcms2.h>

#include <memory>
#include <utility>

namespace {

// Drives a real navigator widget with synthetic mouse events and compares the frame it holds with
// the view rectangle it signals. A document with a known fill is set, SettleRenders lets the
// thumbnail task deliver its result, SetViewRect places the frame, and after the events the frame
// and signals are read. Two coordinate systems meet here: SetViewRect and ViewRectPosChanged use
// document pixels, while GetFrame and the mouse points use widget pixels, with the fit scale
// between them. Signal counts add up within a test, so a step inserted in the middle shifts the
// later expectations. The colour test compares thumbnail pixels with direct calls to lcms2.
class NavigatorWidgetTest : public PanelDocumentTest
{
protected:
    // A shown 201 x 151 widget over a 400 x 300 document (fit scale 0.5).
    std::unique_ptr<NavigatorWidget> ShownNavigator(const QSize& documentSize = QSize(400, 300))
    {
        // SettleRenders runs last, so the caller gets a navigator whose thumbnail is already in
        // place. The widget belongs to the test body and dies with it, before TearDown releases
        // the document it shows.
        auto navigator = std::make_unique<NavigatorWidget>();
        navigator->resize(201, 151);
        navigator->show();
        navigator->SetDocument(DocumentOf(Filled(documentSize.width(), documentSize.height(), 0xFF808080u)));
        SettleRenders();
        return navigator;
    }
};

// Sends one event straight to the widget. Delivery is synchronous, so the frame and the signal
// counts can be checked on the next line without running the event loop. The buttons argument is
// the state after the event, which is why releases pass NoButton.
void Mouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
{
    // Qt reports NoButton as the cause of a move; a held button shows only in the buttons state.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The top-left corner of the rectangle a ViewRectPosChanged carried.
std::pair<double, double> Corner(const QList<QVariant>& signal)
{
    // Returned as a pair so that both coordinates are compared exactly, in one expectation.
    const QRectF rect = signal.at(0).toRectF();
    return {rect.left(), rect.top()};
}

} // namespace

// Checks the size limit of the thumbnail and the scale reported through the transform. Documents
// up to and including 1024 x 768 keep their size.
TEST_F(NavigatorWidgetTest, ThumbnailsFitOneThousandTwentyFourBySevenSixtyEight)
{
    struct Case
    {
        QSize document;
        QSize thumbnail;
        double scale;
    };
    // For 2048 x 1536 the height ends at 767, so the scale is 767 / 1536, about 0.4993. The width
    // is then 2048 * 0.4993 = 1022.67, truncated to 1022.
    const Case cases[] = {
        {QSize(800, 600), QSize(800, 600), 1.0},
        {QSize(1024, 768), QSize(1024, 768), 1.0},
        {QSize(2048, 1536), QSize(1022, 767), 767.0 / 1536},
    };
    for (const Case& c : cases) {
        QTransform transform;
        const QImage thumbnail = NavigatorThumbnail(Filled(c.document.width(), c.document.height(), 0xFF204080u), &transform);
        EXPECT_EQ(thumbnail.size(), c.thumbnail) << c.document.width();
        // The transform carries the unrounded scale. Working it out from the truncated width, 1022
        // / 2048, would give a slightly different number and miss the view's place.
        EXPECT_DOUBLE_EQ(transform.m11(), c.scale);
        // The bottom right pixel is the one a truncated size would leave unpainted or blended with
        // the background.
        EXPECT_EQ(thumbnail.pixel(thumbnail.width() - 1, thumbnail.height() - 1), 0xFF204080u)
            << "the scaled image fills the thumbnail";
    }
}

TEST_F(NavigatorWidgetTest, TheThumbnailFillsTheWidgetLessOnePixelAndTheFrameFollowsTheView)
{
    // One pixel is taken off each side first: 200 / 400 and 150 / 300 both give 0.5, where the
    // full width would give 0.5025.
    EXPECT_EQ(NavigatorWidget::AdjustScale(QSize(400, 300), QSize(201, 151)), 0.5);
    // An empty document has no size to divide by, so the scale falls back to 1.
    EXPECT_EQ(NavigatorWidget::AdjustScale(QSize(), QSize(201, 151)), 1.0);
    auto navigator = ShownNavigator();
    ASSERT_EQ(navigator->GetThumbnail().size(), QSize(400, 300));
    QSignalSpy moved(navigator.get(), &NavigatorWidget::ViewRectPosChanged);
    // At scale 0.5 this is (50.35, 25.1, 49.8, 40.2). The frame lies on whole pixels, and the
    // width goes up to 50 instead of being cut to 49.
    navigator->SetViewRect(QRectF(100.7, 50.2, 99.6, 80.4));
    EXPECT_EQ(navigator->GetFrame(), QRectF(50, 25, 50, 40));
    navigator->SetViewRect(QRectF(-100, -100, 1000, 1000));
    EXPECT_EQ(navigator->GetFrame(), QRectF(0, 0, 200, 150)) << "clipped to the document";
    EXPECT_EQ(moved.count(), 0) << "the host's own updates come not back";
}

// One sequence of presses and drags on the same widget, where each step starts from the frame the
// last one left. The signal count rises by one for each real change of position and stays put
// otherwise.
TEST_F(NavigatorWidgetTest, AClickBesideTheFrameCentresItThereOnceAndDragsStopAtTheBounds)
{
    auto navigator = ShownNavigator();
    navigator->SetViewRect(QRectF(0, 0, 100, 60)); // frame (0, 0, 50, 30)
    QSignalSpy moved(navigator.get(), &NavigatorWidget::ViewRectPosChanged);

    // The point is outside the frame, so the press alone centres the frame there: 100 - 25 = 75
    // and 75 - 15 = 60. The release must not signal a second time.
    Mouse(*navigator, QEvent::MouseButtonPress, QPoint(100, 75), Qt::LeftButton);
    Mouse(*navigator, QEvent::MouseButtonRelease, QPoint(100, 75), Qt::NoButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(navigator->GetFrame(), QRectF(75, 60, 50, 30));
    // The frame position divided by the scale 0.5, with the size of the view that was set.
    EXPECT_EQ(moved[0][0].toRectF(), QRectF(150, 120, 100, 60));

    // A jump near the corner is clamped to the thumbnail.
    Mouse(*navigator, QEvent::MouseButtonPress, QPoint(199, 149), Qt::LeftButton);
    // Centring would put the corner at (174, 134), but a 50 x 30 frame in a 200 x 150 thumbnail
    // can go no further than (150, 120).
    EXPECT_EQ(navigator->GetFrame(), QRectF(150, 120, 50, 30));
    EXPECT_EQ(moved.count(), 2);
    // Dragging further against the bound moves nothing and says nothing.
    Mouse(*navigator, QEvent::MouseMove, QPoint(230, 170), Qt::LeftButton);
    Mouse(*navigator, QEvent::MouseButtonRelease, QPoint(230, 170), Qt::NoButton);
    EXPECT_EQ(moved.count(), 2);
    // A drag from inside the frame follows the pointer.
    Mouse(*navigator, QEvent::MouseButtonPress, QPoint(160, 130), Qt::LeftButton);
    // The press at (160, 130) lay inside the frame, so it caused no jump. The pointer then moves
    // 10 to the left and the frame goes from 150 to 140.
    Mouse(*navigator, QEvent::MouseMove, QPoint(150, 130), Qt::LeftButton);
    Mouse(*navigator, QEvent::MouseButtonRelease, QPoint(150, 130), Qt::NoButton);
    EXPECT_EQ(moved.count(), 3);
    EXPECT_EQ(navigator->GetFrame(), QRectF(140, 120, 50, 30));

    // A frame as wide as the thumbnail cannot move sideways.
    navigator->SetViewRect(QRectF(0, 0, 400, 100));
    // The frame is now (0, 0, 200, 50) and the press falls inside it. The room to move sideways is
    // 200 - 200 = 0, so the drag of 40 pixels changes nothing and sends no signal.
    Mouse(*navigator, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
    Mouse(*navigator, QEvent::MouseMove, QPoint(140, 20), Qt::LeftButton);
    Mouse(*navigator, QEvent::MouseButtonRelease, QPoint(140, 20), Qt::NoButton);
    EXPECT_EQ(navigator->GetFrame().left(), 0);
    EXPECT_EQ(moved.count(), 3);
}

// The frame's whole-pixel size and the truncated thumbnail would put the
// view short of the picture's right and bottom edges when the frame is
// dragged against those bounds: by 5 document pixels at a fit of 0.1, by 6
// on a thumbnail scaled down from 2048 pixels.
TEST_F(NavigatorWidgetTest, AFrameDraggedAgainstTheFarBoundsShowsThePicturesEdges)
{
    struct Case
    {
        QSize document;
        QSize widget;
        QRectF view;
    };
    // In the first case the fit is 100 / 1000 = 0.1 and the view of 105 is 10.5 widget pixels
    // wide. With a frame of 11 pixels the left edge stops at 89, which is document pixel 890,
    // while the picture's edge needs 1000 - 105 = 895.
    const Case cases[] = {
        {QSize(1000, 750), QSize(101, 76), QRectF(0, 0, 105, 85)},
        {QSize(2048, 1536), QSize(201, 151), QRectF(0, 0, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.width());
        NavigatorWidget navigator;
        navigator.resize(c.widget);
        navigator.show();
        navigator.SetDocument(DocumentOf(Filled(c.document.width(), c.document.height(), 0xFF808080u)));
        SettleRenders();
        navigator.SetViewRect(c.view);
        QSignalSpy moved(&navigator, &NavigatorWidget::ViewRectPosChanged);
        // A press on the centre grabs the frame without a jump, so the signals counted below come
        // from the moves.
        const QPoint inside = navigator.GetFrame().center().toPoint();
        Mouse(navigator, QEvent::MouseButtonPress, inside, Qt::LeftButton);
        // The move goes far past the widget, first sideways alone, to show that reaching the right
        // bound leaves the top at 0.
        Mouse(navigator, QEvent::MouseMove, inside + QPoint(1000, 0), Qt::LeftButton);
        // The expected corner comes from the document and the view, not from the frame, whose
        // whole pixels have already lost the fraction.
        const double right = c.document.width() - c.view.width();
        const double bottom = c.document.height() - c.view.height();
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(Corner(moved.last()), std::make_pair(right, 0.0));
        // The frame is already at the right bound, so this move changes the vertical position
        // alone and adds one signal.
        Mouse(navigator, QEvent::MouseMove, inside + QPoint(1000, 1000), Qt::LeftButton);
        Mouse(navigator, QEvent::MouseButtonRelease, inside + QPoint(1000, 1000), Qt::NoButton);
        ASSERT_EQ(moved.count(), 2);
        EXPECT_EQ(Corner(moved.last()), std::make_pair(right, bottom));
        // The signalled size must be the view's own, not one worked back from the whole-pixel
        // frame.
        EXPECT_EQ(moved.last()[0].toRectF().size(), c.view.size());
        // Back against the near bounds: the picture's origin.
        Mouse(navigator, QEvent::MouseButtonPress, navigator.GetFrame().center().toPoint(), Qt::LeftButton);
        // Both axes reach their near bounds in one move, hence one signal for the pair.
        Mouse(navigator, QEvent::MouseMove, QPoint(-1000, -1000), Qt::LeftButton);
        Mouse(navigator, QEvent::MouseButtonRelease, QPoint(-1000, -1000), Qt::NoButton);
        ASSERT_EQ(moved.count(), 3);
        EXPECT_EQ(Corner(moved.last()), std::make_pair(0.0, 0.0));
    }
}

TEST_F(NavigatorWidgetTest, ATinyFrameIsDrawnAsACross)
{
    auto navigator = ShownNavigator();
    navigator->SetViewRect(QRectF(200, 150, 6, 6)); // frame (100, 75, 3, 3)
    const QImage picture = navigator->grab().toImage();
    // The 3 x 3 frame at (100, 75) has its middle at (101.5, 76.5), which lies in this pixel.
    const QPoint centre(101, 76);
    for (const QPoint& arm : {QPoint(-3, 0), QPoint(3, 0), QPoint(0, -3), QPoint(0, 3)})
        EXPECT_EQ(picture.pixel(centre + arm), qRgb(0, 0, 0)) << arm.x() << "," << arm.y();
    // One row above the tip of the left arm, so the arm itself is one pixel thick there.
    EXPECT_EQ(picture.pixel(centre + QPoint(-3, -1)), qRgb(255, 255, 255)) << "the white edge around the arm";
    // 128 is the 0x80 grey the document was filled with, so the thumbnail shows through at this
    // point.
    EXPECT_EQ(picture.pixel(centre + QPoint(3, 3)), qRgb(128, 128, 128)) << "no frame rectangle";
}

TEST_F(NavigatorWidgetTest, TheSameDocumentAndTransformStartNoTask)
{
    auto navigator = ShownNavigator();
    // Installed after ShownNavigator has settled, so the first thumbnail's task is not in the
    // count.
    RenderTaskGate tasks(navigator.get());
    // ShownNavigator does not hand the document out, but it is the one document created so far.
    KTDocumentInterface* document = KTDocumentFactory::Instance()->CreatedDocuments().first();
    auto* transform = new KTRGBA32ColorProfileTransform;
    // The document is the same but the transform is new, and that alone must start one task.
    navigator->SetDocument(document, transform);
    SettleRenders();
    EXPECT_EQ(tasks.Count(), 1);
    navigator->SetDocument(document, transform);
    // Leaving the transform out must not start a task either.
    navigator->SetDocument(document);
    // Settling before the count gives a wrongly started task time to show up.
    SettleRenders();
    EXPECT_EQ(tasks.Count(), 1);
}

// The thumbnail of a document in a wide-gamut profile, through the
// transform the host hands over, holds what the colour engine itself makes
// of its pixels (asked directly, as an independent oracle).
TEST_F(NavigatorWidgetTest, AWideGamutThumbnailHoldsTheColourEnginesValues)
{
    const QString wide = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    // The profile comes from the system and not from the test data, so its absence skips the test
    // instead of failing it.
    if (!QFile::exists(wide))
        GTEST_SKIP() << "the free ICC profiles are not installed";
    using OpenFromFile = cmsHPROFILE (*)(const char*, const char*);
    using CreateSRGB = cmsHPROFILE (*)();
    using CreateTransform = cmsHTRANSFORM (*)(cmsHPROFILE, cmsUInt32Number, cmsHPROFILE, cmsUInt32Number,
                                              cmsUInt32Number, cmsUInt32Number);
    using DoTransform = void (*)(cmsHTRANSFORM, const void*, void*, cmsUInt32Number);
    using DeleteTransform = void (*)(cmsHTRANSFORM);
    using CloseProfile = cmsBool (*)(cmsHPROFILE);
    // The colour engine is loaded with the image library.
    auto open = reinterpret_cast<OpenFromFile>(dlsym(RTLD_DEFAULT, "cmsOpenProfileFromFile"));
    // The functions are looked up by name among the libraries already loaded, so the test itself
    // needs no link to lcms2.
    auto srgb = reinterpret_cast<CreateSRGB>(dlsym(RTLD_DEFAULT, "cmsCreate_sRGBProfile"));
    auto create = reinterpret_cast<CreateTransform>(dlsym(RTLD_DEFAULT, "cmsCreateTransform"));
    auto run = reinterpret_cast<DoTransform>(dlsym(RTLD_DEFAULT, "cmsDoTransform"));
    auto drop = reinterpret_cast<DeleteTransform>(dlsym(RTLD_DEFAULT, "cmsDeleteTransform"));
    auto close = reinterpret_cast<CloseProfile>(dlsym(RTLD_DEFAULT, "cmsCloseProfile"));
    // A missing symbol gives a null pointer, and calling it would crash the whole test program
    // instead of failing this test.
    ASSERT_TRUE(open && srgb && create && run && drop && close);

    const quint32 colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF2060A0u, 0xFFFFFFFFu};
    // At 4 x 1 the image is far below the thumbnail limit, so it is not scaled and each pixel
    // keeps its own colour.
    VLImageRGBA32 image(4, 1);
    for (int x = 0; x < 4; ++x)
        image.SetPixel(x, 0, colours[x]);
    auto navigator = std::make_unique<NavigatorWidget>();
    navigator->resize(50, 20);
    navigator->show();
    VLCMSProfile wideProfile;
    ASSERT_TRUE(wideProfile.Load(wide));
    navigator->SetDocument(DocumentOf(image),
                           new KTRGBA32ColorProfileTransform(wideProfile, VLCMSProfile::CreateSRGB()));
    SettleRenders();
    const QImage thumbnail = navigator->GetThumbnail().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(thumbnail.size(), QSize(4, 1));

    cmsHPROFILE from = open(wide.toLocal8Bit().constData(), "r");
    cmsHPROFILE to = srgb();
    // A 0xAARRGGBB number lies in memory as blue, green, red, alpha on a little-endian machine,
    // which is what TYPE_BGRA_8 describes.
    cmsHTRANSFORM transform = create(from, TYPE_BGRA_8, to, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(transform, nullptr);
    quint32 expected[4];
    run(transform, colours, expected, 4);
    drop(transform);
    close(from);
    close(to);
    for (int x = 0; x < 4; ++x) {
        const QColor got(thumbnail.pixel(x, 0));
        // With flags of 0 lcms2 does not copy alpha, so the top byte of the result is not
        // meaningful and is set to opaque here.
        const QColor want(expected[x] | 0xFF000000u);
        // One step of tolerance allows for different rounding on the two ways to 8 bits.
        EXPECT_NEAR(got.red(), want.red(), 1) << x;
        EXPECT_NEAR(got.green(), want.green(), 1) << x;
        EXPECT_NEAR(got.blue(), want.blue(), 1) << x;
    }
    // Guards against both sides leaving the pixels alone. Full red, full green and white can come
    // out unchanged, so the mixed colour at index 2 is used.
    EXPECT_NE(thumbnail.pixel(2, 0), colours[2]) << "a wide-gamut colour is not the same working colour";
}
