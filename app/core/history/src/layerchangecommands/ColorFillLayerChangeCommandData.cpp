/*
 * Stores the colours before and after a fill change together with the layer index. Setters create
 * the payload on first use, and getters return false or true and hand the value out by reference.
 * Redo takes the new colour and undo the previous one, so both have to be set before the data is
 * used.
 */
#include "ColorFillLayerChangeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

#include <QColor>

struct ColorFillLayerChangeCommandData::Payload
{
    // Both colours start as invalid QColors, so a payload made by SetLayerID alone holds no usable
    // colour yet.
    QColor previous;
    QColor next;
    unsigned int layer = 0;
};

ColorFillLayerChangeCommandData::ColorFillLayerChangeCommandData() = default;
ColorFillLayerChangeCommandData::~ColorFillLayerChangeCommandData() = default;

void ColorFillLayerChangeCommandData::SetLayerID(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

bool ColorFillLayerChangeCommandData::GetLayerID(unsigned int& index) const
{
    return ReadPayload(m_payload, &Payload::layer, index);
}

void ColorFillLayerChangeCommandData::SetPrevColor(const QColor& color)
{
    EnsurePayload(m_payload).previous = color;
}

bool ColorFillLayerChangeCommandData::GetPrevColor(QColor& color) const
{
    return ReadPayload(m_payload, &Payload::previous, color);
}

void ColorFillLayerChangeCommandData::SetNewColor(const QColor& color)
{
    EnsurePayload(m_payload).next = color;
}

bool ColorFillLayerChangeCommandData::GetNewColor(QColor& color) const
{
    return ReadPayload(m_payload, &Payload::next, color);
}

bool ColorFillLayerChangeCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    // The order is previous colour, new colour, layer. Swapping the colours on one side alone
    // would make redo and undo trade places for data read back.
    return KestWriteColor(writer, m_payload->previous) && KestWriteColor(writer, m_payload->next) &&
           writer->Write(m_payload->layer);
}

bool ColorFillLayerChangeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Reading starts from defaults, so members after a failed read keep an invalid colour or layer
    // 0, not old values.
    m_payload.reset(new Payload);
    return KestReadColor(reader, m_payload->previous) && KestReadColor(reader, m_payload->next) &&
           reader->Read(m_payload->layer);
}

// Setting a single field afterwards makes a new payload in which the others are back at their
// defaults.
void ColorFillLayerChangeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ColorFillLayerChangeCommandData::GetDataType() const
{
    return KestDataType_ColorFillLayerChangeCommandData;
}
