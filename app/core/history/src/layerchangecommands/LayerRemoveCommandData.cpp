#include "LayerRemoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "LayerDataItem.h"

#include <QList>
#include <QSet>
#include <QVector>

#include <algorithm>

struct LayerRemoveCommandData::Payload
{
    QVector<LayerDataItem> records;
    QList<unsigned int> clippingMasks;
};

LayerRemoveCommandData::LayerRemoveCommandData(QItemSelectionModel* selectionModel)
    : SelectionData(selectionModel, -1)
{
}

LayerRemoveCommandData::~LayerRemoveCommandData() = default;

void LayerRemoveCommandData::AddLayerInfo(unsigned int index, KTDocumentInterface* document)
{
    Payload& payload = EnsurePayload(m_payload);
    LayerDataItem item;
    InitLayerDataItem(index, document, item);
    payload.records.append(item);
    std::stable_sort(payload.records.begin(), payload.records.end());
}

int LayerRemoveCommandData::GetLayerCount() const
{
    return m_payload ? m_payload->records.size() : 0;
}

bool LayerRemoveCommandData::GetLayerInfo(LayerDataItem& item, int i) const
{
    if (!m_payload || i < 0 || i >= m_payload->records.size())
        return false;
    item = m_payload->records[i];
    return true;
}

bool LayerRemoveCommandData::HasLayerInfo(unsigned int index) const
{
    if (!m_payload)
        return false;
    return std::any_of(m_payload->records.cbegin(), m_payload->records.cend(),
                       [index](const LayerDataItem& item) { return item.index == index; });
}

void LayerRemoveCommandData::SetUndoClippingMaskSequence(const QList<unsigned int>& sequence)
{
    EnsurePayload(m_payload).clippingMasks = sequence;
}

bool LayerRemoveCommandData::GetUndoClippingMaskSequence(QList<unsigned int>& sequence) const
{
    return ReadPayload(m_payload, &Payload::clippingMasks, sequence);
}

bool LayerRemoveCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    bool ok = writer->Write(unsigned(m_payload->records.size()));
    for (auto it = m_payload->records.cbegin(); ok && it != m_payload->records.cend(); ++it)
        ok = WriteLayerDataItem(writer, *it);
    ok = ok && writer->Write(int(m_payload->clippingMasks.size()));
    for (auto it = m_payload->clippingMasks.cbegin(); ok && it != m_payload->clippingMasks.cend(); ++it)
        ok = writer->Write(*it);
    return ok;
}

bool LayerRemoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& payload = *m_payload;
    // The record count is written unsigned; read as the count it is, so a
    // damaged one cannot drive the loop past what the file holds.
    int count = 0;
    if (!reader->ReadCount(count, kLayerRecordBytes))
        return false;
    QSet<unsigned int> recorded;
    for (int i = 0; i < count; ++i) {
        LayerDataItem item;
        if (!ReadLayerDataItem(reader, item))
            return false;
        // Undo puts every record back at its index, lowest first: records
        // out of order or twice for one layer would put layers elsewhere.
        if (item.index == 0 || recorded.contains(item.index) ||
            (!payload.records.isEmpty() && item.index < payload.records.last().index))
            return false;
        recorded.insert(item.index);
        payload.records.append(item);
    }
    int length = 0;
    if (!reader->ReadCount(length, 4))
        return false;
    QSet<unsigned int> clipping;
    for (int i = 0; i < length; ++i) {
        unsigned int index = 0;
        if (!reader->Read(index) || index == 0 || clipping.contains(index))
            return false;
        clipping.insert(index);
        payload.clippingMasks.append(index);
    }
    return true;
}

void LayerRemoveCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerRemoveCommandData::GetDataType() const
{
    return KestDataType_LayerRemoveCommandData;
}
