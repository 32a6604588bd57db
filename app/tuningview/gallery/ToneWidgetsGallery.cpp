// The tone and selective colour widgets in dialog mode, as the adjustment dialogs show
// them; the threshold, levels and curves widgets with the histogram of a sample picture.

#include "KTBrightnessContrastWidget.h"
#include "KTCurvesWidget.h"
#include "KTExposureWidget.h"
#include "KTGammaCorrectionWidget.h"
#include "KTLevelsWidget.h"
#include "KTPosterizeWidget.h"
#include "KTThresholdWidget.h"
#include "VLSelectiveColorsWidget.h"

#include <HistogramWidget.h>
#include <VLGallery.h>

#include <QEventLoop>
#include <QToolButton>
#include <QTimer>

namespace {

// Builds the tone widgets in dialog mode and registers them under one gallery group. Widgets
// without a histogram come from one template at their default values. Threshold, levels and curves
// get their parameters first and then a shared kind of sample image, and their entries also name a
// shooting function that waits for the histogram before grabbing the widget.
VLImageRGBA32 ToneSample()
{
    const QImage picture = VLGallery::SamplePicture(240, 160, 3).convertToFormat(QImage::Format_ARGB32);
    VLImageRGBA32 image(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(picture.pixel(x, y)));
    return image;
}

// W needs a constructor that can be called with a single bool.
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
    // The empty mask and null rectangle mean no selection, so the whole sample counts. The value
    // is set beforehand, so the preview that SetImage starts already uses 140.
    widget->SetImage(ToneSample(), VLImageRGBA32(), QPoint(), QRect());
    widget->resize(420, 300);
    return widget;
}

QWidget* LevelsDialog()
{
    auto* widget = new KTLevelsWidget(true);
    KTLevelsWidget::Params params;
    params.inputs[0][0] = 20;
    params.inputs[0][1] = 235;
    params.gammas[0] = 1.4;
    // Derived from the same 20, 235 and 1.4 as the fields above; change them together, or the
    // middle marker and the gamma disagree.
    params.middles[0] = KTLevelsWidget::MiddleValue(20, 235, 1.4);
    params.outputs[0][0] = 10;
    widget->SetValue(params);
    widget->SetImage(ToneSample(), VLImageRGBA32(), QPoint(), QRect());
    widget->resize(520, 340);
    return widget;
}

QWidget* CurvesDialog()
{
    auto* widget = new KTCurvesWidget(true);
    KTCurvesWidget::Params params;
    params.curves[0] = {QPoint(0, 10), QPoint(90, 60), QPoint(180, 210), QPoint(250, 255)};
    widget->SetValue(params);
    widget->SetImage(ToneSample(), VLImageRGBA32(), QPoint(), QRect());
    // The grey picker checked, as while the user samples the document.
    if (auto* gray = widget->findChild<QToolButton*>(QStringLiteral("m_pGray")))
        gray->setChecked(true);
    widget->resize(420, 420);
    return widget;
}

// The histogram counts on the pool once shown.
template <class W>
QPixmap ShootWithHistogram(QWidget* widget, const VLGallery::Look&)
{
    // The cast is unchecked, so W must be the class that the same entry's builder creates.
    auto* tone = static_cast<W*>(widget);
    QEventLoop loop;
    QObject::connect(tone->GetHistogram(), &HistogramWidget::HistogrammComplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // A non-zero count means the histogram is already there and its signal may have passed, so
    // waiting would only run into the timeout. Otherwise the loop ends on the signal or after 5000
    // ms, whichever comes first, so a missing signal cannot hang the gallery.
    if (tone->GetHistogram()->GetPixelsCount() == 0)
        loop.exec();
    VLGallery::Settle();
    // Passing true asks a preview job that is still running to cancel. The result is ignored, and
    // the grab follows either way.
    tone->WaitForProcessingFinished(true);
    return widget->grab();
}

// A null third field leaves an entry without its own shooting function; a new widget with a
// histogram needs ShootWithHistogram for its own class there.
VLGallery::Registrar toneEntries(QStringLiteral("tone"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("brightness-contrast"), [] { return ToneDialog<KTBrightnessContrastWidget>(); }, nullptr, 100},
        {QStringLiteral("gamma-correction"), [] { return ToneDialog<KTGammaCorrectionWidget>(); }, nullptr, 80},
        {QStringLiteral("exposure"), [] { return ToneDialog<KTExposureWidget>(); }, nullptr, 100},
        {QStringLiteral("posterize"), [] { return ToneDialog<KTPosterizeWidget>(); }, nullptr, 80},
        {QStringLiteral("threshold"), ThresholdDialog, ShootWithHistogram<KTThresholdWidget>, 200},
        {QStringLiteral("levels"), LevelsDialog, ShootWithHistogram<KTLevelsWidget>, 200},
        {QStringLiteral("curves"), CurvesDialog, ShootWithHistogram<KTCurvesWidget>, 200},
        {QStringLiteral("selective-colors"), [] { return ToneDialog<VLSelectiveColorsWidget>(); }, nullptr, 200},
    };
});

} // namespace
