#pragma once

#include <QReadWriteLock>

#include <atomic>

class VLAdjustmentJobPrivate
{
public:
    mutable QReadWriteLock lock;
    int minimum = 0;
    int maximum = 0;
    // Set by every finished row on the pool's threads: no lock, which all
    // rows would wait on.
    std::atomic<int> value{0};
};
