/*
 * Holds a fill layer's image and mask together with the data that describes the fill. A copy gets
 * its own lock and mask technical layer but refers to the same fill data.
 */
#pragma once

#include "FillLayerDataBase.h"
#include "KTLayerTechLayers.h"
#include "VLLayerTemplate.h"

#include <QPoint>
#include <QWriteLocker>

#include <memory>

template <class TImage>
class VLColorFillLayerTemplate : public VLLayerTemplate<TImage>
{
public:
    VLColorFillLayerTemplate() = default;
    // The fill data is shared with the source.
    VLColorFillLayerTemplate(const VLColorFillLayerTemplate& other)
        : VLLayerTemplate<TImage>(other)
        , image(other.image)
        , position(other.position)
        , maskImage(other.maskImage)
        , maskPosition(other.maskPosition)
        , maskType(other.maskType)
        , maskTechLayer(KTLayerTechLayers::Copy(other.maskTechLayer))
        , name(other.name)
        , fillData(other.fillData)
        , fillType(other.fillType)
    {
    }
    ~VLColorFillLayerTemplate() override
    {
        // Waits for current readers and writers to finish, so the deleting thread must not hold
        // this lock itself.
        QWriteLocker locker(this->GetLock());
        KTLayerTechLayers::Free(maskTechLayer);
    }

    TImage image;
    QPoint position;
    TImage maskImage;
    QPoint maskPosition;
    bool maskType = true;
    KTAdditionalLayer* maskTechLayer = nullptr;
    QString name;
    // Lives until the last layer holding it is gone; a change made through one copy shows in the
    // others.
    std::shared_ptr<FillLayerDataBase> fillData;
    // 0 solid colour, 1 gradient, -1 not filled yet.
    int fillType = -1;
};
