/*
 * Records the layers to move, the kind of move and a target position, and works out the rows to
 * select after it. Layers are read from the model's document while it still has the old order,
 * kept sorted by index, and read back by LayerMoveCommand. The rows depend on the position in a
 * move to one, so SetPos must come before AddLayer there.
 */
#include "LayerMoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "LayerDataItem.h"

#include <KTDocumentModel.h>

#include <QItemSelectionModel>
#include <QVector>

#include <algorithm>

struct LayerMoveCommandData::Payload
{
    QVector<LayerDataItem> records;
    CommandType type = ToStart;
    unsigned int position = 0;
};

LayerMoveCommandData::LayerMoveCommandData(CommandType type, KTDocumentModel* model,
                                           QItemSelectionModel* selectionModel, int value)
    : SelectionData(selectionModel, value)
    , m_model(model)
{
    // AddLayer works out rows by this kind, so it is set before a layer can be added.
    EnsurePayload(m_payload).type = type;
}

LayerMoveCommandData::~LayerMoveCommandData() = default;

void LayerMoveCommandData::SetPos(unsigned int position)
{
    EnsurePayload(m_payload).position = position;
}

bool LayerMoveCommandData::GetPos(unsigned int& position) const
{
    return ReadPayload(m_payload, &Payload::position, position);
}

bool LayerMoveCommandData::GetCommandType(CommandType& type) const
{
    return ReadPayload(m_payload, &Payload::type, type);
}

KTDocumentModel* LayerMoveCommandData::model() const
{
    return m_model;
}

void LayerMoveCommandData::AddLayer(unsigned int index)
{
    Payload& payload = EnsurePayload(m_payload);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    // Without a document no record is added and the rows stay as they were.
    if (!document)
        return;
    LayerDataItem item;
    InitLayerDataItem(index, document, item);
    payload.records.append(item);
    std::stable_sort(payload.records.begin(), payload.records.end());

    QVector<int>& rows = RowsToSelect();
    // Worked out anew for the whole list, since a new record can change the rank, and with it the
    // row, of earlier ones.
    rows.clear();
    const int n = payload.records.size();
    const QAbstractItemModel* items = SelectionModel() ? SelectionModel()->model() : nullptr;
    for (int i = 0; i < n; ++i) {
        // Rows count from 0 and layer indices from 1, so a layer that ends at index x has row x -
        // 1: one at 4 stepping down goes to 3, row 2.
        const int at = int(payload.records[i].index);
        switch (payload.type) {
        case ToStart:
            rows.append(i);
            break;
        case StepDown:
            rows.append(at - 2);
            break;
        case StepUp:
            rows.append(at);
            break;
        case Reverse:
            // The layers trade places among themselves, so the set of rows is that of the recorded
            // indices.
            rows.append(at - 1);
            break;
        // With six rows, records 2 and 4 take rows 4 and 5, which are the indices 5 and 6 that
        // redo gives them.
        case ToEnd:
            // Record i lands at the i-th of the n lowest rows.
            if (items)
                rows.append(items->rowCount() - n + i);
            break;
        case ToPosition:
            // Position 6 for layer 3 gives row 4, index 5, by the same rule LayerMoveCommand uses.
            rows.append(int(payload.position) - 1 - (payload.position >= unsigned(at) ? 1 : 0));
            break;
        }
    }
}

int LayerMoveCommandData::GetLayerCount() const
{
    return m_payload ? m_payload->records.size() : 0;
}

bool LayerMoveCommandData::GetLayerInfo(LayerDataItem& item, int i) const
{
    if (!m_payload || i < 0 || i >= m_payload->records.size())
        return false;
    item = m_payload->records[i];
    return true;
}

bool LayerMoveCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    bool ok = writer->Write(unsigned(p.records.size()));
    for (auto it = p.records.cbegin(); ok && it != p.records.cend(); ++it)
        ok = WriteLayerDataItem(writer, *it);
    // The kind and the position follow the records, in the order Deserialize reads them.
    return ok && writer->Write(int(p.type)) && writer->Write(p.position);
}

bool LayerMoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int count = 0;
    if (!reader->ReadCount(count, kLayerRecordBytes))
        return false;
    for (int i = 0; i < count; ++i) {
        LayerDataItem item;
        // The moves rely on records ordered by index, each layer once.
        if (!ReadLayerDataItem(reader, item) || item.index == 0 ||
            (!p.records.isEmpty() && item.index <= p.records.last().index))
            return false;
        p.records.append(item);
    }
    int type = 0;
    // The range is checked before the cast, so the switch over the kinds meets only values it has
    // a case for.
    if (!reader->Read(type) || type < ToStart || type > ToPosition)
        return false;
    p.type = CommandType(type);
    return reader->Read(p.position);
}

void LayerMoveCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerMoveCommandData::GetDataType() const
{
    return KestDataType_LayerMoveCommandData;
}
