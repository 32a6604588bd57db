/*
 * Holds the before and after images of a raster change, with their positions and the layer index,
 * in one separately allocated payload. The payload can be written out, released to free the
 * pixels, and read back later; while it is gone the image getters answer false. Reading must
 * follow the order of writing, because the values are stored without names.
 */
#include "KTChangeRasterData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QPoint>

struct KTChangeRasterData::Payload
{
    VLImageRGBA32 undoImage;
    VLImageRGBA32 redoImage;
    QPoint undoPosition;
    QPoint redoPosition;
    unsigned int layer = 0;
};

KTChangeRasterData::KTChangeRasterData() = default;
// Defined here, where Payload is complete, since deleting it needs the full type.
KTChangeRasterData::~KTChangeRasterData() = default;

void KTChangeRasterData::SetLayerID(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

bool KTChangeRasterData::GetLayerID(unsigned int& index) const
{
    return ReadPayload(m_payload, &Payload::layer, index);
}

void KTChangeRasterData::SetUndoImage(const QPoint& position, const VLImageRGBA32& image)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.undoPosition = position;
    payload.undoImage = image;
}

bool KTChangeRasterData::GetUndoImage(QPoint& position, VLImageRGBA32& image) const
{
    // A payload alone is enough for true: an image that was not set comes back as a default one,
    // at position (0,0).
    if (!m_payload)
        return false;
    position = m_payload->undoPosition;
    image = m_payload->undoImage;
    return true;
}

void KTChangeRasterData::SetRedoImage(const QPoint& position, const VLImageRGBA32& image)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.redoPosition = position;
    payload.redoImage = image;
}

bool KTChangeRasterData::GetRedoImage(QPoint& position, VLImageRGBA32& image) const
{
    if (!m_payload)
        return false;
    position = m_payload->redoPosition;
    image = m_payload->redoImage;
    return true;
}

bool KTChangeRasterData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.undoImage) && writer->Write(p.redoImage) && writer->Write(p.undoPosition) &&
           writer->Write(p.redoPosition) && writer->Write(int(p.layer));
}

bool KTChangeRasterData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A fresh payload drops earlier values before the read. After a failure it stays in place, so
    // the returned flag is what tells a complete record from a partly filled one.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int layer = 0;
    const bool ok = reader->Read(p.undoImage) && reader->Read(p.redoImage) && reader->Read(p.undoPosition) &&
                    reader->Read(p.redoPosition) && reader->Read(layer);
    p.layer = ok ? unsigned(layer) : 0;
    return ok;
}

void KTChangeRasterData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int KTChangeRasterData::GetDataType() const
{
    return KestDataType_KTChangeRasterData;
}
