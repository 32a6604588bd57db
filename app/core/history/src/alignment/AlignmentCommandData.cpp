/*
 * Holds the before and after values of an alignment in six maps keyed by index: layer offsets,
 * mask offsets and text transformations, each for undo and for redo. The setters fill the maps one
 * entry at a time and the getters copy out whole maps. Serialize writes the payload to a stream,
 * ReleaseSerializeData frees it, and Deserialize builds it again from a reader. Without a payload
 * the getters report failure.
 */
#include "AlignmentCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLazyPayload.h"

// Kept behind one pointer so that all six maps are freed and rebuilt together.
struct AlignmentCommandData::Payload
{
    QMap<unsigned int, QPoint> undoLayers;
    QMap<unsigned int, QPoint> undoMasks;
    QMap<unsigned int, QTransform> undoTexts;
    QMap<unsigned int, QPoint> redoLayers;
    QMap<unsigned int, QPoint> redoMasks;
    QMap<unsigned int, QTransform> redoTexts;
};

AlignmentCommandData::AlignmentCommandData() = default;
AlignmentCommandData::~AlignmentCommandData() = default;

void AlignmentCommandData::SetUndoLayer(unsigned int index, const QPoint& offset)
{
    // Inserting an index again replaces its value: layer 3 set to (0, 0) and then to (5, 0) keeps
    // only (5, 0). The other setters work the same way.
    EnsurePayload(m_payload).undoLayers.insert(index, offset);
}

void AlignmentCommandData::SetRedoLayer(unsigned int index, const QPoint& offset)
{
    EnsurePayload(m_payload).redoLayers.insert(index, offset);
}

void AlignmentCommandData::SetUndoMask(unsigned int index, const QPoint& offset)
{
    EnsurePayload(m_payload).undoMasks.insert(index, offset);
}

void AlignmentCommandData::SetRedoMask(unsigned int index, const QPoint& offset)
{
    EnsurePayload(m_payload).redoMasks.insert(index, offset);
}

void AlignmentCommandData::SetUndoTextTransform(unsigned int index, const QTransform& transform)
{
    EnsurePayload(m_payload).undoTexts.insert(index, transform);
}

void AlignmentCommandData::SetRedoTextTransform(unsigned int index, const QTransform& transform)
{
    EnsurePayload(m_payload).redoTexts.insert(index, transform);
}

namespace {

// A null source means there is no payload: the result is false and target keeps what it had. An
// empty map is still a success, so an alignment without masks, say, reads as valid data.
template <class Map>
bool CopyOut(const Map* source, Map& target)
{
    if (!source)
        return false;
    target = *source;
    return true;
}

} // namespace

bool AlignmentCommandData::GetUndoLayers(QMap<unsigned int, QPoint>& offsets) const
{
    // The address of the member is taken only when the payload exists; otherwise CopyOut gets
    // null.
    return CopyOut(m_payload ? &m_payload->undoLayers : nullptr, offsets);
}

bool AlignmentCommandData::GetRedoLayers(QMap<unsigned int, QPoint>& offsets) const
{
    return CopyOut(m_payload ? &m_payload->redoLayers : nullptr, offsets);
}

bool AlignmentCommandData::GetUndoMasks(QMap<unsigned int, QPoint>& offsets) const
{
    return CopyOut(m_payload ? &m_payload->undoMasks : nullptr, offsets);
}

bool AlignmentCommandData::GetRedoMasks(QMap<unsigned int, QPoint>& offsets) const
{
    return CopyOut(m_payload ? &m_payload->redoMasks : nullptr, offsets);
}

bool AlignmentCommandData::GetUndoTextTransforms(QMap<unsigned int, QTransform>& transforms) const
{
    return CopyOut(m_payload ? &m_payload->undoTexts : nullptr, transforms);
}

bool AlignmentCommandData::GetRedoTextTransforms(QMap<unsigned int, QTransform>& transforms) const
{
    return CopyOut(m_payload ? &m_payload->redoTexts : nullptr, transforms);
}

bool AlignmentCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    // The order of the maps is the stream format and must match Deserialize exactly, since maps of
    // the same type could be swapped without notice. The chain stops at the first map that fails
    // to write.
    return KestWriteMap(writer, p.undoLayers) && KestWriteMap(writer, p.undoMasks) &&
           KestWriteMap(writer, p.undoTexts) && KestWriteMap(writer, p.redoLayers) &&
           KestWriteMap(writer, p.redoMasks) && KestWriteMap(writer, p.redoTexts);
}

bool AlignmentCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Reading starts from a new payload, so no entry from an earlier one mixes with those read.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return KestReadMap(reader, p.undoLayers) && KestReadMap(reader, p.undoMasks) && KestReadMap(reader, p.undoTexts) &&
           KestReadMap(reader, p.redoLayers) && KestReadMap(reader, p.redoMasks) && KestReadMap(reader, p.redoTexts);
}

void AlignmentCommandData::ReleaseSerializeData()
{
    // Until a payload exists again, the getters and Serialize return false.
    m_payload.reset();
}

unsigned int AlignmentCommandData::GetDataType() const
{
    return KestDataType_AlignmentCommandData;
}
