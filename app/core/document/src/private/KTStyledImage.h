#pragma once

// The composite of a document's layers with its styled twin (the document's
// layer style applied) and the style proxy that styles it.

#include <VLImage.h>

#include <QReadWriteLock>
#include <QSharedPointer>

class KTStyleProxy;

struct KTStyledImage
{
    KTStyledImage()
        : styledLockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
    {
    }

    VLImageRGBA32 composite;
    mutable QReadWriteLock compositeLock{QReadWriteLock::NonRecursive};
    VLImageRGBA32 styledComposite;
    // Owned; null while the document has no style model.
    KTStyleProxy* styleProxy = nullptr;
    // While false, readers of the composite read the plain one.
    bool styleActive = true;
    // Guards the styled composite, the style proxy pointer and styleActive.
    QSharedPointer<QReadWriteLock> styledLockHolder;

    QReadWriteLock* GetStyledLock() const { return styledLockHolder.data(); }
};
