/*
 * Records one colour and the layer indexes it is meant for, and streams both. Data made with the
 * default constructor has no payload: it reports no layers and cannot be written until Deserialize
 * fills it.
 */
#include "ColorCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestRecordFields.h"

struct ColorCommandData::Payload
{
    QList<int> layerIndexes;
    // Fully transparent black is still a valid QColor, unlike a default-constructed one, so an
    // isValid test does not catch it.
    QColor color = QColor(0, 0, 0, 0);
};

ColorCommandData::ColorCommandData() = default;

ColorCommandData::ColorCommandData(QList<int> layerIndexes, const QColor& color)
    : m_payload(new Payload{std::move(layerIndexes), color})
{
}

ColorCommandData::~ColorCommandData() = default;

QList<int> ColorCommandData::GetLayerIndexes() const
{
    return m_payload ? m_payload->layerIndexes : QList<int>();
}

QColor ColorCommandData::GetColor() const
{
    return m_payload ? m_payload->color : QColor(0, 0, 0, 0);
}

bool ColorCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    // The index count leads so that Deserialize knows how many indexes to take before the colour
    // begins.
    bool ok = writer->Write(int(m_payload->layerIndexes.size()));
    for (auto it = m_payload->layerIndexes.cbegin(); ok && it != m_payload->layerIndexes.cend(); ++it)
        ok = writer->Write(*it);
    return ok && KestWriteColor(writer, m_payload->color);
}

bool ColorCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    int count = 0;
    if (!reader->ReadCount(count, int(sizeof(int))))
        return false;
    // A read that fails here leaves the indexes taken so far in the new payload; the old payload
    // is already gone.
    for (int i = 0; i < count; ++i) {
        int index = 0;
        if (!reader->Read(index))
            return false;
        m_payload->layerIndexes.append(index);
    }
    return KestReadColor(reader, m_payload->color);
}

void ColorCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ColorCommandData::GetDataType() const
{
    return KestDataType_ColorCommandData;
}
