#pragma once

// A tool cursor from a theme image ("theme:NAME.png", the screen's
// resolution variant picked) with its hot spot.

#include "VLStringHelper.h"

#include <QCursor>
#include <QPixmap>
#include <QString>

inline QCursor VLThemeCursor(const char* name, int x, int y)
{
    return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QString::fromLatin1(name))), x, y);
}
