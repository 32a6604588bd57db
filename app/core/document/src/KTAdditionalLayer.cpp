#include "KTAdditionalLayer.h"

#include <GenericRGBABlendFunction.h>

#include <utility>

KTAdditionalLayer::KTAdditionalLayer()
    : lockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
{
}

KTAdditionalLayer::KTAdditionalLayer(const KTAdditionalLayer& other)
    : KTAdditionalLayer(other, other.content, other.clip, other.backdrop)
{
}

KTAdditionalLayer::KTAdditionalLayer(const KTAdditionalLayer& other, const QRect& region)
    : KTAdditionalLayer(other, other.content.TilesMeeting(region.translated(-other.position)),
                        other.clip.TilesMeeting(region.translated(-other.clipOffset)),
                        other.backdrop.TilesMeeting(region.translated(-other.backdropPosition)))
{
}

KTAdditionalLayer::KTAdditionalLayer(const KTAdditionalLayer& other, VLImageRGBA32 contentImage,
                                     VLImageRGBA32 clipImage, VLImageRGBA32 backdropImage)
    : content(std::move(contentImage))
    , clip(std::move(clipImage))
    , backdrop(std::move(backdropImage))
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
    if (other.processor)
        processor = other.processor->Clone(lockHolder.data(), true);
}

KTAdditionalLayer::~KTAdditionalLayer()
{
    QWriteLocker locker(lockHolder.data());
    delete processor;
    processor = nullptr;
}
