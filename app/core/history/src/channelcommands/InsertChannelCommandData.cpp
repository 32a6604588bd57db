/*
 * Carries the number and name of an inserted channel in a payload that can be written out, freed
 * and read back. Serialize and Deserialize cover just these two fields, in the same order; the
 * action type is not part of the stream.
 */
#include "InsertChannelCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

struct InsertChannelCommandData::Payload
{
    unsigned int number = 0;
    QString name;
};

InsertChannelCommandData::InsertChannelCommandData() = default;
InsertChannelCommandData::~InsertChannelCommandData() = default;

void InsertChannelCommandData::SetChannelNumber(unsigned int number)
{
    EnsurePayload(m_payload).number = number;
}

unsigned int InsertChannelCommandData::GetChannelNumber() const
{
    // Tells "no payload" apart from channel 0, which is a valid number and the payload's default.
    // InsertChannelCommand tests for this value.
    return m_payload ? m_payload->number : ~0u;
}

void InsertChannelCommandData::SetChannelName(const QString& name)
{
    EnsurePayload(m_payload).name = name;
}

QString InsertChannelCommandData::GetChannelName() const
{
    return m_payload ? m_payload->name : QString();
}

bool InsertChannelCommandData::Serialize(IWriter* writer)
{
    return m_payload && writer && writer->Write(m_payload->number) && writer->Write(m_payload->name);
}

bool InsertChannelCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    // A failed read leaves a partly filled payload; FetchData in the serializer releases it in
    // that case.
    return reader->Read(m_payload->number) && reader->Read(m_payload->name);
}

void InsertChannelCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int InsertChannelCommandData::GetDataType() const
{
    return KestDataType_InsertChannelCommandData;
}
