#include "ColorFillLayerChangeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestRecordFields.h"

#include <QColor>

struct ColorFillLayerChangeCommandData::Payload
{
    QColor previous;
    QColor next;
    unsigned int layer = 0;
};

ColorFillLayerChangeCommandData::ColorFillLayerChangeCommandData() = default;
ColorFillLayerChangeCommandData::~ColorFillLayerChangeCommandData() = default;

ColorFillLayerChangeCommandData::Payload& ColorFillLayerChangeCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void ColorFillLayerChangeCommandData::SetLayerID(unsigned int index)
{
    Ensure().layer = index;
}

bool ColorFillLayerChangeCommandData::GetLayerID(unsigned int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->layer;
    return true;
}

void ColorFillLayerChangeCommandData::SetPrevColor(const QColor& color)
{
    Ensure().previous = color;
}

bool ColorFillLayerChangeCommandData::GetPrevColor(QColor& color) const
{
    if (!m_payload)
        return false;
    color = m_payload->previous;
    return true;
}

void ColorFillLayerChangeCommandData::SetNewColor(const QColor& color)
{
    Ensure().next = color;
}

bool ColorFillLayerChangeCommandData::GetNewColor(QColor& color) const
{
    if (!m_payload)
        return false;
    color = m_payload->next;
    return true;
}

bool ColorFillLayerChangeCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    return KestWriteColor(writer, m_payload->previous) && KestWriteColor(writer, m_payload->next) &&
           writer->Write(m_payload->layer);
}

bool ColorFillLayerChangeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return KestReadColor(reader, m_payload->previous) && KestReadColor(reader, m_payload->next) &&
           reader->Read(m_payload->layer);
}

void ColorFillLayerChangeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ColorFillLayerChangeCommandData::GetDataType() const
{
    return KestDataType_ColorFillLayerChangeCommandData;
}
