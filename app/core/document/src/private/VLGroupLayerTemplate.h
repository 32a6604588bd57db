#pragma once

#include "KTLayerTechLayers.h"
#include "VLLayerTemplate.h"

#include <QPoint>
#include <QRect>
#include <QWriteLocker>

#include <memory>

template <class TImage>
class VLGroupLayerTemplate : public VLLayerTemplate<TImage>
{
public:
    // A group mode of 100 is pass-through: the members blend straight into
    // what lies below the group.
    static constexpr int PassThrough = 100;
    // Group bits.
    static constexpr int Collapsed = 0x1;
    static constexpr int ClipBase = 0x2;

    explicit VLGroupLayerTemplate(const QString& groupName = QString())
        : name(groupName)
        , buffer(std::make_shared<TImage>())
    {
    }
    // The composition buffer is shared with the source.
    VLGroupLayerTemplate(const VLGroupLayerTemplate& other)
        : VLLayerTemplate<TImage>(other)
        , name(other.name)
        , groupMode(other.groupMode)
        , groupBits(other.groupBits)
        , buffer(other.buffer)
        , bufferRect(other.bufferRect)
        , bufferOrigin(other.bufferOrigin)
        , bufferValid(other.bufferValid)
        , maskImage(other.maskImage)
        , maskPosition(other.maskPosition)
        , maskType(other.maskType)
        , maskTechLayer(KTLayerTechLayers::Copy(other.maskTechLayer))
    {
    }
    ~VLGroupLayerTemplate() override
    {
        QWriteLocker locker(this->GetLock());
        KTLayerTechLayers::Free(maskTechLayer);
    }

    // Keeps what the last composition made of the group (a copy sharing
    // the tiles) for previews and thumbnails, which outlive the pass's own
    // buffer; the top-left corner of the kept rectangle stays. The caller
    // holds the group's write lock. A null image changes nothing.
    void SetComposedImage(const TImage& image)
    {
        if (image.IsEmpty())
            return;
        buffer = std::make_shared<TImage>(image);
        bufferRect.setSize(image.Size());
        bufferOrigin = bufferRect.topLeft();
        bufferValid = true;
    }

    bool IsPassThrough() const { return groupMode == PassThrough; }
    // The blend mode callers see: 100 for a pass-through group.
    int ReportedBlendMode() const { return IsPassThrough() ? PassThrough : this->blendMode; }

    QString name;
    int groupMode = PassThrough;
    int groupBits = 0;
    std::shared_ptr<TImage> buffer;
    QRect bufferRect;
    QPoint bufferOrigin;
    bool bufferValid = false;
    TImage maskImage;
    QPoint maskPosition;
    bool maskType = true;
    KTAdditionalLayer* maskTechLayer = nullptr;
};
