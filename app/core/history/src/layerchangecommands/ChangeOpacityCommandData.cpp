/*
 * Stores an opacity change as old value, new value and layer number in a payload that the first
 * setter creates. The getters pass the value out by reference and tell by their result whether it
 * was available, and the shared Kest helpers do the field access and streaming.
 */
#include "ChangeOpacityCommandData.h"

#include "KestCommandDataType.h"
#include "KestValueChange.h"

// Adds no members to KestValueChange<double>; it gives the class its own nested payload type,
// which the member pointers in the getters name.
struct ChangeOpacityCommandData::Payload : KestValueChange<double>
{
};

ChangeOpacityCommandData::ChangeOpacityCommandData() = default;
ChangeOpacityCommandData::~ChangeOpacityCommandData() = default;

void ChangeOpacityCommandData::SetOldOpacity(double opacity)
{
    KestEnsurePayload(m_payload).oldValue = opacity;
}

void ChangeOpacityCommandData::SetNewOpacity(double opacity)
{
    KestEnsurePayload(m_payload).newValue = opacity;
}

void ChangeOpacityCommandData::SetLayerNuber(unsigned int layer)
{
    KestEnsurePayload(m_payload).layer = layer;
}

bool ChangeOpacityCommandData::GetOldOpacity(double& opacity) const
{
    return KestGetField(m_payload, &Payload::oldValue, opacity);
}

bool ChangeOpacityCommandData::GetNewOpacity(double& opacity) const
{
    return KestGetField(m_payload, &Payload::newValue, opacity);
}

bool ChangeOpacityCommandData::GetLayerNumber(unsigned int& layer) const
{
    return KestGetField(m_payload, &Payload::layer, layer);
}

// Field order is settled in KestWritePayload and KestReadPayload, so a change to the stored form
// belongs there, in both.
bool ChangeOpacityCommandData::Serialize(IWriter* writer)
{
    return KestWritePayload(m_payload, writer);
}

bool ChangeOpacityCommandData::Deserialize(IReader* reader)
{
    return KestReadPayload(m_payload, reader);
}

// A setter called after this starts from a fresh payload, without the earlier values.
void ChangeOpacityCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ChangeOpacityCommandData::GetDataType() const
{
    return KestDataType_ChangeOpacityCommandData;
}
