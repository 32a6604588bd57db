/*
 * Keeps a channel's pixels, placement and name together with the lock handed out for them, and
 * owns its technical layer.
 */
#pragma once

// A user channel of a document.

#include "KTAdditionalLayer.h"

#include <VLImage.h>

#include <QPoint>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>
#include <QWriteLocker>

class KTChannelEntry
{
public:
    KTChannelEntry()
        : lockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
    {
    }
    // A copied entry would hold the same techLayer pointer, and both destructors would delete it.
    KTChannelEntry(const KTChannelEntry&) = delete;
    KTChannelEntry& operator=(const KTChannelEntry&) = delete;
    ~KTChannelEntry()
    {
        if (techLayer) {
            delete techLayer;
            techLayer = nullptr;
        }
    }

    QReadWriteLock* GetLock() const { return lockHolder.data(); }

    QString name;
    QSharedPointer<QReadWriteLock> lockHolder;
    VLImageRGBA32 image;
    QPoint position;
    KTAdditionalLayer* techLayer = nullptr;
};
