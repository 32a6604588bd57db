#include "WarpMaskCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestWarpPayload.h"

WarpMaskCommandData::WarpMaskCommandData() = default;
WarpMaskCommandData::~WarpMaskCommandData() = default;

WarpMaskCommandData::Payload& WarpMaskCommandData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new Payload);
    return *m_payload;
}

void WarpMaskCommandData::SetLayerID(unsigned int index)
{
    Ensure().layer = index;
}

void WarpMaskCommandData::SetUndoGeometry(const QRect& rect)
{
    Ensure().undoGeometry = rect;
}

void WarpMaskCommandData::SetRedoGeometry(const QRect& rect)
{
    Ensure().redoGeometry = rect;
}

void WarpMaskCommandData::SetUndoImage(const VLImageRGBA32& image)
{
    Ensure().undoImage = image;
}

void WarpMaskCommandData::SetRedoImage(const VLImageRGBA32& image)
{
    Ensure().redoImage = image;
}

bool WarpMaskCommandData::GetLayerID(unsigned int& index) const
{
    if (!m_payload)
        return false;
    index = m_payload->layer;
    return true;
}

bool WarpMaskCommandData::GetUndoGeometry(QRect& rect) const
{
    if (!m_payload)
        return false;
    rect = m_payload->undoGeometry;
    return true;
}

bool WarpMaskCommandData::GetRedoGeometry(QRect& rect) const
{
    if (!m_payload)
        return false;
    rect = m_payload->redoGeometry;
    return true;
}

bool WarpMaskCommandData::GetUndoImage(VLImageRGBA32& image) const
{
    if (!m_payload)
        return false;
    image = m_payload->undoImage;
    return true;
}

bool WarpMaskCommandData::GetRedoImage(VLImageRGBA32& image) const
{
    if (!m_payload)
        return false;
    image = m_payload->redoImage;
    return true;
}

bool WarpMaskCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.undoImage) && writer->Write(p.redoImage) && writer->Write(p.undoGeometry) &&
           writer->Write(p.redoGeometry) && writer->Write(int(p.layer));
}

bool WarpMaskCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int layer = 0;
    const bool ok = reader->Read(p.undoImage) && reader->Read(p.redoImage) && reader->Read(p.undoGeometry) &&
                    reader->Read(p.redoGeometry) && reader->Read(layer);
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
