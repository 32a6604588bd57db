/*
 * Keeps a layer number with its blend mode before and after a change, as plain unsigned values.
 * ChangeBlendCommand writes the new mode in Record, and Apply reads back one of the two modes and
 * the layer.
 */
#include "ChangeBlendModeCommandData.h"

#include "KestCommandDataType.h"
#include "KestValueChange.h"

// A struct of its own, since a nested type declared in the class can't be completed by an alias.
struct ChangeBlendModeCommandData::Payload : KestValueChange<unsigned int>
{
};

ChangeBlendModeCommandData::ChangeBlendModeCommandData() = default;
ChangeBlendModeCommandData::~ChangeBlendModeCommandData() = default;

void ChangeBlendModeCommandData::SetOldMode(unsigned int mode)
{
    KestEnsurePayload(m_payload).oldValue = mode;
}

void ChangeBlendModeCommandData::SetNewMode(unsigned int mode)
{
    KestEnsurePayload(m_payload).newValue = mode;
}

// Sets the field that GetLayerNumber reads; without it ChangeBlendCommand has no layer to act on.
void ChangeBlendModeCommandData::SetLayerNuber(unsigned int layer)
{
    KestEnsurePayload(m_payload).layer = layer;
}

bool ChangeBlendModeCommandData::GetOldMode(unsigned int& mode) const
{
    return KestGetField(m_payload, &Payload::oldValue, mode);
}

bool ChangeBlendModeCommandData::GetNewMode(unsigned int& mode) const
{
    return KestGetField(m_payload, &Payload::newValue, mode);
}

bool ChangeBlendModeCommandData::GetLayerNumber(unsigned int& layer) const
{
    return KestGetField(m_payload, &Payload::layer, layer);
}

bool ChangeBlendModeCommandData::Serialize(IWriter* writer)
{
    return KestWritePayload(m_payload, writer);
}

bool ChangeBlendModeCommandData::Deserialize(IReader* reader)
{
    return KestReadPayload(m_payload, reader);
}

void ChangeBlendModeCommandData::ReleaseSerializeData()
{
    // Both modes and the layer go at once, so they must be serialized before this.
    m_payload.reset();
}

unsigned int ChangeBlendModeCommandData::GetDataType() const
{
    return KestDataType_ChangeBlendModeCommandData;
}
