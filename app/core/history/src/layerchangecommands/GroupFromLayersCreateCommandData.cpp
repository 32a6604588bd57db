/*
 * Describes a group to be made from layers: its name, look, position, the layers it takes and the
 * order of the layer table. The constructor or Deserialize fills the payload,
 * GroupFromLayersCreateCommand reads it through the getters, and ReleaseSerializeData empties it.
 * Without a payload the getters return neutral values instead of failing.
 */
#include "GroupFromLayersCreateCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestRecordFields.h"

// The constructor fills this by position, so the order of the members must match its initializer
// list.
struct GroupFromLayersCreateCommandData::Payload
{
    QString name;
    int blendMode = 0;
    QColor color;
    double opacity = 1.0;
    // Undo falls back on this as the group's index when the layer list is empty, and refuses if it
    // is 0.
    unsigned int position = 0;
    QList<unsigned int> layerIndexes;
    // Order of the whole table, applied before grouping; undo applies its inverse.
    QList<unsigned int> layerSequence;
};

// An invalid color is stored as transparent, so the payload starts with a valid one. Note that
// position is the last parameter but comes before the two lists in the payload.
GroupFromLayersCreateCommandData::GroupFromLayersCreateCommandData(const QString& name, int blendMode,
                                                                   const QColor& color, double opacity,
                                                                   const QList<unsigned int>& layerIndexes,
                                                                   const QList<unsigned int>& layerSequence,
                                                                   unsigned int position)
    : m_payload(new Payload{name, blendMode, color.isValid() ? color : QColor(Qt::transparent), opacity, position,
                            layerIndexes, layerSequence})
{
}

GroupFromLayersCreateCommandData::~GroupFromLayersCreateCommandData() = default;

// An empty name, as returned without a payload, makes redo refuse to create the group.
QString GroupFromLayersCreateCommandData::GetName() const
{
    return m_payload ? m_payload->name : QString();
}

int GroupFromLayersCreateCommandData::GetBlendingMode() const
{
    return m_payload ? m_payload->blendMode : 0;
}

QColor GroupFromLayersCreateCommandData::GetColor() const
{
    return m_payload ? m_payload->color : QColor();
}

double GroupFromLayersCreateCommandData::GetOpacity() const
{
    return m_payload ? m_payload->opacity : 1.0;
}

unsigned int GroupFromLayersCreateCommandData::GetPosition() const
{
    return m_payload ? m_payload->position : 0;
}

QList<unsigned int> GroupFromLayersCreateCommandData::GetLayerIndexes() const
{
    return m_payload ? m_payload->layerIndexes : QList<unsigned int>();
}

QList<unsigned int> GroupFromLayersCreateCommandData::GetLayerSequence() const
{
    return m_payload ? m_payload->layerSequence : QList<unsigned int>();
}

// Fails without a payload, so released data must be read back before it can be written again. The
// order of the fields is the one Deserialize expects.
bool GroupFromLayersCreateCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.name) && writer->Write(p.blendMode) && KestWriteColor(writer, p.color) &&
           writer->Write(p.opacity) && writer->Write(p.position) && KestWriteList(writer, p.layerIndexes) &&
           KestWriteList(writer, p.layerSequence);
}

bool GroupFromLayersCreateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Discards the old contents first; if a read fails, the fields after it keep their defaults
    // and the result is false.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return reader->Read(p.name) && reader->Read(p.blendMode) && KestReadColor(reader, p.color) &&
           reader->Read(p.opacity) && reader->Read(p.position) && KestReadList(reader, p.layerIndexes) &&
           KestReadList(reader, p.layerSequence);
}

void GroupFromLayersCreateCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

// The command's Record helper compares this before casting.
unsigned int GroupFromLayersCreateCommandData::GetDataType() const
{
    return KestDataType_GroupFromLayersCreateCommandData;
}
