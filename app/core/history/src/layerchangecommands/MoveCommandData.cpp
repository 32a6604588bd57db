#include "MoveCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLazyPayload.h"

#include <QMap>

namespace {

struct TransformPair
{
    QTransform before;
    QTransform after;
};

// Layer indexes as four raw bytes each, after an int count.
bool WriteIndexes(IWriter* writer, const QList<uint>& indexes)
{
    if (!writer->Write(int(indexes.size())))
        return false;
    for (uint index : indexes)
        if (writer->Write(reinterpret_cast<const char*>(&index), int(sizeof(index))) != int(sizeof(index)))
            return false;
    return true;
}

bool ReadIndexes(IReader* reader, QList<uint>& indexes)
{
    int count = 0;
    if (!reader->Read(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        uint index = 0;
        if (reader->Read(reinterpret_cast<char*>(&index), int(sizeof(index))) != int(sizeof(index)))
            return false;
        indexes.append(index);
    }
    return true;
}

} // namespace

struct MoveCommandData::Payload
{
    QPoint delta;
    QList<uint> layers;
    QList<uint> masks;
    QTransform oldTransformation;
    QTransform newTransformation;
    QMap<uint, TransformPair> own;
};

MoveCommandData::MoveCommandData() = default;
MoveCommandData::~MoveCommandData() = default;

void MoveCommandData::SetDelta(const QPoint& delta)
{
    EnsurePayload(m_payload).delta = delta;
}

bool MoveCommandData::GetDelta(QPoint& delta) const
{
    return ReadPayload(m_payload, &Payload::delta, delta);
}

void MoveCommandData::SetLayers(const QList<uint>& layers)
{
    EnsurePayload(m_payload).layers = layers;
}

bool MoveCommandData::GetLayers(QList<uint>& layers) const
{
    return ReadPayload(m_payload, &Payload::layers, layers);
}

void MoveCommandData::SetMasks(const QList<uint>& masks)
{
    EnsurePayload(m_payload).masks = masks;
}

bool MoveCommandData::GetMasks(QList<uint>& masks) const
{
    return ReadPayload(m_payload, &Payload::masks, masks);
}

void MoveCommandData::SetTextLayerOldTransformation(const QTransform& transform)
{
    EnsurePayload(m_payload).oldTransformation = transform;
}

bool MoveCommandData::GetTextLayerOldTransformation(QTransform& transform) const
{
    return ReadPayload(m_payload, &Payload::oldTransformation, transform);
}

void MoveCommandData::SetTextLayerNewTransformation(const QTransform& transform)
{
    EnsurePayload(m_payload).newTransformation = transform;
}

bool MoveCommandData::GetTextLayerNewTransformation(QTransform& transform) const
{
    return ReadPayload(m_payload, &Payload::newTransformation, transform);
}

void MoveCommandData::SetTextLayerTransformations(uint layer, const QTransform& before, const QTransform& after)
{
    EnsurePayload(m_payload).own.insert(layer, TransformPair{before, after});
}

bool MoveCommandData::GetTextLayerTransformations(uint layer, QTransform& before, QTransform& after) const
{
    if (!m_payload)
        return false;
    auto it = m_payload->own.constFind(layer);
    if (it == m_payload->own.cend())
        return false;
    before = it->before;
    after = it->after;
    return true;
}

bool MoveCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    bool ok = writer->Write(p.delta) && WriteIndexes(writer, p.layers) && WriteIndexes(writer, p.masks) &&
              writer->Write(p.oldTransformation) && writer->Write(p.newTransformation) &&
              writer->Write(int(p.own.size()));
    for (auto it = p.own.cbegin(); ok && it != p.own.cend(); ++it)
        ok = writer->Write(it.key()) && writer->Write(it->before) && writer->Write(it->after);
    return ok;
}

bool MoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int count = 0;
    if (!reader->Read(p.delta) || !ReadIndexes(reader, p.layers) || !ReadIndexes(reader, p.masks) ||
        !reader->Read(p.oldTransformation) || !reader->Read(p.newTransformation) || !reader->Read(count) ||
        count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        uint layer = 0;
        TransformPair pair;
        if (!reader->Read(layer) || !reader->Read(pair.before) || !reader->Read(pair.after))
            return false;
        p.own.insert(layer, pair);
    }
    return true;
}

void MoveCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int MoveCommandData::GetDataType() const
{
    return KestDataType_MoveCommandData;
}
