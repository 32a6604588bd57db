/*
 * Shared storage for the commands on a single effect: its row, a destination row, UID, data and
 * enabled flag. The setters go through Ensure, which makes the record on first use, and without
 * one the getters give empty values, false or -1. The constructor's flag decides whether the
 * destination is serialized.
 */
#include "KTStyleEffectData.h"

#include "KestStyleRecords.h"

KTStyleEffectData::KTStyleEffectData(bool withDestination)
    : m_withDestination(withDestination)
{
}

KTStyleEffectData::~KTStyleEffectData() = default;

KestEffectRecord& KTStyleEffectData::Ensure()
{
    if (!m_payload)
        m_payload.reset(new KestEffectRecord);
    return *m_payload;
}

void KTStyleEffectData::SetEffectUID(const QString& uid)
{
    Ensure().effect.uid = uid;
}

void KTStyleEffectData::SetEffectData(const QByteArray& data)
{
    Ensure().effect.data = data;
}

void KTStyleEffectData::SetEnabled(bool enabled)
{
    Ensure().effect.enabled = enabled;
}

QString KTStyleEffectData::GetEffectUID() const
{
    return m_payload ? m_payload->effect.uid : QString();
}

QByteArray KTStyleEffectData::GetEffectData() const
{
    return m_payload ? m_payload->effect.data : QByteArray();
}

bool KTStyleEffectData::GetEnabled() const
{
    return m_payload && m_payload->effect.enabled;
}

void KTStyleEffectData::SetRowValue(int row)
{
    Ensure().row = row;
}

// The insert and remove commands take -1 as the sign that there is nothing to apply.
int KTStyleEffectData::RowValue() const
{
    return m_payload ? m_payload->row : -1;
}

void KTStyleEffectData::SetDestinationValue(int row)
{
    Ensure().destination = row;
}

int KTStyleEffectData::DestinationValue() const
{
    return m_payload ? m_payload->destination : -1;
}

bool KTStyleEffectData::Serialize(IWriter* writer)
{
    return writer && m_payload && m_payload->Write(writer, m_withDestination);
}

bool KTStyleEffectData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new KestEffectRecord);
    // The flag has to match the one used for writing, because it decides whether a destination is
    // read between the row and the effect.
    return m_payload->Read(reader, m_withDestination);
}

void KTStyleEffectData::ReleaseSerializeData()
{
    m_payload.reset();
}
