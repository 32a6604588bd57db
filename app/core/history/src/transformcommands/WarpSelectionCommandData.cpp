/*
 * Keeps the selection mask and its offset from before and after a warp, so that either can be
 * installed again. The setters each store one pair in a shared, lazily made payload, the getters
 * copy a pair out, and Serialize and Deserialize move all four values.
 */
#include "WarpSelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestLoggedExceptions.h"

#include <VLImage.h>

#include <QPoint>

struct WarpSelectionCommandData::Payload
{
    VLImageRGBA32 undoImage;
    QPoint undoOffset;
    VLImageRGBA32 redoImage;
    QPoint redoOffset;
};

WarpSelectionCommandData::WarpSelectionCommandData() = default;
// Defined below Payload because deleting through m_payload needs the complete type.
WarpSelectionCommandData::~WarpSelectionCommandData() = default;

void WarpSelectionCommandData::SetUndoImage(const VLImageRGBA32& mask, const QPoint& offset)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.undoImage = mask;
    payload.undoOffset = offset;
}

void WarpSelectionCommandData::SetRedoImage(const VLImageRGBA32& mask, const QPoint& offset)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.redoImage = mask;
    payload.redoOffset = offset;
}

bool WarpSelectionCommandData::GetUndoImage(VLImageRGBA32& mask, QPoint& offset) const
{
    // This tests for the payload, not for the undo pair: after SetRedoImage alone it returns true
    // with a default image and offset.
    if (!m_payload)
        return false;
    mask = m_payload->undoImage;
    offset = m_payload->undoOffset;
    return true;
}

bool WarpSelectionCommandData::GetRedoImage(VLImageRGBA32& mask, QPoint& offset) const
{
    if (!m_payload)
        return false;
    mask = m_payload->redoImage;
    offset = m_payload->redoOffset;
    return true;
}

bool WarpSelectionCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        const Payload& p = *m_payload;
        // Both images go before both offsets, which is not the order of the struct's fields;
        // Deserialize must keep to the same sequence.
        return writer->Write(p.undoImage) && writer->Write(p.redoImage) && writer->Write(p.undoOffset) &&
               writer->Write(p.redoOffset);
    });
}

bool WarpSelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        // A fresh payload replaces the old one before reading, so no earlier mask survives a
        // failed read.
        m_payload.reset(new Payload);
        Payload& p = *m_payload;
        return reader->Read(p.undoImage) && reader->Read(p.redoImage) && reader->Read(p.undoOffset) &&
               reader->Read(p.redoOffset);
    });
}

void WarpSelectionCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int WarpSelectionCommandData::GetDataType() const
{
    return KestDataType_WarpSelectionCommandData;
}
