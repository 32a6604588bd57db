/*
 * Keeps the old name, the new name and the layer number of a rename, and passes them to storage
 * and back. The payload is a KestValueChange of strings, so setters, getters and serialization
 * hand over to shared helpers that work on its fields.
 */
#include "LayerNameChangeCommandData.h"

#include "KestCommandDataType.h"
#include "KestValueChange.h"

struct LayerNameChangeCommandData::Payload : KestValueChange<QString>
{
};

LayerNameChangeCommandData::LayerNameChangeCommandData() = default;
LayerNameChangeCommandData::~LayerNameChangeCommandData() = default;

void LayerNameChangeCommandData::SetOldName(const QString& name)
{
    // The setters all go through KestEnsurePayload, so they can be called in any order.
    KestEnsurePayload(m_payload).oldValue = name;
}

void LayerNameChangeCommandData::SetNewName(const QString& name)
{
    KestEnsurePayload(m_payload).newValue = name;
}

void LayerNameChangeCommandData::SetLayerID(unsigned int layer)
{
    KestEnsurePayload(m_payload).layer = layer;
}

bool LayerNameChangeCommandData::GetOldName(QString& name) const
{
    return KestGetField(m_payload, &Payload::oldValue, name);
}

bool LayerNameChangeCommandData::GetNewName(QString& name) const
{
    return KestGetField(m_payload, &Payload::newValue, name);
}

bool LayerNameChangeCommandData::GetLayerID(unsigned int& layer) const
{
    return KestGetField(m_payload, &Payload::layer, layer);
}

bool LayerNameChangeCommandData::Serialize(IWriter* writer)
{
    return KestWritePayload(m_payload, writer);
}

bool LayerNameChangeCommandData::Deserialize(IReader* reader)
{
    return KestReadPayload(m_payload, reader);
}

void LayerNameChangeCommandData::ReleaseSerializeData()
{
    // Drops both names and the layer number together; they must be set or read again before the
    // change can be applied.
    m_payload.reset();
}

unsigned int LayerNameChangeCommandData::GetDataType() const
{
    return KestDataType_LayerNameChangeCommandData;
}
