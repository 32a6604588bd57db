#include "GradientFillLayerChangeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestRecordFields.h"

#include <GradientFillLayerData.h>

struct GradientFillLayerChangeCommandData::Payload
{
    GradientFillLayerData previous;
    GradientFillLayerData next;
    unsigned int layer = 0;
};

GradientFillLayerChangeCommandData::GradientFillLayerChangeCommandData() = default;
GradientFillLayerChangeCommandData::~GradientFillLayerChangeCommandData() = default;

GradientFillLayerChangeCommandData::Payload& GradientFillLayerChangeCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void GradientFillLayerChangeCommandData::SetLayerID(unsigned int index)
{
    Ensure().layer = index;
}

bool GradientFillLayerChangeCommandData::GetLayerID(unsigned int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->layer;
    return true;
}

void GradientFillLayerChangeCommandData::SetPrevData(const GradientFillLayerData& gradient)
{
    Ensure().previous = gradient;
}

bool GradientFillLayerChangeCommandData::GetPrevData(GradientFillLayerData& gradient) const
{
    if (!m_payload)
        return false;
    gradient = m_payload->previous;
    return true;
}

void GradientFillLayerChangeCommandData::SetNewData(const GradientFillLayerData& gradient)
{
    Ensure().next = gradient;
}

bool GradientFillLayerChangeCommandData::GetNewData(GradientFillLayerData& gradient) const
{
    if (!m_payload)
        return false;
    gradient = m_payload->next;
    return true;
}

bool GradientFillLayerChangeCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    return writer->Write(m_payload->layer) && KestWriteGradientLine(writer, m_payload->previous) &&
           KestWriteGradientLook(writer, m_payload->previous) && KestWriteGradientLine(writer, m_payload->next) &&
           KestWriteGradientLook(writer, m_payload->next);
}

bool GradientFillLayerChangeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return reader->Read(m_payload->layer) && KestReadGradientLine(reader, m_payload->previous) &&
           KestReadGradientLook(reader, m_payload->previous) && KestReadGradientLine(reader, m_payload->next) &&
           KestReadGradientLook(reader, m_payload->next);
}

void GradientFillLayerChangeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int GradientFillLayerChangeCommandData::GetDataType() const
{
    return KestDataType_GradientFillLayerChangeCommandData;
}
