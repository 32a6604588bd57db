#include "VLSpecialStyle.h"

#include <QWidget>

void VLSpecialStyle::SetTitleBarStyle(QWidget* widget, const QString& selector, const QString&, VLTheme theme)
{
    if (!widget)
        return;
    QString colour;
    switch (static_cast<qint32>(theme)) {
    case 1: // Dark
    case 3: // Medium
        colour = QStringLiteral("rgb(202, 202, 202)");
        break;
    case 2: // Light
        colour = QStringLiteral("rgb(6, 6, 6)");
        break;
    default:
        break;
    }
    widget->setStyleSheet(
        QStringLiteral("%1 KTTitleBar {min-height: 22px;max-height: 22px;}%1 KTTitleBar QLabel {background: "
                       "transparent;color: %2;font-weight: normal;font-size: 12px;}")
            .arg(selector, colour));
}
