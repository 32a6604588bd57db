// The panels of the drawing layer effects (sign, watermark, colour
// replacement) as the image style panel shows them.

#include "KTReplaceColorWidget.h"
#include "KTSignWidget.h"
#include "KTWatermarkWidget.h"

#include <VLGallery.h>

namespace {

// Builds three effect panels filled with fixed sample values and registers them as gallery
// entries. Each builder creates its widget, applies a Params record through SetValue, then sizes
// the widget and returns it without a parent. The entries hold the builders as function pointers,
// so listing a panel does not create it.
QWidget* SignPanel()
{
    auto* widget = new KTSignWidget;
    KTSignWidget::Params params;
    params.fileName = QStringLiteral("/home/user/Pictures/signature.png");
    params.alignment = 0x42;
    // The two-point constructor stores corners, so left, top, right and bottom are all 12. The
    // form taking x, y, width and height would give right = 12 + 12 - 1 = 23.
    params.margins = QRect(QPoint(12, 12), QPoint(12, 12));
    params.blendMode = 13;
    params.opacity = 80;
    widget->SetValue(params);
    // The larger value wins per dimension: a hint of 260 x 180 becomes 300 x 180, and the 0 leaves
    // the height alone.
    widget->resize(widget->sizeHint().expandedTo(QSize(300, 0)));
    return widget;
}

QWidget* WatermarkPanel()
{
    auto* widget = new KTWatermarkWidget;
    KTWatermarkWidget::Params params;
    params.text = QStringLiteral("Proof copy");
    params.angle = 30;
    params.horizontalCount = 3;
    params.verticalCount = 2;
    params.color = QColor(200, 30, 30);
    params.opacity = 60;
    widget->SetValue(params);
    widget->resize(widget->sizeHint().expandedTo(QSize(300, 0)));
    return widget;
}

QWidget* ReplaceColorPanel()
{
    auto* widget = new KTReplaceColorWidget(false);
    KTReplaceColorWidget::Params params;
    params.positionType = KTReplaceColorWidget::RightBottom;
    params.tolerance = 24;
    params.color = QColor(40, 120, 220);
    params.opacity = 75;
    widget->SetValue(params);
    widget->resize(widget->sizeHint().expandedTo(QSize(300, 0)));
    return widget;
}

VLGallery::Registrar effectPanelEntries(QStringLiteral("effect-panels"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("sign"), SignPanel, nullptr, 100},
        {QStringLiteral("watermark"), WatermarkPanel, nullptr, 100},
        {QStringLiteral("replace-color"), ReplaceColorPanel, nullptr, 100},
    };
});

} // namespace
