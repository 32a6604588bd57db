#include "KTBlurWidgets.h"
#include "VLTestSupport.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

VLImageRGBA32 BlurWidgetField(int width, int height)
{
    VLImageRGBA32 image(width, height);
    image.Fill(KTRGBA32i(200, 40, 90, 255).value);
    return image;
}

template <class Widget>
void RunBlurWidget(Widget& widget)
{
    KTPreviewEngine* engine = widget.GetEngine();
    QSignalSpy ready(engine, &KTPreviewEngine::ImageReady);
    QMetaObject::invokeMethod(engine->RestartTimer(), "timeout");
    ASSERT_TRUE(ready.count() > 0 || ready.wait(VLTest::Scaled(10000)));
}

} // namespace

// The blurs grow by the reach, clipped to the canvas, and give the layer
// position of the grown image; with a selection they keep the layer's size.
TEST(KTBlurWidgetsTest, BlurResultsGrowWithinTheCanvasAndNotWithASelection)
{
    KTBoxBlurWidget box(KTFilterWidgetBase::PanelForm);
    box.SetValue(KTBoxBlurProcessing::Params{4});
    box.SetImage(BlurWidgetField(20, 10), nullptr, QPoint(), QRect(), QRect(-2, -10, 100, 100), QPoint(30, 40),
                 nullptr);
    RunBlurWidget(box);
    KTBoxBlurProcessing::ResultEx result = box.GetProcessingResult();
    EXPECT_EQ(result.image.Size(), QSize(26, 18));
    EXPECT_EQ(result.position, QPoint(28, 36));
    // Transparent margin blurred into the layer's edge, the middle opaque.
    EXPECT_LT(result.image.GetPixel(0, 0).a(), 128);
    EXPECT_EQ(result.image.GetPixel(12, 9).a(), 255);

    KTGaussianBlurWidget gaussian(KTFilterWidgetBase::PanelForm);
    const VLImageRGBA32 mask = BlurWidgetField(20, 10);
    gaussian.SetImage(BlurWidgetField(20, 10), &mask, QPoint(), QRect(5, 2, 6, 4), QRect(), QPoint(7, 8), nullptr);
    RunBlurWidget(gaussian);
    const KTGaussianBlurProcessing::ResultEx kept = gaussian.GetProcessingResult();
    EXPECT_EQ(kept.image.Size(), QSize(20, 10));
    EXPECT_EQ(kept.position, QPoint(7, 8));

    // Values from the record show within the control's range; the user's
    // edit announces ValueChanged with the new value.
    KTSmoothenWidget smoothen(KTFilterWidgetBase::PanelForm);
    QSignalSpy changed(&smoothen, &KTFilterWidgetBase::ValueChanged);
    smoothen.SetValue(KTSmoothenProcessing::Params{400});
    EXPECT_EQ(smoothen.GetValue().value, KTSmoothenProcessing::MaxValue);
    EXPECT_EQ(changed.count(), 0);
    smoothen.findChild<QDoubleSpinBox*>()->setValue(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(smoothen.GetValue().value, 3);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}
