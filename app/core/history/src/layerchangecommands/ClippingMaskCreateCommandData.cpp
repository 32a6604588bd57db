/*
 * Keeps two index lists for creating clipping masks: the layers to convert, given at construction,
 * and the earlier masks, set by the redo for undo. Both are streamed as a count followed by the
 * indexes, and both vanish together when the payload is released.
 */
#include "ClippingMaskCreateCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

struct ClippingMaskCreateCommandData::Payload
{
    QList<unsigned int> layers;
    // Stays empty until a redo saves the document's masks here.
    QList<unsigned int> undoSequence;
};

namespace {

// Writes the size and then the values, so {3, 5} goes out as 2, 3, 5. It stops at the first write
// that fails.
bool WriteUnsignedCounted(IWriter* writer, const QList<unsigned int>& list)
{
    bool ok = writer->Write(unsigned(list.size()));
    for (auto it = list.cbegin(); ok && it != list.cend(); ++it)
        ok = writer->Write(*it);
    return ok;
}

// The count was written unsigned; it is read as the count the rest of the
// file must hold.
bool ReadCounted(IReader* reader, QList<unsigned int>& list)
{
    int count = 0;
    if (!reader->ReadCount(count, 4))
        return false;
    // Values are appended without clearing the list first, so the caller must pass an empty one.
    // After a failed read the values already taken stay in it.
    for (int i = 0; i < count; ++i) {
        unsigned int value = 0;
        if (!reader->Read(value))
            return false;
        list.append(value);
    }
    return true;
}

} // namespace

ClippingMaskCreateCommandData::ClippingMaskCreateCommandData(const QList<unsigned int>& layers)
{
    EnsurePayload(m_payload).layers = layers;
}

ClippingMaskCreateCommandData::~ClippingMaskCreateCommandData() = default;

// The result tells whether a list could be read, which the command checks before it uses the
// indexes.
bool ClippingMaskCreateCommandData::GetSelLayerIdxs(QList<unsigned int>& layers) const
{
    return ReadPayload(m_payload, &Payload::layers, layers);
}

void ClippingMaskCreateCommandData::SetUndoClippingMaskSequence(const QList<unsigned int>& sequence)
{
    EnsurePayload(m_payload).undoSequence = sequence;
}

bool ClippingMaskCreateCommandData::GetUndoClippingMaskSequence(QList<unsigned int>& sequence) const
{
    return ReadPayload(m_payload, &Payload::undoSequence, sequence);
}

bool ClippingMaskCreateCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    // Selected layers come first and the undo list second; Deserialize relies on that order, as
    // nothing in the stream names the lists.
    return WriteUnsignedCounted(writer, m_payload->layers) && WriteUnsignedCounted(writer, m_payload->undoSequence);
}

bool ClippingMaskCreateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A new payload gives ReadCounted the empty lists it needs; reusing the old one would append
    // to its values.
    m_payload.reset(new Payload);
    return ReadCounted(reader, m_payload->layers) && ReadCounted(reader, m_payload->undoSequence);
}

void ClippingMaskCreateCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ClippingMaskCreateCommandData::GetDataType() const
{
    return KestDataType_ClippingMaskCreateCommandData;
}
