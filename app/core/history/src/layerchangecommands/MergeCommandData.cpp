#include "MergeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"

struct MergeCommandData::Payload
{
    unsigned int layerIndex = 0;
    unsigned int groupIndex = 0;
    VLImageRGBA32 image;
    QPoint position;
    unsigned int blendMode = 0;
    double opacity = 1.0;
};

MergeCommandData::MergeCommandData(unsigned int layerIndex, unsigned int groupIndex, const VLImageRGBA32& image,
                                   const QPoint& position, unsigned int blendMode, double opacity)
    : m_payload(new Payload{layerIndex, groupIndex, image, position, blendMode, opacity})
{
}

MergeCommandData::~MergeCommandData() = default;

unsigned int MergeCommandData::LayerID() const
{
    return m_payload ? m_payload->layerIndex : unsigned(-1);
}

unsigned int MergeCommandData::GroupID() const
{
    return m_payload ? m_payload->groupIndex : 0;
}

VLImageRGBA32 MergeCommandData::MergeResult() const
{
    return m_payload ? m_payload->image : VLImageRGBA32();
}

QPoint MergeCommandData::MergePos() const
{
    return m_payload ? m_payload->position : QPoint();
}

unsigned int MergeCommandData::BlendMode() const
{
    return m_payload ? m_payload->blendMode : unsigned(-1);
}

double MergeCommandData::Opacity() const
{
    return m_payload ? m_payload->opacity : -1.0;
}

bool MergeCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.layerIndex) && writer->Write(p.groupIndex) && writer->Write(p.image) &&
           writer->Write(p.position) && writer->Write(p.blendMode) && writer->Write(p.opacity);
}

bool MergeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return reader->Read(p.layerIndex) && reader->Read(p.groupIndex) && reader->Read(p.image) &&
           reader->Read(p.position) && reader->Read(p.blendMode) && reader->Read(p.opacity);
}

void MergeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int MergeCommandData::GetDataType() const
{
    return KestDataType_MergeCommandData;
}
