#pragma once

// The technical layer a layer carries while a tool works on its pixels (the
// additional layer of raster layers) or on its mask (the mask technical
// layer of every kind). The document shows the layer with the content merged
// until the tool commits it.

#include <VLImage.h>

#include <QPoint>
#include <QReadWriteLock>
#include <QSharedPointer>

namespace KTBlend {
class GenericRGBABlendFunction;
}

class KTAdditionalLayer
{
public:
    KTAdditionalLayer();
    // Images share their tiles; a new lock; the processor is cloned onto it.
    KTAdditionalLayer(const KTAdditionalLayer& other);
    KTAdditionalLayer& operator=(const KTAdditionalLayer&) = delete;
    // Waits for the technical layer's readers, then frees the processor.
    ~KTAdditionalLayer();

    QReadWriteLock* GetLock() const { return lockHolder.data(); }

    VLImageRGBA32 content;
    VLImageRGBA32 clip;
    // The layer's (or mask's) pixels of the area with the content merged in.
    VLImageRGBA32 backdrop;
    int composeMode = 0;
    int lockBits = 0;
    QPoint position;
    QPoint clipOffset;
    QPoint backdropPosition;
    double opacity = 1.0;
    bool clipEnabled = false;
    QSharedPointer<QReadWriteLock> lockHolder;
    bool clipMode = true;
    KTBlend::GenericRGBABlendFunction* processor = nullptr;
};
