#pragma once

#include <QString>

class QIcon;
class QPixmap;

// Icons that look disabled: the same picture at a third of its opacity.
class VLIconHelper
{
public:
    VLIconHelper() = delete;

    static QPixmap DisabledPixmap(const QPixmap& pixmap);
    static QIcon DisabledIcon(const QPixmap& pixmap);
    static QIcon DisabledIcon(const QString& imageFileName);
};
