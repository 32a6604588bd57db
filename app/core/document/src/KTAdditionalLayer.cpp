/*
 * Carries the images, placement and blend settings of an extra layer, plus a processor that works
 * under the layer's own lock.
 */
#include "KTAdditionalLayer.h"

#include <GenericRGBABlendFunction.h>

KTAdditionalLayer::KTAdditionalLayer()
    : lockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
{
}

KTAdditionalLayer::KTAdditionalLayer(const KTAdditionalLayer& other)
    : content(other.content)
    , clip(other.clip)
    , backdrop(other.backdrop)
    , composeMode(other.composeMode)
    , lockBits(other.lockBits)
    , position(other.position)
    , clipOffset(other.clipOffset)
    , backdropPosition(other.backdropPosition)
    , opacity(other.opacity)
    , clipEnabled(other.clipEnabled)
    , lockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
    , clipMode(other.clipMode)
{
    // The clone is bound to this copy's new lock, not to the lock of the source.
    if (other.processor)
        processor = other.processor->Clone(lockHolder.data(), true);
}

KTAdditionalLayer::~KTAdditionalLayer()
{
    // Waits for current lock holders before the processor is deleted.
    QWriteLocker locker(lockHolder.data());
    delete processor;
    processor = nullptr;
}
