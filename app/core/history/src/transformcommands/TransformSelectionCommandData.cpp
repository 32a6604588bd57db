/*
 * Holds what undoing and redoing a selection transform needs: the earlier mask with its offset,
 * and the transform. The setters fill one lazily made payload, and the getters, Serialize and
 * Deserialize work on that same payload. ReleaseSerializeData drops it, after which the getters
 * report nothing until a setter or Deserialize makes a new one.
 */
#include "TransformSelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestLoggedExceptions.h"

#include <VLImage.h>

#include <QPoint>
#include <QTransform>

struct TransformSelectionCommandData::Payload
{
    VLImageRGBA32 undoImage;
    QPoint undoOffset;
    QTransform transform;
};

TransformSelectionCommandData::TransformSelectionCommandData() = default;
// Defined here, below Payload, because deleting through m_payload needs the complete type.
TransformSelectionCommandData::~TransformSelectionCommandData() = default;

void TransformSelectionCommandData::SetUndoImage(const VLImageRGBA32& mask, const QPoint& offset)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.undoImage = mask;
    payload.undoOffset = offset;
}

void TransformSelectionCommandData::SetTransform(const QTransform& transform)
{
    EnsurePayload(m_payload).transform = transform;
}

bool TransformSelectionCommandData::GetUndoImage(VLImageRGBA32& mask, QPoint& offset) const
{
    if (!m_payload)
        return false;
    mask = m_payload->undoImage;
    offset = m_payload->undoOffset;
    return true;
}

const QTransform* TransformSelectionCommandData::GetTransform() const
{
    // The pointer leads into the payload, so it dangles once ReleaseSerializeData or Deserialize
    // has replaced or dropped that payload.
    return m_payload ? &m_payload->transform : nullptr;
}

bool TransformSelectionCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        const Payload& p = *m_payload;
        // Deserialize reads in this same order, image, offset, transform; change both together or
        // stored data no longer matches.
        return writer->Write(p.undoImage) && writer->Write(p.undoOffset) && writer->Write(p.transform);
    });
}

bool TransformSelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        m_payload.reset(new Payload);
        Payload& p = *m_payload;
        return reader->Read(p.undoImage) && reader->Read(p.undoOffset) && reader->Read(p.transform);
    });
}

void TransformSelectionCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int TransformSelectionCommandData::GetDataType() const
{
    return KestDataType_TransformSelectionCommandData;
}
