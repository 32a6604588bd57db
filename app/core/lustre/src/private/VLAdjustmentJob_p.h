#pragma once

#include <QReadWriteLock>

class VLAdjustmentJobPrivate
{
public:
    mutable QReadWriteLock lock;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};
