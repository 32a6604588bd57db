// The hue/saturation widget in dialog mode (as its adjustment dialog shows
// it) and in panel mode (an adjustment layer's settings), colorize off and on.

#include "KTHueSaturationWidget.h"

#include <VLGallery.h>

namespace {

QWidget* HueSaturationWidget(bool dialog, bool colorize)
{
    auto* widget = new KTHueSaturationWidget(dialog);
    widget->SetValue({colorize ? 30 : 120, colorize ? 40 : 25, -10, colorize});
    widget->resize(widget->sizeHint().expandedTo(QSize(340, 0)));
    return widget;
}

VLGallery::Registrar hueSaturationEntries(QStringLiteral("hue-saturation"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("hue-saturation-dialog"), [] { return HueSaturationWidget(true, false); }, nullptr, 100},
        {QStringLiteral("hue-saturation-dialog-colorize"), [] { return HueSaturationWidget(true, true); }, nullptr, 100},
        {QStringLiteral("hue-saturation-panel"), [] { return HueSaturationWidget(false, false); }, nullptr, 80},
        {QStringLiteral("hue-saturation-panel-colorize"), [] { return HueSaturationWidget(false, true); }, nullptr, 80},
    };
});

} // namespace
