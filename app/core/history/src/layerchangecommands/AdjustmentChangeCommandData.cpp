/*
 * Keeps one adjustment edit as a layer number and two byte blobs, the settings before and after.
 * AdjustmentChangeCommand stores the after blob in Record; its Apply takes that one for redo and
 * the before blob for undo, and gives up when a getter returns false.
 */
#include "AdjustmentChangeCommandData.h"

#include "KestCommandDataType.h"
#include "KestValueChange.h"

struct AdjustmentChangeCommandData::Payload : KestValueChange<QByteArray>
{
};

AdjustmentChangeCommandData::AdjustmentChangeCommandData() = default;
AdjustmentChangeCommandData::~AdjustmentChangeCommandData() = default;

void AdjustmentChangeCommandData::SetPrevParams(const QByteArray& params)
{
    KestEnsurePayload(m_payload).oldValue = params;
}

void AdjustmentChangeCommandData::SetNewParams(const QByteArray& params)
{
    KestEnsurePayload(m_payload).newValue = params;
}

void AdjustmentChangeCommandData::SetLayerID(unsigned int layer)
{
    KestEnsurePayload(m_payload).layer = layer;
}

bool AdjustmentChangeCommandData::GetPrevParams(QByteArray& params) const
{
    return KestGetField(m_payload, &Payload::oldValue, params);
}

bool AdjustmentChangeCommandData::GetNewParams(QByteArray& params) const
{
    return KestGetField(m_payload, &Payload::newValue, params);
}

bool AdjustmentChangeCommandData::GetLayerID(unsigned int& layer) const
{
    return KestGetField(m_payload, &Payload::layer, layer);
}

bool AdjustmentChangeCommandData::Serialize(IWriter* writer)
{
    return KestWritePayload(m_payload, writer);
}

bool AdjustmentChangeCommandData::Deserialize(IReader* reader)
{
    return KestReadPayload(m_payload, reader);
}

void AdjustmentChangeCommandData::ReleaseSerializeData()
{
    // Drops both blobs and the layer number together, so Serialize has to run first if Deserialize
    // is to bring them back.
    m_payload.reset();
}

unsigned int AdjustmentChangeCommandData::GetDataType() const
{
    // The same constant AdjustmentChangeCommand hands to its base class; the two must stay equal.
    return KestDataType_AdjustmentChangeCommandData;
}
