/*
 * Adds the fill colour to the common layer values, kept in a payload of its own and streamed ahead
 * of the base fields.
 */
#include "NewSolidColorFillLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

#include <QColor>

struct NewSolidColorFillLayerData::Payload
{
    int fillType = 0;
    QColor color;
};

NewSolidColorFillLayerData::NewSolidColorFillLayerData() = default;
NewSolidColorFillLayerData::~NewSolidColorFillLayerData() = default;

// Gives 0 once the payload exists and -1 before, as nothing here changes the field. It is not
// streamed either, so a record read back also gives 0.
int NewSolidColorFillLayerData::GetType() const
{
    return m_fill ? m_fill->fillType : -1;
}

// Sets the fill colour, not the layer's colour in the base record, which has a method of the same
// name. Reach that one through NewLayerData::SetColor.
void NewSolidColorFillLayerData::SetColor(const QColor& color)
{
    EnsurePayload(m_fill).color = color;
}

QColor NewSolidColorFillLayerData::GetColor() const
{
    return m_fill ? m_fill->color : QColor();
}

bool NewSolidColorFillLayerData::Serialize(IWriter* writer)
{
    if (!m_fill || !writer)
        return false;
    return KestWriteColor(writer, m_fill->color) && NewLayerData::Serialize(writer);
}

bool NewSolidColorFillLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_fill.reset(new Payload);
    return KestReadColor(reader, m_fill->color) && NewLayerData::Deserialize(reader);
}

void NewSolidColorFillLayerData::ReleaseSerializeData()
{
    m_fill.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewSolidColorFillLayerData::GetDataType() const
{
    return KestDataType_NewSolidColorFillLayerData;
}
