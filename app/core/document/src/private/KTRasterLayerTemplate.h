/*
 * Holds a layer's image and mask with their placement, and owns two optional technical layers. A
 * copy gets its own deep copies of those two, so each layer frees only its own pair.
 */
#pragma once

#include "KTLayerTechLayers.h"
#include "VLLayerTemplate.h"

#include <QPoint>
#include <QWriteLocker>

template <class TImage>
class KTRasterLayerTemplate : public VLLayerTemplate<TImage>
{
public:
    KTRasterLayerTemplate() = default;
    KTRasterLayerTemplate(const KTRasterLayerTemplate& other)
        : VLLayerTemplate<TImage>(other)
        , image(other.image)
        , maskImage(other.maskImage)
        , position(other.position)
        , maskPosition(other.maskPosition)
        , name(other.name)
        , additionalLayer(KTLayerTechLayers::Copy(other.additionalLayer))
        , maskTechLayer(KTLayerTechLayers::Copy(other.maskTechLayer))
        , maskType(other.maskType)
    {
    }
    // Waits for readers of the layer, then frees the technical layers.
    ~KTRasterLayerTemplate() override
    {
        // The base depends on TImage, so the call needs this->; the lock is released as this body
        // ends, before members and base are destroyed.
        QWriteLocker locker(this->GetLock());
        KTLayerTechLayers::Free(additionalLayer);
        KTLayerTechLayers::Free(maskTechLayer);
    }

    TImage image;
    TImage maskImage;
    QPoint position;
    QPoint maskPosition;
    QString name;
    // Owned; null means none, which copying and freeing both accept.
    KTAdditionalLayer* additionalLayer = nullptr;
    KTAdditionalLayer* maskTechLayer = nullptr;
    bool maskType = true;
};
