/*
 * Keeps the two states of a gradient fill change, before and after, together with the index of the
 * layer they belong to. The setters fill a shared payload, and GradientFillLayerChangeCommand
 * reads one gradient and the index from it. The payload can be written to a stream, released, and
 * read back later.
 */
#include "GradientFillLayerChangeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

#include <GradientFillLayerData.h>

struct GradientFillLayerChangeCommandData::Payload
{
    GradientFillLayerData previous;
    GradientFillLayerData next;
    // Index of the layer in the document; 0 until SetLayerID or Deserialize gives another.
    unsigned int layer = 0;
};

GradientFillLayerChangeCommandData::GradientFillLayerChangeCommandData() = default;
GradientFillLayerChangeCommandData::~GradientFillLayerChangeCommandData() = default;

void GradientFillLayerChangeCommandData::SetLayerID(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

bool GradientFillLayerChangeCommandData::GetLayerID(unsigned int& index) const
{
    return ReadPayload(m_payload, &Payload::layer, index);
}

void GradientFillLayerChangeCommandData::SetPrevData(const GradientFillLayerData& gradient)
{
    EnsurePayload(m_payload).previous = gradient;
}

bool GradientFillLayerChangeCommandData::GetPrevData(GradientFillLayerData& gradient) const
{
    return ReadPayload(m_payload, &Payload::previous, gradient);
}

void GradientFillLayerChangeCommandData::SetNewData(const GradientFillLayerData& gradient)
{
    EnsurePayload(m_payload).next = gradient;
}

bool GradientFillLayerChangeCommandData::GetNewData(GradientFillLayerData& gradient) const
{
    return ReadPayload(m_payload, &Payload::next, gradient);
}

// Writes the layer index, then the previous gradient, then the next one, each as line and look.
// Deserialize relies on exactly this order; the && chain stops at the first failed write.
bool GradientFillLayerChangeCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    return writer->Write(m_payload->layer) && KestWriteGradientLine(writer, m_payload->previous) &&
           KestWriteGradientLook(writer, m_payload->previous) && KestWriteGradientLine(writer, m_payload->next) &&
           KestWriteGradientLook(writer, m_payload->next);
}

bool GradientFillLayerChangeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A fresh payload replaces the old one even if reading then fails, so after a false result the
    // contents may be a mix of read values and defaults.
    m_payload.reset(new Payload);
    return reader->Read(m_payload->layer) && KestReadGradientLine(reader, m_payload->previous) &&
           KestReadGradientLook(reader, m_payload->previous) && KestReadGradientLine(reader, m_payload->next) &&
           KestReadGradientLook(reader, m_payload->next);
}

void GradientFillLayerChangeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

// GradientFillLayerChangeCommand::Apply checks this before its static_cast.
unsigned int GradientFillLayerChangeCommandData::GetDataType() const
{
    return KestDataType_GradientFillLayerChangeCommandData;
}
