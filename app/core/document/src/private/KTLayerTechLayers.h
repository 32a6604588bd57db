#pragma once

// Copying and freeing the technical layers a layer owns.

#include "KTAdditionalLayer.h"

#include <QReadLocker>

namespace KTLayerTechLayers {

// A deep copy taken under the source technical layer's read lock; null for
// none.
inline KTAdditionalLayer* Copy(const KTAdditionalLayer* source)
{
    if (!source)
        return nullptr;
    QReadLocker locker(source->GetLock());
    return new KTAdditionalLayer(*source);
}

// Frees the technical layer (its destructor waits for its readers).
inline void Free(KTAdditionalLayer*& layer)
{
    delete layer;
    layer = nullptr;
}

} // namespace KTLayerTechLayers
