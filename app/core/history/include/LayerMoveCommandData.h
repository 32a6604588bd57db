#pragma once

// Layers recorded whole (LayerDataItem) to be moved within the layer table:
// to the top, one down, one up, to the bottom, into reverse order or to a
// position. While layers are added it computes the panel rows to select
// after the move (SelectionData). Written as the record count (unsigned),
// the records, the command type (int) and the position (unsigned).

#include "SelectionData.h"

#include <memory>

class KTDocumentInterface;
class KTDocumentModel;
struct LayerDataItem;

class LayerMoveCommandData : public SelectionData
{
public:
    enum CommandType : int
    {
        ToStart = 1,    // the layers take indices 1 to n, in record order
        StepDown = 2,   // each goes one index down (towards the top)
        StepUp = 3,     // each goes one index up (towards the bottom)
        ToEnd = 4,      // the layers take the n highest indices, in record order
        Reverse = 5,    // the first exchanges places with the last, and so on
        ToPosition = 6  // the layer goes to the stored position
    };

    // value: kept and never read.
    LayerMoveCommandData(CommandType type, KTDocumentModel* model, QItemSelectionModel* selectionModel, int value);
    ~LayerMoveCommandData() override;

    // Set before the layers are added for ToPosition.
    void SetPos(unsigned int position);
    // False without payload.
    bool GetPos(unsigned int& position) const;
    bool GetCommandType(CommandType& type) const;
    // Records the layer at the index (the model's document) and recomputes
    // the rows to select.
    void AddLayer(unsigned int index);
    // 0 without payload.
    int GetLayerCount() const;
    bool GetLayerInfo(LayerDataItem& item, int i) const;
    KTDocumentModel* model() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
    KTDocumentModel* m_model;
};
