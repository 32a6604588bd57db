/*
 * Adds an image and its position to the common layer values. They sit in a payload separate from
 * the base's, and the stream holds them ahead of the base fields.
 */
#include "NewRasterLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QPoint>

struct NewRasterLayerData::Payload
{
    VLImageRGBA32 raster;
    QPoint position;
};

NewRasterLayerData::NewRasterLayerData() = default;
NewRasterLayerData::~NewRasterLayerData() = default;

// An empty image is stored as a default one but still creates the payload, which Serialize needs.
void NewRasterLayerData::SetRaster(const VLImageRGBA32& raster)
{
    // A copy that shares the source's tiles copies each on its first write
    // on either side, so the caller's later paint stays out of the record.
    EnsurePayload(m_raster).raster = raster.IsEmpty() ? VLImageRGBA32() : raster;
}

VLImageRGBA32 NewRasterLayerData::GetRaster() const
{
    return m_raster ? m_raster->raster : VLImageRGBA32();
}

void NewRasterLayerData::SetRasterPos(const QPoint& position)
{
    EnsurePayload(m_raster).position = position;
}

QPoint NewRasterLayerData::GetRasterPos() const
{
    return m_raster ? m_raster->position : QPoint();
}

// Both payloads must exist: with an image but no base value set, the base call returns false after
// the image has already been written.
bool NewRasterLayerData::Serialize(IWriter* writer)
{
    if (!m_raster || !writer)
        return false;
    return writer->Write(m_raster->raster) && writer->Write(m_raster->position) && NewLayerData::Serialize(writer);
}

bool NewRasterLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Replaced before reading, so an image from earlier use cannot remain. The read order has to
    // mirror Serialize.
    m_raster.reset(new Payload);
    return reader->Read(m_raster->raster) && reader->Read(m_raster->position) && NewLayerData::Deserialize(reader);
}

// Both parts go together; dropping just one would leave a record that can no longer be serialized.
void NewRasterLayerData::ReleaseSerializeData()
{
    m_raster.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewRasterLayerData::GetDataType() const
{
    return KestDataType_NewRasterLayerData;
}
