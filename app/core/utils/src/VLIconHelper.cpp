/*
 * Builds icons whose disabled look is the normal picture at a third of its opacity. The file name
 * overload adjusts the name through VLStringHelper, loads the pixmap and passes it to the pixmap
 * overload.
 */
#include "VLIconHelper.h"

#include "VLStringHelper.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

QPixmap VLIconHelper::DisabledPixmap(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            // ARGB32 is not premultiplied, so the colour bits can stay while alpha alone changes:
            // 255 becomes 85.
            row[x] = (p & 0x00FFFFFFu) | (QRgb(qAlpha(p) / 3) << 24);
        }
    }
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

QIcon VLIconHelper::DisabledIcon(const QPixmap& pixmap)
{
    QIcon icon(pixmap);
    const QPixmap disabled = DisabledPixmap(pixmap);
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    // Both states are set, so a checked button greys the same way.
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::On);
    return icon;
}

QIcon VLIconHelper::DisabledIcon(const QString& imageFileName)
{
    return DisabledIcon(QPixmap(VLStringHelper::DPIAdjustImageName(imageFileName)));
}
