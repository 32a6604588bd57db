#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons that look disabled: the same picture at a third of its opacity.
class VLIconHelper
{
public:
    VLIconHelper() = delete;

    static QPixmap DisabledPixmap(const QPixmap& pixmap);
    static QIcon DisabledIcon(const QPixmap& pixmap);
    static QIcon DisabledIcon(const QString& imageFileName);
};
