#pragma once

#include <QList>
#include <QMutex>

#include <VLCMSProfile.h>

class VLCMSManagerPrivate
{
public:
    mutable QMutex mutex;
    QList<VLCMSProfile> profiles;
    int workingRGBIndex = -1;
};
