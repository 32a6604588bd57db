/*
 * Holds a single list of layer indexes for removing clipping masks, which the command replaces
 * after a redo with the layers really released. A null pointer means the list was dropped, which
 * is different from an empty list.
 */
#include "ClippingMaskRemoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestDataStreaming.h"

ClippingMaskRemoveCommandData::ClippingMaskRemoveCommandData(const QList<unsigned int>& layers)
    : m_layers(new QList<unsigned int>(layers))
{
}

ClippingMaskRemoveCommandData::~ClippingMaskRemoveCommandData() = default;

// An empty list still gives true; false means there is no list, and the caller's variable is then
// left unchanged.
bool ClippingMaskRemoveCommandData::GetSelLayerIdxs(QList<unsigned int>& layers) const
{
    if (!m_layers)
        return false;
    layers = *m_layers;
    return true;
}

void ClippingMaskRemoveCommandData::SetSelLayerIdxs(const QList<unsigned int>& layers)
{
    m_layers.reset(new QList<unsigned int>(layers));
}

bool ClippingMaskRemoveCommandData::Serialize(IWriter* writer)
{
    if (!m_layers || !writer)
        return false;
    return KestWriteList(writer, *m_layers);
}

bool ClippingMaskRemoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The former list is discarded even if reading then fails.
    m_layers.reset(new QList<unsigned int>);
    return KestReadList(reader, *m_layers);
}

void ClippingMaskRemoveCommandData::ReleaseSerializeData()
{
    m_layers.reset();
}

unsigned int ClippingMaskRemoveCommandData::GetDataType() const
{
    return KestDataType_ClippingMaskRemoveCommandData;
}
