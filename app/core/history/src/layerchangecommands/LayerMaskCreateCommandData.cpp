#include "LayerMaskCreateCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>
#include <VLMaskMakers.h>

#include <QPoint>
#include <QSize>

struct LayerMaskCreateCommandData::Payload
{
    QPoint offset;
    unsigned int layer = 0;
    VLImageRGBA32 mask;
    bool maskType = true;
};

LayerMaskCreateCommandData::LayerMaskCreateCommandData(MaskType type, const VLImageRGBA32& image, bool maskType)
    : m_payload(new Payload)
{
    m_payload->maskType = maskType;
    VLImageRGBA32& mask = m_payload->mask;
    switch (type) {
    case FromImage:
    case FromSelection:
        mask = image;
        break;
    case RevealAll:
        CreateRevealAllMask(mask, image);
        break;
    case HideAll:
        CreateHideAllMask(mask, image);
        break;
    case FromTransparency:
        CreateFromTransparancyMask(mask, image);
        break;
    case FromSource:
        CreateFromSourceMask(mask, image);
        break;
    case FromInvertedSelection:
        mask = image;
        InvertImage(mask, VLImageChannel_Alpha);
        break;
    }
}

LayerMaskCreateCommandData::LayerMaskCreateCommandData(MaskType type, const QSize& size, bool maskType)
    : m_payload(new Payload)
{
    Q_UNUSED(size);
    m_payload->maskType = (type == FromTransparency || type == FromSource) ? true : maskType;
}

LayerMaskCreateCommandData::~LayerMaskCreateCommandData() = default;

void LayerMaskCreateCommandData::SetLayerId(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

bool LayerMaskCreateCommandData::GetLayerId(unsigned int& index) const
{
    return ReadPayload(m_payload, &Payload::layer, index);
}

void LayerMaskCreateCommandData::SetMaskOffset(const QPoint& offset)
{
    EnsurePayload(m_payload).offset = offset;
}

bool LayerMaskCreateCommandData::GetMaskOffset(QPoint& offset) const
{
    return ReadPayload(m_payload, &Payload::offset, offset);
}

void LayerMaskCreateCommandData::SetMaskType(bool maskType)
{
    EnsurePayload(m_payload).maskType = maskType;
}

bool LayerMaskCreateCommandData::GetMaskType(bool& maskType) const
{
    return ReadPayload(m_payload, &Payload::maskType, maskType);
}

bool LayerMaskCreateCommandData::GetImage(VLImageRGBA32& image) const
{
    return ReadPayload(m_payload, &Payload::mask, image);
}

bool LayerMaskCreateCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    return writer->Write(m_payload->offset) && writer->Write(m_payload->layer) && writer->Write(m_payload->mask) &&
           writer->Write(unsigned(m_payload->maskType ? 1 : 0));
}

bool LayerMaskCreateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    unsigned int maskType = 0;
    const bool ok = reader->Read(m_payload->offset) && reader->Read(m_payload->layer) &&
                    reader->Read(m_payload->mask) && reader->Read(maskType);
    m_payload->maskType = maskType != 0;
    return ok;
}

void LayerMaskCreateCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerMaskCreateCommandData::GetDataType() const
{
    return KestDataType_LayerMaskCreateCommandData;
}
