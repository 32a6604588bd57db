#include "LayerDuplicateCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"

LayerDuplicateCommandData::LayerDuplicateCommandData(QItemSelectionModel* selectionModel)
    : SelectionData(selectionModel, -1)
{
}

LayerDuplicateCommandData::~LayerDuplicateCommandData() = default;

void LayerDuplicateCommandData::SetLayerId(unsigned int index)
{
    m_layer.reset(new unsigned int(index));
}

bool LayerDuplicateCommandData::GetLayerId(unsigned int& index) const
{
    if (!m_layer)
        return false;
    index = *m_layer;
    return true;
}

bool LayerDuplicateCommandData::Serialize(IWriter* writer)
{
    if (!m_layer || !writer)
        return false;
    return writer->Write(*m_layer);
}

bool LayerDuplicateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_layer.reset(new unsigned int(0));
    return reader->Read(*m_layer);
}

void LayerDuplicateCommandData::ReleaseSerializeData()
{
    m_layer.reset();
}

unsigned int LayerDuplicateCommandData::GetDataType() const
{
    return KestDataType_LayerDuplicateCommandData;
}
