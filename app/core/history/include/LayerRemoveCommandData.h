#pragma once

// The layers a removal takes out of the table, each recorded whole
// (LayerDataItem, kept sorted by index), and the indices of every clipping
// mask of the document before the removal. Written as the record count, the
// records, the sequence length and its values. Read back, the records must
// name distinct layers and the sequence distinct layers other than the
// cache layer; anything else fails the read.

#include "SelectionData.h"

#include <QtCore/qcontainerfwd.h>

#include <memory>

class KTDocumentInterface;
struct LayerDataItem;

class LayerRemoveCommandData : public SelectionData
{
public:
    explicit LayerRemoveCommandData(QItemSelectionModel* selectionModel);
    ~LayerRemoveCommandData() override;

    // Captures the layer at the index into a new record.
    void AddLayerInfo(unsigned int index, KTDocumentInterface* document);
    // 0 without payload.
    int GetLayerCount() const;
    // False without payload or for i outside 0 to count - 1.
    bool GetLayerInfo(LayerDataItem& item, int i) const;
    // Whether a record of the layer at the index exists.
    bool HasLayerInfo(unsigned int index) const;
    void SetUndoClippingMaskSequence(const QList<unsigned int>& sequence);
    bool GetUndoClippingMaskSequence(QList<unsigned int>& sequence) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
