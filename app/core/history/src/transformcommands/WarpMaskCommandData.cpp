/*
 * Stores a mask warp's layer number and its images and geometries from before and after, in a
 * lazily made payload that the layer warp data also builds on. Setters create the payload when
 * needed and getters return false without one. Serialize and Deserialize carry the five values in
 * a fixed order.
 */
#include "WarpMaskCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestWarpPayload.h"

WarpMaskCommandData::WarpMaskCommandData() = default;
WarpMaskCommandData::~WarpMaskCommandData() = default;

// Also the layer data's setters' way to the payload.
WarpMaskCommandData::Payload& WarpMaskCommandData::Ensure()
{
    return EnsurePayload(m_payload);
}

void WarpMaskCommandData::SetLayerID(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

void WarpMaskCommandData::SetUndoGeometry(const QRect& rect)
{
    EnsurePayload(m_payload).undoGeometry = rect;
}

void WarpMaskCommandData::SetRedoGeometry(const QRect& rect)
{
    EnsurePayload(m_payload).redoGeometry = rect;
}

void WarpMaskCommandData::SetUndoImage(const VLImageRGBA32& image)
{
    EnsurePayload(m_payload).undoImage = image;
}

void WarpMaskCommandData::SetRedoImage(const VLImageRGBA32& image)
{
    EnsurePayload(m_payload).redoImage = image;
}

bool WarpMaskCommandData::GetLayerID(unsigned int& index) const
{
    // The member pointer picks the field; the other getters differ only in that argument.
    return ReadPayload(m_payload, &Payload::layer, index);
}

bool WarpMaskCommandData::GetUndoGeometry(QRect& rect) const
{
    return ReadPayload(m_payload, &Payload::undoGeometry, rect);
}

bool WarpMaskCommandData::GetRedoGeometry(QRect& rect) const
{
    return ReadPayload(m_payload, &Payload::redoGeometry, rect);
}

bool WarpMaskCommandData::GetUndoImage(VLImageRGBA32& image) const
{
    return ReadPayload(m_payload, &Payload::undoImage, image);
}

bool WarpMaskCommandData::GetRedoImage(VLImageRGBA32& image) const
{
    return ReadPayload(m_payload, &Payload::redoImage, image);
}

bool WarpMaskCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    // The order here, both images, both geometries, then the layer, is the one Deserialize
    // expects, and derived data appends its own values after it.
    return writer->Write(p.undoImage) && writer->Write(p.redoImage) && writer->Write(p.undoGeometry) &&
           writer->Write(p.redoGeometry) && writer->Write(int(p.layer));
}

bool WarpMaskCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Earlier contents are dropped before the first read, so old and new values never mix.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int layer = 0;
    const bool ok = reader->Read(p.undoImage) && reader->Read(p.redoImage) && reader->Read(p.undoGeometry) &&
                    reader->Read(p.redoGeometry) && reader->Read(layer);
    // The layer travels as an int and the cast undoes that: 0xFFFFFFFF is written as -1 and
    // returns as 0xFFFFFFFF. If an earlier read fails, the layer stays 0.
    p.layer = unsigned(layer);
    return ok;
}

void WarpMaskCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int WarpMaskCommandData::GetDataType() const
{
    return KestDataType_WarpMaskCommandData;
}
