#pragma once

// Layers recorded whole (LayerDataItem) for a merge from records: a layer
// recorded with MergeLayer is composed into the result and stays, one
// recorded with DeleteLayer is taken out without being composed (recorded
// with both, it is composed and taken out). The composition runs once, on
// first demand, and its result stays in the data as one more record, written
// with the others, so no later step composes again.
//
// Written as the record count (unsigned), the records, whether the result
// exists (int) and, when it does, the result's record.

#include "SelectionData.h"

#include <memory>

class KTDocumentInterface;
struct LayerDataItem;

class LayerMergeCommandData : public SelectionData
{
public:
    explicit LayerMergeCommandData(QItemSelectionModel* selectionModel);
    ~LayerMergeCommandData() override;

    // Each captures the layer at the index into a new record.
    void DeleteLayer(unsigned int index, KTDocumentInterface* document);
    void MergeLayer(unsigned int index, KTDocumentInterface* document);
    // 0 without payload.
    int GetLayerCount() const;
    // False without payload or for i outside 0 to count - 1.
    bool GetLayerInfo(LayerDataItem& item, int i) const;
    // The result: a raster record "Merged Layer" at the lowest recorded
    // index, placed where the composed layers lay. Composed on first demand;
    // false without payload. Without a layer to compose (no flagged record,
    // or only empty ones) the result is a record of no kind.
    bool GetMergedLayerInfo(LayerDataItem& item);
    void PremergeImage();

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

    // The composition operation of a layer blend mode, as the document
    // composes its layers; -1 for any value that has none (a pass-through
    // group's 100 included).
    static int CompositionMode(unsigned int blendMode);

private:
    struct Payload;
    void Record(unsigned int index, KTDocumentInterface* document, bool merge);

    std::unique_ptr<Payload> m_payload;
};
