#pragma once

// One layer index beside the layers panel's selection: the data of the
// in-place duplicate (LayerDuplicateCommand), and the smallest data that
// carries one layer and the panel's selection, which the mask switches and
// the text conversion use as theirs. Written as the index alone.

#include "SelectionData.h"

#include <memory>

class LayerDuplicateCommandData : public SelectionData
{
public:
    explicit LayerDuplicateCommandData(QItemSelectionModel* selectionModel);
    ~LayerDuplicateCommandData() override;

    void SetLayerId(unsigned int index);
    // False without payload.
    bool GetLayerId(unsigned int& index) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<unsigned int> m_layer;
};
