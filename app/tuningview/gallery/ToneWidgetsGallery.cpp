// The tone and selective colour widgets in dialog mode, as the adjustment dialogs show
// them; the threshold widget with the histogram of a sample picture.

#include "KTBrightnessContrastWidget.h"
#include "KTExposureWidget.h"
#include "KTGammaCorrectionWidget.h"
#include "KTPosterizeWidget.h"
#include "KTThresholdWidget.h"
#include "VLSelectiveColorsWidget.h"

#include <HistogramWidget.h>
#include <VLGallery.h>

#include <QEventLoop>
#include <QTimer>

namespace {

VLImageRGBA32 ToneSample()
{
    const QImage picture = VLGallery::SamplePicture(240, 160, 3).convertToFormat(QImage::Format_ARGB32);
    VLImageRGBA32 image(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(picture.pixel(x, y)));
    return image;
}

template <class W>
QWidget* ToneDialog()
{
    auto* widget = new W(true);
    widget->resize(widget->sizeHint().expandedTo(QSize(340, 0)));
    return widget;
}

QWidget* ThresholdDialog()
{
    auto* widget = new KTThresholdWidget(true);
    widget->SetValue({140});
    widget->SetImage(ToneSample(), VLImageRGBA32(), QPoint(), QRect());
    widget->resize(420, 300);
    return widget;
}

// The histogram counts on the pool once shown.
QPixmap ShootThreshold(QWidget* widget, const VLGallery::Look&)
{
    auto* threshold = static_cast<KTThresholdWidget*>(widget);
    QEventLoop loop;
    QObject::connect(threshold->GetHistogram(), &HistogramWidget::HistogrammComplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (threshold->GetHistogram()->GetPixelsCount() == 0)
        loop.exec();
    VLGallery::Settle();
    threshold->WaitForProcessingFinished(true);
    return widget->grab();
}

VLGallery::Registrar toneEntries(QStringLiteral("tone"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("brightness-contrast"), [] { return ToneDialog<KTBrightnessContrastWidget>(); }, nullptr, 100},
        {QStringLiteral("gamma-correction"), [] { return ToneDialog<KTGammaCorrectionWidget>(); }, nullptr, 80},
        {QStringLiteral("exposure"), [] { return ToneDialog<KTExposureWidget>(); }, nullptr, 100},
        {QStringLiteral("posterize"), [] { return ToneDialog<KTPosterizeWidget>(); }, nullptr, 80},
        {QStringLiteral("threshold"), ThresholdDialog, ShootThreshold, 200},
        {QStringLiteral("selective-colors"), [] { return ToneDialog<VLSelectiveColorsWidget>(); }, nullptr, 200},
    };
});

} // namespace
